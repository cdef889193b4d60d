#include "support/fenetre_test.h"

#include "api/api.h"
#include "i18n/i18n.h"
#include "kit/style.h"
#include "shell/etat.h"
#include "shell/fenetre.h"
#include "shell/session.h"

void app_preparer(const char *base) {
    A.config_chemin =
        g_build_filename(g_get_user_config_dir(), "corvane-pro", "config.ini", nullptr);
    A.offres_vues = g_hash_table_new(g_direct_hash, g_direct_equal);
    api_init(base);
    api_set_locale(i18n_code());
    A.app = gtk_application_new("me.corvane.pro", G_APPLICATION_DEFAULT_FLAGS);
    g_application_register(G_APPLICATION(A.app), nullptr, nullptr);
}

void fenetre_construire() {
    style_installer();
    A.fenetre = gtk_application_window_new(A.app);
    gtk_window_set_default_size(GTK_WINDOW(A.fenetre), 1120, 740);
    construire_ui();
}

void session_ouvrir(const char *token, const char *profil_json) {
    api_set_token(token);
    g_autoptr(JsonNode) profil = profil_json ? json_from_string(profil_json, nullptr) : nullptr;
    montrer_principal(profil && JSON_NODE_HOLDS_OBJECT(profil) ? json_node_get_object(profil)
                                                               : nullptr);
}

namespace {
void parcourir(GtkWidget *w, std::vector<GtkWidget *> &out) {
    out.push_back(w);
    if (!GTK_IS_CONTAINER(w)) return;
    // gtk_container_forall also reaches internal children, such as a button's label.
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget *c, gpointer p) { parcourir(c, *static_cast<std::vector<GtkWidget *> *>(p)); },
        &out);
}
} // namespace

std::vector<GtkWidget *> descendants(GtkWidget *w) {
    std::vector<GtkWidget *> out;
    if (w) parcourir(w, out);
    return out;
}

std::vector<GtkWidget *> chercher(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred) {
    std::vector<GtkWidget *> out;
    for (GtkWidget *d : descendants(w))
        if (pred(d)) out.push_back(d);
    return out;
}

GtkWidget *premier(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred) {
    for (GtkWidget *d : descendants(w))
        if (pred(d)) return d;
    return nullptr;
}

bool a_classe(GtkWidget *w, const char *classe) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(w), classe);
}

std::string texte(GtkWidget *w) {
    if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
    if (GTK_IS_BUTTON(w))
        if (GtkWidget *l = premier(w, [](GtkWidget *d) { return GTK_IS_LABEL(d); }))
            return gtk_label_get_text(GTK_LABEL(l));
    return "";
}

std::vector<std::string> textes(GtkWidget *w) {
    std::vector<std::string> out;
    for (GtkWidget *l : chercher(w, [](GtkWidget *d) { return GTK_IS_LABEL(d); }))
        out.push_back(gtk_label_get_text(GTK_LABEL(l)));
    return out;
}

GtkWidget *bouton_texte(GtkWidget *w, const std::string &t) {
    return premier(w, [&](GtkWidget *d) { return GTK_IS_BUTTON(d) && texte(d) == t; });
}

std::vector<GtkWidget *> lignes(GtkWidget *liste) {
    std::vector<GtkWidget *> out;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *l = enfants; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
    return out;
}

GtkWidget *dialogue_ouvert() {
    g_autoptr(GList) fenetres = gtk_window_list_toplevels();
    for (GList *l = fenetres; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (w != A.fenetre && GTK_IS_DIALOG(w) && gtk_widget_get_visible(w) &&
            gtk_window_get_transient_for(GTK_WINDOW(w)) == GTK_WINDOW(A.fenetre))
            return w;
    }
    return nullptr;
}
