#include "kit/icones.h"

#include <cstring>
#include <string_view>

extern "C" void corvane_icones_register_resource(void);

namespace {

constexpr std::string_view PREFIXE = "/me/corvane/pro/icones/";
constexpr std::string_view SUFFIXE = ".symbolic.png";

void enregistrer() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    corvane_icones_register_resource();
}

// What GTK would read for the theme's icon of that name, the image being named after it.
const char *nom_accessible(std::string_view nom) {
    if (nom == "view-refresh-symbolic") return g_dpgettext2("gtk30", "Stock label", "_Refresh");
    if (nom == "dialog-warning-symbolic") return g_dpgettext2("gtk30", "Stock label", "Warning");
    return nullptr;
}

// The variant for the image's direction first, as GTK looks them up.
std::string chemin_pour(GtkWidget *img, const std::string &nom, int px) {
    bool rtl = gtk_widget_get_direction(img) == GTK_TEXT_DIR_RTL;
    for (const char *variante : {rtl ? "-rtl" : "-ltr", ""}) {
        std::string c = icone_chemin((nom + variante).c_str(), px);
        if (!c.empty()) return c;
    }
    return "";
}

void poser(GtkImage *img, const std::string &nom, const std::string &chemin) {
    if (gtk_widget_get_scale_factor(GTK_WIDGET(img)) == 1 && !chemin.empty()) {
        std::string uri = "resource://" + chemin;
        g_autoptr(GFile) f = g_file_new_for_uri(uri.c_str());
        g_autoptr(GIcon) i = g_file_icon_new(f);
        gtk_image_set_from_gicon(img, i, GTK_ICON_SIZE_BUTTON);
    } else {
        gtk_image_set_from_icon_name(img, nom.c_str(), GTK_ICON_SIZE_BUTTON);
    }
}

void changer(GtkImage *img) {
    std::string nom = icone_nom(GTK_WIDGET(img));
    poser(img, nom, chemin_pour(GTK_WIDGET(img), nom, gtk_image_get_pixel_size(img)));
}

void echelle_changee(GtkImage *img, GParamSpec *, gpointer) {
    changer(img);
}

void direction_changee(GtkImage *img, GtkTextDirection, gpointer) {
    changer(img);
}

} // namespace

std::string icone_chemin(const char *nom, int px) {
    enregistrer();
    std::string chemin = std::string(PREFIXE) + std::to_string(px) + "/" + nom;
    chemin += SUFFIXE;
    if (!g_resources_get_info(chemin.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr))
        return "";
    return chemin;
}

GtkWidget *icone_image(const char *nom, int px) {
    GtkWidget *img = gtk_image_new();
    gtk_image_set_pixel_size(GTK_IMAGE(img), px);
    std::string chemin = chemin_pour(img, nom, px);
    poser(GTK_IMAGE(img), nom, chemin);
    if (!chemin.empty()) {
        if (const char *a = nom_accessible(nom)) {
            g_autofree char *sans = g_strdup(a);
            // GTK drops the mnemonic underscores of its stock labels.
            char *fin = sans;
            for (const char *p = sans; *p; p++)
                if (*p != '_') *fin++ = *p;
            *fin = 0;
            atk_object_set_name(gtk_widget_get_accessible(img), sans);
        }
        g_signal_connect(img, "notify::scale-factor", G_CALLBACK(echelle_changee), nullptr);
        g_signal_connect(img, "direction-changed", G_CALLBACK(direction_changee), nullptr);
    }
    return img;
}

void icones_installer() {
    static bool installe = false;
    if (installe) return;
    installe = true;
    enregistrer();
    g_autoptr(GtkCssProvider) p = gtk_css_provider_new();
    std::string css = "spinner { -gtk-icon-source: -gtk-recolor(url(\"resource://" +
                      icone_chemin("process-working-symbolic", 16) + "\")); }";
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(p),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::string icone_nom(GtkWidget *w) {
    GtkImage *img = GTK_IMAGE(w);
    if (gtk_image_get_storage_type(img) == GTK_IMAGE_ICON_NAME) {
        const char *nom = nullptr;
        gtk_image_get_icon_name(img, &nom, nullptr);
        return nom ? nom : "";
    }
    if (gtk_image_get_storage_type(img) != GTK_IMAGE_GICON) return "";
    GIcon *i = nullptr;
    gtk_image_get_gicon(img, &i, nullptr);
    if (!G_IS_FILE_ICON(i)) return "";
    g_autofree char *base = g_file_get_basename(g_file_icon_get_file(G_FILE_ICON(i)));
    std::string_view b = base;
    if (!b.ends_with(SUFFIXE)) return "";
    b.remove_suffix(SUFFIXE.size());
    if (b.ends_with("-symbolic-rtl") || b.ends_with("-symbolic-ltr")) b.remove_suffix(4);
    return std::string(b);
}
