// The stylesheet: its written form, GTK's parse of it, and looks computed on real widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/style.h"

namespace {

std::vector<std::string> regles() {
    std::vector<std::string> out;
    std::string css(STYLE_CSS);
    size_t debut = 0;
    for (size_t fin; (fin = css.find('}', debut)) != std::string::npos; debut = fin + 1)
        out.push_back(css.substr(debut, fin + 1 - debut));
    if (debut < css.size()) out.push_back(css.substr(debut));
    return out;
}

} // namespace

TEST(Style, TexteDeLongueurEtDeFormeAttendues) {
    EXPECT_EQ(STYLE_CSS_LONGUEUR, 5165u);
    EXPECT_EQ(strlen(STYLE_CSS), STYLE_CSS_LONGUEUR);

    std::vector<std::string> r = regles();
    EXPECT_EQ(r.size(), 76u);
    // selector, " { ", declarations each ending with ";" and one space apart, " }"
    const std::regex forme(R"([^{}\s][^{}]*[^{}\s] \{( [a-z-]+: [^;{}]+;)+ \})");
    for (const std::string &regle : r)
        EXPECT_TRUE(std::regex_match(regle, forme)) << regle;

    for (const char *c = STYLE_CSS; *c; c++) {
        ASSERT_TRUE(static_cast<unsigned char>(*c) < 0x80) << "non-ASCII at " << c - STYLE_CSS;
        ASSERT_NE(*c, '\n');
    }
    const std::string css(STYLE_CSS);
    const std::regex hex("#[0-9A-Za-z]+");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), hex); it != std::sregex_iterator();
         ++it)
        EXPECT_TRUE(std::regex_match(it->str(), std::regex("#[0-9A-F]{6}"))) << it->str();
}

TEST(Style, GtkLeLitSansErreur) {
    g_autoptr(GtkCssProvider) fournisseur = gtk_css_provider_new();
    std::vector<std::string> erreurs;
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
    EXPECT_TRUE(gtk_css_provider_load_from_data(fournisseur, STYLE_CSS, -1, &erreur));
    EXPECT_EQ(erreur, nullptr) << erreur->message;
    for (const std::string &e : erreurs)
        ADD_FAILURE() << e;
}

// Computed looks through the installed provider, on widgets inside an unshown window.
class StyleCalcule : public testing::Test {
  protected:
    GtkWidget *fenetre = nullptr;

    void SetUp() override {
        style_installer();
        fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    }
    void TearDown() override { gtk_widget_destroy(fenetre); }

    // A value of the computed style as "#RRGGBB", or "rgba(r,g,b,a)" when not opaque.
    static std::string couleur(GtkWidget *w, const char *propriete) {
        GtkStyleContext *ctx = gtk_widget_get_style_context(w);
        GdkRGBA *c = nullptr;
        gtk_style_context_get(ctx, gtk_style_context_get_state(ctx), propriete, &c, nullptr);
        auto octet = [](double v) { return static_cast<int>(v * 255 + 0.5); };
        char texte[64];
        if (c->alpha >= 1.0)
            g_snprintf(texte, sizeof texte, "#%02X%02X%02X", octet(c->red), octet(c->green),
                       octet(c->blue));
        else
            g_snprintf(texte, sizeof texte, "rgba(%d,%d,%d,%.2f)", octet(c->red), octet(c->green),
                       octet(c->blue), c->alpha);
        gdk_rgba_free(c);
        return texte;
    }

    static GtkWidget *label_de(GtkWidget *bouton) {
        GtkWidget *boite = gtk_bin_get_child(GTK_BIN(bouton));
        g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(boite));
        for (GList *l = enfants; l; l = l->next)
            if (GTK_IS_LABEL(l->data)) return GTK_WIDGET(l->data);
        return nullptr;
    }
};

TEST_F(StyleCalcule, BoutonNavActifResteOrangeSousLePointeur) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(fenetre), boite);
    GtkWidget *actif = bouton_nav(0, "mail-unread-symbolic", "Appels d’offres");
    GtkWidget *autre = bouton_nav(1, "document-send-symbolic", "Mes devis");
    gtk_container_add(GTK_CONTAINER(boite), actif);
    gtk_container_add(GTK_CONTAINER(boite), autre);
    classe(actif, "actif");
    gtk_widget_set_state_flags(actif, GTK_STATE_FLAG_PRELIGHT, FALSE);
    gtk_widget_set_state_flags(autre, GTK_STATE_FLAG_PRELIGHT, FALSE);

    EXPECT_EQ(couleur(actif, "background-color"), "#C2410C");
    EXPECT_EQ(couleur(label_de(actif), "color"), "#FFFFFF");
    EXPECT_EQ(couleur(autre, "background-color"), "rgba(255,255,255,0.07)");
}

TEST_F(StyleCalcule, BoutonPrimaireInsensible) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(fenetre), boite);
    GtkWidget *eteint = bouton("Faire un devis", "document-send-symbolic", "btn-primaire");
    GtkWidget *allume = bouton("Faire un devis", "document-send-symbolic", "btn-primaire");
    gtk_container_add(GTK_CONTAINER(boite), eteint);
    gtk_container_add(GTK_CONTAINER(boite), allume);
    gtk_widget_set_sensitive(eteint, FALSE);

    EXPECT_EQ(couleur(eteint, "background-color"), "#E5E7EB");
    EXPECT_EQ(couleur(label_de(eteint), "color"), "#6B7280");
    EXPECT_EQ(couleur(allume, "background-color"), "#C2410C");
    EXPECT_EQ(couleur(label_de(allume), "color"), "#FFFFFF");
}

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

    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(ligne));
    EXPECT_EQ(couleur(GTK_WIDGET(enfants->data), "color"), "#9A3412");
    EXPECT_EQ(couleur(alerte, "color"), "#B91C1C");
}

TEST_F(StyleCalcule, BordureDeChantierSigneAGaucheMemeDeDroiteAGauche) {
    GtkWidget *carte = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    classe(carte, "carte");
    classe(carte, "carte-signee");
    gtk_container_add(GTK_CONTAINER(fenetre), carte);
    gtk_widget_set_direction(fenetre, GTK_TEXT_DIR_RTL);
    gtk_widget_set_direction(carte, GTK_TEXT_DIR_RTL);

    GtkStyleContext *ctx = gtk_widget_get_style_context(carte);
    GtkBorder bord;
    gtk_style_context_get_border(ctx, gtk_style_context_get_state(ctx), &bord);
    EXPECT_EQ(bord.left, 4);
    EXPECT_EQ(bord.right, 1);
    EXPECT_EQ(couleur(carte, "border-left-color"), "#15803D");
}
