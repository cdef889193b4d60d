// Sign-in, sign-out and the token every protected endpoint asks for.
#include "fixture.h"

// Signs accounts in and out over HTTP and checks which requests the service then accepts. A
// refused login has to name the faulty fields in order and hand out no token, while an accepted
// one gives a new token that later requests carry in an Authorization header. Several sessions of
// one account live side by side, and signing out ends just the one whose token was sent. The last
// test crosses bad headers with protected endpoints, then uses a valid token to show that the
// refused calls left no trace.
TEST_F(ServiceTest, ConnexionRefuseeNommeLesChampsFautifs) {
    struct Cas {
        const char *nom;
        std::string corps;
        std::vector<std::string> champs;
    };
    const Cas cas[] = {
        {"mauvais mot de passe",
         R"({"email":"artisan@example.com","password":"demo12345"})",
         {"email"}},
        {"email inconnu", R"({"email":"inconnu@example.com","password":"demo1234"})", {"email"}},
        {"mot de passe en majuscules",
         R"({"email":"artisan@example.com","password":"DEMO1234"})",
         {"email"}},
        {"email manquant", R"({"password":"demo1234"})", {"email"}},
        {"email blanc", R"({"email":"   ","password":"demo1234"})", {"email"}},
        {"mot de passe manquant", R"({"email":"artisan@example.com"})", {"password"}},
        {"mot de passe vide", R"({"email":"artisan@example.com","password":""})", {"password"}},
        {"rien", "{}", {"email", "password"}},
        {"email qui n’est pas un texte", R"({"email":42,"password":"demo1234"})", {"email"}},
        {"corps qui n’est pas du JSON", "email=artisan@example.com", {"email", "password"}},
        {"tableau JSON", "[]", {"email", "password"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Reponse r = post("/login", c.corps);
        EXPECT_EQ(r.status, 422);
        EXPECT_EQ(r.champs_en_erreur(), c.champs) << r.corps;
        EXPECT_FALSE(r.erreur(c.champs[0].c_str()).empty());
        // The client shows the first field error, or else the message: both must read well.
        EXPECT_EQ(r.chaine("message"), r.erreur(c.champs[0].c_str()));
        EXPECT_EQ(r.chaine("token"), "");
    }
}

TEST_F(ServiceTest, ConnexionDonneUnJetonNeufEtLeProfil) {
    Reponse r = login(EMAIL, MDP);
    ASSERT_EQ(r.status, 200) << r.corps;
    std::string jeton = r.chaine("token");
    EXPECT_EQ(jeton.size(), 64u);
    // json-glib lends this pointer: the parent object owns it, so it must not be freed here.
    JsonObject *artisan = json_object_get_object_member(r.objet(), "artisan");
    ASSERT_NE(artisan, nullptr);
    EXPECT_EQ(membre(artisan, "raison_sociale"), "Atelier Morel Rénovation");
    EXPECT_EQ(membre(artisan, "statut_label"), "Compte vérifié");

    // The e-mail address as the artisan may type it.
    std::string autre = connecter("  Artisan@Example.COM ");
    EXPECT_NE(autre, jeton);

    // Both tokens are tried after the second sign-in, so a login that dropped the account's
    // earlier session would fail here.
    for (const std::string &j : {jeton, autre}) {
        Reponse moi = get("/me", j);
        ASSERT_EQ(moi.status, 200);
        EXPECT_EQ(moi.chaine("raison_sociale"), "Atelier Morel Rénovation");
        EXPECT_EQ(moi.chaine("statut_label"), "Compte vérifié");
    }

    // An account still being verified can sign in and read its profile; only the label differs.
    Reponse verif = get("/me", connecter(EMAIL_EN_VERIFICATION));
    EXPECT_EQ(verif.chaine("raison_sociale"), "Durand Électricité");
    EXPECT_EQ(verif.chaine("statut_label"), "Vérification en cours");
}

TEST_F(ServiceTest, DeconnexionRevoqueCeJetonSeulement) {
    std::string jeton = connecter();
    std::string autre = connecter();
    Reponse r = post("/logout", "{}", jeton);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(get("/me", jeton).status, 401);
    EXPECT_EQ(get("/offres", jeton).status, 401);
    // Signing out is not repeatable: a spent token gets 401 here too, not a second 200.
    EXPECT_EQ(post("/logout", "{}", jeton).status, 401);
    EXPECT_EQ(get("/me", autre).status, 200);
}

TEST_F(ServiceTest, ToutSaufVersionEtLoginExigeUnJetonValide) {
    std::string revoque = connecter();
    post("/logout", "{}", revoque);
    std::string valide = connecter();
    const std::pair<const char *, std::string> autorisations[] = {
        {"aucune", ""},
        {"jeton vide", "Authorization: Bearer "},
        {"jeton inconnu", "Authorization: Bearer 0123456789abcdef"},
        {"jeton révoqué", "Authorization: Bearer " + revoque},
        {"sans le mot Bearer", "Authorization: " + valide},
        {"autre schéma", "Authorization: Basic " + valide},
    };
    const std::pair<const char *, const char *> points[] = {
        {"GET", "/me"},
        {"GET", "/offres"},
        {"GET", "/devis"},
        {"GET", "/chantiers"},
        {"POST", "/logout"},
        {"POST", "/offres/1041/devis"},
        {"POST", "/offres/1041/decliner"},
        // Authentication comes first: an unknown id says nothing to a stranger.
        {"POST", "/offres/999999/decliner"},
    };
    const std::string corps = "{}";
    // Six headers against eight endpoints make 48 requests, and the trace names the pair that
    // failed.
    for (const auto &[nom, entete] : autorisations)
        for (const auto &[methode, chemin] : points) {
            SCOPED_TRACE(std::string(nom) + " " + methode + " " + chemin);
            std::vector<std::string> e;
            if (!entete.empty()) e.push_back(entete);
            // Only POST gets a body; a null pointer leaves GET without one.
            Reponse r = requete(methode, chemin, e,
                                std::string(methode) == "POST" ? &corps : nullptr, nullptr);
            EXPECT_EQ(r.status, 401);
            EXPECT_FALSE(r.chaine("message").empty()) << r.corps;
        }

    // Nothing of the above signed anyone out or changed anything.
    EXPECT_EQ(get("/me", valide).status, 200);
    // Offer 1041 was the target of refused quote and decline calls, so finding it still listed
    // shows that they had no effect.
    EXPECT_NE(offre_de(get("/offres", valide), 1041), nullptr);
    EXPECT_EQ(get("/version").status, 200);
}
