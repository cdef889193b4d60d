// The live language switch on both screens, against a real service and a real window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/mise_a_jour.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"
#include "shell/session.h"

namespace {

// The answer of /me, also given straight to session_ouvrir. Both texts come from the service, so a
// language switch must leave them as they are, "Vérifié" included.
constexpr const char *PROFIL = R"({"raison_sociale":"Toitures Durand","statut_label":"Vérifié"})";

// The table's own translation of a French text, looked up without T.
std::string traduit(const char *fr, const std::string &code) {
    // Finds the column of the language first, then the row whose column 0, the French text, equals
    // fr. The code must be one of LANGUES, since l is then used as an index.
    int l = 0;
    while (l < NB_LANGUES && code != LANGUES[l].code)
        l++;
    for (const Texte &t : TEXTES)
        if (strcmp(t.t[0], fr) == 0) return t.t[l];
    // Marks the test as failed without stopping it, then returns the French text so that the
    // caller still has something to compare.
    ADD_FAILURE() << "not in the table: " << fr;
    return fr;
}

// The language a request asked for. A missing header gives a readable word, since a std::string
// cannot be built from a null pointer.
std::string locale(const Requete &r) {
    const char *v = header(r, "X-Locale");
    return v ? v : "(absent)";
}

GtkWidget *avec_classe(GtkWidget *w, const char *c) {
    return premier(w, [c](GtkWidget *d) { return a_classe(d, c); });
}

// GoogleTest builds a new fixture for each test, so the record of requests starts empty and can be
// counted exactly.
class Langue : public testing::Test {
  protected:
    ServiceTest service;
};

class SurLaConnexion : public Langue, public testing::WithParamInterface<const char *> {};

// Switches on the sign-in screen for each code, then sends one sign-in to see which language the
// request carries.
TEST_P(SurLaConnexion, ToutEstTraduitLEmailEnregistreRevientEtLeMotDePasseEstVide) {
    const std::string code = GetParam();
    // A refusal is enough for the last step: it lets the request be inspected while the session
    // stays closed.
    service.repondre("POST", "/login", json(422, R"({"message":"Identifiants invalides."})"));
    app_preparer(service.base_url().c_str());
    // The saved address. It must come back after the switch in place of the one typed over it
    // below.
    config_ecrire("email", "marie@toitures.fr");
    fenetre_construire();
    // Typed but never saved: a rebuild does not keep it.
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "autre@ailleurs.fr");
    // The password and the error are filled in so that finding them empty later proves the rebuild
    // cleared them.
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "secret");
    gtk_label_set_text(GTK_LABEL(fen().erreur_connexion), "Connexion impossible");

    // The checks that follow read the new widgets straight away, through fen() and ecran(), so the
    // rebuild must be complete when this returns.
    ASSERT_TRUE(langue_choisir("connexion", code.c_str()));
    EXPECT_STREQ(i18n_code(), code.c_str());
    EXPECT_EQ(reglage("langue"), code);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_EQ(fen().connecte, 0);
    // No refresh timer may start as a side effect of the rebuild while nobody is signed in.
    EXPECT_EQ(fen().minuterie, 0u);

    EXPECT_EQ(texte(avec_classe(ecran("connexion"), "titre-connexion")),
              traduit("Connexion artisan", code));
    EXPECT_EQ(texte(fen().btn_connexion), traduit("Se connecter", code));
    GtkWidget *inscription =
        premier(ecran("connexion"), [](GtkWidget *d) { return GTK_IS_LINK_BUTTON(d); });
    EXPECT_EQ(texte(inscription), traduit("Inscrire mon entreprise", code));
    // The main screen is hidden at this point but must be translated too, since a sign-in shows it
    // without a new switch.
    EXPECT_EQ(texte(bouton_de(ecran("principal"), on_actualiser)), traduit("Actualiser", code));
    for (const char *e : {"connexion", "principal"})
        EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(choix_langue_de(e))), code.c_str())
            << e;
    // Arabic is the one code of the four that is read from right to left.
    EXPECT_EQ(gtk_widget_get_direction(fen().racine),
              code == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);

    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "marie@toitures.fr");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_mdp)), "");
    EXPECT_EQ(texte(fen().erreur_connexion), "");
    // The switch itself asks nothing; the next request speaks the new language.
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_TRUE(service.requetes().empty());
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    // The rebuild left this label empty, so any text in it means that the answer has been handled.
    ASSERT_TRUE(attendre([] { return texte(fen().erreur_connexion) != ""; }));
    ASSERT_EQ(service.requetes().size(), 1u);
    EXPECT_EQ(locale(service.requetes()[0]), code);
    // The message of the service is shown as received, in French here, whatever language is
    // chosen.
    EXPECT_EQ(texte(fen().erreur_connexion), "Identifiants invalides.");
}

// French is left out because it is the language the application starts in: choosing it would
// change nothing.
INSTANTIATE_TEST_SUITE_P(Codes, SurLaConnexion, testing::Values("en", "tr", "es", "ar"),
                         [](const testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param);
                         });

TEST_F(Langue, ConnecteLaMemePageRevientEtLesListesSontRedemandeesDansLaNouvelleLangue) {
    // Held answers: the first ones are still in flight when the language changes.
    listes_vides(service, true);
    app_preparer(service.base_url().c_str());
    config_ecrire("token", "jeton");
    fenetre_construire();
    session_ouvrir("jeton", PROFIL);
    // Moves to the second page, so that a rebuild falling back to the first one would be noticed.
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_DEVIS).vue.nav));
    // Waits until the service holds all three list requests; switching earlier could let some of
    // them go out in the new language.
    ASSERT_TRUE(service.attendre_retenues(3));
    // Taken before the switch so that perime() can tell afterwards that this screen has been
    // replaced.
    const EcranVu avant;
    const guint minuterie = fen().minuterie;
    ASSERT_NE(minuterie, 0u);

    ASSERT_TRUE(langue_choisir("principal", "en"));
    EXPECT_EQ(reglage("langue"), "en");
    EXPECT_EQ(reglage("token"), "jeton");
    EXPECT_STREQ(seance_jeton(fen()), "jeton");
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_TRUE(avant.perime());
    // The same timer goes on; no second one.
    EXPECT_EQ(fen().minuterie, minuterie);
    // An equal number alone would not prove much: the source must still exist in the default main
    // context, so it was not removed with the old window.
    EXPECT_NE(g_main_context_find_source_by_id(nullptr, minuterie), nullptr);

    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    EXPECT_STREQ(fen().page, "devis");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), "devis");
    // PAGES[1] is the quotes page, so its button alone carries the active class.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(a_classe(etat_page(fen(), PAGES[i]).vue.nav, "actif"), i == 1) << i;
    EXPECT_EQ(texte(fen().titre_page), "My quotes");
    EXPECT_EQ(texte(fen().sous_titre),
              traduit("Suivez la validation de vos devis et le choix des clients.", "en"));
    EXPECT_EQ(texte(etat_page(fen(), PAGE_OFFRES).vue.nav), "Job requests");
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
    EXPECT_EQ(texte(fen().profil_statut), "Vérifié");
    for (const char *e : {"connexion", "principal"})
        EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(choix_langue_de(e))), "en") << e;
    // Empty until the new answers come.
    for (const auto &q : PAGES)
        EXPECT_TRUE(lignes(etat_page(fen(), q).vue.liste).empty());
    // Six answers are awaited here but three are counted: those asked for by the old screen no
    // longer keep the new one busy.
    EXPECT_EQ(fen().occupations, 3);

    // The answers in the old language come while the new requests are still out: dropped.
    ASSERT_TRUE(service.attendre_retenues(6));
    // Lets go of the three oldest answers, the French ones. The count of expected answers then
    // falls from 6 to 3, which shows that they did arrive before the lists are checked.
    service.relacher(3);
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 3; }));
    // Still empty although three answers have come: one that belongs to the old screen must not
    // fill the new lists.
    for (const auto &q : PAGES)
        EXPECT_TRUE(lignes(etat_page(fen(), q).vue.liste).empty());
    service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(fen().occupations, 0);
    const std::vector<Requete> r = service.requetes();
    ASSERT_EQ(r.size(), 6u);
    for (size_t i = 0; i < r.size(); i++) {
        // Requests are recorded in order of arrival: the first three left before the switch, the
        // last three after it. The token is the same in all six.
        EXPECT_EQ(locale(r[i]), i < 3 ? "fr" : "en") << r[i].chemin;
        EXPECT_STREQ(header(r[i], "Authorization"), "Bearer jeton") << r[i].chemin;
    }
    std::vector<std::string> chemins;
    for (size_t i = 3; i < r.size(); i++)
        chemins.push_back(r[i].chemin);
    // Sorted because the three new requests may reach the service in any order.
    std::sort(chemins.begin(), chemins.end());
    EXPECT_EQ(chemins, (std::vector<std::string>{"/chantiers", "/devis", "/offres"}));
    // An empty list from the service still shows one row, the message that there is nothing.
    for (const auto &q : PAGES)
        EXPECT_EQ(lignes(etat_page(fen(), q).vue.liste).size(), 1u);
    const std::vector<std::string> offres = textes(etat_page(fen(), PAGE_OFFRES).vue.liste);
    EXPECT_NE(std::find(offres.begin(), offres.end(), "No pending job requests"), offres.end());
    // rfind at position 0 tests the beginning of the text; the time that follows changes from run
    // to run.
    EXPECT_EQ(texte(fen().maj).rfind("Updated at", 0), 0u) << texte(fen().maj);
    EXPECT_EQ(fen().connecte, 1);
}

TEST_F(Langue, LaLangueCouranteOuAucuneNeChangeRienEtNEcritRien) {
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    GtkWidget *racine = fen().racine;
    // Static, because the window may be destroyed after this test has returned and the callback
    // would then write through the pointer it was given.
    static bool detruite;
    detruite = false;
    g_signal_connect(racine, "destroy",
                     G_CALLBACK(+[](GtkWidget *, gpointer p) { *static_cast<bool *>(p) = true; }),
                     &detruite);
    // Emits the signal with the selection left on the current language, as if it had been chosen
    // again.
    for (const char *e : {"connexion", "principal"})
        g_signal_emit_by_name(choix_langue_de(e), "changed");
    // Nothing selected at all.
    gtk_combo_box_set_active(GTK_COMBO_BOX(choix_langue_de("principal")), -1);
    // A rebuild is put off until after the handler, so the pending work has to run before its
    // absence means anything.
    vider_boucle();
    EXPECT_FALSE(detruite);
    EXPECT_EQ(fen().racine, racine);
    EXPECT_STREQ(i18n_code(), "fr");
    // No setting was written before, so a file here could only come from a choice that changed
    // nothing.
    EXPECT_FALSE(g_file_test(chemin_reglages().c_str(), G_FILE_TEST_EXISTS));
}

// The switch has two steps: the handler changes the language at once, and the window is rebuilt
// later from the main loop. Rebuilding inside the handler would destroy the combo box while its
// own signal is still being emitted.
TEST_F(Langue, LeChoixSAppliqueDansLeGestionnaireEtLaFenetreSeRefaitUneFoisApres) {
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    static int detruites;
    detruites = 0;
    // Watches the present root only. It is called again after the rebuild because the new root is
    // another object.
    auto compter = [] {
        g_signal_connect(fen().racine, "destroy",
                         G_CALLBACK(+[](GtkWidget *, gpointer) { detruites++; }), nullptr);
    };
    compter();
    // Emits "changed" before returning, so the handler's effects can be checked on the next lines.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(choix_langue_de("principal")), "es");
    // The handler has run: language, locale and setting are switched, the window not yet.
    EXPECT_STREQ(i18n_code(), "es");
    EXPECT_EQ(reglage("langue"), "es");
    // Sent between the two steps, to prove that requests already carry "es" while the old window
    // is still up.
    api_get_async(
        {}, "/version", [](Response *, gpointer) {}, nullptr);
    EXPECT_EQ(detruites, 0);

    ASSERT_TRUE(attendre([] { return detruites == 1; }));
    // With the new root watched as well, a second rebuild would bring the count to 2.
    compter();
    ASSERT_TRUE(service.attendre_requetes(1));
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(detruites, 1);
    EXPECT_EQ(locale(service.requetes()[0]), "es");
    EXPECT_EQ(texte(fen().btn_connexion), traduit("Se connecter", "es"));
}

TEST_F(Langue, LesDeuxListesMontrentLesCinqLanguesDansLeurPropreLangue) {
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    for (const char *e : {"connexion", "principal"}) {
        GtkComboBox *combo = GTK_COMBO_BOX(choix_langue_de(e));
        std::vector<std::string> noms;
        GtkTreeModel *m = gtk_combo_box_get_model(combo);
        GtkTreeIter it;
        for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok;
             ok = gtk_tree_model_iter_next(m, &it)) {
            // The model returns a copy of the string, which is freed at the end of each turn; noms
            // keeps its own.
            g_autofree char *nom = nullptr;
            gtk_tree_model_get(m, &it, 0, &nom, -1);
            noms.push_back(nom);
        }
        // Each language is named in its own words, so that someone who cannot read the current one
        // still finds theirs. The interface is in French here, yet no name is translated.
        EXPECT_EQ(noms,
                  (std::vector<std::string>{"Français", "English", "Türkçe", "Español", "العربية"}))
            << e;
    }
}

// ---- Right to left ----

// Where w stands inside box: its distances to the box's left and right edges.
struct Bords {
    // Physical sides in pixels, not start and end: mirroring a layout swaps the two numbers, and 0
    // means flush with that edge.
    int gauche, droite;
    bool operator==(const Bords &) const = default;
};
void PrintTo(const Bords &b, std::ostream *os) {
    *os << "{" << b.gauche << ", " << b.droite << "}";
}

Bords bords(GtkWidget *w, GtkWidget *boite) {
    GtkAllocation a, b;
    gtk_widget_get_allocation(w, &a);
    gtk_widget_get_allocation(boite, &b);
    // Both positions are taken in the same window coordinates, and the allocations give just the
    // widths. With a box at 100 that is 400 wide and a widget at 420 that is 60 wide, the result
    // is 320 on the left and 500 - 480 = 20 on the right.
    const int x = x_fenetre(w), xb = x_fenetre(boite);
    return {x - xb, (xb + b.width) - (x + a.width)};
}

// Runs the main loop through one whole frame after every widget is allocated, so that the
// layout has settled.
bool stabiliser(const std::vector<GtkWidget *> &widgets) {
    // Gives up at the first widget that gets no allocation, as its position would mean nothing.
    for (GtkWidget *w : widgets)
        if (!attendre_alloue(w)) return false;
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(fen().fenetre);
    static bool peinte;
    // Kept from one call to the next by its static storage, so it must be cleared or a later call
    // would not wait at all.
    peinte = false;
    gulong id = g_signal_connect(
        horloge, "after-paint",
        G_CALLBACK(+[](GdkFrameClock *, gpointer p) { *static_cast<bool *>(p) = true; }), &peinte);
    // Asks for a frame; a window with nothing to redraw might not paint, and the wait would run
    // out.
    gtk_widget_queue_draw(fen().fenetre);
    bool ok = attendre([] { return peinte; });
    // The clock outlives this call, so the handler is removed to keep it from running on later
    // frames.
    g_signal_handler_disconnect(horloge, id);
    return ok;
}

// The end-packed widgets of the main screen and where they stand.
struct Mesure {
    // The first two are measured inside the banner's row, the next two inside the header, the last
    // two inside the whole main screen.
    Bords plus_tard, telecharger, actualiser, maj, barre, contenu;
    // Lets the last step compare all six positions at once with those taken at the start.
    bool operator==(const Mesure &) const = default;
};
void PrintTo(const Mesure &m, std::ostream *os) {
    for (const Bords *b :
         {&m.plus_tard, &m.telecharger, &m.actualiser, &m.maj, &m.barre, &m.contenu})
        PrintTo(*b, os);
}

Mesure mesurer_principal() {
    // Widgets are found by their handler, which does not depend on the language, and looked up at
    // each call because a switch replaces them.
    GtkWidget *plus_tard = bouton_de(fen().bandeau, on_fermer_bandeau);
    GtkWidget *telecharger = bouton_de(fen().bandeau, on_telecharger);
    GtkWidget *actualiser = bouton_de(fen().racine, on_actualiser);
    GtkWidget *ligne = gtk_widget_get_parent(plus_tard);
    GtkWidget *entete = gtk_widget_get_parent(fen().maj);
    GtkWidget *principal = ecran("principal");
    GtkWidget *barre = avec_classe(principal, "sidebar");
    GtkWidget *contenu = gtk_widget_get_parent(gtk_widget_get_parent(fen().pile_pages));
    // The same width in every measure, whatever the clock says.
    gtk_label_set_text(GTK_LABEL(fen().maj), "10:00");
    EXPECT_TRUE(stabiliser({plus_tard, telecharger, actualiser, fen().maj, barre, contenu}));
    return {bords(plus_tard, ligne),  bords(telecharger, ligne), bords(actualiser, entete),
            bords(fen().maj, entete), bords(barre, principal),   bords(contenu, principal)};
}

TEST_F(Langue, LArabeRetourneLEcranPrincipalEtLeBandeauPuisLeFrancaisLesRemetEnPlace) {
    // Laid out at once, without transitions to wait for.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    listes_vides(service);
    // This answer must lead to an update banner, since two of the measured buttons stand in it.
    service.repondre("GET", "/version", json(200, R"({"version":"2.1.0","notes":"Correctifs"})"));
    service.repondre("GET", "/me", json(200, PROFIL));
    app_preparer(service.base_url().c_str());
    config_ecrire("token", "jeton");
    // The start-up itself: the window, the version check and the resumed session.
    on_activate(application());
    // The resumed session and the version check finish independently, so both are awaited.
    ASSERT_TRUE(attendre([] { return fen().connecte == 1 && fen().maj_url; }));
    ASSERT_TRUE(attendre_repos());
    ASSERT_NE(texte(fen().maj), "");
    const Mesure fr = mesurer_principal();
    // Left to right: the end-packed widgets hug the right edge, the first of them outermost.
    EXPECT_LT(fr.plus_tard.droite, fr.plus_tard.gauche);
    EXPECT_LT(fr.plus_tard.droite, fr.telecharger.droite);
    EXPECT_LT(fr.actualiser.droite, fr.maj.droite);
    EXPECT_LT(fr.actualiser.droite, fr.actualiser.gauche);
    EXPECT_EQ(fr.barre.gauche, 0);
    EXPECT_EQ(fr.contenu.droite, 0);

    ASSERT_TRUE(langue_choisir("principal", "ar"));
    // The switch asks for the lists again; measuring before those answers are in could catch a
    // layout that still moves.
    ASSERT_TRUE(attendre_repos());
    ASSERT_NE(texte(fen().maj), "");
    // The rebuilt banner must still be open, or its buttons would have no useful position.
    ASSERT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(fen().bandeau)));
    const Mesure ar = mesurer_principal();
    EXPECT_EQ(gtk_widget_get_direction(fen().racine), GTK_TEXT_DIR_RTL);
    // The direction is set on the window as well as on its content.
    EXPECT_EQ(gtk_widget_get_direction(fen().fenetre), GTK_TEXT_DIR_RTL);
    // Mirrored: the outermost ones now stand as far from the left edge as they stood from
    // the right one.
    EXPECT_EQ(ar.plus_tard.gauche, fr.plus_tard.droite);
    EXPECT_LT(ar.plus_tard.gauche, ar.telecharger.gauche);
    EXPECT_EQ(ar.actualiser.gauche, fr.actualiser.droite);
    EXPECT_LT(ar.actualiser.gauche, ar.maj.gauche);
    EXPECT_LT(ar.maj.gauche, ar.maj.droite);
    EXPECT_EQ(ar.barre.droite, 0);
    EXPECT_EQ(ar.contenu.gauche, 0);

    ASSERT_TRUE(langue_choisir("principal", "fr"));
    ASSERT_TRUE(attendre_repos());
    ASSERT_NE(texte(fen().maj), "");
    EXPECT_EQ(gtk_widget_get_direction(fen().racine), GTK_TEXT_DIR_LTR);
    // The whole layout must return to the pixel, so nothing of the right-to-left pass may remain.
    EXPECT_EQ(mesurer_principal(), fr);
}

TEST_F(Langue, LArabeRetourneAussiLEcranDeConnexion) {
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    // Looks the widgets up at each call, since a switch replaces them. EXPECT is used because the
    // lambda returns a value, which ASSERT does not allow.
    auto mesurer = [] {
        GtkWidget *connexion = ecran("connexion");
        GtkWidget *combo = choix_langue_de("connexion");
        GtkWidget *barre = gtk_widget_get_parent(combo);
        GtkWidget *marque = avec_classe(connexion, "panneau-marque");
        EXPECT_TRUE(stabiliser({combo, marque}));
        return std::pair{bords(combo, barre), bords(marque, connexion)};
    };
    const auto [choix_fr, marque_fr] = mesurer();
    EXPECT_LT(choix_fr.droite, choix_fr.gauche);
    EXPECT_EQ(marque_fr.gauche, 0);

    ASSERT_TRUE(langue_choisir("connexion", "ar"));
    const auto [choix_ar, marque_ar] = mesurer();
    // The distance to the edge is kept and only changes side: 20 on the right in French must be 20
    // on the left in Arabic.
    EXPECT_EQ(choix_ar.gauche, choix_fr.droite);
    EXPECT_LT(choix_ar.gauche, choix_ar.droite);
    EXPECT_EQ(marque_ar.droite, 0);

    // Goes from Arabic straight to English, so the return to left to right does not depend on
    // going back to the first language.
    ASSERT_TRUE(langue_choisir("connexion", "en"));
    const auto [choix_en, marque_en] = mesurer();
    // The translated texts may differ in width, but the distance to the outer edge must be the one
    // measured in French.
    EXPECT_EQ(choix_en.droite, choix_fr.droite);
    EXPECT_LT(choix_en.droite, choix_en.gauche);
    EXPECT_EQ(marque_en.gauche, 0);
}

} // namespace
