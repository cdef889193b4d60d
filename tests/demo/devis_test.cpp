// Quotes sent, reviewed and replaced; job requests declined.
#include "fixture.h"

#include <glib/gstdio.h>

#include <set>

namespace {

// 10,485,760 bytes. The tests pin both sides of the limit: a PDF of exactly this size is kept, one
// byte more is refused.
constexpr size_t DIX_MO = 10 * 1024 * 1024;
constexpr gint64 GRAND_ID = 4294968345; // a seeded job request whose id needs 64 bits

// Gives the status only when the job request has exactly one quote. Otherwise it returns a text
// such as "(0 devis)" or "(2 devis)", which equals no status, so the comparison fails and its
// message shows the count.
std::string statut_de(const Reponse &devis, gint64 offre_id) {
    std::vector<JsonObject *> v = devis_de(devis, offre_id);
    return v.size() == 1 ? membre(v[0], "statut") : "(" + std::to_string(v.size()) + " devis)";
}

// A null object counts as not having the member. An expectation of false therefore also holds when
// the job request or quote itself was not found; assert the object first where that difference
// matters.
bool a_membre(JsonObject *o, const char *nom) {
    return o && json_object_has_member(o, nom);
}

// The files the service kept of the PDFs it received.
std::vector<std::string> pdfs_gardes(const std::string &dossier) {
    // Stays empty when the "devis" folder does not exist, which is also how a service that has
    // kept no PDF yet looks. The files come in no particular order, so callers compare counts or a
    // single file.
    std::vector<std::string> r;
    g_autofree char *d = g_build_filename(dossier.c_str(), "devis", nullptr);
    if (GDir *dir = g_dir_open(d, 0, nullptr)) {
        while (const char *nom = g_dir_read_name(dir)) {
            g_autofree char *chemin = g_build_filename(d, nom, nullptr);
            g_autofree char *contenu = nullptr;
            gsize n = 0;
            // The length is passed along because a PDF is binary: built from the pointer alone,
            // the string would stop at the first zero byte.
            if (g_file_get_contents(chemin, &contenu, &n, nullptr)) r.emplace_back(contenu, n);
        }
        g_dir_close(dir);
    }
    return r;
}

} // namespace

// Sends forms with known mistakes and checks that each refusal names exactly the faulty fields,
// then that the refused quotes left nothing behind.
TEST_F(ServiceTest, EnvoiRefuseNommeLeChampFautif) {
    std::string jeton = connecter();
    size_t avant = json_array_get_length(tableau(get("/devis", jeton).objet(), "devis"));

    // Starts from the default form, which the service accepts as it is, and applies one change.
    // What a case gets refused for is thus what it changed and nothing else.
    auto avec = [](auto changer) {
        Formulaire f;
        changer(f);
        return f;
    };
    auto montant = [&](const char *m) { return avec([m](Formulaire &f) { f.montant_ttc = m; }); };
    // An empty string still counts as a PDF that was sent, unlike a form whose pdf is left unset:
    // the first is refused, the second is a valid quote without an attachment.
    auto pdf = [&](std::string p) { return avec([&p](Formulaire &f) { f.pdf = std::move(p); }); };
    struct Cas {
        const char *nom;
        Formulaire f;
        std::vector<std::string> champs;
    };
    // The last case fixes the order of the errors too, since the lists are compared as sequences.
    // It also blanks the message, which is absent from the expected fields: a quote may go without
    // one.
    const Cas cas[] = {
        {"montant absent", montant(""), {"montant_ttc"}},
        {"montant blanc", montant("  "), {"montant_ttc"}},
        {"montant nul", montant("0"), {"montant_ttc"}},
        {"montant nul à virgule", montant("0,00"), {"montant_ttc"}},
        {"montant négatif", montant("-4850"), {"montant_ttc"}},
        {"montant en lettres", montant("quatre mille"), {"montant_ttc"}},
        {"montant suivi de texte", montant("4850 HT"), {"montant_ttc"}},
        {"trois décimales", montant("4850,505"), {"montant_ttc"}},
        {"deux séparateurs", montant("4.850,50"), {"montant_ttc"}},
        {"virgule sans décimales", montant("4850,"), {"montant_ttc"}},
        {"démarrage vide", avec([](Formulaire &f) { f.demarrage = ""; }), {"demarrage"}},
        {"démarrage blanc", avec([](Formulaire &f) { f.demarrage = "   "; }), {"demarrage"}},
        {"durée vide", avec([](Formulaire &f) { f.duree = ""; }), {"duree"}},
        {"pdf qui n’en est pas un", pdf("Bonjour, voici mon devis."), {"pdf"}},
        {"pdf vide", pdf(""), {"pdf"}},
        {"pdf de plus de 10 Mo", pdf(pdf_factice(DIX_MO + 1)), {"pdf"}},
        {"tout manque",
         avec([](Formulaire &f) { f.montant_ttc = f.demarrage = f.duree = f.message = ""; }),
         {"montant_ttc", "demarrage", "duree"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Reponse r = envoyer_devis(1041, c.f, jeton);
        EXPECT_EQ(r.status, 422);
        // An assertion rather than an expectation, because the lines below index the first field.
        ASSERT_EQ(r.champs_en_erreur(), c.champs) << r.corps;
        EXPECT_FALSE(r.erreur(c.champs[0].c_str()).empty());
        // The general message repeats the error of the first faulty field, so with everything
        // missing it is the one about the amount.
        EXPECT_EQ(r.chaine("message"), r.erreur(c.champs[0].c_str()));
    }

    // None of them was kept.
    Reponse offres = get("/offres", jeton);
    JsonObject *o = offre_de(offres, 1041);
    ASSERT_NE(o, nullptr);
    // A job request without a quote carries "devis" as an explicit null, not as a missing member.
    EXPECT_TRUE(json_object_get_null_member(o, "devis"));
    EXPECT_EQ(json_array_get_length(tableau(get("/devis", jeton).objet(), "devis")), avant);
    EXPECT_TRUE(pdfs_gardes(dossier).empty());
}

// Comma or point before the decimals, spaces or no-break spaces between the thousands and a
// trailing euro sign are all read. Whatever was typed comes back in one form: narrow no-break
// spaces between thousands, a comma, two decimals, a no-break space and the euro sign.
TEST_F(ServiceTest, MontantLuALaFrancaiseOuALAnglaise) {
    std::string jeton = connecter();
    const std::pair<const char *, const char *> cas[] = {
        {"4850", "4\u202f850,00\u00a0€"},
        {"4 850,50", "4\u202f850,50\u00a0€"},
        {"4850.50", "4\u202f850,50\u00a0€"},
        {"4\u00a0850,5 €", "4\u202f850,50\u00a0€"},
        {" 12 ", "12,00\u00a0€"},
        {"0,01", "0,01\u00a0€"},
        {"1234567,89", "1\u202f234\u202f567,89\u00a0€"},
    };
    for (const auto &[saisie, attendu] : cas) {
        SCOPED_TRACE(saisie);
        Formulaire f;
        f.montant_ttc = saisie;
        ASSERT_EQ(envoyer_devis(1041, f, jeton).status, 200);
        // Each one replaces the last for this job request.
        Reponse liste = get("/devis", jeton);
        std::vector<JsonObject *> v = devis_de(liste, 1041);
        // Exactly one quote after each round shows that sending again replaces: seven sendings
        // would otherwise leave seven quotes.
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(membre(v[0], "montant"), attendu);
    }
}

TEST_F(ServiceTest, PdfGardeJusquADixMo) {
    std::string jeton = connecter();
    Formulaire f;
    f.pdf = pdf_factice(DIX_MO);
    Reponse r = envoyer_devis(1042, f, jeton);
    ASSERT_EQ(r.status, 200) << r.corps.substr(0, 300);
    EXPECT_FALSE(r.chaine("message").empty());
    std::vector<std::string> gardes = pdfs_gardes(dossier);
    ASSERT_EQ(gardes.size(), 1u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both ten-megabyte strings on a
    // failure.
    EXPECT_TRUE(gardes[0] == *f.pdf);

    // A new quote without a PDF replaces the old one, attachment included.
    ASSERT_EQ(envoyer_devis(1042, Formulaire{}, jeton).status, 200);
    EXPECT_TRUE(pdfs_gardes(dossier).empty());
}

TEST_F(ServiceTest, PdfQuiNePeutEtreGardeFaitRefuserLeDevis) {
    std::string jeton = connecter();
    // Where the PDFs go is taken by a file.
    ASSERT_TRUE(g_file_set_contents((dossier + "/devis").c_str(), "", 0, nullptr));
    Formulaire f;
    f.pdf = pdf_factice(4096);
    Reponse r = envoyer_devis(1042, f, jeton);
    // The fault lies with the service's storage and not with the form, hence a 500 and not a 422.
    // The checks below make sure the quote is not recorded without its attachment.
    EXPECT_EQ(r.status, 500);
    EXPECT_FALSE(r.chaine("message").empty());
    EXPECT_TRUE(devis_de(get("/devis", jeton), 1042).empty());
    Reponse offres = get("/offres", jeton);
    JsonObject *o = offre_de(offres, 1042);
    ASSERT_TRUE(o);
    EXPECT_TRUE(json_object_get_null_member(o, "devis"));
}

// Follows one quote through a whole cycle: sent without a PDF, sent back by the review, corrected
// with a PDF, approved. The quote list and the job request must agree at each stage.
TEST_F(ServiceTest, DevisAccepteAttendLaRevueQuiPeutDemanderUneCorrection) {
    options.delai_revue = 90;
    std::string jeton = connecter();
    // The seeded job request already asks for a correction; without this, its absence after the
    // sending would prove nothing.
    ASSERT_TRUE(a_membre(offre_de(get("/offres", jeton), 1044), "correction"));

    Formulaire f;
    f.montant_ttc = "7 480";
    f.demarrage = "Début septembre";
    f.duree = "3 jours";
    ASSERT_EQ(envoyer_devis(1044, f, jeton).status, 200);

    Reponse offres = get("/offres", jeton);
    JsonObject *o = offre_de(offres, 1044);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(a_membre(o, "correction"));
    JsonObject *devis = json_object_get_object_member(o, "devis");
    ASSERT_NE(devis, nullptr);
    EXPECT_EQ(membre(devis, "statut"), "en_attente");

    Reponse liste = get("/devis", jeton);
    ASSERT_EQ(devis_de(liste, 1044).size(), 1u); // the earlier quote was replaced
    // Element 0 because the quote just sent must head the list, even though it replaces an earlier
    // one.
    JsonObject *premier = json_array_get_object_element(tableau(liste.objet(), "devis"), 0);
    EXPECT_EQ(json_object_get_int_member_with_default(premier, "offre_id", 0), 1044);
    EXPECT_EQ(membre(premier, "statut"), "en_attente");
    EXPECT_EQ(membre(premier, "statut_label"), "En attente de validation");
    EXPECT_EQ(membre(premier, "montant"), "7\u202f480,00\u00a0€");
    EXPECT_EQ(membre(premier, "demarrage"), "Début septembre");
    EXPECT_EQ(membre(premier, "duree"), "3 jours");
    EXPECT_EQ(membre(premier, "lieu"), "Écully (69130)");
    EXPECT_FALSE(a_membre(premier, "motif"));

    // 60 of the 90 seconds: still waiting. The 30 added below reach exactly 90, and the review is
    // due at that very second.
    demo_avancer(demo, 60);
    EXPECT_EQ(statut_de(get("/devis", jeton), 1044), "en_attente");

    // Without a PDF the advisor sends it back, and the job request asks for a correction again.
    demo_avancer(demo, 30);
    liste = get("/devis", jeton);
    ASSERT_EQ(statut_de(liste, 1044), "a_corriger");
    std::string motif = membre(devis_de(liste, 1044)[0], "motif");
    EXPECT_FALSE(motif.empty());
    // The job request shows the same reason as the quote, word for word.
    EXPECT_EQ(membre(offre_de(get("/offres", jeton), 1044), "correction"), motif);

    // Corrected with the PDF: the correction goes, and this time the advisor approves it.
    f.pdf = pdf_factice(2000);
    ASSERT_EQ(envoyer_devis(1044, f, jeton).status, 200);
    EXPECT_FALSE(a_membre(offre_de(get("/offres", jeton), 1044), "correction"));
    // The new sending has a full delay of its own: sent at 90 on the test's clock, reviewed at
    // 180.
    demo_avancer(demo, 90);
    liste = get("/devis", jeton);
    EXPECT_EQ(statut_de(liste, 1044), "valide");
    EXPECT_FALSE(a_membre(devis_de(liste, 1044)[0], "motif"));
    EXPECT_FALSE(a_membre(offre_de(get("/offres", jeton), 1044), "correction"));
}

TEST_F(ServiceTest, SansDelaiLaRevueSeFaitALaRequeteSuivante) {
    options.delai_revue = 0;
    std::string jeton = connecter();
    // The sending itself is accepted; the verdict shows at the next request, and it is a
    // correction because the default form has no PDF.
    ASSERT_EQ(envoyer_devis(1041, Formulaire{}, jeton).status, 200);
    EXPECT_EQ(statut_de(get("/devis", jeton), 1041), "a_corriger");
}

TEST_F(ServiceTest, UnDevisValideEstSigneParLeClientApresLeDelai) {
    options.delai_revue = 90;
    options.delai_signature = 180;
    std::string jeton = connecter();
    // A second of the real clock passing between the quote and the check at 269 s would sign it.
    demo_figer(demo);
    auto chantiers = [&] {
        Reponse r = get("/chantiers", jeton);
        std::vector<std::string> clients;
        JsonArray *a = tableau(r.objet(), "chantiers");
        for (guint i = 0; a && i < json_array_get_length(a); i++)
            clients.push_back(membre(json_array_get_object_element(a, i), "client"));
        return clients;
    };
    std::vector<std::string> avant = chantiers();
    Formulaire avec_pdf;
    avec_pdf.pdf = pdf_factice(2000);
    ASSERT_EQ(envoyer_devis(1041, avec_pdf, jeton).status, 200);
    avec_pdf.montant_ttc = "2 300";
    ASSERT_EQ(envoyer_devis(1043, avec_pdf, jeton).status, 200);
    // Sent back for its missing PDF: never signed.
    ASSERT_EQ(envoyer_devis(1042, Formulaire{}, jeton).status, 200);

    demo_avancer(demo, 90);
    EXPECT_EQ(statut_de(get("/devis", jeton), 1041), "valide");
    demo_avancer(demo, 179);
    EXPECT_EQ(statut_de(get("/devis", jeton), 1041), "valide");
    EXPECT_EQ(chantiers(), avant);

    demo_avancer(demo, 1);
    Reponse devis = get("/devis", jeton);
    ASSERT_EQ(statut_de(devis, 1041), "signe");
    EXPECT_EQ(membre(devis_de(devis, 1041)[0], "statut_label"), "Signé par le client");
    EXPECT_EQ(statut_de(devis, 1043), "signe");
    EXPECT_EQ(statut_de(devis, 1042), "a_corriger");

    // Newest first, each with a client of its own and the site in the job request's place.
    Reponse r = get("/chantiers", jeton);
    JsonArray *a = tableau(r.objet(), "chantiers");
    ASSERT_EQ(json_array_get_length(a), avant.size() + 2);
    struct Attendu {
        const char *montant;
        std::vector<std::string> travaux;
        const char *lieu;
    };
    const Attendu attendus[] = {
        {"2\u202f300,00\u00a0€", {"Carrelage", "Salle de bain"}, "Bron (69500)"},
        {"4\u202f850,00\u00a0€", {"Peinture", "Plâtrerie"}, "Lyon 3e (69003)"},
    };
    std::set<std::string> clients;
    for (guint i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        JsonObject *ch = json_array_get_object_element(a, i);
        EXPECT_EQ(membre(ch, "montant"), attendus[i].montant);
        std::vector<std::string> travaux;
        JsonArray *t = tableau(ch, "travaux");
        for (guint k = 0; t && k < json_array_get_length(t); k++)
            travaux.push_back(json_array_get_string_element(t, k));
        EXPECT_EQ(travaux, attendus[i].travaux);
        EXPECT_TRUE(g_str_has_suffix(membre(ch, "adresse").c_str(), attendus[i].lieu))
            << membre(ch, "adresse");
        for (const char *m : {"client", "telephone", "email"})
            EXPECT_FALSE(membre(ch, m).empty()) << m;
        EXPECT_EQ(membre(ch, "signe_le").size(), std::string("21/12/2026").size());
        clients.insert(membre(ch, "client"));
    }
    EXPECT_EQ(clients.size(), 2u);

    // The client chose: those job requests are no longer on offer.
    Reponse offres = get("/offres", jeton);
    EXPECT_EQ(offre_de(offres, 1041), nullptr);
    EXPECT_EQ(offre_de(offres, 1043), nullptr);
    EXPECT_NE(offre_de(offres, 1042), nullptr);

    // The seeded quotes keep their status, the validated one in Tassin too.
    demo_avancer(demo, 24 * 3600);
    EXPECT_EQ(statut_de(get("/devis", jeton), 1046), "valide");
    EXPECT_EQ(chantiers().size(), avant.size() + 2);
}

TEST_F(ServiceTest, DeclinerRetireLOffreSaufSiUnDevisEstParti) {
    std::string jeton = connecter();
    size_t avant = json_array_get_length(tableau(get("/offres", jeton).objet(), "offres"));

    Reponse r = decliner(1041, jeton);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.chaine("message").empty());
    Reponse offres = get("/offres", jeton);
    EXPECT_EQ(offre_de(offres, 1041), nullptr);
    EXPECT_EQ(json_array_get_length(tableau(offres.objet(), "offres")), avant - 1);

    struct Cas {
        const char *nom;
        gint64 id;
        long status;
    };
    ASSERT_EQ(envoyer_devis(1042, Formulaire{}, jeton).status, 200);
    // 404 for what this account cannot see, whether declined, unknown or another account's; 422
    // for a job request that is visible but already has a quote. The last case relies on the quote
    // sent just above.
    const Cas cas[] = {
        {"déjà déclinée", 1041, 404},
        {"inconnue", 999999, 404},
        {"d’un autre compte", 2051, 404},
        {"avec un devis déjà là", 1045, 422},
        {"avec le devis qui vient de partir", 1042, 422},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        r = decliner(c.id, jeton);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.chaine("message").empty()) << r.corps;
    }
    offres = get("/offres", jeton);
    EXPECT_NE(offre_de(offres, 1045), nullptr);
    EXPECT_NE(offre_de(offres, 1042), nullptr);
    // Still one fewer than at the start: the five refusals removed nothing.
    EXPECT_EQ(json_array_get_length(tableau(offres.objet(), "offres")), avant - 1);

    // A declined job request takes no quote either.
    EXPECT_EQ(envoyer_devis(1041, Formulaire{}, jeton).status, 404);
}

TEST_F(ServiceTest, IdentifiantLuEnEntier) {
    std::string jeton = connecter();
    ASSERT_EQ(envoyer_devis(GRAND_ID, Formulaire{}, jeton).status, 200);
    Reponse offres = get("/offres", jeton);
    JsonObject *o = offre_de(offres, GRAND_ID);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(json_object_get_object_member(o, "devis"), nullptr);

    // Cut to 32 bits, this id would be 1041's: it must not reach it.
    constexpr gint64 TRONQUE = (gint64{1} << 32) + 1041;
    // 4294967296 + 1041 = 4294968337, an id that no job request has.
    EXPECT_EQ(envoyer_devis(TRONQUE, Formulaire{}, jeton).status, 404);
    EXPECT_EQ(decliner(TRONQUE, jeton).status, 404);
    EXPECT_TRUE(json_object_get_null_member(offre_de(get("/offres", jeton), 1041), "devis"));

    // Twenty digits exceed the largest signed 64-bit value, 9223372036854775807. Such an id gets
    // the ordinary 404 with a message, like any unknown one.
    Reponse r = post("/offres/99999999999999999999/decliner", "{}", jeton);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.chaine("message").empty());
}

TEST_F(ServiceTest, CompteEnVerificationPeutDeclinerPasEnvoyer) {
    std::string jeton = connecter(EMAIL_EN_VERIFICATION);
    Reponse offres = get("/offres", jeton);
    ASSERT_EQ(offres.status, 200);
    // The default is true so that a missing "valide" fails the test instead of passing for an
    // unverified account.
    EXPECT_FALSE(json_object_get_boolean_member_with_default(offres.objet(), "valide", true));
    EXPECT_FALSE(offres.chaine("statut").empty());
    EXPECT_GE(json_array_get_length(tableau(offres.objet(), "offres")), 2u);

    Reponse r = envoyer_devis(2051, Formulaire{}, jeton);
    EXPECT_EQ(r.status, 403);
    EXPECT_FALSE(r.chaine("message").empty());
    EXPECT_TRUE(devis_de(get("/devis", jeton), 2051).empty());

    // Declining works on the very job request whose quote was just refused, so the 403 comes from
    // the account's state and not from the id.
    EXPECT_EQ(decliner(2051, jeton).status, 200);
    EXPECT_EQ(offre_de(get("/offres", jeton), 2051), nullptr);
}
