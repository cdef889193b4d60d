#include "kit/icones.h"

#include <initializer_list>
#include <string_view>

extern "C" void corvane_icones_register_resource(void);

namespace {

constexpr std::string_view DOSSIER = "/me/corvane/pro/icones";
constexpr const char *FENETRE = "/me/corvane/pro/fenetre";
constexpr std::string_view PREFIXE = "corvane-";
constexpr std::string_view SYMBOLIQUE = "-symbolic";
constexpr std::string_view PNG = ".symbolic.png";
// What the name of an image's icon is kept under.
constexpr const char *NOM = "corvane-icone";

// The resources, and the icon theme told where they are, before the first icon. Telling the
// theme loads nothing: it reads its caches at its first lookup.
void enregistrer() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    corvane_icones_register_resource();
    // data() ends with a zero here because DOSSIER views a whole literal.
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), DOSSIER.data());
}

bool existe(const std::string &chemin) {
    return g_resources_get_info(chemin.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                                nullptr);
}

// What GTK would read for the theme's icon of that name, the image being named after it.
const char *nom_accessible(std::string_view nom) {
    if (nom == "view-refresh-symbolic") return g_dpgettext2("gtk30", "Stock label", "_Refresh");
    if (nom == "dialog-warning-symbolic") return g_dpgettext2("gtk30", "Stock label", "Warning");
    return nullptr;
}

void poser(GtkImage *img, const std::string &nom, int px) {
    // The size asked for must exist among the resources, otherwise the name goes to the theme
    // unchanged.
    bool propre =
        gtk_widget_get_scale_factor(GTK_WIDGET(img)) == 1 && !icone_chemin(nom.c_str(), px).empty();
    std::string n = propre ? icone_propre(nom.c_str(), px) : nom;
    gtk_image_set_from_icon_name(img, n.c_str(), GTK_ICON_SIZE_BUTTON);
}

// The drawing for the image's scale and direction, looked for as GTK looks in a theme: the
// variant of the direction first. "" when the program has none.
std::string chemin_direct(GtkWidget *img, const std::string &nom, int px) {
    int echelle = gtk_widget_get_scale_factor(img);
    if (echelle > 2) return "";
    std::string base = std::string(DOSSIER) + "/" + icone_propre(nom.c_str(), px);
    std::string suffixe = std::string(echelle == 2 ? "@2" : "") + std::string(PNG);
    const char *sens = gtk_widget_get_direction(img) == GTK_TEXT_DIR_RTL ? "-rtl" : "-ltr";
    for (const std::string &c : {base + sens + suffixe, base + suffixe})
        if (existe(c)) return c;
    return "";
}

void poser_directe(GtkImage *img, const std::string &nom, int px) {
    std::string chemin = chemin_direct(GTK_WIDGET(img), nom, px);
    if (chemin.empty()) return poser(img, nom, px);
    g_autoptr(GFile) f = g_file_new_for_uri(("resource://" + chemin).c_str());
    g_autoptr(GIcon) icone = g_file_icon_new(f);
    gtk_image_set_from_gicon(img, icone, GTK_ICON_SIZE_BUTTON);
}

void echelle_changee(GtkImage *img, GParamSpec *, gpointer) {
    poser(img, icone_nom(GTK_WIDGET(img)), gtk_image_get_pixel_size(img));
}
void reposer_directe(GtkImage *img) {
    poser_directe(img, icone_nom(GTK_WIDGET(img)), gtk_image_get_pixel_size(img));
}
void echelle_changee_directe(GtkImage *img, GParamSpec *, gpointer) {
    reposer_directe(img);
}
void sens_change(GtkImage *img, GtkTextDirection, gpointer) {
    reposer_directe(img);
}

GtkWidget *image(const char *nom, int px, bool directe) {
    GtkWidget *img = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(img), px);
    g_object_set_data_full(G_OBJECT(img), NOM, g_strdup(nom), g_free);
    (directe ? poser_directe : poser)(GTK_IMAGE(img), nom, px);
    if (icone_chemin(nom, px).empty()) return img;
    if (const char *a = nom_accessible(nom)) {
        g_autofree char *sans = g_strdup(a);
        // GTK drops the mnemonic underscores of its stock labels.
        char *fin = sans;
        for (const char *p = sans; *p; p++)
            if (*p != '_') *fin++ = *p;
        *fin = 0;
        atk_object_set_name(gtk_widget_get_accessible(img), sans);
    }
    if (!directe) {
        g_signal_connect(img, "notify::scale-factor", G_CALLBACK(echelle_changee), nullptr);
        return img;
    }
    g_signal_connect(img, "notify::scale-factor", G_CALLBACK(echelle_changee_directe), nullptr);
    g_signal_connect(img, "direction-changed", G_CALLBACK(sens_change), nullptr);
    return img;
}

// The spinner is drawn by the icon theme only while it spins: hidden, it is still painted,
// and its lookup would load the theme in the first frame. The combo box's arrow is drawn as a
// background, centred at its size: an image from a file as the icon would be stretched to the
// arrow's height, and -gtk-scaled leaves a -gtk-recolor within it uncoloured, so the one
// drawing is twice the size, sharp at scale 2 and as the theme's at scale 1.
std::string regles_css() {
    std::string toupie = icone_propre("process-working-symbolic", 16);
    std::string fleche = "resource://" + std::string(DOSSIER) + "/" +
                         icone_propre("pan-down-symbolic", 16) + "@2" + std::string(PNG);
    return "spinner { -gtk-icon-source: none; }"
           "spinner:checked { -gtk-icon-source: -gtk-icontheme(\"" +
           toupie +
           "\"); }"
           "combobox arrow { -gtk-icon-source: none; background-image: -gtk-recolor(url(\"" +
           fleche +
           "\")); background-repeat: no-repeat; background-position: center; "
           "background-size: 16px 16px; }";
}

} // namespace

std::string icone_propre(const char *nom, int px) {
    std::string_view n = nom;
    bool symbolique = n.ends_with(SYMBOLIQUE);
    if (symbolique) n.remove_suffix(SYMBOLIQUE.size());
    // The size goes before the suffix, which GTK needs at the end to recolour the icon:
    // "view-refresh-symbolic" at 16 gives "corvane-view-refresh-16-symbolic".
    std::string r = std::string(PREFIXE) + std::string(n) + "-" + std::to_string(px);
    if (symbolique) r += SYMBOLIQUE;
    return r;
}

std::string icone_chemin(const char *nom, int px) {
    enregistrer();
    std::string chemin = std::string(DOSSIER) + "/" + icone_propre(nom, px) + std::string(PNG);
    return existe(chemin) ? chemin : "";
}

GtkWidget *icone_image(const char *nom, int px) {
    return image(nom, px, false);
}

GtkWidget *icone_image_directe(const char *nom, int px) {
    return image(nom, px, true);
}

std::string icone_nom(GtkWidget *w) {
    if (auto *nom = static_cast<const char *>(g_object_get_data(G_OBJECT(w), NOM))) return nom;
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) != GTK_IMAGE_ICON_NAME) return "";
    const char *nom = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(w), &nom, nullptr);
    return nom ? nom : "";
}

void icones_installer() {
    static bool installe = false;
    if (installe) return;
    installe = true;
    enregistrer();
    g_autoptr(GtkCssProvider) p = gtk_css_provider_new();
    std::string css = regles_css();
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(p),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void icone_fenetre(GtkWindow *fenetre) {
    enregistrer();
    GList *icones = nullptr;
    g_auto(GStrv) noms =
        g_resources_enumerate_children(FENETRE, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    for (char **n = noms; n && *n; n++) {
        g_autofree char *chemin = g_build_path("/", FENETRE, *n, nullptr);
        if (GdkPixbuf *pb = gdk_pixbuf_new_from_resource(chemin, nullptr))
            icones = g_list_prepend(icones, pb);
    }
    gtk_window_set_icon_list(fenetre, icones);
    g_list_free_full(icones, g_object_unref);
}
