#include "shell/demarrage.h"

#include "api/api.h"
#include "i18n/catalogue_gtk.h"
#include "i18n/i18n.h"
#include "kit/icones.h"
#include "kit/style.h"
#include "shell/brouillon.h"
#include "shell/clavier.h"
#include "shell/config.h"
#include "shell/etat.h"
#include "shell/fenetre.h"
#include "shell/jeton.h"
#include "shell/mise_a_jour.h"
#include "shell/navigation.h"
#include "shell/relance.h"
#include "shell/session.h"

#ifdef G_OS_WIN32
#include "shell/instance_win32.h"
#endif

#include <utility>

namespace {

// Also reached from the notification server, through the application's bus name.
void on_chantiers(GSimpleAction *, GVariant *, gpointer) {
    aller_page(PAGE_CHANTIERS.cle);
    if (A.fenetre) gtk_window_present(GTK_WINDOW(A.fenetre));
}

// The kept session resumes, unless the user has signed in meanwhile.
void jeton_trouve(char *jeton) {
    g_autofree char *token = jeton;
    if (!token || A.seance || !A.fenetre) return;
    // A token no header can carry is no session: forgotten, the artisan signs in again.
    if (!api_jeton_valide(token)) {
        jeton_oublier();
        return;
    }
    seance_commencer(Etape::Reprise, token);
    if (A.spinner_connexion) gtk_spinner_start(GTK_SPINNER(A.spinner_connexion));
    api_get_async(porteur(), "/me", api_lecture(POINT_PROFIL, reprise_finie), nullptr);
}

// What the first frame of the sign-in screen does not need waits until it is painted: the
// update check (whose worker loads libcurl) and the network monitor. A window that paints
// nothing (started minimised) gets them after a second all the same.
constexpr guint APRES_IMAGE_MAX_MS = 1000;

guint g_image_attendue;
gulong g_image_signal;

void apres_premiere_image(gpointer) {
    if (!A.fenetre) return;
    reseau_suivre(g_network_monitor_get_default());
    api_get_async({}, "/version", api_lecture(POINT_VERSION, version_recue), nullptr);
}

// Once, at the first of the two: the frame painted, or the time out.
void premiere_image(GdkFrameClock *horloge, gpointer) {
    if (g_image_attendue) g_source_remove(std::exchange(g_image_attendue, 0));
    if (horloge && g_image_signal) g_signal_handler_disconnect(horloge, g_image_signal);
    g_image_signal = 0;
    // After the frame's end, so that its drawing has gone to the display first.
    g_idle_add_once(apres_premiere_image, nullptr);
}

void attendre_premiere_image() {
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(A.fenetre);
    if (!horloge) {
        premiere_image(nullptr, nullptr);
        return;
    }
    g_image_signal = g_signal_connect(horloge, "after-paint", G_CALLBACK(premiere_image), nullptr);
    g_image_attendue = g_timeout_add_once(
        APRES_IMAGE_MAX_MS,
        [](gpointer) {
            g_image_attendue = 0;
            // A window destroyed meanwhile took its clock and the handler with it.
            if (!A.fenetre) g_image_signal = 0;
            premiere_image(A.fenetre ? gtk_widget_get_frame_clock(A.fenetre) : nullptr, nullptr);
        },
        nullptr);
}

} // namespace

void actions_installer(GApplication *app) {
    g_autoptr(GSimpleAction) chantiers = g_simple_action_new("chantiers", nullptr);
    g_signal_connect(chantiers, "activate", G_CALLBACK(on_chantiers), nullptr);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(chantiers));
}

int corvane_main(int argc, char **argv) {
#ifdef G_OS_WIN32
    // The running instance presents its window: this one has nothing left to do.
    if (instance_win32_deja_lancee()) return 0;
    constexpr GApplicationFlags drapeaux = G_APPLICATION_NON_UNIQUE;
#else
    constexpr GApplicationFlags drapeaux = G_APPLICATION_DEFAULT_FLAGS;
#endif
    const char *api = g_getenv("CORVANE_API");
    api_init(api && *api ? api : API_DEFAUT);

    A.config_chemin =
        g_build_filename(g_get_user_config_dir(), "corvane-pro", "config.ini", nullptr);
    pages_ouvrir();

    g_autofree char *langue = config_lire("langue");
    if (!langue) langue = g_strdup(i18n_detecter());
    i18n_set(langue);
    // Before any thread runs: the variable is created here, only replaced later.
    i18n_catalogue_gtk(i18n_code());
    api_set_locale(i18n_code());

    GtkApplication *app = gtk_application_new("me.corvane.pro", drapeaux);
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), nullptr);
    actions_installer(G_APPLICATION(app));

    int status = g_application_run(G_APPLICATION(app), argc, argv);
    brouillons_fermer();
    if (A.minuterie) g_source_remove(std::exchange(A.minuterie, 0));
    // A sign-in or a sign-out just made is kept before the end.
    jeton_attendre();

    // A request that hangs must not keep a worker busy past the window.
    seance_finir();
    g_object_unref(app);
    pages_fermer();
    A.profil.reset();
    g_clear_pointer(&A.config_chemin, g_free);
    g_clear_pointer(&A.page, g_free);
    g_clear_pointer(&A.maj_url, g_free);
    g_clear_pointer(&A.maj_version, g_free);
    g_clear_pointer(&A.maj_notes, g_free);
    api_cleanup();
    return status;
}

void on_activate(GtkApplication *app) {
    if (A.fenetre) {
        gtk_window_present(GTK_WINDOW(A.fenetre));
        return;
    }
    // gtk_init has set every category from the environment again since start-up.
    i18n_catalogue_gtk(i18n_code());
    style_installer();
    icones_installer();

    A.fenetre = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(A.fenetre), "Corvane.me Pro");
    gtk_window_set_default_size(GTK_WINDOW(A.fenetre), 1120, 740);
    gtk_window_set_icon_name(GTK_WINDOW(A.fenetre), "corvane-pro");
    g_signal_connect(A.fenetre, "focus-in-event", G_CALLBACK(on_focus), nullptr);
    // The window lives as long as the process; forget it once GTK destroys it at the end.
    g_signal_connect(A.fenetre, "destroy", G_CALLBACK(gtk_widget_destroyed), &A.fenetre);
    clavier_installer();

    construire_ui_premier();
    attendre_premiere_image();
    jeton_charger(jeton_trouve);
}
