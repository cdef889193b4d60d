// The window's tree: what each screen holds, in which order, with which classes, and which
// widgets the state record keeps.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "kit/icones.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/mise_a_jour.h"
#include "shell/navigation.h"
#include "shell/session.h"
#include "shell/lien.h"
#include "shell/toast.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"

namespace {

// Pairs a widget with the name that the expected trees print for it. champs() fills these from the
// state record at the moment of the call, nom_champ() searches them by pointer, and the rebuild
// test keeps a set of them to compare old widgets with new.
struct Champ {
    std::string nom;
    // Borrowed, no reference is taken; null while the screen that holds the widget has not been
    // built.
    GtkWidget *w;
};

// Every widget field of A, named as in the code.
std::vector<Champ> champs() {
    // Read afresh at each call, so after a rebuild the names follow the new widgets. A widget
    // field added to the record stays absent from the trees until it is added here.
    std::vector<Champ> c = {{"f.racine", fen().racine},
                            {"f.bandeau", fen().bandeau},
                            {"f.bandeau_texte", fen().bandeau_texte},
                            {"f.pile", fen().pile},
                            {"f.champ_email", fen().champ_email},
                            {"f.champ_mdp", fen().champ_mdp},
                            {"f.btn_connexion", fen().btn_connexion},
                            {"f.erreur_connexion", fen().erreur_connexion},
                            {"f.spinner_connexion", fen().spinner_connexion},
                            {"f.pile_pages", fen().pile_pages},
                            {"f.titre_page", fen().titre_page},
                            {"f.sous_titre", fen().sous_titre},
                            {"f.maj", fen().maj},
                            {"f.spinner", fen().spinner},
                            {"f.profil_nom", fen().profil_nom},
                            {"f.profil_statut", fen().profil_statut},
                            {"f.toast_revealer", fen().toast_revealer},
                            {"f.toast_texte", fen().toast_texte},
                            {"f.annonce", fen().annonce}};
    // The index follows the order of PAGES, which the expected text of the main screen relies on:
    // i = 0 gives f.nav[0], f.compteurs[0] and f.listes[0], the fields of the "offres" page.
    for (int i = 0; i < 3; i++) {
        const std::string n = "[" + std::to_string(i) + "]";
        c.push_back({"f.nav" + n, etat_page(fen(), PAGES[i]).vue.nav});
        c.push_back({"f.compteurs" + n, etat_page(fen(), PAGES[i]).vue.compteur});
        c.push_back({"f.listes" + n, etat_page(fen(), PAGES[i]).vue.liste});
    }
    return c;
}

// Finds the field by comparing pointers with a fresh champs(). An empty string means that the
// record does not keep this widget, which callers use as a test.
std::string nom_champ(GtkWidget *w) {
    for (const Champ &c : champs())
        if (c.w == w) return c.nom;
    return "";
}

// A callback's address with the name to print for it, since GObject can tell whether a given
// function is connected but not what it is called.
struct Gestionnaire {
    const char *nom;
    gpointer fonction;
};

// on_nav is left out because its user data, the page key, has to be matched as well;
// gestionnaires() looks for it separately. A callback missing from both places does not show in
// the tree, so a new one must be added here to be tested.
const Gestionnaire GESTIONNAIRES[] = {
    {"on_telecharger", reinterpret_cast<gpointer>(on_telecharger)},
    {"on_fermer_bandeau", reinterpret_cast<gpointer>(on_fermer_bandeau)},
    {"on_connexion", reinterpret_cast<gpointer>(on_connexion)},
    {"on_actualiser", reinterpret_cast<gpointer>(on_actualiser)},
    {"on_web", reinterpret_cast<gpointer>(on_web)},
    {"on_deconnexion", reinterpret_cast<gpointer>(on_deconnexion)},
    {"on_langue", reinterpret_cast<gpointer>(on_langue)},
};

// "clicked→on_web" for each of our handlers connected to w.
std::string gestionnaires(GtkWidget *w) {
    std::string out;
    for (const char *signal : {"clicked", "activate", "changed"}) {
        // The lookup gives 0 for a signal the widget's type does not have, such as "clicked" on a
        // label, and there is then nothing to search. It also covers parent types and interfaces,
        // which is how "changed" is found on an entry.
        guint id = g_signal_lookup(signal, G_OBJECT_TYPE(w));
        if (!id) continue;
        const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
        // With the data flag added, the null passed below as data becomes a condition: the handler
        // must have been connected without user data. If the function matches but this search
        // fails, "(with data)" is appended, so an unexpected argument breaks the comparison.
        const auto sans_donnee = static_cast<GSignalMatchType>(match | G_SIGNAL_MATCH_DATA);
        for (const Gestionnaire &g : GESTIONNAIRES)
            if (g_signal_handler_find(w, match, id, 0, nullptr, g.fonction, nullptr))
                out += std::string(" ") + signal + "→" + g.nom +
                       (g_signal_handler_find(w, sans_donnee, id, 0, nullptr, g.fonction, nullptr)
                            ? ""
                            : "(with data)");
        // The data is compared by address, not by text, so this recognises a button connected with
        // the very cle pointer of PAGES. A copy of the same string would not match, and no on_nav
        // would be printed.
        for (const Page &page : PAGES)
            if (g_signal_handler_find(w, static_cast<GSignalMatchType>(match | G_SIGNAL_MATCH_DATA),
                                      id, 0, nullptr, reinterpret_cast<gpointer>(on_nav),
                                      const_cast<char *>(page.cle)))
                out += std::string(" ") + signal + "→on_nav(" + page.cle + ")";
    }
    return out;
}

// Returns the style classes as " {a b}" with a leading space, or nothing, so that the caller can
// append it as is. The names are sorted to make the text independent of the order GTK lists them
// in: {pill tag-pro}.
std::string classes(GtkWidget *w) {
    std::vector<std::string> noms;
    // The list cells are ours to free, but the strings stay with the style context; the automatic
    // cleanup frees just the cells.
    g_autoptr(GList) l = gtk_style_context_list_classes(gtk_widget_get_style_context(w));
    for (GList *i = l; i; i = i->next) {
        // GTK's own, from the box's orientation.
        const std::string n = static_cast<const char *>(i->data);
        if (n != "horizontal" && n != "vertical") noms.push_back(n);
    }
    if (noms.empty()) return "";
    std::sort(noms.begin(), noms.end());
    std::string out = " {";
    for (size_t i = 0; i < noms.size(); i++)
        out += (i ? " " : "") + noms[i];
    return out + "}";
}

// Fill is GTK's default and prints nothing, so the trees mention an alignment only where it
// differs: GTK_ALIGN_END on the vertical axis gives " valign=end".
std::string alignement(const char *axe, GtkAlign a) {
    // Indexed by the enum value, so the order must remain that of GtkAlign.
    static const char *noms[] = {"fill", "start", "end", "center", "baseline"};
    return a == GTK_ALIGN_FILL ? "" : std::string(" ") + axe + "=" + noms[a];
}

// How w sits in its parent box: "end", "expand", "pad N".
std::string emballage(GtkWidget *w) {
    GtkWidget *parent = gtk_widget_get_parent(w);
    // The type check accepts null, so a widget without a parent also ends here.
    if (!GTK_IS_BOX(parent)) return "";
    gboolean expand, fill;
    guint padding;
    GtkPackType type;
    gtk_box_query_child_packing(GTK_BOX(parent), w, &expand, &fill, &padding, &type);
    std::string out;
    if (type == GTK_PACK_END) out += "end ";
    if (expand && fill) out += "expand ";
    // The two flags usually go together: both set print "expand", neither prints nothing. A mixed
    // pair gets its own word, so that a wrong fill argument is not hidden.
    if (expand != fill) out += std::string(expand ? "expand-nofill " : "fill ");
    if (padding) out += "pad " + std::to_string(padding) + " ";
    return out;
}

// Gives the icon name and the pixel size, as in "go-home-symbolic 20". The symbolic size is
// printed only when it is not the button size, which the expected trees treat as the usual one.
std::string icone_de(GtkWidget *img) {
    std::string nom = icone_nom(img);
    int taille = 0;
    g_object_get(img, "icon-size", &taille, nullptr);
    std::string out = (nom.empty() ? "(none)" : nom) + " " +
                      std::to_string(gtk_image_get_pixel_size(GTK_IMAGE(img)));
    if (taille != GTK_ICON_SIZE_BUTTON) out += " size=" + std::to_string(taille);
    return out;
}

// Lists the ids in the order of the model, then the selected one: "langues fr,en,tr,es,ar=fr".
// Reading the id column rather than the displayed text keeps the result independent of how the
// languages are labelled.
std::string langues_de(GtkWidget *combo) {
    std::string out = "langues ";
    GtkTreeModel *m = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter it;
    int colonne = gtk_combo_box_get_id_column(GTK_COMBO_BOX(combo));
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok;
         ok = gtk_tree_model_iter_next(m, &it)) {
        // gtk_tree_model_get hands out a copy of the string, freed at the end of each pass.
        g_autofree char *id = nullptr;
        gtk_tree_model_get(m, &it, colonne, &id, -1);
        out += std::string(id ? id : "?") + ",";
    }
    // Turns the last comma into the separator: "fr,en," becomes "fr,en=". With no rows it replaces
    // the space after "langues", so the string is not empty here in either case.
    out.back() = '=';
    const char *actif = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
    return out + (actif ? actif : "(none)");
}

// A box lists its end-packed children last, nearest first; this is the order of packing.
std::vector<GtkWidget *> enfants(GtkWidget *w) {
    std::vector<GtkWidget *> out;
    g_autoptr(GList) l = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList *i = l; i; i = i->next)
        out.push_back(GTK_WIDGET(i->data));
    if (GTK_IS_BOX(w))
        std::stable_sort(out.begin(), out.end(), [w](GtkWidget *a, GtkWidget *b) {
            int pa = 0, pb = 0;
            gtk_container_child_get(GTK_CONTAINER(w), a, "position", &pa, nullptr);
            gtk_container_child_get(GTK_CONTAINER(w), b, "position", &pb, nullptr);
            return pa < pb;
        });
    return out;
}

// Fields of A found inside a widget the description does not open.
std::string champs_dedans(GtkWidget *w) {
    std::string out;
    for (GtkWidget *d : descendants(w))
        if (d != w && !nom_champ(d).empty())
            out += " (" + nom_champ(d) + (gtk_widget_get_visible(d) ? "" : " hidden") + ")";
    return out;
}

// One line per widget: packing, kind and what matters of it, classes, layout, handlers, and
// the field of A that keeps it; children indented below it.
void decrire(GtkWidget *w, int profondeur, const std::vector<GtkWidget *> &arrets,
             std::string &out) {
    std::string ligne(2 * profondeur, ' ');
    GtkWidget *parent = gtk_widget_get_parent(w);
    // A page of a stack is known by its name, which is a property of the child within the stack
    // and so has to be asked of the parent.
    if (GTK_IS_STACK(parent)) {
        g_autofree char *nom = nullptr;
        gtk_container_child_get(GTK_CONTAINER(parent), w, "name", &nom, nullptr);
        ligne += std::string("\"") + (nom ? nom : "") + "\" ";
    }
    // An overlay's main child is the one held as a bin; any other child floats above it and is
    // marked.
    if (GTK_IS_OVERLAY(parent) && gtk_bin_get_child(GTK_BIN(parent)) != w) ligne += "overlay: ";
    ligne += emballage(w);

    // Set to false for widgets summed up on one line, whose inner widgets are an implementation
    // detail or, for a scrolled area, contents tested elsewhere in this file.
    bool ouvrir = true;
    // A link button is also a GtkButton, so it has to be tested first; after the button case this
    // branch would not be reached and the address would not be printed.
    if (GTK_IS_LINK_BUTTON(w)) {
        ligne += "linkbutton \"" + texte(w) + "\" " + gtk_link_button_get_uri(GTK_LINK_BUTTON(w));
        ouvrir = false;
    } else if (GTK_IS_BUTTON(w)) {
        ligne += "button \"" + texte(w) + "\"";
        // Which builder made it shows in the spacing of the box inside.
        GtkWidget *dedans = gtk_bin_get_child(GTK_BIN(w));
        ligne += GTK_IS_BOX(dedans)
                     ? " in-box " + std::to_string(gtk_box_get_spacing(GTK_BOX(dedans)))
                     : " bare";
        if (GtkWidget *img = premier(w, [](GtkWidget *d) { return GTK_IS_IMAGE(d); }))
            ligne += " icon " + icone_de(img);
        ouvrir = false;
    } else if (GTK_IS_COMBO_BOX_TEXT(w)) {
        ligne += langues_de(w);
        if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(w))) ligne += " with-entry";
        ouvrir = false;
    } else if (GTK_IS_LABEL(w)) {
        GtkLabel *l = GTK_LABEL(w);
        ligne += gtk_label_get_use_markup(l) ? "markup" : "label";
        // 0.5 is GTK's default and prints nothing, as for the "PRO" label; 0 prints "start". Both
        // values are exact in a float, so plain comparison works.
        const float x = gtk_label_get_xalign(l);
        if (x == 0.0f)
            ligne += " start";
        else if (x != 0.5f)
            ligne += " x=" + std::to_string(x);
        // A wrap mode other than word-then-character prints "wrap-mode?", which matches none of
        // the expected trees and so makes the test fail.
        if (gtk_label_get_line_wrap(l))
            ligne +=
                gtk_label_get_line_wrap_mode(l) == PANGO_WRAP_WORD_CHAR ? " wrap" : " wrap-mode?";
        // The raw label is read, not the displayed text, so markup appears with its tags and a
        // changed colour or weight shows up.
        ligne += std::string(" \"") + gtk_label_get_label(l) + "\"";
        if (gtk_label_get_selectable(l)) ligne += " selectable";
        if (gtk_label_get_justify(l) != GTK_JUSTIFY_LEFT)
            ligne += " justify=" + std::to_string(gtk_label_get_justify(l));
        if (gtk_label_get_ellipsize(l) != PANGO_ELLIPSIZE_NONE) ligne += " ellipsize";
        if (gtk_label_get_max_width_chars(l) != -1)
            ligne += " max-width=" + std::to_string(gtk_label_get_max_width_chars(l));
    } else if (GTK_IS_IMAGE(w)) {
        ligne += "icon " + icone_de(w);
    } else if (GTK_IS_ENTRY(w)) {
        ligne += "entry";
        GtkInputPurpose p = gtk_entry_get_input_purpose(GTK_ENTRY(w));
        ligne += p == GTK_INPUT_PURPOSE_EMAIL      ? " email"
                 : p == GTK_INPUT_PURPOSE_PASSWORD ? " password"
                                                   : " purpose=" + std::to_string(p);
        if (!gtk_entry_get_visibility(GTK_ENTRY(w))) ligne += " invisible";
    } else if (GTK_IS_SPINNER(w)) {
        ligne += "spinner";
    } else if (GTK_IS_REVEALER(w)) {
        ligne += "revealer";
        // Sliding down is GTK's default and stays silent, as for f.bandeau; the toast's revealer
        // prints "slide-up".
        GtkRevealerTransitionType t = gtk_revealer_get_transition_type(GTK_REVEALER(w));
        if (t == GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP)
            ligne += " slide-up";
        else if (t != GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN)
            ligne += " transition=" + std::to_string(t);
        if (gtk_revealer_get_reveal_child(GTK_REVEALER(w))) ligne += " revealed";
    } else if (GTK_IS_STACK(w)) {
        ligne += gtk_stack_get_transition_type(GTK_STACK(w)) == GTK_STACK_TRANSITION_TYPE_CROSSFADE
                     ? "stack crossfade"
                     : "stack";
    } else if (GTK_IS_OVERLAY(w)) {
        ligne += "overlay";
    } else if (GTK_IS_SCROLLED_WINDOW(w)) {
        ligne += "scrolled";
        // Not opened, so the viewport that GTK may insert and the rows do not enter the text;
        // champs_dedans() still reports the list inside.
        ouvrir = false;
    } else if (GTK_IS_BOX(w)) {
        ligne += gtk_orientable_get_orientation(GTK_ORIENTABLE(w)) == GTK_ORIENTATION_VERTICAL
                     ? "box v "
                     : "box h ";
        ligne += std::to_string(gtk_box_get_spacing(GTK_BOX(w)));
    } else {
        // Any other type falls back to its GObject type name, so an unforeseen widget still shows
        // and breaks the comparison instead of passing unnoticed.
        ligne += G_OBJECT_TYPE_NAME(w);
    }

    // GTK puts style classes of its own on a link button, which would otherwise show among ours.
    if (!GTK_IS_LINK_BUTTON(w)) ligne += classes(w);
    int larg, haut;
    gtk_widget_get_size_request(w, &larg, &haut);
    // -1 means that no size is requested on that axis: a panel with a fixed width alone prints
    // "size 420x-1".
    if (larg != -1 || haut != -1)
        ligne += " size " + std::to_string(larg) + "x" + std::to_string(haut);
    if (GTK_IS_CONTAINER(w) && gtk_container_get_border_width(GTK_CONTAINER(w)))
        ligne += " border " + std::to_string(gtk_container_get_border_width(GTK_CONTAINER(w)));
    ligne += alignement("halign", gtk_widget_get_halign(w));
    ligne += alignement("valign", gtk_widget_get_valign(w));
    // The "set" flag is tested first because an explicit false differs from an unset value: unset,
    // a container takes the expand flag from its children, while the explicit false of the side
    // panel stops that.
    if (gtk_widget_get_hexpand_set(w))
        ligne += gtk_widget_get_hexpand(w) ? " hexpand" : " hexpand=false";
    if (gtk_widget_get_vexpand_set(w))
        ligne += gtk_widget_get_vexpand(w) ? " vexpand" : " vexpand=false";
    // Top, end, bottom, start, the order of CSS: the alert banner's "margin 0,30,8,30" has 30 on
    // both sides and 8 below.
    const int marges[] = {gtk_widget_get_margin_top(w), gtk_widget_get_margin_end(w),
                          gtk_widget_get_margin_bottom(w), gtk_widget_get_margin_start(w)};
    if (marges[0] || marges[1] || marges[2] || marges[3])
        ligne += " margin " + std::to_string(marges[0]) + "," + std::to_string(marges[1]) + "," +
                 std::to_string(marges[2]) + "," + std::to_string(marges[3]);
    // This is the widget's own flag, not whether it can be seen: a visible label inside a hidden
    // banner is not marked.
    if (!gtk_widget_get_visible(w)) ligne += " hidden";
    ligne += gestionnaires(w);
    if (!nom_champ(w).empty()) ligne += " " + nom_champ(w);
    if (!ouvrir) ligne += champs_dedans(w);
    out += ligne + "\n";

    // A widget in arrets still gets its own full line; only its children are skipped. This lets a
    // test check the top of the tree without repeating the screens below.
    if (!ouvrir || std::find(arrets.begin(), arrets.end(), w) != arrets.end()) return;
    if (GTK_IS_CONTAINER(w))
        for (GtkWidget *enfant : enfants(w))
            decrire(enfant, profondeur + 1, arrets, out);
}

// The depth starts at 0 wherever w sits, but its parent is still consulted, so a screen taken out
// of its stack begins with its name: "connexion" box h 0.
std::string arbre(GtkWidget *w, const std::vector<GtkWidget *> &arrets = {}) {
    std::string out;
    decrire(w, 0, arrets, out);
    return out;
}

// A std::string, so that + can join it to the literals of the expected text.
const std::string SITE = SITE_WEB;

// Each test gets its own service. The answers are prepared before the application is pointed at
// its address, so that the first request already finds them.
class Fenetre : public testing::Test {
  protected:
    ServiceTest service;

    void SetUp() override {
        listes_vides(service);
        app_preparer(service.base_url().c_str());
    }
};

// Stops the description at the two screens, each of which has a test of its own. They can be
// looked up only once the window is built, hence the call to ecran() after fenetre_construire().
TEST_F(Fenetre, LaRacinePorteLeBandeauPuisLaPileDesDeuxEcrans) {
    fenetre_construire();
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(fen().fenetre)), fen().racine);
    const std::string attendu =
        "box v 0 f.racine\n"
        "  revealer f.bandeau\n"
        "    box h 12 {bandeau} hidden\n"
        "      icon software-update-available-symbolic 18\n"
        "      expand label start wrap \"\" f.bandeau_texte\n"
        "      end button \"Plus tard\" in-box 8 {btn-fantome} clicked→on_fermer_bandeau\n"
        "      end button \"Télécharger\" in-box 8 icon folder-download-symbolic 16 {btn-primaire} "
        "clicked→on_telecharger\n"
        "  expand stack crossfade f.pile\n"
        "    \"connexion\" box h 0\n"
        "    \"principal\" box h 0\n";
    EXPECT_EQ(arbre(fen().racine, {ecran("connexion"), ecran("principal")}), attendu);
}

// Compares the whole sign-in screen as text. Two links are easy to miss in it: Enter in the
// password entry and the button both lead to on_connexion, and the two empty expanding boxes
// around the left panel's texts share the spare height, which keeps those texts in the middle.
TEST_F(Fenetre, LEcranDeConnexion) {
    fenetre_construire();
    const std::string attendu =
        "\"connexion\" box h 0\n"
        "  box v 18 {panneau-marque} size 420x-1 hexpand=false\n"
        "    markup start \"<span size='x-large' weight='heavy'>Corvane.me</span>  <span "
        "size='small' weight='heavy' background='#FFFFFF' foreground='#C2410C'> PRO </span>\"\n"
        "    expand box v 0\n"
        "    label start wrap \"Les clients sont là.\" {grand-titre}\n"
        "    label start wrap \"Il ne manque que vous.\" {grand-titre}\n"
        "    box h 10\n"
        "      icon emblem-ok-symbolic 18\n"
        "      expand label start wrap \"Des projets qualifiés par téléphone par un conseiller\" "
        "{texte-clair}\n"
        "    box h 10\n"
        "      icon emblem-ok-symbolic 18\n"
        "      expand label start wrap \"Uniquement vos métiers, uniquement votre zone\" "
        "{texte-clair}\n"
        "    box h 10\n"
        "      icon emblem-ok-symbolic 18\n"
        "      expand label start wrap \"Notification dès qu’un nouvel appel d’offres arrive\" "
        "{texte-clair}\n"
        "    expand box v 0\n"
        "  expand box v 0 hexpand\n"
        "    box h 8 border 18\n"
        "      end langues fr,en,tr,es,ar=fr changed→on_langue\n"
        "      end icon preferences-desktop-locale-symbolic 16\n"
        "    expand box v 12 {carte-connexion} size 400x-1 halign=center valign=center\n"
        "      label start \"Connexion artisan\" {titre-connexion}\n"
        "      pad 4 label start wrap \"Retrouvez vos appels d’offres et vos devis envoyés.\" "
        "{discret}\n"
        "      label start \"Email professionnel\" {champ}\n"
        "      entry email f.champ_email\n"
        "      label start \"Mot de passe\" {champ}\n"
        "      entry password invisible activate→on_connexion f.champ_mdp\n"
        "      pad 8 button \"Se connecter\" in-box 8 {btn-primaire} clicked→on_connexion "
        "f.btn_connexion\n"
        "      box h 8\n"
        "        spinner f.spinner_connexion\n"
        "        expand label start wrap \"\" {erreur} f.erreur_connexion\n"
        "      label start \"Pas encore de compte ?\" {discret}\n"
        "      linkbutton \"Inscrire mon entreprise\" " +
        SITE + "/artisan/inscription\n";
    EXPECT_EQ(arbre(ecran("connexion")), attendu);
}

// The main screen as built before any session: profile and title labels empty, counters and
// spinner hidden. The three pages must have the same structure, each with its own hidden alert
// banner above its list.
TEST_F(Fenetre, LEcranPrincipal) {
    fenetre_construire();
    const std::string attendu =
        "\"principal\" box h 0\n"
        "  box v 6 {sidebar} size 250x-1 hexpand=false\n"
        "    box h 10\n"
        "      box h 0 {logo}\n"
        "        expand icon go-home-symbolic 20\n"
        "      markup \"Corvane<span foreground='#F97316'>.me</span>\" {marque}\n"
        "      label \"PRO\" {pill tag-pro} valign=center\n"
        "    pad 12 box v 0\n"
        "    button \"Appels d’offres\" in-box 12 icon mail-unread-symbolic 18 {nav} "
        "clicked→on_nav(offres) "
        "f.nav[0] (f.compteurs[0] hidden)\n"
        "    button \"Mes devis\" in-box 12 icon document-send-symbolic 18 {nav} "
        "clicked→on_nav(devis) "
        "f.nav[1] (f.compteurs[1] hidden)\n"
        "    button \"Chantiers signés\" in-box 12 icon emblem-ok-symbolic 18 {nav} "
        "clicked→on_nav(chantiers) f.nav[2] (f.compteurs[2] hidden)\n"
        "    expand box v 0\n"
        "    pad 6 box h 8\n"
        "      icon preferences-desktop-locale-symbolic 16\n"
        "      expand langues fr,en,tr,es,ar=fr hexpand changed→on_langue\n"
        "    button \"Espace web\" in-box 10 icon web-browser-symbolic 16 {lien-side} "
        "clicked→on_web\n"
        "    button \"Déconnexion\" in-box 10 icon system-log-out-symbolic 16 {lien-side} "
        "clicked→on_deconnexion\n"
        "    pad 8 box v 4 {profil}\n"
        "      label start wrap \"\" {profil-nom} f.profil_nom\n"
        "      label start \"\" {profil-statut} f.profil_statut\n"
        "    label start \"v2.0.0\" {version}\n"
        "  expand overlay hexpand\n"
        "    box v 0 {contenu}\n"
        "      box h 10 {entete}\n"
        "        expand box v 4\n"
        "          label start \"\" {titre-page} f.titre_page\n"
        "          label start wrap \"\" {sous-titre} f.sous_titre\n"
        "        end button \"Actualiser\" in-box 8 icon view-refresh-symbolic 16 {btn-secondaire} "
        "valign=center clicked→on_actualiser\n"
        "        end label start \"\" {maj} f.maj\n"
        "        end spinner hidden f.spinner\n"
        "      expand stack crossfade f.pile_pages\n"
        "        \"offres\" box v 0\n"
        "          box h 10 {banniere-alerte} margin 0,30,8,30 hidden\n"
        "            icon dialog-warning-symbolic 16 valign=start\n"
        "            expand box v 2\n"
        "              label start wrap \"Connexion impossible\" {champ}\n"
        "              label start wrap \"\"\n"
        "              label start \"\" {discret}\n"
        "          expand scrolled (f.listes[0])\n"
        "        \"devis\" box v 0\n"
        "          box h 10 {banniere-alerte} margin 0,30,8,30 hidden\n"
        "            icon dialog-warning-symbolic 16 valign=start\n"
        "            expand box v 2\n"
        "              label start wrap \"Connexion impossible\" {champ}\n"
        "              label start wrap \"\"\n"
        "              label start \"\" {discret}\n"
        "          expand scrolled (f.listes[1])\n"
        "        \"chantiers\" box v 0\n"
        "          box h 10 {banniere-alerte} margin 0,30,8,30 hidden\n"
        "            icon dialog-warning-symbolic 16 valign=start\n"
        "            expand box v 2\n"
        "              label start wrap \"Connexion impossible\" {champ}\n"
        "              label start wrap \"\"\n"
        "              label start \"\" {discret}\n"
        "          expand scrolled (f.listes[2])\n"
        "      label start wrap \"\" hidden f.annonce\n"
        "    overlay: revealer slide-up halign=center valign=end f.toast_revealer\n"
        "      box h 10 {toast}\n"
        "        icon emblem-ok-symbolic 16\n"
        "        label start wrap \"\" f.toast_texte\n";
    EXPECT_EQ(arbre(ecran("principal")), attendu);
}

// The first activation builds the main screen only when it is first shown, past the sign-in
// screen's frames; built then, it is the one a full build gives, and a rebuild in between
// leaves no second one to build later.
int images_peintes(GtkWidget *fenetre) {
    static int n;
    static GdkFrameClock *suivie;
    GdkFrameClock *h = gtk_widget_get_frame_clock(fenetre);
    // Connects once per clock; without this check every poll by attendre() would add a handler and
    // one frame would count several times.
    if (h && h != suivie) {
        suivie = h;
        // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can
        // cast.
        g_signal_connect(h, "after-paint", G_CALLBACK(+[](GdkFrameClock *, gpointer) { n++; }),
                         nullptr);
    }
    return n;
}

TEST_F(Fenetre, ALaPremiereActivationLEcranPrincipalAttendDEtreMontre) {
    on_activate(application());
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    const int deja = images_peintes(fen().fenetre);
    // Waits for at least two more frames: with deja = 3 the condition holds from 5. One frame
    // alone might come before work queued behind the first paint.
    ASSERT_TRUE(attendre([deja] { return images_peintes(fen().fenetre) > deja + 1; }));
    // Runs what is still queued, so that the null checks below would catch a main screen built by
    // a pending callback.
    vider_boucle();
    // Its fields wait for it too.
    EXPECT_EQ(ecran("principal"), nullptr);
    EXPECT_EQ(fen().profil_nom, nullptr);
    principal_joindre(fen());
    ASSERT_NE(ecran("principal"), nullptr);
    EXPECT_NE(fen().profil_nom, nullptr);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    // Taken as text before construire_ui() replaces the widgets, so that the screen built late can
    // be compared with that of a full build.
    const std::string joint = arbre(ecran("principal"));
    construire_ui(fen());
    EXPECT_EQ(arbre(ecran("principal")), joint);
    // Activation may have started requests; they must end while the service, a member of the
    // fixture, still exists.
    ASSERT_TRUE(attendre_fin_requetes());
}

// Here the full build comes before the first frame. The stack must still hold two children after
// the frames have passed, and the main screen must be the same object: neither doubled nor
// replaced by the deferred build.
TEST_F(Fenetre, UneReconstructionAvantLaPremiereImageNeLaisseQuUnEcranPrincipal) {
    on_activate(application());
    construire_ui(fen());
    GtkWidget *principal = ecran("principal");
    ASSERT_NE(principal, nullptr);
    const int deja = images_peintes(fen().fenetre);
    ASSERT_TRUE(attendre([deja] { return images_peintes(fen().fenetre) > deja + 1; }));
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(fen().pile));
    EXPECT_EQ(g_list_length(enfants), 2u);
    EXPECT_EQ(ecran("principal"), principal);
    ASSERT_TRUE(attendre_fin_requetes());
}

TEST_F(Fenetre, LaPremiereConstructionMontreLaConnexionSansRienEnCours) {
    // A value other than 0, so that the check below proves that filling the window resets the
    // count.
    fenetre_creer().occupations = 4;
    fenetre_remplir(fen());
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_EQ(fen().minuterie_toast, 0u);
    EXPECT_EQ(fen().minuterie, 0u);
    EXPECT_EQ(ecran_annulation(fen()), nullptr);
    // Widgets are mapped only once the window has been laid out, so the two checks that follow
    // need this wait. They show which screen is really displayed: a stack maps its visible child,
    // not the other one.
    ASSERT_TRUE(attendre_alloue(fen().champ_email));
    EXPECT_TRUE(gtk_widget_get_mapped(fen().btn_connexion));
    EXPECT_FALSE(gtk_widget_get_mapped(fen().titre_page));
    // Comparing with a std::string makes EXPECT_EQ compare the characters; two char pointers would
    // be compared by address.
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), std::string());
}

TEST_F(Fenetre, ChaqueConstructionRelitLEmailEnregistre) {
    config_ecrire("email", "marie@toitures.fr");
    fenetre_construire();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "marie@toitures.fr");
    // Changed behind the program's back: the next build reads the file again.
    config_ecrire("email", "paul@zinc.fr");
    // Text typed into the old entry must lose to the stored value, so three different addresses
    // are in play and the result tells which source was used.
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "saisi@ailleurs.fr");
    reconstruire(&fen());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "paul@zinc.fr");
    // Writing null leaves no address to read back, and the next build must show an empty entry,
    // not the previous address.
    config_ecrire("email", nullptr);
    reconstruire(&fen());
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "");
}

TEST_F(Fenetre, UneReconstructionRemplaceChaqueWidgetGardeEtVideCeQuIlsMontraient) {
    fenetre_construire();
    // Hold the old widgets alive to see where they end up.
    std::vector<Champ> anciens = champs();
    // The extra reference keeps each old widget valid after the rebuild destroys it; without it
    // the loop below would read freed memory. The widgets already belong to containers, so this
    // adds a plain reference, given back by the unref in that loop.
    for (const Champ &c : anciens) {
        ASSERT_NE(c.w, nullptr) << c.nom;
        g_object_ref_sink(c.w);
    }
    // Puts something into each place that the checks after the rebuild expect to find empty.
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "secret");
    gtk_label_set_text(GTK_LABEL(fen().erreur_connexion), "Connexion impossible");
    gtk_label_set_text(GTK_LABEL(fen().maj), "Mis à jour à 10:00");
    toast(fen(), "Appel d’offres décliné.");
    // Saved now because the rebuild sets the field to 0, and the old id is needed to ask the main
    // loop about the source.
    const guint minuterie_toast = fen().minuterie_toast;

    reconstruire(&fen());
    for (const Champ &c : champs()) {
        ASSERT_NE(c.w, nullptr) << c.nom;
        // A widget is not its own ancestor, so the root needs the separate comparison.
        EXPECT_TRUE(c.w == fen().racine || gtk_widget_is_ancestor(c.w, fen().racine)) << c.nom;
    }
    for (const Champ &c : anciens) {
        // A widget with no parent is its own toplevel. The check therefore asks for more than
        // leaving the window: each old widget must also be detached from its old container.
        EXPECT_EQ(gtk_widget_get_toplevel(c.w), c.w) << c.nom << " still in the window";
        g_object_unref(c.w);
    }
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_mdp)), std::string());
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(fen().erreur_connexion)), std::string());
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(fen().maj)), std::string());
    EXPECT_FALSE(gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer)));
    EXPECT_EQ(fen().minuterie_toast, 0u);
    // The timer must be gone from the main loop, not just forgotten by the record; left running,
    // it could fire on the new screen's toast.
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, minuterie_toast), nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    for (const auto &q : PAGES)
        EXPECT_FALSE(gtk_widget_get_visible(etat_page(fen(), q).vue.compteur));
}

TEST_F(Fenetre, ConnecteUneReconstructionRevientALaPageAvecLeProfil) {
    fenetre_construire();
    config_ecrire("token", "jeton");
    session_ouvrir("jeton", R"({"raison_sociale":"Toitures Durand","statut_label":"Vérifié"})");
    ASSERT_TRUE(attendre_repos());
    // Leaves the starting page through the real click handler, so that returning to "chantiers"
    // cannot be mistaken for the default page.
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    // Notes the current screen before the rebuild; perime() must then say that it is out of date,
    // which is how an answer meant for old widgets can be told apart.
    const EcranVu avant;
    const guint minuterie = fen().minuterie;

    reconstruire(&fen());
    EXPECT_TRUE(avant.perime());
    // The same source id as before: the rebuild neither stops nor restarts this timer.
    EXPECT_EQ(fen().minuterie, minuterie);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), "chantiers");
    EXPECT_TRUE(a_classe(etat_page(fen(), PAGE_CHANTIERS).vue.nav, "actif"));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().titre_page)), "Chantiers signés");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().profil_nom)), "Toitures Durand");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().profil_statut)), "Vérifié");
    // The lists come back with the answers for the new screen.
    EXPECT_EQ(fen().occupations, 3);
    ASSERT_TRUE(attendre_repos());
    for (const auto &q : PAGES)
        EXPECT_EQ(lignes(etat_page(fen(), q).vue.liste).size(), 1u);
}

TEST_F(Fenetre, UnChangementDeLangueEnAttenteNeSurvitPasALaFenetre) {
    fenetre_construire();
    GtkWidget *fenetre = fen().fenetre;
    // The weak pointer sets the variable to null when the window is finalised, which makes the
    // check after the destruction possible.
    g_object_add_weak_pointer(G_OBJECT(fenetre), reinterpret_cast<gpointer *>(&fenetre));
    // The rebuild is queued for when the picker has returned; the window goes first.
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(choix_langue_de("connexion")), "en");
    EXPECT_STREQ(i18n_code(), "en");
    gtk_widget_destroy(fenetre);
    // Destroying a window does not free it while someone holds a reference; null here proves that
    // the queued rebuild keeps none.
    EXPECT_EQ(fenetre, nullptr);
    // Gives a leftover rebuild its chance to run, now that there is no window for it to work on.
    vider_boucle();
    // A new window builds in the chosen language.
    fenetre_construire();
    EXPECT_EQ(texte(fen().btn_connexion), "Log in");
}

} // namespace
