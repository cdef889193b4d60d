// The stylesheet: its written form, GTK's parse of it, and looks computed on real widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "api/api.h"
#include "kit/kit.h"
#include "kit/style.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"

namespace {

// Cuts STYLE_CSS after each closing brace and keeps the brace, so "a { b: c; }d { e: f; }" gives
// two pieces. Nothing is trimmed: a space or line break between two rules stays at the head of the
// second one, where the pattern in TexteDeFormeAttendue refuses it.
std::vector<std::string> regles() {
    std::vector<std::string> out;
    std::string css(STYLE_CSS);
    size_t debut = 0;
    for (size_t fin; (fin = css.find('}', debut)) != std::string::npos; debut = fin + 1)
        out.push_back(css.substr(debut, fin + 1 - debut));
    // Text left after the last brace becomes a piece of its own. Dropping it would let an unclosed
    // last rule escape the check of form.
    if (debut < css.size()) out.push_back(css.substr(debut));
    return out;
}

// A value of the computed style as "#RRGGBB", "rgba(r,g,b,a)" when not opaque, or
// "transparent".
std::string couleur(GtkWidget *w, const char *propriete) {
    GtkStyleContext *ctx = gtk_widget_get_style_context(w);
    GdkRGBA *c = nullptr;
    // The getter hands back an allocated copy that is freed below. propriete has to name a colour
    // property, since the result is written through a GdkRGBA pointer. Passing the current state
    // is what makes hover, focus or insensitivity count in the value read.
    gtk_style_context_get(ctx, gtk_style_context_get_state(ctx), propriete, &c, nullptr);
    // The half added before the cut to int rounds to the nearest. A channel of 0xC2 is held as
    // 194/255, and a product that lands just under 194 would otherwise come out as 193.
    auto octet = [](double v) { return static_cast<int>(v * 255 + 0.5); };
    char texte[64];
    // A fully transparent colour is reduced to one word whatever its red, green and blue, which
    // have no visible effect. In between, two decimals are kept, so white at 0.07 gives
    // "rgba(255,255,255,0.07)". The expected texts assume a numeric locale that writes a decimal
    // point.
    if (c->alpha <= 0.0)
        g_snprintf(texte, sizeof texte, "transparent");
    else if (c->alpha >= 1.0)
        g_snprintf(texte, sizeof texte, "#%02X%02X%02X", octet(c->red), octet(c->green),
                   octet(c->blue));
    else
        g_snprintf(texte, sizeof texte, "rgba(%d,%d,%d,%.2f)", octet(c->red), octet(c->green),
                   octet(c->blue), c->alpha);
    gdk_rgba_free(c);
    return texte;
}

} // namespace

TEST(Style, TexteDeFormeAttendue) {
    std::vector<std::string> r = regles();
    // An empty list would make the loop below pass without looking at anything.
    ASSERT_FALSE(r.empty());
    // selector, " { ", declarations each ending with ";" and one space apart, " }"
    const std::regex forme(R"([^{}\s][^{}]*[^{}\s] \{( [a-z-]+: [^;{}]+;)+ \})");
    // The whole piece has to match, not a part of it, and EXPECT lets the loop go on so that all
    // the malformed rules are reported in one run.
    for (const std::string &regle : r)
        EXPECT_TRUE(std::regex_match(regle, forme)) << regle;

    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as less than 0x80. ASSERT stops at the first bad byte, whose offset is printed.
    for (const char *c = STYLE_CSS; *c; c++) {
        ASSERT_TRUE(static_cast<unsigned char>(*c) < 0x80) << "non-ASCII at " << c - STYLE_CSS;
        // The pattern above does not exclude line breaks, because its negated sets such as [^{}]
        // accept them. This check is what keeps the sheet on one line.
        ASSERT_NE(*c, '\n');
    }
    const std::string css(STYLE_CSS);
    // The search is wider than a valid colour on purpose. "#fff", "#C2410g" or an eight-digit
    // value is caught whole and then refused by the strict pattern, while a search for six hex
    // digits would skip the first two and accept the start of the third.
    const std::regex hex("#[0-9A-Za-z]+");
    // The iterator keeps references to css and hex, so both have to be named objects that outlive
    // the loop.
    for (auto it = std::sregex_iterator(css.begin(), css.end(), hex); it != std::sregex_iterator();
         ++it)
        EXPECT_TRUE(std::regex_match(it->str(), std::regex("#[0-9A-F]{6}"))) << it->str();
}

TEST(Style, GtkLeLitSansErreur) {
    g_autoptr(GtkCssProvider) fournisseur = gtk_css_provider_new();
    std::vector<std::string> erreurs;
    // Connected before the load, because the signal is emitted while the text is being parsed. It
    // can fire several times in one load, so the messages are collected rather than only the first
    // being seen. The handler receives the vector by address, which is valid for the whole load.
    g_signal_connect(
        fournisseur, "parsing-error",
        G_CALLBACK(+[](GtkCssProvider *, GtkCssSection *section, GError *e, gpointer data) {
            auto *liste = static_cast<std::vector<std::string> *>(data);
            liste->push_back("offset " +
                             std::to_string(gtk_css_section_get_start_position(section)) + ": " +
                             e->message);
        }),
        &erreurs);
    g_autoptr(GError) erreur = nullptr;
    // The length -1 tells GTK that the text ends at its null byte.
    EXPECT_TRUE(gtk_css_provider_load_from_data(fournisseur, STYLE_CSS, -1, &erreur));
    // The message is read only when the comparison fails, which is when erreur is not null.
    EXPECT_EQ(erreur, nullptr) << erreur->message;
    for (const std::string &e : erreurs)
        ADD_FAILURE() << e;
}

// Computed looks through the installed provider, on widgets inside an unshown window.
class StyleCalcule : public testing::Test {
  protected:
    // Owned by the fixture and made anew for each test. It is never shown: style contexts give
    // computed values without the window being on screen.
    GtkWidget *fenetre = nullptr;

    void SetUp() override {
        style_installer();
        fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    }
    // A toplevel stays alive until it is destroyed explicitly. Destroying it takes down the
    // widgets the test put inside, so the tests release none of those themselves.
    void TearDown() override { gtk_widget_destroy(fenetre); }

    // Text colour is read on the label inside the button, because the rules for button text select
    // the label node and not the button around it.
    static GtkWidget *label_de(GtkWidget *bouton) {
        return premier(bouton, [](GtkWidget *d) { return GTK_IS_LABEL(d); });
    }
};

// Hover and active both apply to the first button, and the active background has to win. The
// second button has the same hover flag without the class: its translucent white shows that the
// flag really takes effect, so the first result is not just hover being ignored.
TEST_F(StyleCalcule, BoutonNavActifResteOrangeSousLePointeur) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(fenetre), boite);
    GtkWidget *badges[2];
    GCallback rien = G_CALLBACK(+[](GtkButton *, gpointer) {});
    GtkWidget *actif =
        bouton_nav("mail-unread-symbolic", "Appels d’offres", &badges[0], rien, nullptr);
    GtkWidget *autre = bouton_nav("document-send-symbolic", "Mes devis", &badges[1], rien, nullptr);
    gtk_container_add(GTK_CONTAINER(boite), actif);
    gtk_container_add(GTK_CONTAINER(boite), autre);
    classe(actif, "actif");
    // FALSE adds the flag to those already set instead of replacing them.
    gtk_widget_set_state_flags(actif, GTK_STATE_FLAG_PRELIGHT, FALSE);
    gtk_widget_set_state_flags(autre, GTK_STATE_FLAG_PRELIGHT, FALSE);

    EXPECT_EQ(couleur(actif, "background-color"), "#C2410C");
    EXPECT_EQ(couleur(label_de(actif), "color"), "#FFFFFF");
    EXPECT_EQ(couleur(autre, "background-color"), "rgba(255,255,255,0.07)");
}

// Two identical buttons differ only in sensitivity, so a difference in colour can come only from
// the disabled rules.
TEST_F(StyleCalcule, BoutonPrimaireInsensible) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(fenetre), boite);
    GtkWidget *eteint = bouton("Faire un devis", "document-send-symbolic", "btn-primaire");
    GtkWidget *allume = bouton("Faire un devis", "document-send-symbolic", "btn-primaire");
    gtk_container_add(GTK_CONTAINER(boite), eteint);
    gtk_container_add(GTK_CONTAINER(boite), allume);
    // Insensitivity reaches the children too, which is why the label inside changes colour
    // although only the button is set.
    gtk_widget_set_sensitive(eteint, FALSE);

    EXPECT_EQ(couleur(eteint, "background-color"), "#E5E7EB");
    EXPECT_EQ(couleur(label_de(eteint), "color"), "#6B7280");
    EXPECT_EQ(couleur(allume, "background-color"), "#C2410C");
    EXPECT_EQ(couleur(label_de(allume), "color"), "#FFFFFF");
}

// The warning icon sits in a banner that itself sits in a card, so the icon colour of the card and
// that of the banner both apply to it. The red expected here shows that the banner wins, while the
// plain icon of the card keeps the brown.
TEST_F(StyleCalcule, IconesDeCarteEtDeBanniere) {
    GtkWidget *carte = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    classe(carte, "carte");
    gtk_container_add(GTK_CONTAINER(fenetre), carte);
    GtkWidget *ligne = meta("mark-location-symbolic", "Lyon");
    gtk_container_add(GTK_CONTAINER(carte), ligne);
    GtkWidget *banniere = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    classe(banniere, "banniere-alerte");
    gtk_container_add(GTK_CONTAINER(carte), banniere);
    GtkWidget *alerte = icone("dialog-warning-symbolic", 16);
    gtk_container_add(GTK_CONTAINER(banniere), alerte);

    // The list is a new one but its widgets are borrowed, so only the list is freed. The icon is
    // expected as the first child of the row.
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(ligne));
    EXPECT_EQ(couleur(GTK_WIDGET(enfants->data), "color"), "#9A3412");
    EXPECT_EQ(couleur(alerte, "color"), "#B91C1C");
}

TEST_F(StyleCalcule, BordureDeChantierSigneAGaucheMemeDeDroiteAGauche) {
    GtkWidget *carte = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    classe(carte, "carte");
    classe(carte, "carte-signee");
    gtk_container_add(GTK_CONTAINER(fenetre), carte);
    // The direction is set widget by widget and does not pass to children, so the card needs its
    // own call.
    gtk_widget_set_direction(fenetre, GTK_TEXT_DIR_RTL);
    gtk_widget_set_direction(carte, GTK_TEXT_DIR_RTL);

    GtkStyleContext *ctx = gtk_widget_get_style_context(carte);
    GtkBorder bord;
    gtk_style_context_get_border(ctx, gtk_style_context_get_state(ctx), &bord);
    // The thick edge is a physical left, not a reading-order start: 4 pixels on the left and 1 on
    // the right even in right-to-left text.
    EXPECT_EQ(bord.left, 4);
    EXPECT_EQ(bord.right, 1);
    EXPECT_EQ(couleur(carte, "border-left-color"), "#15803D");
}

namespace {

// A widget chain such as "button.btn-primaire:disabled label": each level is a kind, its
// classes and at most one state, built inside the level before it, in the test's window.
GtkWidget *construire_chemin(GtkWidget *fenetre, const std::string &chemin) {
    // The innermost widget is returned, since that is the one whose looks are read. An empty path
    // or an unknown kind gives null. Levels built before an unknown kind stay in the window until
    // it is destroyed.
    GtkWidget *parent = fenetre, *w = nullptr;
    std::vector<std::pair<GtkWidget *, std::string>> etats;
    size_t debut = 0;
    while (debut < chemin.size()) {
        size_t fin = chemin.find(' ', debut);
        if (fin == std::string::npos) fin = chemin.size();
        std::string niveau = chemin.substr(debut, fin - debut);
        // After the last level this steps past the end of the path, which ends the loop.
        debut = fin + 1;
        std::string etat;
        // The state is cut off before the classes are split, or it would stick to the last class.
        // "button.btn-primaire:disabled" leaves "disabled" in etat and "button.btn-primaire" in
        // niveau.
        if (size_t deux_points = niveau.find(':'); deux_points != std::string::npos) {
            etat = niveau.substr(deux_points + 1);
            niveau.resize(deux_points);
        }
        std::vector<std::string> parties;
        // The bound is inclusive so that even an empty level yields one part and parties[0] always
        // exists. "box.carte.carte-signee" gives "box", "carte" and "carte-signee": the kind
        // first, then the classes.
        for (size_t d = 0, f; d <= niveau.size(); d = f + 1) {
            f = niveau.find('.', d);
            if (f == std::string::npos) f = niveau.size();
            parties.push_back(niveau.substr(d, f - d));
        }
        const std::string &genre = parties[0];
        // The test's own window stands for this kind, so nothing is created or added. A class put
        // on it would remain for the following cases.
        if (genre == "window") {
            w = fenetre;
        } else {
            // These kinds are words of the test table, mapped here to constructors. A new kind in
            // the table needs a branch here, otherwise the case fails as unknown.
            w = genre == "box"     ? gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)
                : genre == "label" ? gtk_label_new("x")
                : genre == "image"
                    ? gtk_image_new_from_icon_name("go-home-symbolic", GTK_ICON_SIZE_BUTTON)
                : genre == "button"     ? gtk_button_new()
                : genre == "linkbutton" ? gtk_link_button_new_with_label("https://x.test", "x")
                : genre == "entry"      ? gtk_entry_new()
                : genre == "listbox"    ? gtk_list_box_new()
                : genre == "row"        ? gtk_list_box_row_new()
                                        : nullptr;
            if (!w) {
                ADD_FAILURE() << "unknown kind " << genre;
                return nullptr;
            }
            // The window takes a single child, so the previous chain has to be gone before a new
            // one is built. Labels and images are not containers and can only end a path.
            gtk_container_add(GTK_CONTAINER(parent), w);
        }
        for (size_t i = 1; i < parties.size(); i++)
            classe(w, parties[i].c_str());
        if (!etat.empty()) etats.emplace_back(w, etat);
        parent = w;
    }
    // States last, so that the levels inside inherit them.
    for (const auto &[widget, etat] : etats) {
        // Hover and focus are set as plain state flags, since an unshown window receives neither
        // pointer nor keyboard focus. Disabled goes through the sensitivity of the widget, as in
        // the application of a real insensitive button.
        if (etat == "hover")
            gtk_widget_set_state_flags(widget, GTK_STATE_FLAG_PRELIGHT, FALSE);
        else if (etat == "focus")
            gtk_widget_set_state_flags(widget, GTK_STATE_FLAG_FOCUSED, FALSE);
        else if (etat == "disabled")
            gtk_widget_set_sensitive(widget, FALSE);
        else
            ADD_FAILURE() << "unknown state " << etat;
    }
    return w;
}

// Same order as the CSS shorthand: top, right, bottom, left. A border that is thick only on the
// left reads "1 1 1 4".
std::string bordure(const GtkBorder &b) {
    return std::to_string(b.top) + " " + std::to_string(b.right) + " " + std::to_string(b.bottom) +
           " " + std::to_string(b.left);
}

} // namespace

// Adds to the fixture a reader that turns one computed property into text, so that the table can
// be compared as strings.
class StyleRegles : public StyleCalcule {
  protected:
    // One computed value, written as the test table writes it.
    static std::string valeur(GtkWidget *w, const std::string &propriete) {
        GtkStyleContext *ctx = gtk_widget_get_style_context(w);
        const GtkStateFlags etat = gtk_style_context_get_state(ctx);
        GtkBorder b;
        // Padding, margin and border width have four sides and are read through GtkBorder getters.
        // The other properties are read below as a single value.
        if (propriete == "padding") {
            gtk_style_context_get_padding(ctx, etat, &b);
            return bordure(b);
        }
        if (propriete == "margin") {
            gtk_style_context_get_margin(ctx, etat, &b);
            return bordure(b);
        }
        if (propriete == "border-width") {
            gtk_style_context_get_border(ctx, etat, &b);
            return bordure(b);
        }
        // Matches on the name, so "border-top-color" goes this way as well as "color". Border
        // colours are asked for one side at a time.
        if (propriete.find("color") != std::string::npos) return couleur(w, propriete.c_str());
        GValue v = G_VALUE_INIT;
        // GTK initialises the value with the type of the property, so it has to start empty and be
        // unset afterwards. The branches below follow the type that comes back rather than a list
        // of property names.
        gtk_style_context_get_property(ctx, propriete.c_str(), etat, &v);
        std::string out;
        if (G_VALUE_HOLDS_DOUBLE(&v)) {
            char texte[32];
            // %g drops useless zeros: 19.0 is written "19", as in the table.
            g_snprintf(texte, sizeof texte, "%g", g_value_get_double(&v));
            out = texte;
        } else if (G_VALUE_HOLDS_INT(&v)) {
            out = std::to_string(g_value_get_int(&v));
        } else if (G_VALUE_HOLDS_ENUM(&v)) {
            out = std::to_string(g_value_get_enum(&v));
        } else {
            // A type not handled above gives its name in parentheses, so the comparison fails with
            // a readable reason instead of the test stopping.
            out = std::string("(") + G_VALUE_TYPE_NAME(&v) + ")";
        }
        g_value_unset(&v);
        return out;
    }
};

// Each rule's looks on a widget that carries its classes: a misspelt selector, a slipped
// digit or a swapped rule shows here, where the text's length does not.
TEST_F(StyleRegles, ChaqueRegleDonneSesValeursASesWidgets) {
    struct Cas {
        // Position of the rule in the sheet, counted from 1. It only labels failures and marks the
        // rule as looked at; nothing compares it with the text of STYLE_CSS, so inserting a rule
        // means renumbering the entries after it.
        int regle;
        const char *chemin;
        // "property value" pairs, separated by "; "
        const char *attendu;
    } cas[] = {
        {1, "window", "background-color #F3F5F7"},
        {1, "box.contenu", "background-color #F3F5F7"},
        {2, "box.sidebar", "background-color #0F2A44; padding 22 16 22 16"},
        {3, "box.sidebar label", "color #E2E8F0"},
        {4, "box.sidebar image", "color #94A3B8"},
        {5, "label.marque", "font-size 19; font-weight 800; color #FFFFFF"},
        {6, "box.logo", "background-color #C2410C; border-radius 10; min-width 38; min-height 38"},
        {7, "box.logo image", "color #FFFFFF"},
        {8, "label.tag-pro",
         "background-color #C2410C; color #FFFFFF; border-radius 6; padding 1 7 1 7; "
         "font-size 10; font-weight 800"},
        {9, "button.nav",
         "background-color transparent; border-width 0 0 0 0; border-radius 10; "
         "padding 11 12 11 12"},
        {10, "button.nav:hover", "background-color rgba(255,255,255,0.07)"},
        {11, "button.nav.actif", "background-color #C2410C"},
        {11, "button.nav.actif:hover", "background-color #C2410C"},
        {12, "box.sidebar button.nav.actif label", "color #FFFFFF"},
        {12, "box.sidebar button.nav.actif image", "color #FFFFFF"},
        {13, "button.nav label", "font-weight 600; font-size 14"},
        {14, "label.compteur",
         "background-color rgba(255,255,255,0.18); color #FFFFFF; border-radius 999; "
         "padding 1 8 1 8; font-size 11; font-weight 800"},
        {15, "box.profil",
         "background-color rgba(255,255,255,0.06); border-radius 12; padding 14 14 14 14"},
        {16, "label.profil-nom", "font-weight 800; font-size 14; color #FFFFFF"},
        {17, "label.profil-statut", "color #86EFAC; font-size 12; font-weight 700"},
        {18, "button.lien-side",
         "background-color transparent; border-width 0 0 0 0; padding 8 10 8 10; "
         "border-radius 8"},
        {19, "button.lien-side:hover", "background-color rgba(255,255,255,0.07)"},
        {20, "box.sidebar button.lien-side label", "color #CBD5E1; font-weight 600"},
        {21, "label.version", "color #64748B; font-size 11"},
        {22, "box.entete", "padding 26 30 10 30"},
        {23, "label.titre-page", "font-size 26; font-weight 800; color #111827"},
        {24, "label.sous-titre", "color #4B5563; font-size 14"},
        {25, "label.maj", "color #6B7280; font-size 12"},
        {26, "listbox.liste", "background-color transparent; padding 0 22 22 22"},
        {27, "listbox.liste row", "background-color transparent; padding 6 8 6 8"},
        {28, "box.carte",
         "background-color #FFFFFF; border-width 1 1 1 1; border-top-color #E2E6EB; "
         "border-radius 14; padding 18 20 18 20"},
        {29, "box.carte.carte-signee", "border-width 1 1 1 4; border-left-color #15803D"},
        {30, "label.description", "color #374151; font-size 14"},
        {31, "label.meta", "color #4B5563; font-size 13"},
        {32, "box.carte image", "color #9A3412"},
        {33, "label.montant", "font-size 22; font-weight 800; color #111827"},
        {34, "label.champ", "font-weight 700; color #111827; font-size 13"},
        {35, "label.discret", "color #6B7280; font-size 13"},
        {36, "label.erreur", "color #B91C1C; font-weight 600"},
        {37, "label.pill", "border-radius 999; padding 3 10 3 10; font-size 12; font-weight 700"},
        {38, "label.pill.pill-chip", "background-color #FFF1E8; color #9A3412"},
        {39, "label.pill.pill-neutre", "background-color #EEF1F4; color #374151"},
        {40, "label.pill.pill-ok", "background-color #DCFCE7; color #14532D"},
        {41, "label.pill.pill-alerte", "background-color #FEE2E2; color #991B1B"},
        {42, "label.pill.pill-attente", "background-color #FEF3C7; color #92400E"},
        {43, "box.banniere-alerte",
         "background-color #FEF2F2; border-width 1 1 1 1; border-top-color #FECACA; "
         "border-radius 10; padding 10 12 10 12; color #991B1B"},
        {44, "box.carte box.banniere-alerte image", "color #B91C1C"},
        {45, "box.vide", "padding 48 20 48 20"},
        {46, "image.vide-icone", "color #CBD2DA"},
        {47, "label.vide-titre", "font-size 18; font-weight 700; color #111827"},
        {48, "button.btn-primaire",
         "background-color #C2410C; border-width 0 0 0 0; border-radius 9; padding 8 16 8 16"},
        {49, "button.btn-primaire label", "color #FFFFFF; font-weight 700"},
        {49, "button.btn-primaire image", "color #FFFFFF"},
        {50, "button.btn-primaire:hover", "background-color #9A3412"},
        {51, "button.btn-primaire:disabled", "background-color #E5E7EB"},
        {52, "button.btn-primaire:disabled label", "color #6B7280"},
        {53, "button.btn-secondaire",
         "background-color #FFFFFF; border-width 1 1 1 1; border-top-color #CBD2DA; "
         "border-radius 9; padding 8 16 8 16"},
        {54, "button.btn-secondaire label", "color #111827; font-weight 600"},
        {54, "button.btn-secondaire image", "color #111827"},
        {55, "button.btn-secondaire:hover", "background-color #F3F5F7"},
        {56, "entry",
         "border-radius 9; padding 8 10 8 10; min-height 22; border-width 1 1 1 1; "
         "border-top-color #CBD2DA; background-color #FFFFFF; color #111827"},
        {57, "entry:focus", "border-top-color #C2410C; border-left-color #C2410C"},
        {58, "box.zone-texte",
         "border-width 1 1 1 1; border-top-color #CBD2DA; border-radius 9; "
         "background-color #FFFFFF"},
        {59, "label.titre-dialogue", "font-size 20; font-weight 800"},
        {60, "box.panneau-marque", "padding 48 48 48 48"},
        {61, "box.panneau-marque label", "color #FFFFFF"},
        {62, "box.panneau-marque image", "color #FED7AA"},
        {63, "label.grand-titre", "font-size 34; font-weight 800"},
        {64, "label.texte-clair", "color #FFEDD5; font-size 15"},
        {65, "box.carte-connexion",
         "background-color #FFFFFF; border-width 1 1 1 1; border-top-color #E2E6EB; "
         "border-radius 16; padding 30 30 30 30"},
        {66, "label.titre-connexion", "font-size 24; font-weight 800; color #111827"},
        {67, "box.bandeau", "background-color #0F2A44; padding 10 18 10 18"},
        {68, "box.bandeau label", "color #FFFFFF; font-weight 600"},
        {69, "box.bandeau image", "color #FDBA74"},
        {70, "button.btn-fantome",
         "background-color transparent; border-width 1 1 1 1; "
         "border-top-color rgba(255,255,255,0.35); border-radius 9; padding 8 16 8 16"},
        {71, "button.btn-fantome:hover", "background-color rgba(255,255,255,0.08)"},
        {72, "button.btn-fantome label", "color #FFFFFF; font-weight 600"},
        {73, "box.toast",
         "background-color #111827; border-radius 10; padding 12 18 12 18; "
         "margin 18 18 18 18"},
        {74, "box.toast label", "color #FFFFFF; font-weight 600"},
        {75, "box.toast image", "color #86EFAC"},
        {76, "linkbutton", "color #C2410C"},
    };
    // One slot more than the 76 rules, so that a rule number is its own index and slot 0 stays
    // unused. This size and the bound of the last loop have to grow together with the table.
    std::vector<bool> vues(77, false);
    for (const Cas &c : cas) {
        SCOPED_TRACE("rule " + std::to_string(c.regle) + ": " + c.chemin);
        vues[c.regle] = true;
        GtkWidget *w = construire_chemin(fenetre, c.chemin);
        // A path that cannot be built ends the test here, before a null widget is read.
        ASSERT_NE(w, nullptr);
        std::string vu;
        const std::string attendu = c.attendu;
        // Walks the pairs by their "; " separator. In "background-color #0F2A44; padding 22 16 22
        // 16" the first pair ends at 24 and the second starts at 26. The last pair ends at the end
        // of the string, and stepping 2 past it stops the loop.
        for (size_t d = 0, f; d < attendu.size(); d = f + 2) {
            f = attendu.find("; ", d);
            if (f == std::string::npos) f = attendu.size();
            const std::string paire = attendu.substr(d, f - d);
            // Only the name before the first space is kept and looked up. The expected value is
            // never used to compute the actual one.
            const std::string propriete = paire.substr(0, paire.find(' '));
            vu += (vu.empty() ? "" : "; ") + propriete + " " + valeur(w, propriete);
        }
        // The text is rebuilt with the names, order and separators of the table, so one comparison
        // covers all the properties and a failure shows them side by side.
        EXPECT_EQ(vu, attendu);
        if (w != fenetre) {
            // Drop the chain, from its outermost level.
            GtkWidget *haut = w;
            // Climbs until the parent is the window: for "box.sidebar button.nav.actif label",
            // from the label to the button to the box. Destroying that box removes the whole chain
            // and leaves the window free for the next one.
            while (gtk_widget_get_parent(haut) != fenetre)
                haut = gtk_widget_get_parent(haut);
            gtk_widget_destroy(haut);
        }
    }
    // Catches a number left out of the table, which the loop above could not notice.
    for (int i = 1; i <= 76; i++)
        EXPECT_TRUE(vues[i]) << "rule " << i << " not looked at";
}

// The activation installs the stylesheet before it builds the window; rebuilds keep it.
TEST(StyleActivation, LaPremiereActivationHabilleToutLaFenetre) {
    // Declared first so that it outlives everything in the test that may send it a request.
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    on_activate(application());
    // The widgets are looked up through fen() at each call and no pointer is kept, so the second
    // call reads those in place after the rebuild.
    auto verifier = [] {
        EXPECT_EQ(couleur(fen().btn_connexion, "background-color"), "#C2410C");
        EXPECT_EQ(couleur(fen().fenetre, "background-color"), "#F3F5F7");
        EXPECT_EQ(couleur(fen().erreur_connexion, "color"), "#B91C1C");
    };
    verifier();
    // The stylesheet is not installed again by the test between the two checks, so the same
    // colours have to come from what the activation set up.
    reconstruire(&fen());
    verifier();
    // Waits until no reply is pending before the service is destroyed at the end of the scope, so
    // that no request is left under way for the tests that follow.
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 0; }));
}
