// The keyboard on the real window: key events through GTK's own dispatch, the shortcuts,
// Tab through every control in both directions, and where the focus goes after an action.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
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
    ASSERT_TRUE(attendre_alloue(fen().champ_email));
    GtkWidget *lien =
        premier(ecran("connexion"), [](GtkWidget *w) { return GTK_IS_LINK_BUTTON(w); });
    verifier_tabulation(fen().fenetre, {choix_langue_de("connexion"), fen().champ_email,
                                        fen().champ_mdp, fen().btn_connexion, lien});
}

TEST_P(Clavier, TabParcourtLEcranPrincipal) {
    EcranTest e;
    e.ouvrir(UNE_OFFRE);
    ASSERT_TRUE(attendre_alloue(etat_page(fen(), PAGES[0]).vue.liste));
    // While the screens cross-fade, both take the focus.
    ASSERT_TRUE(attendre([] { return !gtk_stack_get_transition_running(GTK_STACK(fen().pile)); }));
    std::vector<GtkWidget *> l = lignes_offres();
    ASSERT_EQ(l.size(), 2u);
    GtkWidget *principal = ecran("principal");
    std::vector<GtkWidget *> controles{
        etat_page(fen(), PAGES[0]).vue.nav,       etat_page(fen(), PAGES[1]).vue.nav,
        etat_page(fen(), PAGES[2]).vue.nav,       choix_langue_de("principal"),
        bouton_texte(principal, T("Espace web")), bouton_texte(principal, T("Déconnexion")),
        bouton_texte(principal, T("Actualiser"))};
    for (GtkWidget *ligne : l) {
        controles.push_back(ligne);
        controles.push_back(bouton_texte(ligne, T("Envoyer mon devis")));
        controles.push_back(bouton_texte(ligne, T("Décliner")));
    }
    verifier_tabulation(fen().fenetre, controles);
}

TEST_P(Clavier, TabParcourtLeDialogueDeDevis) {
    EcranTest e;
    e.ouvrir(UNE_OFFRE);
    gtk_button_clicked(GTK_BUTTON(bouton_texte(lignes_offres()[0], T("Envoyer mon devis"))));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    ASSERT_TRUE(attendre_alloue(d));
    auto de_type = [d](GType t) {
        return chercher(d, [t](GtkWidget *w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, t); });
    };
    std::vector<GtkWidget *> controles;
    for (const char *exemple : {"4850", T("Ex. : sous 2 semaines"), T("Ex. : 5 jours")})
        controles.push_back(premier(d, [exemple](GtkWidget *w) {
            return GTK_IS_ENTRY(w) &&
                   g_strcmp0(gtk_entry_get_placeholder_text(GTK_ENTRY(w)), exemple) == 0;
        }));
    controles.push_back(de_type(GTK_TYPE_TEXT_VIEW).at(0));
    controles.push_back(de_type(GTK_TYPE_FILE_CHOOSER_BUTTON).at(0));
    controles.push_back(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL));
    controles.push_back(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK));
    // It opens on the amount.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), controles[0]);
    verifier_tabulation(d, controles);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
}

// The client's details and the actions on them, each reached in turn: the value of each line
// (selectable, so that it can be copied from the keyboard too), its copy button, then the
// card's actions.
TEST_P(Clavier, TabParcourtUnChantierSigne) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[]})");
    e.service.repondre("GET", "/chantiers",
                       json(200, R"({"chantiers":[{"travaux":["Plomberie"],"montant":"6 250 €",
            "client":"Claire Martin","telephone":"06 12 34 56 78","email":"claire@example.org",
            "adresse":"12 rue des Lilas, 69003 Lyon","signe_le":"14/03/2026"}]})"));
    e.actualiser();
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    ASSERT_TRUE(attendre_alloue(etat_page(fen(), PAGE_CHANTIERS).vue.liste));
    // While the screens and the pages cross-fade, both take the focus.
    ASSERT_TRUE(attendre([] {
        return !gtk_stack_get_transition_running(GTK_STACK(fen().pile)) &&
               !gtk_stack_get_transition_running(GTK_STACK(fen().pile_pages));
    }));
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGE_CHANTIERS).vue.liste);
    ASSERT_EQ(l.size(), 1u);
    GtkWidget *principal = ecran("principal");
    std::vector<GtkWidget *> controles{
        etat_page(fen(), PAGES[0]).vue.nav,       etat_page(fen(), PAGES[1]).vue.nav,
        etat_page(fen(), PAGES[2]).vue.nav,       choix_langue_de("principal"),
        bouton_texte(principal, T("Espace web")), bouton_texte(principal, T("Déconnexion")),
        bouton_texte(principal, T("Actualiser")), l[0]};
    for (GtkWidget *w : descendants(l[0]))
        if ((GTK_IS_LABEL(w) && gtk_label_get_selectable(GTK_LABEL(w))) ||
            (GTK_IS_BUTTON(w) && gtk_widget_get_can_focus(w)))
            controles.push_back(w);
    // Four values, three copy buttons, three actions.
    ASSERT_EQ(controles.size(), 8u + 4u + 3u + 3u);
    for (const char *action : {"Appeler", "Écrire", "Exporter le contact"})
        EXPECT_NE(std::find(controles.begin(), controles.end(), bouton_texte(l[0], T(action))),
                  controles.end())
            << action;
    verifier_tabulation(fen().fenetre, controles);
}

INSTANTIATE_TEST_SUITE_P(Sens, Clavier, testing::Values("fr", "ar"));

bool page_montree(const char *page) {
    return g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), page) == 0 &&
           g_strcmp0(fen().page, page) == 0;
}

TEST(Raccourcis, ActualiserPagesEtQuitter) {
    EcranTest e;
    e.ouvrir(UNE_OFFRE);
    for (auto [touche_, mods] :
         {std::pair{GDK_KEY_F5, GdkModifierType(0)}, std::pair{GDK_KEY_r, GDK_CONTROL_MASK}}) {
        size_t avant = e.compter("GET", "/offres");
        touche(fen().fenetre, touche_, mods);
        EXPECT_EQ(fen().occupations, 3);
        ASSERT_TRUE(attendre_repos());
        EXPECT_EQ(e.compter("GET", "/offres"), avant + 1);
        EXPECT_EQ(e.compter("GET", "/chantiers"), avant + 1);
    }
    const std::pair<guint, const char *> pages[] = {
        {GDK_KEY_2, "devis"}, {GDK_KEY_3, "chantiers"}, {GDK_KEY_1, "offres"}};
    for (auto [chiffre, page] : pages) {
        touche(fen().fenetre, chiffre, GDK_MOD1_MASK);
        EXPECT_TRUE(page_montree(page)) << page;
    }
    GtkWidget *fenetre = fen().fenetre;
    g_object_add_weak_pointer(G_OBJECT(fenetre), reinterpret_cast<gpointer *>(&fenetre));
    touche(fenetre, GDK_KEY_q, GDK_CONTROL_MASK);
    EXPECT_TRUE(attendre([&] { return fenetre == nullptr; }));
}

TEST(Raccourcis, RienSurLEcranDeConnexion) {
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    seance_commencer(fen(), Etape::Ouverte, "t"); // a token alone does not make a session
    touche(fen().fenetre, GDK_KEY_F5);
    touche(fen().fenetre, GDK_KEY_r, GDK_CONTROL_MASK);
    touche(fen().fenetre, GDK_KEY_2, GDK_MOD1_MASK);
    vider_boucle();
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_TRUE(service.requetes().empty());
    EXPECT_EQ(fen().page, nullptr);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
}

bool focus_dans(GtkWidget *w) {
    GtkWidget *f = fen().fenetre ? gtk_window_get_focus(GTK_WINDOW(fen().fenetre)) : nullptr;
    return f && (f == w || gtk_widget_is_ancestor(f, w));
}

GtkWidget *ouvrir_devis_clavier() {
    // As a keyboard user does: the focus on the card's button, then Enter.
    GtkWidget *envoyer = bouton_texte(lignes_offres()[0], T("Envoyer mon devis"));
    gtk_widget_grab_focus(envoyer);
    touche(fen().fenetre, GDK_KEY_Return);
    attendre([] { return dialogue_ouvert() != nullptr; });
    return dialogue_ouvert();
}

TEST(Raccourcis, EchapAnnuleLeDevisMemePendantLEnvoiPuisLeFocusRevientALaPage) {
    EcranTest e;
    e.ouvrir(UNE_OFFRE);
    GtkWidget *d = ouvrir_devis_clavier();
    ASSERT_TRUE(d);
    touche(d, GDK_KEY_Escape);
    EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));

    // While sending too: the upload goes with the dialog.
    Reponse retenue = json(200, "{}");
    retenue.retenir = true;
    e.service.repondre("POST", "/offres/7/devis", retenue);
    d = ouvrir_devis_clavier();
    ASSERT_TRUE(d);
    std::vector<GtkWidget *> entrees = chercher(d, [](GtkWidget *w) { return GTK_IS_ENTRY(w); });
    ASSERT_EQ(entrees.size(), 3u);
    for (GtkWidget *w : entrees)
        gtk_entry_set_text(GTK_ENTRY(w), "5");
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    ASSERT_TRUE(e.service.attendre_retenues(1));
    touche(d, GDK_KEY_Escape);
    EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
    ASSERT_TRUE(e.service.attendre_abandonnees(1));
    e.service.relacher();
    ASSERT_TRUE(attendre_repos());

    // Sent: the refresh rebuilds the card that held the focus; the focus stays on the page.
    e.service.repondre("POST", "/offres/7/devis", json(200, "{}"));
    d = ouvrir_devis_clavier();
    ASSERT_TRUE(d);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    ASSERT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
    ASSERT_TRUE(attendre_repos());
    vider_boucle();
    EXPECT_TRUE(focus_dans(etat_page(fen(), PAGES[0]).vue.liste));
}

// The screen that held the focus goes away: the focus follows to the one shown.
TEST(Raccourcis, LeFocusSuitLEcranMontre) {
    EcranTest e;
    listes_vides(e.service);
    app_preparer(e.service.base_url().c_str());
    fenetre_construire();
    gtk_widget_grab_focus(fen().btn_connexion);
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    ASSERT_TRUE(attendre([] {
        GtkWidget *f = gtk_window_get_focus(GTK_WINDOW(fen().fenetre));
        return f && gtk_widget_is_ancestor(f, ecran("principal"));
    }));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(ecran("principal"), T("Déconnexion"))));
    EXPECT_TRUE(attendre([] {
        GtkWidget *f = gtk_window_get_focus(GTK_WINDOW(fen().fenetre));
        return f && gtk_widget_is_ancestor(f, ecran("connexion"));
    }));
}

// The declined card goes: the focus moves to the one that takes its place.
TEST(Raccourcis, ApresUnDeclinLeFocusVaALaCarteSuivante) {
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[{"id":7,"lieu":"Lyon","devis":null},
                {"id":8,"lieu":"Bron","devis":null},{"id":9,"lieu":"Caluire","devis":null}]})");
    e.service.repondre("POST", "/offres/8/decliner", json(200, "{}"));
    e.service.repondre("GET", "/offres",
                       json(200, R"({"valide":true,"offres":[{"id":7,"lieu":"Lyon","devis":null},
                                    {"id":9,"lieu":"Caluire","devis":null}]})"));
    GtkWidget *decliner = bouton_texte(lignes_offres()[1], T("Décliner"));
    ASSERT_TRUE(decliner);
    gtk_widget_grab_focus(decliner);
    // The confirmation runs its own loop; Yes is pressed from it.
    g_idle_add(
        [](gpointer) -> gboolean {
            GtkWidget *q = dialogue_ouvert();
            if (!q) return G_SOURCE_CONTINUE;
            gtk_dialog_response(GTK_DIALOG(q), GTK_RESPONSE_YES);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    touche(fen().fenetre, GDK_KEY_Return);
    ASSERT_TRUE(attendre([] { return lignes_offres().size() == 2 && fen().occupations == 0; }));
    vider_boucle();
    EXPECT_TRUE(focus_dans(lignes_offres()[1]));
}

// The sign-in screen opens where the artisan types: the first keys reach an entry.
TEST(Curseur, LaConnexionSOuvreSurLEmailOuSurLeMotDePasse) {
    ServiceTest service;
    service.repondre("POST", "/login", json(401, R"({"message":"Identifiants incorrects."})"));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    ASSERT_TRUE(attendre_alloue(fen().champ_email));
    EXPECT_EQ(focus(fen().fenetre), fen().champ_email);
    touche(fen().fenetre, GDK_KEY_a);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "a");

    // Known from the last sign-in: the password is what is left to type.
    config_ecrire("email", "artisan@example.com");
    construire_ui(fen());
    ASSERT_TRUE(attendre_alloue(fen().champ_mdp));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "artisan@example.com");
    EXPECT_EQ(focus(fen().fenetre), fen().champ_mdp);
    touche(fen().fenetre, GDK_KEY_x);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_mdp)), "x");

    // Refused: back to the password, from the button that was pressed.
    gtk_widget_grab_focus(fen().btn_connexion);
    touche(fen().fenetre, GDK_KEY_Return);
    ASSERT_TRUE(
        attendre([] { return texte(fen().erreur_connexion) == "Identifiants incorrects."; }));
    EXPECT_EQ(focus(fen().fenetre), fen().champ_mdp);

    // Nothing typed in the e-mail entry: the cursor goes there to say what is missing.
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "");
    gtk_widget_grab_focus(fen().btn_connexion);
    touche(fen().fenetre, GDK_KEY_Return);
    EXPECT_EQ(texte(fen().erreur_connexion), "Indiquez votre email et votre mot de passe.");
    EXPECT_EQ(focus(fen().fenetre), fen().champ_email);
}

// Back on the sign-in screen after a session: the e-mail is known, the cursor waits in the
// password entry.
TEST(Curseur, ApresUneDeconnexionLeMotDePasse) {
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[]})");
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "artisan@example.com");
    gtk_widget_grab_focus(etat_page(fen(), PAGES[1]).vue.nav);
    gtk_button_clicked(GTK_BUTTON(bouton_texte(ecran("principal"), T("Déconnexion"))));
    EXPECT_EQ(focus(fen().fenetre), fen().champ_mdp);
}

} // namespace
