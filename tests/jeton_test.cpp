// Where the session token is kept between runs: a real Secret Service (gnome-keyring) on
// the test's bus, a service that never answers, and none at all.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/coffre.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/jeton.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"
#include "support/trousseau_test.h"

namespace {

constexpr const char *PROFIL = R"({"raison_sociale":"Toitures Durand","statut_label":"Vérifié"})";

std::string porteur_de(const Requete &r) {
    const char *v = header(r, "Authorization");
    return v ? v : "(absent)";
}

class Jeton : public testing::Test {
  protected:
    ServiceTest service;

    void SetUp() override {
        listes_vides(service);
        service.repondre("GET", "/version", json(200, R"({"version":"2.0.0"})"));
        service.repondre("GET", "/me", json(200, PROFIL));
        service.repondre("POST", "/logout", json(200, "{}"));
        app_preparer(service.base_url().c_str());
    }

    // The first activation, as at start, until the stored session has resumed (or none).
    void demarrer() {
        on_activate(application());
        ASSERT_TRUE(attendre_coffre());
        ASSERT_TRUE(attendre_fin_requetes());
    }

    void se_connecter(const char *token) {
        service.repondre("POST", "/login",
                         json(200, std::string(R"({"token":")") + token + R"(","artisan":{}})"));
        gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "marie@toitures.fr");
        gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "secret");
        gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
        ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
        ASSERT_TRUE(attendre_coffre());
        ASSERT_TRUE(attendre_fin_requetes());
    }

    // The Authorization header of the resume, or "(none)" when none was sent.
    std::string reprise() {
        auto me = requetes_sur(service, "GET", "/me");
        return me.empty() ? "(none)" : porteur_de(me.back());
    }
};

TEST_F(Jeton, LaConnexionLeGardeDansLeTrousseauEtPasDansLeFichier) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    demarrer();
    EXPECT_EQ(reprise(), "(none)");
    se_connecter("jeton-1");
    EXPECT_EQ(trousseau.jeton(), "jeton-1");
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    EXPECT_EQ(reglage("coffre"), "1");
}

TEST_F(Jeton, LaRepriseLeLitDansLeTrousseau) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    // What the last run kept.
    jeton_garder("jeton-stocke");
    ASSERT_TRUE(attendre_coffre());
    ASSERT_EQ(trousseau.jeton(), "jeton-stocke");
    demarrer();
    EXPECT_EQ(reprise(), "Bearer jeton-stocke");
    EXPECT_EQ(fen().connecte, 1);
}

// An older version kept it in the settings file: it moves to the keyring at the next start.
TEST_F(Jeton, UnJetonLaisseDansLeFichierPasseAuTrousseau) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    config_ecrire("email", "marie@toitures.fr");
    config_ecrire("token", "ancien");
    demarrer();
    EXPECT_EQ(reprise(), "Bearer ancien");
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_EQ(trousseau.jeton(), "ancien");
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
}

struct Fin {
    const char *nom;
    void (*finir)(ServiceTest &);
};
void PrintTo(const Fin &f, std::ostream *os) {
    *os << f.nom;
}

class FinDeSession : public Jeton, public testing::WithParamInterface<Fin> {};

TEST_P(FinDeSession, RetireLeJetonDuTrousseau) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    demarrer();
    se_connecter("jeton-1");
    ASSERT_EQ(trousseau.jeton(), "jeton-1");
    GetParam().finir(service);
    ASSERT_TRUE(attendre([] { return fen().connecte == 0; }));
    ASSERT_TRUE(attendre_coffre());
    EXPECT_EQ(trousseau.jeton(), std::nullopt);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("coffre"), "0");
}

INSTANTIATE_TEST_SUITE_P(Trousseau, FinDeSession,
                         testing::Values(Fin{"Deconnexion",
                                             [](ServiceTest &) {
                                                 gtk_button_clicked(GTK_BUTTON(
                                                     bouton_texte(fen().fenetre, "Déconnexion")));
                                             }},
                                         Fin{"Expiree",
                                             [](ServiceTest &s) {
                                                 s.repondre("GET", "/offres",
                                                            json(401, R"({"message":"Expiré"})"));
                                                 gtk_button_clicked(GTK_BUTTON(
                                                     bouton_texte(fen().fenetre, "Actualiser")));
                                             }}),
                         [](const testing::TestParamInfo<Fin> &i) { return i.param.nom; });

// A resume that the service refuses forgets the token there too.
TEST_F(Jeton, UneRepriseRefuseeLeRetireDuTrousseau) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    jeton_garder("perime");
    ASSERT_TRUE(attendre_coffre());
    service.repondre("GET", "/me", json(401, R"({"message":"Expiré"})"));
    demarrer();
    EXPECT_EQ(reprise(), "Bearer perime");
    ASSERT_TRUE(attendre_coffre());
    EXPECT_EQ(trousseau.jeton(), std::nullopt);
    EXPECT_EQ(fen().connecte, 0);
}

// A token in the store, kept there by an earlier run, and a settings file that says whether
// the store may hold one: a start asks the store only when it may.
struct Depart {
    const char *nom;
    // Written before the start; none: no settings file at all.
    std::vector<std::pair<const char *, const char *>> reglages;
    bool demande;
};
void PrintTo(const Depart &d, std::ostream *os) {
    *os << d.nom;
}

class DepartDuCoffre : public Jeton, public testing::WithParamInterface<Depart> {};

TEST_P(DepartDuCoffre, NeLeDemandeQueSIlPeutGarderUnJeton) {
    Trousseau trousseau;
    ASSERT_TRUE(trousseau.pret());
    coffre_ecrire("ancien", nullptr, nullptr);
    ASSERT_TRUE(attendre_coffre());
    ASSERT_EQ(trousseau.jeton(), "ancien");
    for (const auto &[cle, valeur] : GetParam().reglages)
        config_ecrire(cle, valeur);
    const std::optional<std::string> note = reglage("coffre");

    on_activate(application());
    EXPECT_EQ(coffre_en_cours(), GetParam().demande ? 1 : 0);
    if (GetParam().demande) {
        ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
        EXPECT_EQ(reprise(), "Bearer ancien");
        EXPECT_EQ(reglage("coffre"), "1");
    } else {
        ASSERT_TRUE(attendre([&] { return !requetes_sur(service, "GET", "/version").empty(); }));
        ASSERT_TRUE(attendre_fin_requetes());
        EXPECT_EQ(reprise(), "(none)");
        EXPECT_EQ(fen().connecte, 0);
        EXPECT_EQ(reglage("coffre"), note);
    }
    EXPECT_EQ(trousseau.jeton(), "ancien");
}

INSTANTIATE_TEST_SUITE_P(
    Reglages, DepartDuCoffre,
    testing::Values(Depart{"SansFichier", {}, false},
                    // An older version's file: the store may hold its token.
                    Depart{"FichierSansNote", {{"email", "marie@toitures.fr"}}, true},
                    Depart{"NoteVide", {{"email", "marie@toitures.fr"}, {"coffre", "0"}}, false},
                    Depart{"NotePleine", {{"email", "marie@toitures.fr"}, {"coffre", "1"}}, true}),
    [](const testing::TestParamInfo<Depart> &i) { return i.param.nom; });

// No Secret Service on the bus: the settings file keeps the token, private, as before.
TEST_F(Jeton, SansTrousseauLeFichierLeGarde) {
    demarrer();
    se_connecter("jeton-1");
    EXPECT_EQ(reglage("token"), "jeton-1");
    // Nothing is known of a store that did not answer.
    EXPECT_EQ(reglage("coffre"), std::nullopt);
    GStatBuf st;
    ASSERT_EQ(g_stat(chemin_reglages().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A service that holds the name but never answers: the window waits for nothing, the token
// stored in the file resumes after the store's time-out, and a sign-in keeps it there.
TEST_F(Jeton, UnTrousseauMuetLaisseLeFichierServir) {
    TrousseauMuet muet;
    ASSERT_TRUE(muet.pret());
    config_ecrire("token", "dans-le-fichier");
    on_activate(application());
    // The window is built and shown while the store has not answered.
    EXPECT_TRUE(gtk_widget_get_visible(fen().fenetre));
    EXPECT_EQ(coffre_en_cours(), 1);
    ASSERT_TRUE(attendre_coffre());
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    EXPECT_EQ(reprise(), "Bearer dans-le-fichier");
    EXPECT_EQ(reglage("token"), "dans-le-fichier");

    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    EXPECT_EQ(reglage("token"), std::nullopt);
    ASSERT_TRUE(attendre_coffre());
    se_connecter("jeton-2");
    EXPECT_EQ(reglage("token"), "jeton-2");
}

} // namespace
