/*
 * Builds the application and its main window inside the test process, then finds widgets in the
 * tree and reads them as a user would. app_preparer comes first, then the window, then
 * session_ouvrir; most helpers reach the current window through fen(). The searches rest on one
 * depth-first walk, and the text matches on lisible. Helpers that depend on later events run the
 * main loop until a condition holds or time runs out.
 */
#include "support/fenetre_test.h"

#include "api/api.h"
#include "i18n/i18n.h"
#include "kit/coffre.h"
#include "kit/icones.h"
#include "kit/style.h"
#include "shell/clavier.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/session.h"
#include "support/environnement.h"
#include "support/notifications_test.h"

#include <arpa/inet.h>
#include <cstring>
#include <sys/socket.h>

void app_preparer(const char *base) {
    // A refresh that brings something new notifies: without a server, GLib's warning about
    // it, fatal here, would end whichever test is still running when the refusal comes back.
    notifications_demarrer();
    // The path comes from g_get_user_config_dir, which GLib computes once and keeps, so
    // environnement_preparer must have set XDG_CONFIG_HOME before this runs.
    config_utiliser(chemin_reglages().c_str());
    api_init(base);
    api_set_locale(i18n_code());
    // Kept for the process's run, as the default application.
    GtkApplication *app = gtk_application_new("me.corvane.pro", G_APPLICATION_DEFAULT_FLAGS);
    actions_installer(G_APPLICATION(app));
    // Registering runs the application's startup without activating it; the window is made
    // separately by fenetre_creer.
    g_application_register(G_APPLICATION(app), nullptr, nullptr);
}

namespace {
// Null once the window has gone.
GtkWidget *g_construite;
} // namespace

Fenetre &fenetre_creer() {
    // The previous window may still be alive. If its weak pointer stayed, its later destruction
    // would set g_construite to null although it then names the new window.
    if (g_construite)
        g_object_remove_weak_pointer(G_OBJECT(g_construite),
                                     reinterpret_cast<gpointer *>(&g_construite));
    g_construite = corvane_window_new(application());
    g_object_add_weak_pointer(G_OBJECT(g_construite), reinterpret_cast<gpointer *>(&g_construite));
    gtk_window_set_default_size(GTK_WINDOW(g_construite), 1120, 740);
    return fen();
}

void fenetre_remplir(Fenetre &f) {
    style_installer();
    icones_installer();
    clavier_installer(f);
    construire_ui(f);
}

void fenetre_construire() {
    fenetre_remplir(fenetre_creer());
}

Fenetre &fen() {
    Fenetre *f = g_construite ? &corvane_window_fenetre(CORVANE_WINDOW(g_construite))
                              : fenetre_application();
    // g_error aborts the process, so the reference returned below is never made from null.
    if (!f) g_error("no main window");
    return *f;
}

std::string chemin_reglages() {
    g_autofree char *chemin =
        g_build_filename(g_get_user_config_dir(), "corvane-pro", "config.ini", nullptr);
    return chemin;
}

void session_ouvrir(const char *token, const char *profil_json) {
    seance_commencer(fen(), Etape::Ouverte, token);
    // The profile goes through the engine's own reading of a 200 answer; if that yields no value,
    // the screen is shown with a null profile. The pointer passed on points into r, which outlives
    // the call.
    auto r = profil_json ? api_reponse_lire(POINT_PROFIL, 200, profil_json, strlen(profil_json))
                         : nullptr;
    montrer_principal(fen(), r && r->valeur ? &*r->valeur : nullptr);
}

namespace {
// A parent is added before its children, so premier returns an outer match ahead of one nested
// inside it.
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
    // Null gives an empty list, which lets the searches take the result of a failed lookup such as
    // ecran().
    if (w) parcourir(w, out);
    return out;
}

std::vector<GtkWidget *> chercher(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred) {
    std::vector<GtkWidget *> out;
    // The whole list is gathered before pred runs and holds plain pointers without references, so
    // pred must not destroy widgets.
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

// Works on UTF-8 bytes. In "A", E2 81 A6, "B", the mark is found at i = 1 and the result is "AB".
// A sequence cut short at the end of t is copied as it stands.
std::string lisible(std::string_view t) {
    std::string r;
    for (size_t i = 0; i < t.size(); i++) {
        // U+2066 to U+2069 are E2 81 A6 to E2 81 A9.
        if (t.substr(i, 2) == "\xe2\x81" && i + 2 < t.size() &&
            static_cast<unsigned char>(t[i + 2]) >= 0xa6 &&
            static_cast<unsigned char>(t[i + 2]) <= 0xa9) {
            // Two here and one from the loop's own step pass the three bytes of the mark.
            i += 2;
            continue;
        }
        r += t[i];
    }
    return r;
}

std::string texte(GtkWidget *w) {
    if (GTK_IS_LABEL(w)) return lisible(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_BUTTON(w))
        if (GtkWidget *l = premier(w, [](GtkWidget *d) { return GTK_IS_LABEL(d); }))
            return lisible(gtk_label_get_text(GTK_LABEL(l)));
    return "";
}

std::vector<std::string> textes(GtkWidget *w) {
    std::vector<std::string> out;
    for (GtkWidget *l : chercher(w, [](GtkWidget *d) { return GTK_IS_LABEL(d); }))
        out.push_back(lisible(gtk_label_get_text(GTK_LABEL(l))));
    return out;
}

GtkWidget *bouton_texte(GtkWidget *w, const std::string &t) {
    return premier(w, [&](GtkWidget *d) { return GTK_IS_BUTTON(d) && texte(d) == t; });
}

GtkWidget *bouton_montre(GtkWidget *w, const std::string &t) {
    return premier(w, [&](GtkWidget *d) {
        if (!GTK_IS_BUTTON(d) || texte(d) != t) return false;
        // Checks the visible flag from the button up to, but not including, w. A button in a
        // hidden box is passed over, while w and its ancestors may themselves be hidden.
        for (GtkWidget *p = d; p && p != w; p = gtk_widget_get_parent(p))
            if (!gtk_widget_get_visible(p)) return false;
        return true;
    });
}

GtkWidget *bouton_de_fonction(GtkWidget *w, gpointer fonction) {
    return premier(w, [fonction](GtkWidget *d) {
        // The mask compares the callback's address alone, so the other arguments are ignored; a
        // handler id of 0 means none was found.
        return GTK_IS_BUTTON(d) &&
               g_signal_handler_find(d, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, fonction, nullptr) != 0;
    });
}

std::vector<GtkWidget *> lignes(GtkWidget *liste) {
    std::vector<GtkWidget *> out;
    // Direct children only, unlike descendants. The list is ours to free, the widgets in it are
    // not.
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *l = enfants; l; l = l->next)
        out.push_back(GTK_WIDGET(l->data));
    return out;
}

GtkWidget *dialogue_ouvert() {
    g_autoptr(GList) fenetres = gtk_window_list_toplevels();
    for (GList *l = fenetres; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        // Being transient for the main window is required too, so a dialog opened over another
        // dialog is not returned.
        if (w != fen().fenetre && GTK_IS_DIALOG(w) && gtk_widget_get_visible(w) &&
            gtk_window_get_transient_for(GTK_WINDOW(w)) == GTK_WINDOW(fen().fenetre))
            return w;
    }
    return nullptr;
}

GtkWidget *ecran(const char *nom) {
    return fen().pile ? gtk_stack_get_child_by_name(GTK_STACK(fen().pile), nom) : nullptr;
}

GtkWidget *choix_langue_de(const char *nom_ecran) {
    return premier(ecran(nom_ecran), [](GtkWidget *d) { return GTK_IS_COMBO_BOX_TEXT(d); });
}

bool langue_choisir(const char *nom_ecran, const char *code) {
    GtkWidget *combo = choix_langue_de(nom_ecran);
    if (!combo || !fen().racine) return false;
    // Static because the handler stays connected after a timeout and may still write to it once
    // this function has returned.
    static bool detruite;
    detruite = false;
    // Connected before the choice is made, so a rebuild that happens during the call below is seen
    // as well.
    g_signal_connect(fen().racine, "destroy",
                     G_CALLBACK(+[](GtkWidget *, gpointer p) { *static_cast<bool *>(p) = true; }),
                     &detruite);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), code);
    // Both parts are needed: the old root is gone and a new one has taken its place.
    return attendre([] { return detruite && fen().racine; });
}

bool attendre_coffre() {
    return attendre([] { return coffre_en_cours() == 0; });
}

std::optional<std::string> reglage(const char *cle) {
    g_autofree char *chemin =
        g_build_filename(g_get_user_config_dir(), "corvane-pro", "config.ini", nullptr);
    g_autoptr(GKeyFile) kf = g_key_file_new();
    // Read afresh from disk at each call. A missing file and a missing key both give nullopt, but
    // a key with an empty value gives "".
    if (!g_key_file_load_from_file(kf, chemin, G_KEY_FILE_NONE, nullptr)) return std::nullopt;
    g_autofree char *valeur = g_key_file_get_string(kf, "compte", cle, nullptr);
    if (!valeur) return std::nullopt;
    return std::string(valeur);
}

bool attendre_alloue(GtkWidget *w) {
    // GTK gives a widget a width of 1 until its first real allocation, hence the comparison with 1
    // rather than 0.
    return attendre(
        [w] { return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) > 1; });
}

int x_fenetre(GtkWidget *w) {
    // x stays 0 when GTK cannot translate, as for a widget not yet realized, so wait with
    // attendre_alloue first.
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), 0, 0, &x, &y);
    return x;
}

std::string adresse_refusee() {
    // Bound but not listening: connections get a reset at once.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel choose a free one, which getsockname then reads back. The
    // descriptor stays open, and that keeps the port taken.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), l) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &l) != 0)
        return "http://127.0.0.1:1";
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

EcranVu::EcranVu() : ecran_(ecran_annulation(fen())) {
    // The reference keeps the object valid after the window has moved on to another screen, so
    // perime can still ask it.
    if (ecran_) g_object_ref(ecran_);
}

EcranVu::~EcranVu() {
    g_clear_object(&ecran_);
}

bool EcranVu::perime() const {
    // With no screen at construction, ecran_ is null and this stays false.
    return ecran_ && g_cancellable_is_cancelled(ecran_);
}
