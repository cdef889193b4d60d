// The advisor's review as desktop notifications, against the test service and the suite's
// notification server: a correction asked on a job request, a quote validated, refused or
// not retained; each with its first load and its click.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "shell/brouillon.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

std::string offre(int id, const char *correction = nullptr) {
    std::string s = R"({"id":)" + std::to_string(id) + R"(,"travaux":["Peinture"],"lieu":"Lyon")" +
                    R"(,"devis":{"statut":"a_corriger"})";
    if (correction) s += std::string(R"(,"correction":")") + correction + "\"";
    return s + "}";
}

std::string offres(const std::vector<std::string> &v) {
    std::string s = R"({"valide":true,"offres":[)";
    for (size_t k = 0; k < v.size(); k++)
        s += (k ? "," : "") + v[k];
    return s + "]}";
}

struct DevisEcrit {
    std::string lieu;
    std::string statut;
    std::string label;
    std::string montant = "4 850 €";
    std::string motif = "";

    std::string json() const {
        std::string s = R"({"travaux":["Peinture"],"lieu":")" + lieu + R"(","montant":")" +
                        montant + R"(","statut":")" + statut + R"(","statut_label":")" + label +
                        R"(","demarrage":"sous 2 semaines","duree":"5 jours")";
        if (!motif.empty()) s += R"(,"motif":")" + motif + "\"";
        return s + "}";
    }
};

std::string devis(const std::vector<DevisEcrit> &v) {
    std::string s = R"({"devis":[)";
    for (size_t k = 0; k < v.size(); k++)
        s += (k ? "," : "") + v[k].json();
    return s + "]}";
}

bool attendre_notifications(size_t n) {
    bool ok = attendre([n] { return notifications_recues().size() >= n; });
    notifications_reponses_lues();
    return ok;
}

// Signed in as an account whose e-mail the settings hold (its drafts are kept).
void ouvrir(EcranTest &e, const std::string &liste_offres, const std::string &liste_devis) {
    ASSERT_TRUE(notifications_demarrer());
    listes_vides(e.service);
    e.service.repondre("GET", "/offres", json(200, liste_offres));
    e.service.repondre("GET", "/devis", json(200, liste_devis));
    app_preparer(e.service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    config_ecrire("email", "artisan@example.com");
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
}

void charger(EcranTest &e, const char *chemin, const std::string &corps) {
    e.service.repondre("GET", chemin, json(200, corps));
    e.actualiser();
}

const char *page_montree() {
    return gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages));
}

GtkEntry *montant(GtkWidget *d) {
    return GTK_ENTRY(premier(d, [](GtkWidget *w) {
        return GTK_IS_ENTRY(w) &&
               g_strcmp0(gtk_entry_get_placeholder_text(GTK_ENTRY(w)), "4850") == 0;
    }));
}

const char *const CORRECTION = "Joignez le devis détaillé en PDF.";

} // namespace

TEST(Revues, UneCorrectionDemandeeNotifieeEtSonClicOuvreLeDevisAvecSonBrouillon) {
    EcranTest e;
    // The first load only takes note, whatever it holds.
    const std::string surface = offre(8, "Précisez la surface.");
    ouvrir(e, offres({offre(7), surface, offre(9), offre(10), offre(11)}), devis({}));
    // Typed earlier for job request 7, then cancelled.
    brouillon_noter(7, {"4 850", "sous 2 semaines", "5 jours", "", ""});

    // Two at once: one notification with their count.
    charger(e, "/offres",
            offres({offre(7), surface, offre(9, "Indiquez la marque."),
                    offre(10, "Le PDF est "
                              "illisible."),
                    offre(11)}));
    ASSERT_TRUE(attendre_notifications(1));
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Correction demandée");
    EXPECT_EQ(n.corps, "2 devis sont à corriger.");
    EXPECT_EQ(n.remplace, 0u);
    EXPECT_TRUE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));

    // One alone: the advisor's text; it replaces the one still shown. Nothing new after it:
    // nothing more.
    const std::string liste =
        offres({offre(7, CORRECTION), surface, offre(9, "Indiquez la marque."),
                offre(10, "Le PDF est illisible."), offre(11)});
    charger(e, "/offres", liste);
    charger(e, "/offres", liste);
    ASSERT_TRUE(attendre_notifications(2));
    ASSERT_EQ(notifications_recues().size(), 2u);
    n = notifications_recues()[1];
    EXPECT_EQ(n.titre, "Correction demandée");
    EXPECT_EQ(n.corps, CORRECTION);
    EXPECT_EQ(n.remplace, 1u);
    EXPECT_NE(std::find(n.actions.begin(), n.actions.end(), "default"), n.actions.end());

    // Clicked while the window is hidden on another page: the window comes forward with the
    // quote dialog of job request 7, its draft in place.
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    gtk_widget_hide(fen().fenetre);
    notifications_cliquer(1);
    ASSERT_TRUE(attendre([] { return dialogue_ouvert() != nullptr; }));
    EXPECT_TRUE(gtk_widget_get_visible(fen().fenetre));
    EXPECT_STREQ(page_montree(), "offres");
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(montant(d));
    EXPECT_STREQ(gtk_entry_get_text(montant(d)), "4 850");
    // Sent from there: it goes to job request 7.
    e.service.repondre("POST", "/offres/7/devis", json(200, "{}"));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(requetes_sur(e.service, "POST", "/offres/7/devis").size(), 1u);

    // The correction went with the new quote, and comes again with two others: the click on
    // the count shows the job requests.
    charger(e, "/offres", offres({offre(7), surface, offre(9), offre(10), offre(11)}));
    charger(e, "/offres",
            offres({offre(7, "Le PDF est illisible."), surface, offre(9, "Indiquez la marque."),
                    offre(10), offre(11)}));
    ASSERT_TRUE(attendre_notifications(3));
    n = notifications_recues()[2];
    EXPECT_EQ(n.corps, "2 devis sont à corriger.");
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_DEVIS).vue.nav));
    gtk_widget_hide(fen().fenetre);
    notifications_cliquer(2);
    EXPECT_TRUE(attendre([] { return gtk_widget_get_visible(fen().fenetre); }));
    EXPECT_STREQ(page_montree(), "offres");
    EXPECT_EQ(dialogue_ouvert(), nullptr);

    // Shown again (a rebuild): its first load takes note of what a correction asks.
    const std::string apres =
        offres({offre(7), surface, offre(9), offre(10, "Autre chose."), offre(11)});
    e.service.repondre("GET", "/offres", json(200, apres));
    construire_ui(fen());
    ASSERT_TRUE(attendre_repos());
    charger(e, "/offres", apres);
    EXPECT_EQ(notifications_recues().size(), 3u);
    // An empty request still asks for a correction.
    charger(e, "/offres",
            offres({offre(7), surface, offre(9), offre(10, "Autre chose."), offre(11, "")}));
    ASSERT_TRUE(attendre_notifications(4));
    ASSERT_EQ(notifications_recues().size(), 4u);
    EXPECT_EQ(notifications_recues()[3].corps,
              "Votre conseiller demande une correction de votre devis.");
}

TEST(Revues, DesDevisExaminesNotifiesEtLeClicMontreMesDevis) {
    EcranTest e;
    DevisEcrit lyon{"Lyon 3e", "en_attente", "En attente de validation"};
    DevisEcrit bron{"Bron", "en_attente", "En attente de validation", "900 €"};
    DevisEcrit ecully{"Écully", "en_attente", "En attente de validation", "12 000 €"};
    DevisEcrit deja{"Caluire", "valide", "Validé, présenté au client", "3 000 €"};
    ouvrir(e, offres({}), devis({lyon, bron, ecully, deja}));

    // Reviewed: validated. The place and the label are isolated in the sentence.
    DevisEcrit lyon_ok = lyon;
    lyon_ok.statut = "valide";
    lyon_ok.label = "Validé, présenté au client";
    charger(e, "/devis", devis({lyon_ok, bron, ecully, deja}));
    ASSERT_TRUE(attendre_notifications(1));
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Avis du conseiller");
    EXPECT_EQ(n.corps,
              "Votre devis pour \u2068Lyon 3e\u2069 : \u2068Validé, présenté au client\u2069");
    EXPECT_EQ(n.remplace, 0u);

    // What the review does not end, and a reason changing, tell nothing; a quote that leaves
    // and comes back as it was is no news.
    DevisEcrit bron_corr = bron;
    bron_corr.statut = "a_corriger";
    bron_corr.label = "À corriger";
    lyon_ok.motif = "Présenté le 12/03.";
    charger(e, "/devis", devis({lyon_ok, bron_corr, ecully}));
    charger(e, "/devis", devis({lyon_ok, bron_corr, ecully, deja}));
    DevisEcrit lyon_signe = lyon_ok;
    lyon_signe.statut = "signe";
    charger(e, "/devis", devis({lyon_signe, bron_corr, ecully, deja}));
    EXPECT_EQ(notifications_recues().size(), 1u);

    // Two at once: refused and not retained, one notification that replaces the first.
    DevisEcrit bron_refus = bron;
    bron_refus.statut = "refuse";
    bron_refus.label = "Refusé";
    bron_refus.motif = "Montant hors marché.";
    DevisEcrit ecully_non = ecully;
    ecully_non.statut = "non_retenu";
    ecully_non.label = "Non retenu";
    charger(e, "/devis", devis({lyon_signe, bron_refus, ecully_non, deja}));
    ASSERT_TRUE(attendre_notifications(2));
    n = notifications_recues()[1];
    EXPECT_EQ(n.titre, "Avis du conseiller");
    EXPECT_EQ(n.corps, "2 devis ont été examinés par votre conseiller.");
    EXPECT_EQ(n.remplace, 1u);

    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    gtk_widget_hide(fen().fenetre);
    notifications_cliquer(1);
    EXPECT_TRUE(attendre([] { return gtk_widget_get_visible(fen().fenetre); }));
    EXPECT_STREQ(page_montree(), "devis");
    EXPECT_EQ(texte(fen().titre_page), "Mes devis");

    // A failed answer says nothing of the quotes; the first load after a sign-in only takes
    // note.
    e.service.repondre("GET", "/devis", json(500, "{}"));
    e.actualiser();
    e.service.repondre("GET", "/devis", json(200, devis({lyon})));
    session_expiree(fen());
    e.service.repondre("POST", "/login", json(200, R"({"token":"t2","artisan":{}})"));
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "artisan@example.com");
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "demo1234");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_repos());
    charger(e, "/devis", devis({lyon_ok}));
    ASSERT_TRUE(attendre_notifications(3));
    EXPECT_EQ(notifications_recues()[2].corps,
              "Votre devis pour \u2068Lyon 3e\u2069 : \u2068Validé, présenté au client\u2069");
}

// In Arabic the sentence is the language's; the names inside keep their own direction.
TEST(Revues, EnArabe) {
    i18n_set("ar");
    EcranTest e;
    DevisEcrit lyon{"Lyon 3e", "en_attente", "قيد الانتظار"};
    ouvrir(e, offres({offre(7)}), devis({lyon}));
    lyon.statut = "valide";
    lyon.label = "تم الاعتماد";
    charger(e, "/devis", devis({lyon}));
    charger(e, "/offres", offres({offre(7, CORRECTION)}));
    ASSERT_TRUE(attendre_notifications(2));
    EXPECT_EQ(notifications_recues()[0].titre, T("Avis du conseiller"));
    EXPECT_EQ(notifications_recues()[0].corps,
              "عرض السعر الخاص بك لـ \u2068Lyon 3e\u2069: \u2068تم الاعتماد\u2069");
    EXPECT_EQ(notifications_recues()[1].titre, "مطلوب تصحيح");
}
