/*
 * Maps icon names to the program's own drawings and back. The resources are registered on first
 * use, whichever function comes first. icone_image hands the choice between own drawing and theme
 * icon to poser, which runs again when the scale changes; icone_nom then recovers the plain name
 * from the image itself, which holds the only record of it.
 */
#include "kit/icones.h"

#include <string_view>

extern "C" void corvane_icones_register_resource(void);

namespace {

constexpr std::string_view DOSSIER = "/me/corvane/pro/icones";
constexpr std::string_view PREFIXE = "corvane-";
constexpr std::string_view SYMBOLIQUE = "-symbolic";

// The resources, and the icon theme told where they are, before the first icon.
void enregistrer() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    corvane_icones_register_resource();
    // data() ends with a zero here because DOSSIER views a whole literal.
    gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), DOSSIER.data());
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

void echelle_changee(GtkImage *img, GParamSpec *, gpointer) {
    poser(img, icone_nom(GTK_WIDGET(img)), gtk_image_get_pixel_size(img));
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
    std::string chemin = std::string(DOSSIER) + "/" + icone_propre(nom, px) + ".symbolic.png";
    if (!g_resources_get_info(chemin.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr))
        return "";
    return chemin;
}

GtkWidget *icone_image(const char *nom, int px) {
    GtkWidget *img = gtk_image_new();
    // Set before poser, since this size overrides the button size given there and echelle_changee
    // reads it back.
    gtk_image_set_pixel_size(GTK_IMAGE(img), px);
    poser(GTK_IMAGE(img), nom, px);
    if (!icone_chemin(nom, px).empty()) {
        if (const char *a = nom_accessible(nom)) {
            g_autofree char *sans = g_strdup(a);
            // GTK drops the mnemonic underscores of its stock labels.
            char *fin = sans;
            // fin never passes p, so the copy works in place: "_Refresh" becomes "Refresh".
            for (const char *p = sans; *p; p++)
                if (*p != '_') *fin++ = *p;
            *fin = 0;
            atk_object_set_name(gtk_widget_get_accessible(img), sans);
        }
        g_signal_connect(img, "notify::scale-factor", G_CALLBACK(echelle_changee), nullptr);
    }
    return img;
}

std::string icone_nom(GtkWidget *w) {
    if (gtk_image_get_storage_type(GTK_IMAGE(w)) != GTK_IMAGE_ICON_NAME) return "";
    const char *nom = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(w), &nom, nullptr);
    std::string_view n = nom ? nom : "";
    if (!n.starts_with(PREFIXE)) return std::string(n);
    // corvane-NAME-PX-symbolic reads NAME-symbolic.
    n.remove_prefix(PREFIXE.size());
    bool symbolique = n.ends_with(SYMBOLIQUE);
    if (symbolique) n.remove_suffix(SYMBOLIQUE.size());
    // Only the last hyphen is cut at, so those inside the name survive: "view-refresh-16" gives
    // "view-refresh".
    size_t tiret = n.rfind('-');
    if (tiret != std::string_view::npos) n = n.substr(0, tiret);
    return std::string(n) + (symbolique ? std::string(SYMBOLIQUE) : "");
}

void icones_installer() {
    static bool installe = false;
    if (installe) return;
    installe = true;
    enregistrer();
    g_autoptr(GtkCssProvider) p = gtk_css_provider_new();
    std::string css = "spinner { -gtk-icon-source: -gtk-icontheme(\"" +
                      icone_propre("process-working-symbolic", 16) + "\"); }";
    // The sheet names the icon by its themed name, hence the registration above. The screen keeps
    // its own reference to the provider once it is added.
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(p),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}
