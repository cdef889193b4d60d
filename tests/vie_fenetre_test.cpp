// A main window's whole life in one process: built, signed in, a page shown, destroyed while
// the service still holds answers for it, then a second window that works.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/corvane_window.h"
#include "shell/toast.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"

namespace {

const std::string OFFRE = R"({"valide":true,"offres":[
    {"id":7,"travaux":["Plomberie"],"lieu":"Lyon","devis":null}]})";

// Through the sign-in form, until the three lists have answered.
void se_connecter(ServiceTest &service, const char *jeton) {
    service.repondre("POST", "/login",
                     json(200, std::string(R"({"token":")") + jeton +
                                   R"(","artisan":{"raison_sociale":"Toitures Durand"}})"));
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "marie@toitures.fr");
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_repos());
}

const char *ecran_montre() {
    return gtk_stack_get_visible_child_name(GTK_STACK(fen().pile));
}

TEST(VieDeFenetre, DetruiteSousDesReponsesRetenuesPuisUneSecondeFenetreFonctionne) {
    ServiceTest service;
    listes_vides(service);
    service.repondre("GET", "/offres", json(200, OFFRE));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    ASSERT_NO_FATAL_FAILURE(se_connecter(service, "t1"));
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_DEVIS).vue.nav));
    EXPECT_STREQ(fen().page, "devis");

    // A refresh whose three answers the service holds, and a toast on its timer.
    listes_vides(service, true);
    const size_t avant = service.requetes().size();
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, T("Actualiser"))));
    ASSERT_TRUE(service.attendre_retenues(3));
    toast(fen(), T("Appel d’offres décliné."));
    // The focus on a widget that goes with the window, which moves it as it goes.
    gtk_widget_grab_focus(etat_page(fen(), PAGE_DEVIS).vue.nav);
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(fen().fenetre)),
              etat_page(fen(), PAGE_DEVIS).vue.nav);

    GtkWidget *premiere = fen().fenetre;
    g_object_add_weak_pointer(G_OBJECT(premiere), reinterpret_cast<gpointer *>(&premiere));
    gtk_widget_destroy(premiere);
    EXPECT_EQ(premiere, nullptr);
    // The session went with the window: its transfers are aborted, and once released the
    // held answers reach no callback (one would read the freed record).
    ASSERT_TRUE(attendre([] { return api_transferts_en_cours() == 0; }));
    service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(service.requetes().size(), avant + 3);

    // The second window starts on the sign-in screen, signs in and lists the job request.
    listes_vides(service);
    service.repondre("GET", "/offres", json(200, OFFRE));
    fenetre_construire();
    EXPECT_STREQ(ecran_montre(), "connexion");
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    ASSERT_NO_FATAL_FAILURE(se_connecter(service, "t2"));
    EXPECT_STREQ(ecran_montre(), "principal");
    EXPECT_STREQ(seance_jeton(fen()), "t2");
    EXPECT_EQ(lignes_offres().size(), 1u);
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
    const auto offres = requetes_sur(service, "GET", "/offres");
    ASSERT_FALSE(offres.empty());
    EXPECT_STREQ(header(offres.back(), "Authorization"), "Bearer t2");
    // The token reaches its store before the end, so that the leak check sees the window's
    // memory only.
    EXPECT_TRUE(attendre_coffre());
}

} // namespace
