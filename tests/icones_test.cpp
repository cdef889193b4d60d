// The icons the window shows are the program's own PNGs, at the size each is shown, so that
// no screen loads the SVG loader; the sign-in screen's first frame does not load the icon
// theme.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "i18n/i18n.h"
#include "kit/icones.h"
#include "kit/kit.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/demarrage.h"
#include "shell/navigation.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

const std::string OFFRES = R"({"valide":true,"offres":[
    {"id":1,"travaux":["Plomberie"],"lieu":"Lyon 3e","delai":"Sous 1 mois","recu_le":"12/05",
     "description":"Salle de bain","correction":"Le détail du carrelage","devis":null}]})";
const std::string DEVIS = R"({"devis":[{"travaux":["Peinture"],"lieu":"Villeurbanne",
    "montant":"4 850 €","demarrage":"Juin","duree":"3 jours","statut":"attente",
    "statut_label":"En attente de validation"}]})";
const std::string CHANTIERS = R"({"chantiers":[{"travaux":["Maçonnerie"],"lieu":"Bron",
    "client":"Mme Martin","telephone":"06 12 34 56 78","email":"martin@example.com",
    "adresse":"3 rue des Lilas","montant":"12 000 €"}]})";

bool charge(const char *fichier) {
    std::ifstream maps("/proc/self/maps");
    std::string ligne;
    while (std::getline(maps, ligne))
        if (ligne.find(fichier) != std::string::npos) return true;
    return false;
}
bool librsvg_chargee() {
    return charge("librsvg");
}
// The icon theme maps its themes' caches when it first looks an icon up.
constexpr const char *CACHE_THEME = "/usr/share/icons/Adwaita/icon-theme.cache";

// The icon theme's drawing of the icon named n at px pixels, as GtkImage asks for it.
GtkIconInfo *chercher_icone(const std::string &n, int px, int drapeaux = 0) {
    return gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), n.c_str(), px,
                                      static_cast<GtkIconLookupFlags>(GTK_ICON_LOOKUP_FORCE_SIZE |
                                                                      GTK_ICON_LOOKUP_USE_BUILTIN |
                                                                      drapeaux));
}

// What the image draws: the icon theme's icon of its name, or the file of its GIcon.
GtkIconInfo *dessin(GtkWidget *w, int px) {
    auto drapeaux = static_cast<GtkIconLookupFlags>(GTK_ICON_LOOKUP_FORCE_SIZE);
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) == GTK_IMAGE_GICON) {
        GIcon *icone = nullptr;
        gtk_image_get_gicon(GTK_IMAGE(w), &icone, nullptr);
        return gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icone, px, drapeaux);
    }
    const char *n = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(w), &n, nullptr);
    return n ? chercher_icone(n, px) : nullptr;
}

// A failure unless the image is drawn from the program's own symbolic PNG of its size: by
// the icon theme under its own name, or straight from the file.
void verifier_image(GtkWidget *w, const std::string &nom, int px) {
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) == GTK_IMAGE_ICON_NAME) {
        const char *n = nullptr;
        gtk_image_get_icon_name(GTK_IMAGE(w), &n, nullptr);
        ASSERT_EQ(n, icone_propre(nom.c_str(), px));
    } else {
        ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(w)), GTK_IMAGE_GICON);
    }
    g_autoptr(GtkIconInfo) info = dessin(w, px);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(gtk_icon_info_get_filename(info), icone_chemin(nom.c_str(), px));
    EXPECT_TRUE(gtk_icon_info_is_symbolic(info));
    g_autoptr(GError) erreur = nullptr;
    GdkRGBA noir = {0, 0, 0, 1};
    g_autoptr(GdkPixbuf) pb =
        gtk_icon_info_load_symbolic(info, &noir, nullptr, nullptr, nullptr, nullptr, &erreur);
    ASSERT_NE(pb, nullptr) << (erreur ? erreur->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pb), px);
    EXPECT_EQ(gdk_pixbuf_get_height(pb), px);
}

// Checks every image below the window (those shown only, with affichees); gives "name px"
// for each.
std::set<std::string> verifier_images(bool affichees = false) {
    std::set<std::string> vues;
    for (GtkWidget *w : descendants(fen().fenetre)) {
        if (!GTK_IS_IMAGE(w) || (affichees && !gtk_widget_get_mapped(w))) continue;
        int px = gtk_image_get_pixel_size(GTK_IMAGE(w));
        std::string nom = icone_nom(w);
        vues.insert(nom + " " + std::to_string(px));
        SCOPED_TRACE(nom + " " + std::to_string(px));
        verifier_image(w, nom, px);
    }
    return vues;
}

int g_images;

void image_peinte(GdkFrameClock *, gpointer) {
    g_images++;
}

// Runs the main loop until the window has painted a frame from now on.
bool attendre_image() {
    GdkFrameClock *h = gtk_widget_get_frame_clock(fen().fenetre);
    if (!h) return false;
    g_images = 0;
    gulong id = g_signal_connect(h, "after-paint", G_CALLBACK(image_peinte), nullptr);
    gtk_widget_queue_draw(fen().fenetre);
    bool ok = attendre([] { return g_images > 0; });
    g_signal_handler_disconnect(h, id);
    return ok;
}

void montrer_pages() {
    for (const char *page : {"devis", "chantiers", "offres"}) {
        aller_page(fen(), page);
        vider_boucle();
    }
}

} // namespace

TEST(Icones, ToutesCellesDeLaFenetreSontLesSiennesASaTaille) {
    i18n_set("fr");
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES);
    e.service.repondre("GET", "/devis", json(200, DEVIS));
    e.service.repondre("GET", "/chantiers", json(200, CHANTIERS));
    e.actualiser();
    montrer_pages();
    std::set<std::string> vues = verifier_images();
    // The lists' states: the connection error, the account being verified, nothing waiting,
    // and the two other pages empty.
    for (const char *offres :
         {R"({"valide":false,"offres":[]})", R"({"valide":true,"offres":[]})"}) {
        e.service.repondre("GET", "/offres", json(200, offres));
        listes_vides(e.service);
        e.service.repondre("GET", "/offres", json(200, offres));
        e.actualiser();
        montrer_pages();
        vues.merge(verifier_images());
    }
    // A failure after a success keeps the list under its notice; a first load that fails
    // shows its failure row.
    e.service.repondre("GET", "/offres", json(503, "{}"));
    e.actualiser();
    montrer_pages();
    vues.merge(verifier_images());
    montrer_connexion(fen(), nullptr);
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    montrer_pages();
    vues.merge(verifier_images());
    ASSERT_TRUE(attendre_image());
    EXPECT_FALSE(librsvg_chargee());
    // What the pages are made of reached the check.
    for (const char *i :
         {"mark-location-symbolic 14", "dialog-warning-symbolic 16",
          "preferences-system-time-symbolic 14", "call-start-symbolic 16",
          "emblem-synchronizing-symbolic 48", "mail-read-symbolic 48", "network-error-symbolic 48",
          "go-home-symbolic 20", "emblem-ok-symbolic 18", "software-update-available-symbolic 18"})
        EXPECT_TRUE(vues.count(i)) << i;
}

// The pixels of w's drawing in its colour, and those drawn in black: a symbolic PNG shows
// black where it is not recoloured.
std::pair<int, int> pixels_couleur(GtkWidget *w, const GdkRGBA &c) {
    int l = gtk_widget_get_allocated_width(w), h = gtk_widget_get_allocated_height(w);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, h);
    cairo_t *cr = cairo_create(s);
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto octet = [](double v) { return static_cast<guint32>(v * 255 + 0.5); };
    guint32 voulu = 0xFF000000 | octet(c.red) << 16 | octet(c.green) << 8 | octet(c.blue);
    int dans_couleur = 0, noirs = 0;
    const unsigned char *d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < l; x++) {
            guint32 p =
                reinterpret_cast<const guint32 *>(d + y * cairo_image_surface_get_stride(s))[x];
            dans_couleur += p == voulu;
            noirs += p == 0xFF000000;
        }
    cairo_surface_destroy(s);
    return {dans_couleur, noirs};
}

// The first activation as a start without a session makes it, to the first frame painted.
TEST(Icones, LePremierDessinDeLEcranDeConnexionNeChargeNiLeThemeNiLeLecteurSvg) {
    ASSERT_TRUE(g_file_test(CACHE_THEME, G_FILE_TEST_EXISTS));
    if (charge(CACHE_THEME)) GTEST_SKIP() << "this process has looked an icon up already";
    ServiceTest service;
    service.repondre("GET", "/version", json(200, R"({"version":"2.0.0"})"));
    app_preparer(service.base_url().c_str());
    on_activate(application());
    ASSERT_TRUE(attendre_alloue(fen().btn_connexion));
    ASSERT_TRUE(attendre_image());
    EXPECT_FALSE(charge(CACHE_THEME));
    EXPECT_FALSE(librsvg_chargee());
    std::set<std::string> vues = verifier_images(true);
    EXPECT_EQ(vues, (std::set<std::string>{"emblem-ok-symbolic 18",
                                           "preferences-desktop-locale-symbolic 16"}));
    // The language list's arrow, drawn in the list's text colour.
    GtkWidget *bouton =
        premier(choix_langue_de("connexion"), [](GtkWidget *w) { return GTK_IS_TOGGLE_BUTTON(w); });
    ASSERT_NE(bouton, nullptr);
    GdkRGBA couleur;
    GtkStyleContext *style = gtk_widget_get_style_context(bouton);
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &couleur);
    auto [dans_couleur, noirs] = pixels_couleur(choix_langue_de("connexion"), couleur);
    EXPECT_GE(dans_couleur, 20);
    EXPECT_EQ(noirs, 0);

    // The spinner asks the theme once it spins, for the program's PNG.
    gtk_spinner_start(GTK_SPINNER(fen().spinner_connexion));
    ASSERT_TRUE(attendre_image());
    EXPECT_TRUE(charge(CACHE_THEME));
    EXPECT_FALSE(librsvg_chargee());
}

TEST(Icones, LaVarianteDeDroiteAGaucheQuandLeThemeEnAUne) {
    GtkWidget *img = g_object_ref_sink(icone("system-log-out-symbolic", 16));
    const char *n = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(img), &n, nullptr);
    EXPECT_EQ(icone_nom(img), "system-log-out-symbolic");
    // What GTK looks up for a right-to-left image, and for a left-to-right one.
    g_autoptr(GtkIconInfo) rtl = chercher_icone(n, 16, GTK_ICON_LOOKUP_DIR_RTL);
    g_autoptr(GtkIconInfo) ltr = chercher_icone(n, 16, GTK_ICON_LOOKUP_DIR_LTR);
    ASSERT_TRUE(rtl && ltr);
    EXPECT_TRUE(g_str_has_suffix(gtk_icon_info_get_filename(rtl),
                                 "/corvane-system-log-out-16-symbolic-rtl.symbolic.png"));
    EXPECT_TRUE(g_str_has_suffix(gtk_icon_info_get_filename(ltr),
                                 "/corvane-system-log-out-16-symbolic.symbolic.png"));
    g_object_unref(img);
}

// GTK names an icon after the theme's stock label for a few names; the program's PNG of the
// same icon reads the same.
TEST(Icones, UnLecteurDEcranLesNommeCommeCellesDuTheme) {
    for (const char *nom : {"view-refresh-symbolic", "dialog-warning-symbolic",
                            "document-send-symbolic", "emblem-ok-symbolic"}) {
        GtkWidget *theme =
            g_object_ref_sink(gtk_image_new_from_icon_name(nom, GTK_ICON_SIZE_BUTTON));
        GtkWidget *sienne = g_object_ref_sink(icone(nom, 16));
        const char *attendu = atk_object_get_name(gtk_widget_get_accessible(theme));
        const char *lu = atk_object_get_name(gtk_widget_get_accessible(sienne));
        EXPECT_STREQ(lu, attendu) << nom;
        g_object_unref(theme);
        g_object_unref(sienne);
    }
}
