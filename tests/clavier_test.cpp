// The keyboard on the real window: key events through GTK's own dispatch, the shortcuts,
// Tab through every control in both directions, and where the focus goes after an action.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "shell/etat.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

namespace {

// A key pressed and released on w's window, as the X server delivers it to the window that
// has the keyboard. GTK ignores keys in a window without it, and on the test display,
// shared by the tests running at the same time, another window may have just taken it.
void touche(GtkWidget *w, guint keyval, GdkModifierType mods = GdkModifierType(0)) {
    GdkDisplay *display = gtk_widget_get_display(w);
    GdkDevice *clavier = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkEvent *focus = gdk_event_new(GDK_FOCUS_CHANGE);
    focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    focus->focus_change.send_event = TRUE;
    focus->focus_change.in = TRUE;
    gdk_event_set_device(focus, clavier);
    gtk_main_do_event(focus);
    gdk_event_free(focus);

    GdkEvent *ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w)));
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.state = mods;
    ev->key.keyval = keyval;
    GdkKeymapKey *cles = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &cles, &n) &&
        n > 0) {
        ev->key.hardware_keycode = static_cast<guint16>(cles[0].keycode);
        ev->key.group = static_cast<guint8>(cles[0].group);
    }
    g_free(cles);
    gdk_event_set_device(ev, clavier);
    gtk_main_do_event(ev);
    ev->type = GDK_KEY_RELEASE;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
}

GtkWidget *focus(GtkWidget *fenetre) {
    return gtk_window_get_focus(GTK_WINDOW(fenetre));
}

// Which of the controls holds the focus (a combo's focus is on its inner button); -1: none.
int tenu(GtkWidget *fenetre, const std::vector<GtkWidget *> &controles) {
    GtkWidget *f = focus(fenetre);
    if (!f) return -1;
    for (size_t i = 0; i < controles.size(); i++)
        if (f == controles[i]) return static_cast<int>(i);
    for (size_t i = 0; i < controles.size(); i++)
        if (gtk_widget_is_ancestor(f, controles[i])) return static_cast<int>(i);
    return -1;
}

// Presses Tab (or Shift+Tab) round the window twice: every control is reached, in the given
// order, and nothing else takes the focus.
void verifier_tabulation(GtkWidget *fenetre, const std::vector<GtkWidget *> &controles) {
    for (GtkWidget *c : controles)
        ASSERT_TRUE(c);
    for (bool arriere : {false, true}) {
        SCOPED_TRACE(arriere ? "Shift+Tab" : "Tab");
        gtk_widget_grab_focus(controles[0]);
        vider_boucle();
        std::vector<int> vus;
        for (size_t k = 0; k < 2 * controles.size(); k++) {
            touche(fenetre, arriere ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab,
                   arriere ? GDK_SHIFT_MASK : GdkModifierType(0));
            // Keys arrive from the main loop: what the last one queued (a new style, a
            // resize) has run before the next.
            vider_boucle();
            int i = tenu(fenetre, controles);
            GtkWidget *f = focus(fenetre);
            EXPECT_NE(i, -1) << "focus on " << (f ? G_OBJECT_TYPE_NAME(f) : "nothing") << " "
                             << (f ? texte(f) : "");
            vus.push_back(i);
        }
        std::vector<int> attendu;
        int n = static_cast<int>(controles.size());
        for (int k = 1; k <= 2 * n; k++)
            attendu.push_back(arriere ? ((-k % n) + n) % n : k % n);
        EXPECT_EQ(vus, attendu);
    }
}

const std::string UNE_OFFRE = R"({"valide":true,"offres":[
    {"id":7,"travaux":["Plomberie"],"lieu":"Lyon","devis":null},
    {"id":8,"travaux":["Toiture"],"lieu":"Bron","devis":null}]})";

class Clavier : public testing::TestWithParam<const char *> {
  protected:
    void SetUp() override { i18n_set(GetParam()); }
};

TEST_P(Clavier, TabParcourtLaConnexion) {
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    ASSERT_TRUE(attendre_alloue(A.champ_email));
    GtkWidget *lien =
        premier(ecran("connexion"), [](GtkWidget *w) { return GTK_IS_LINK_BUTTON(w); });
    verifier_tabulation(A.fenetre, {choix_langue_de("connexion"), A.champ_email, A.champ_mdp,
                                    A.btn_connexion, lien});
}

TEST_P(Clavier, TabParcourtLEcranPrincipal) {
    EcranTest e;
    e.ouvrir(UNE_OFFRE);
    ASSERT_TRUE(attendre_alloue(A.listes[0]));
    // While the screens cross-fade, both take the focus.
    ASSERT_TRUE(attendre([] { return !gtk_stack_get_transition_running(GTK_STACK(A.pile)); }));
    std::vector<GtkWidget *> l = lignes_offres();
    ASSERT_EQ(l.size(), 2u);
    GtkWidget *principal = ecran("principal");
    std::vector<GtkWidget *> controles{A.nav[0],
                                       A.nav[1],
                                       A.nav[2],
                                       choix_langue_de("principal"),
                                       bouton_texte(principal, T("Espace web")),
                                       bouton_texte(principal, T("Déconnexion")),
                                       bouton_texte(principal, T("Actualiser"))};
    for (GtkWidget *ligne : l) {
        controles.push_back(ligne);
        controles.push_back(bouton_texte(ligne, T("Envoyer mon devis")));
        controles.push_back(bouton_texte(ligne, T("Décliner")));
    }
    verifier_tabulation(A.fenetre, controles);
}

INSTANTIATE_TEST_SUITE_P(Sens, Clavier, testing::Values("fr", "ar"));

} // namespace
