// A service that goes away while the three pages show their cards: what was shown stays,
// the failure is said once, the program tries again by itself and notifies nothing twice.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "pages/pages.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/relance.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

std::string offres(std::initializer_list<int> ids) {
    std::string s = R"({"valide":true,"offres":[)";
    for (int id : ids) {
        if (s.back() == '}') s += ",";
        s += R"({"id":)" + std::to_string(id) +
             R"(,"travaux":["Plomberie"],"lieu":"Lyon 3e","delai":"Sous 15 jours",)"
             R"("recu_le":"12/03/2026",)";
        // The third already has a correction requested, seen from the first load.
        s += id == 3 ? R"("correction":"Détaillez la main-d’œuvre.","devis":{"id":9}})"
                     : R"("devis":null})";
    }
    return s + "]}";
}

const std::string DEVIS =
    R"({"devis":[{"travaux":["Peinture"],"lieu":"Bron","montant":"4 850 €","statut":"valide",
                  "statut_label":"Validé, présenté au client"},
                 {"travaux":["Toiture"],"lieu":"Écully","montant":"900 €","statut":"en_attente",
                  "statut_label":"En attente de validation"}]})";
const std::string CHANTIERS =
    R"({"chantiers":[{"travaux":["Toiture"],"client":"Claire Martin","telephone":"06 12 34 56 78",
                      "email":"c@m.fr","adresse":"3 rue des Lilas, Lyon","signe_le":"02/03/2026"},
                     {"client":"Karim B.","telephone":"07 00 00 00 00"}]})";

// The empty states that a failure must never show in place of cards.
const std::vector<std::string> VIDES = {"Aucun appel d’offres en attente",
                                        "Aucun devis envoyé pour l’instant.",
                                        "Pas encore de chantier signé"};

const char *const CHEMINS[] = {"/offres", "/devis", "/chantiers"};

void servir(ServiceTest &s, const std::string &liste_offres = offres({1, 2, 3})) {
    s.repondre("GET", "/offres", json(200, liste_offres));
    s.repondre("GET", "/devis", json(200, DEVIS));
    s.repondre("GET", "/chantiers", json(200, CHANTIERS));
}

// Every list answered with r, its body the list's own (for a transfer cut mid-body).
void pannes(ServiceTest &s, Reponse r) {
    const std::string corps[] = {offres({1, 2, 3}), DEVIS, CHANTIERS};
    for (size_t i = 0; i < 3; i++) {
        Reponse x = r;
        if (x.corps.empty()) x.corps = corps[i];
        s.repondre("GET", CHEMINS[i], x);
    }
}

std::string badge(const Page &p) {
    return texte(etat_page(fen(), p).vue.compteur);
}

// The notice's lines on show.
std::vector<std::string> avis(const Page &p) {
    std::vector<std::string> out;
    if (!gtk_widget_get_visible(etat_page(fen(), p).vue.avis)) return out;
    for (GtkWidget *l : chercher(etat_page(fen(), p).vue.avis, [](GtkWidget *w) {
             return GTK_IS_LABEL(w) && gtk_widget_get_visible(w);
         }))
        out.push_back(texte(l));
    return out;
}

// The time of the last success, as the header shows it.
std::string heure_maj() {
    const std::string t = texte(fen().maj);
    const std::string debut = "Mis à jour à ";
    return t.rfind(debut, 0) == 0 ? t.substr(debut.size()) : "";
}

// What screen readers are told to speak: accessibles that become a showing notification.
struct Annonces {
    std::vector<std::string> dites;
    guint signal = g_signal_lookup("state-change", ATK_TYPE_OBJECT);
    gulong crochet = g_signal_add_emission_hook(signal, 0, change, this, nullptr);
    Annonces() = default;
    ~Annonces() { g_signal_remove_emission_hook(signal, crochet); }
    Annonces(const Annonces &) = delete;
    Annonces &operator=(const Annonces &) = delete;

    static gboolean change(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        auto *a = ATK_OBJECT(g_value_get_object(&params[0]));
        if (g_value_get_boolean(&params[2]) &&
            g_strcmp0(g_value_get_string(&params[1]), "showing") == 0 &&
            atk_object_get_role(a) == ATK_ROLE_NOTIFICATION) {
            const char *n = atk_object_get_name(a);
            static_cast<Annonces *>(p)->dites.emplace_back(n ? n : "");
        }
        return TRUE;
    }
};

struct Panne {
    const char *nom;
    Reponse reponse;
    const char *raison;
    bool delai; // the transfer times out: the answer is held past the engine's limit
};

std::vector<Panne> les_pannes() {
    Reponse raccroche{};
    raccroche.raccrocher = true;
    Reponse coupee = json(200, "");
    coupee.couper_corps = true;
    Reponse retenue = json(200, "");
    retenue.retenir = true;
    return {
        {"connexion perdue", raccroche, "La connexion au service a été coupée. Réessayez.", false},
        {"503", json(503, R"({"message":"Service en maintenance."})"), "Service en maintenance.",
         false},
        {"transfert coupé", coupee, "La connexion au service a été coupée. Réessayez.", false},
        {"délai dépassé", retenue,
         "Le service n’a pas répondu à temps. Réessayez dans quelques instants.", true},
    };
}

// Signed in against a service that answers the three lists with their cards from the
// first load, which only takes note of them.
struct Fixture {
    EcranTest e;
    Fixture() {
        EXPECT_TRUE(notifications_demarrer());
        servir(e.service);
        app_preparer(e.service.base_url().c_str());
        fenetre_construire();
        config_ecrire("token", "t");
        session_ouvrir("t");
        EXPECT_TRUE(attendre_repos());
    }
    std::vector<GtkWidget *> lignes_de(int i) const {
        return lignes(etat_page(fen(), PAGES[i]).vue.liste);
    }
};

} // namespace

TEST(Panne, ChaquePageGardeSesCartesEtDitLaPanneUneFois) {
    Fixture f;
    Annonces a;
    for (const Panne &p : les_pannes()) {
        SCOPED_TRACE(p.nom);
        servir(f.e.service);
        f.e.actualiser();
        std::vector<GtkWidget *> avant[3];
        std::string badges[3];
        for (int i = 0; i < 3; i++) {
            avant[i] = f.lignes_de(i);
            badges[i] = badge(PAGES[i]);
            EXPECT_TRUE(avis(PAGES[i]).empty());
        }
        ASSERT_EQ(avant[0].size(), 3u);
        ASSERT_EQ(avant[1].size(), 2u);
        ASSERT_EQ(avant[2].size(), 2u);
        const std::string heure = heure_maj();
        ASSERT_FALSE(heure.empty());
        const std::string maj = "Mis à jour à " + heure;
        // The keyboard focus on a card's button stays there.
        GtkWidget *envoyer = bouton_texte(avant[0][1], "Envoyer mon devis");
        ASSERT_TRUE(envoyer);
        gtk_widget_grab_focus(envoyer);
        a.dites.clear();

        if (p.delai) api_delai_tests(1);
        pannes(f.e.service, p.reponse);
        // Again and again: nothing moves, nothing is said again.
        for (int fois = 0; fois < 3; fois++) {
            SCOPED_TRACE(fois);
            f.e.actualiser();
            for (int i = 0; i < 3; i++) {
                SCOPED_TRACE(PAGES[i].cle);
                EXPECT_EQ(f.lignes_de(i), avant[i]);
                EXPECT_EQ(badge(PAGES[i]), badges[i]);
                EXPECT_EQ(avis(PAGES[i]),
                          (std::vector<std::string>{"Connexion impossible", p.raison,
                                                    "Dernière mise à jour à " + heure}));
                for (const std::string &t : textes(etat_page(fen(), PAGES[i]).vue.liste))
                    EXPECT_EQ(std::count(VIDES.begin(), VIDES.end(), t), 0) << t;
            }
            EXPECT_EQ(texte(fen().maj), maj);
            EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(fen().fenetre)), envoyer);
        }
        const std::string dit =
            std::string("Connexion impossible. ") + p.raison + " Dernière mise à jour à " + heure;
        std::vector<std::string> dites;
        for (const std::string &d : a.dites)
            dites.push_back(lisible(d));
        EXPECT_EQ(dites, std::vector<std::string>(3, dit));
        api_delai_tests(0);
        f.e.service.relacher();
    }
    // Back: the notices go.
    servir(f.e.service);
    f.e.actualiser();
    for (const Page &p : PAGES)
        EXPECT_TRUE(avis(p).empty()) << p.cle;
}

// The header and the notice tell the time of the last success, never of a failure.
TEST(Panne, LHeureEstCelleDeLaDerniereReussite) {
    Fixture f;
    const std::string heure = heure_maj();
    gtk_label_set_text(GTK_LABEL(fen().maj), "Mis à jour à 25:00");
    for (const Page &p : PAGES)
        etat_page(fen(), p).reussite_heure = "25:00";
    pannes(f.e.service, json(503, R"({"message":"Service en maintenance"})"));
    f.e.actualiser();
    EXPECT_EQ(texte(fen().maj), "Mis à jour à 25:00");
    for (const Page &p : PAGES)
        EXPECT_EQ(avis(p).back(), "Dernière mise à jour à 25:00") << p.cle;
    servir(f.e.service);
    f.e.actualiser();
    EXPECT_EQ(texte(fen().maj), "Mis à jour à " + heure_maj());
    EXPECT_NE(heure_maj(), "25:00");
    EXPECT_FALSE(heure.empty());
}

// After a failure the program asks again by itself, after 5 s, then 10 s; once a refresh
// succeeds, the next failure starts again from 5 s.
TEST(Panne, LesRelancesViennentApres5Puis10Secondes) {
    Fixture f;
    pannes(f.e.service, json(503, R"({"message":"Service en maintenance"})"));
    size_t n = f.e.service.requetes().size();
    // The three lists asked again, secondes at least after depuis.
    auto relance = [&](gint64 depuis, int secondes) {
        SCOPED_TRACE(secondes);
        ASSERT_TRUE(f.e.service.attendre_requetes(n + 3, secondes + 20));
        const gint64 ecoule = g_get_monotonic_time() - depuis;
        EXPECT_GE(ecoule, secondes * G_USEC_PER_SEC);
        std::vector<Requete> r = f.e.service.requetes();
        std::vector<std::string> chemins;
        for (size_t k = n; k < n + 3; k++)
            chemins.push_back(r[k].chemin);
        std::sort(chemins.begin(), chemins.end());
        EXPECT_EQ(chemins, (std::vector<std::string>{"/chantiers", "/devis", "/offres"}));
        n += 3;
        ASSERT_TRUE(attendre_repos());
    };
    // From a moment before the failure: the second retry comes 10 s after the first one's
    // failure, 15 s at least after this.
    const gint64 t = g_get_monotonic_time();
    f.e.actualiser();
    ASSERT_EQ(f.e.service.requetes().size(), n + 3);
    n += 3;
    relance(t, 5);
    relance(t, 15);

    servir(f.e.service);
    f.e.actualiser();
    n = f.e.service.requetes().size();
    for (const Page &p : PAGES)
        EXPECT_TRUE(avis(p).empty()) << p.cle;
    pannes(f.e.service, json(503, R"({"message":"Service en maintenance"})"));
    const gint64 t2 = g_get_monotonic_time();
    f.e.actualiser();
    n += 3;
    relance(t2, 5);
    relance_annuler(fen());
}

// The network monitor's "available" brings a refresh at once, while a refresh failed only.
TEST(Panne, LeReseauRetrouveRafraichitAussitot) {
    Fixture f;
    // As the program does at its activation.
    reseau_suivre(g_network_monitor_get_default());
    auto signaler = [](gboolean disponible) {
        g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", disponible);
    };
    signaler(TRUE);
    EXPECT_EQ(api_reponses_attendues(), 0) << "nothing failed: nothing to ask";

    pannes(f.e.service, json(503, R"({"message":"Service en maintenance"})"));
    f.e.actualiser();
    // Only the network now can bring a refresh before the retry's delay.
    relance_annuler(fen());
    signaler(FALSE);
    EXPECT_EQ(api_reponses_attendues(), 0);
    servir(f.e.service);
    const size_t n = f.e.service.requetes().size();
    signaler(TRUE);
    EXPECT_EQ(api_reponses_attendues(), 3);
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(f.e.service.requetes().size(), n + 3);
    for (const Page &p : PAGES)
        EXPECT_TRUE(avis(p).empty()) << p.cle;
    reseau_suivre(nullptr);
}

// What was seen before the outage (job requests, a correction requested, signed jobs,
// reviewed quotes) is not news after it; what is new is told once.
TEST(Panne, ApresLeRetourUnSeulNouvelAppelDOffresUneSeuleNotification) {
    Fixture f;
    const size_t avant = notifications_recues().size();
    for (const Panne &p : les_pannes()) {
        if (p.delai) continue;
        pannes(f.e.service, p.reponse);
        f.e.actualiser();
    }
    servir(f.e.service, offres({1, 2, 3, 4}));
    f.e.actualiser();
    ASSERT_TRUE(attendre([&] { return notifications_recues().size() > avant; }));
    // Another refresh, the same lists: nothing more.
    f.e.actualiser();
    notifications_reponses_lues();
    vider_boucle();
    ASSERT_EQ(notifications_recues().size(), avant + 1);
    EXPECT_EQ(notifications_recues().back().titre, "Nouvel appel d’offres");
    EXPECT_EQ(notifications_recues().back().corps,
              "Un nouveau projet correspond à votre activité.");
    EXPECT_EQ(f.lignes_de(0).size(), 4u);
    for (const Page &p : PAGES)
        EXPECT_TRUE(avis(p).empty()) << p.cle;
}

// A decline pressed again while the first is still on its way sends nothing more.
TEST(Panne, UnDeclinEnRouteNEstPasEnvoyeDeuxFois) {
    Fixture f;
    Reponse retenue = json(200, "{}");
    retenue.retenir = true;
    f.e.service.repondre("POST", "/offres/1/decliner", retenue);
    auto confirmer = [] {
        GtkWidget *d = nullptr;
        EXPECT_TRUE(attendre([&] { return (d = dialogue_ouvert()) != nullptr; }));
        if (d) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
    };
    GtkWidget *decliner = bouton_texte(f.lignes_de(0)[0], "Décliner");
    ASSERT_TRUE(decliner);
    gtk_button_clicked(GTK_BUTTON(decliner));
    confirmer();
    ASSERT_TRUE(f.e.service.attendre_retenues(1));
    gtk_button_clicked(GTK_BUTTON(decliner));
    EXPECT_EQ(dialogue_ouvert(), nullptr);
    f.e.service.relacher();
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(f.e.compter("POST", "/offres/1/decliner"), 1u);
    // Answered, it may be asked again.
    f.e.service.repondre("POST", "/offres/1/decliner", json(200, "{}"));
    gtk_button_clicked(GTK_BUTTON(decliner));
    confirmer();
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(f.e.compter("POST", "/offres/1/decliner"), 2u);
}

// A quote sent while the connection drops: the dialog says so and keeps what was typed;
// sent again once the service is back, it goes once.
TEST(Panne, UnDevisEnvoyePendantLaPanneResteDansSonDialogue) {
    Fixture f;
    Reponse raccroche{};
    raccroche.raccrocher = true;
    f.e.service.repondre("POST", "/offres/2/devis", raccroche);
    gtk_button_clicked(GTK_BUTTON(bouton_texte(f.lignes_de(0)[1], "Envoyer mon devis")));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    std::vector<GtkWidget *> champs = chercher(d, [](GtkWidget *w) { return GTK_IS_ENTRY(w); });
    ASSERT_GE(champs.size(), 3u);
    gtk_entry_set_text(GTK_ENTRY(champs[0]), "4850");
    gtk_entry_set_text(GTK_ENTRY(champs[1]), "Sous 2 semaines");
    gtk_entry_set_text(GTK_ENTRY(champs[2]), "5 jours");
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    ASSERT_TRUE(attendre_repos());
    ASSERT_EQ(dialogue_ouvert(), d);
    GtkWidget *erreur = premier(d, [](GtkWidget *w) { return a_classe(w, "erreur"); });
    ASSERT_TRUE(erreur);
    EXPECT_EQ(texte(erreur), "La connexion au service a été coupée. Réessayez.");
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(champs[0])), std::string("4850"));
    EXPECT_EQ(f.e.compter("POST", "/offres/2/devis"), 1u);

    f.e.service.repondre("POST", "/offres/2/devis", json(200, "{}"));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    // A second press while it is on its way does nothing.
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(dialogue_ouvert(), nullptr);
    EXPECT_EQ(f.e.compter("POST", "/offres/2/devis"), 2u);
}

// A language switch during the outage rebuilds the window: it shows the last success again,
// under the notice in the new language, and says nothing new.
TEST(Panne, UneLangueChangeePendantLaPanneGardeLesCartes) {
    Fixture f;
    const size_t avant = notifications_recues().size();
    const std::string heure = heure_maj();
    Reponse raccroche{};
    raccroche.raccrocher = true;
    pannes(f.e.service, raccroche);
    f.e.actualiser();
    ASSERT_TRUE(langue_choisir("principal", "en"));
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(f.lignes_de(0).size(), 3u);
    EXPECT_EQ(f.lignes_de(1).size(), 2u);
    EXPECT_EQ(f.lignes_de(2).size(), 2u);
    for (const Page &p : PAGES) {
        SCOPED_TRACE(p.cle);
        EXPECT_EQ(badge(p), p.cle == PAGE_OFFRES.cle ? "3" : "2");
        EXPECT_EQ(avis(p),
                  (std::vector<std::string>{"Unable to connect",
                                            "The connection to the service was cut off. Try again.",
                                            "Last updated at " + heure}));
    }
    EXPECT_EQ(texte(fen().maj), "Updated at " + heure);
    notifications_reponses_lues();
    vider_boucle();
    EXPECT_EQ(notifications_recues().size(), avant);
    i18n_set("fr");
}
