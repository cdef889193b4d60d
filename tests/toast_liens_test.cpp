// Toasts and the web site's pages, opened through the desktop's URI handler.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "api/api.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/lien.h"
#include "shell/toast.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/navigateur_test.h"
#include "support/service_test.h"

namespace {

const std::string SITE = SITE_WEB;

bool revele() {
    return gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer));
}

// When the timer id fires, on the monotonic clock; -1 when there is no such timer.
gint64 echeance(guint id) {
    GSource *s = id ? g_main_context_find_source_by_id(nullptr, id) : nullptr;
    return s ? g_source_get_ready_time(s) : -1;
}

// Shows a toast; avant and apres frame the moment its timer started.
void toast_entre(const char *texte, gint64 &avant, gint64 &apres) {
    avant = g_get_monotonic_time();
    toast(fen(), texte);
    apres = g_get_monotonic_time();
}

GtkWidget *lien_inscription() {
    return premier(ecran("connexion"), [](GtkWidget *d) { return GTK_IS_LINK_BUTTON(d); });
}

class Toast : public testing::Test {
  protected:
    ServiceTest service;

    void SetUp() override {
        listes_vides(service);
        app_preparer(service.base_url().c_str());
    }

    void connecte() {
        fenetre_construire();
        config_ecrire("token", "jeton");
        session_ouvrir("jeton");
        ASSERT_TRUE(attendre_repos());
    }
};

TEST_F(Toast, UnSecondToastRemplaceLePremierEtRepartPourQuatreSecondes) {
    connecte();
    gint64 avant, apres;
    toast_entre("Appel d’offres décliné.", avant, apres);
    EXPECT_TRUE(revele());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().toast_texte)), "Appel d’offres décliné.");
    const guint premier_minuteur = fen().minuterie_toast;
    // A timer in seconds fires on a whole-second mark: between 4 and 5 s after it starts.
    // Bounded by the clock around the call, however long the machine takes to get here.
    EXPECT_GT(echeance(premier_minuteur), avant + 3 * G_USEC_PER_SEC);
    EXPECT_LT(echeance(premier_minuteur), apres + 6 * G_USEC_PER_SEC);

    toast_entre("Devis envoyé. Votre conseiller le vérifie avant de le présenter au client.", avant,
                apres);
    EXPECT_TRUE(revele());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().toast_texte)),
                 "Devis envoyé. Votre conseiller le vérifie avant de le présenter au client.");
    // One timer, started again by the second toast.
    EXPECT_EQ(echeance(premier_minuteur), -1);
    const guint second_minuteur = fen().minuterie_toast;
    EXPECT_NE(second_minuteur, premier_minuteur);
    EXPECT_GT(echeance(second_minuteur), avant + 3 * G_USEC_PER_SEC);
    EXPECT_LT(echeance(second_minuteur), apres + 6 * G_USEC_PER_SEC);

    // It hides by itself, with nothing left behind.
    ASSERT_TRUE(attendre([] { return !revele(); }));
    EXPECT_EQ(fen().minuterie_toast, 0u);
    EXPECT_EQ(echeance(second_minuteur), -1);
    EXPECT_EQ(fen().connecte, 1);
}

TEST_F(Toast, SansContenuRienNeSAfficheNiNeDemarre) {
    fenetre_creer();
    toast(fen(), "Appel d’offres décliné.");
    EXPECT_EQ(fen().minuterie_toast, 0u);
    EXPECT_EQ(toast_cacher(&fen()), G_SOURCE_REMOVE);
    EXPECT_EQ(fen().minuterie_toast, 0u);
}

class Liens : public Toast {
  protected:
    void SetUp() override {
        navigateur_installer();
        Toast::SetUp();
    }
};

TEST_F(Liens, EspaceWebOuvreLEspaceSansRienChangerDansLeClient) {
    connecte();
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    const size_t vues = service.requetes().size();
    GtkWidget *web = bouton_de(ecran("principal"), on_web);
    ASSERT_NE(web, nullptr);
    gtk_button_clicked(GTK_BUTTON(web));
    ASSERT_TRUE(attendre_uris(1));
    EXPECT_EQ(uris_ouvertes(), std::vector<std::string>{SITE + "/espace"});
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_STREQ(fen().page, "chantiers");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(service.requetes().size(), vues);
}

TEST_F(Liens, InscrireMonEntrepriseOuvreLaPageDInscription) {
    fenetre_construire();
    ASSERT_NE(lien_inscription(), nullptr);
    gtk_button_clicked(GTK_BUTTON(lien_inscription()));
    ASSERT_TRUE(attendre_uris(1));
    EXPECT_EQ(uris_ouvertes(), std::vector<std::string>{SITE + "/artisan/inscription"});
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_TRUE(service.requetes().empty());
}

// No browser at all: nothing opens and nothing is reported (GLib warnings fail the test).
TEST_F(Toast, SansNavigateurLesLiensEchouentSansRienDire) {
    // The test process sees none of the machine's applications.
    for (const char *schema : {"https", "http"}) {
        g_autoptr(GAppInfo) navigateur = g_app_info_get_default_for_uri_scheme(schema);
        ASSERT_EQ(navigateur, nullptr) << g_app_info_get_id(navigateur);
    }
    connecte();
    gtk_button_clicked(GTK_BUTTON(bouton_de(ecran("principal"), on_web)));
    gtk_button_clicked(GTK_BUTTON(lien_inscription()));
    vider_boucle();
    EXPECT_EQ(fen().connecte, 1);
}

} // namespace
