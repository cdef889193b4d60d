#include "shell/demarrage.h"

#include "api/api.h"
#include "i18n/catalogue_gtk.h"
#include "i18n/i18n.h"
#include "kit/icones.h"
#include "kit/style.h"
#include "shell/brouillon.h"
#include "shell/clavier.h"
#include "shell/config.h"
#include "shell/actualisation.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/jeton.h"
#include "shell/mise_a_jour.h"
#include "shell/navigation.h"
#include "shell/session.h"

#ifdef G_OS_WIN32
#include "shell/instance_win32.h"
#endif

#include <utility>

namespace {

// Also reached from the notification server, through the application's bus name.
void on_chantiers(GSimpleAction *, GVariant *, gpointer) {
    Fenetre *f = fenetre_application();
    if (!f) return;
    aller_page(*f, PAGE_CHANTIERS.cle);
    gtk_window_present(GTK_WINDOW(f->fenetre));
}

// The kept session resumes in the application's window, unless the user has signed in
// meanwhile.
void jeton_trouve(char *jeton) {
    g_autofree char *token = jeton;
    Fenetre *f = fenetre_application();
    if (!token || !f || f->seance) return;
    // A token no header can carry is no session: forgotten, the artisan signs in again.
    if (!api_jeton_valide(token)) {
        jeton_oublier();
        return;
    }
    seance_commencer(*f, Etape::Reprise, token);
    if (f->spinner_connexion) gtk_spinner_start(GTK_SPINNER(f->spinner_connexion));
    api_get_async(porteur(*f), "/me", api_lecture(POINT_PROFIL, reprise_finie), f);
}

// What the first frame of the sign-in screen does not need waits until it is painted: the
// update check (whose worker loads libcurl), the network monitor and the window's icon (every
// size of it goes to the display, some 350 KB, which the window manager takes whenever it
// comes). A window that paints nothing (started minimised) gets them after a second all the
// same.
constexpr guint APRES_IMAGE_MAX_MS = 1000;

void apres_premiere_image(Fenetre &f) {
    api_get_async({nullptr, f.annulation}, "/version", api_lecture(POINT_VERSION, version_recue),
                  &f);
    reseau_suivre(g_network_monitor_get_default());
    icone_fenetre(GTK_WINDOW(f.fenetre));
}

// Once, at the first of the two: the frame painted, or the time out.
void premiere_image(GdkFrameClock *horloge, CorvaneWindow *w) {
    Fenetre &f = corvane_window_fenetre(w);
    if (f.image_attendue) g_source_remove(std::exchange(f.image_attendue, 0));
    if (horloge) g_signal_handlers_disconnect_by_func(horloge, (gpointer)premiere_image, w);
    // After the frame's end, so that its drawing has gone to the display first; the window
    // removes the idle if it goes before.
    f.image_attendue = g_idle_add_once(
        [](gpointer d) {
            Fenetre &f = *static_cast<Fenetre *>(d);
            f.image_attendue = 0;
            apres_premiere_image(f);
        },
        &f);
}

void attendre_premiere_image(Fenetre &f) {
    CorvaneWindow *w = CORVANE_WINDOW(f.fenetre);
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(f.fenetre);
    if (!horloge) {
        premiere_image(nullptr, w);
        return;
    }
    // Goes with the window if it goes first.
    g_signal_connect_object(horloge, "after-paint", G_CALLBACK(premiere_image), w,
                            GConnectFlags(0));
    f.image_attendue = g_timeout_add_once(
        APRES_IMAGE_MAX_MS,
        [](gpointer d) {
            Fenetre &f = *static_cast<Fenetre *>(d);
            f.image_attendue = 0;
            premiere_image(gtk_widget_get_frame_clock(f.fenetre), CORVANE_WINDOW(f.fenetre));
        },
        &f);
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
    // Pango's font map reads fontconfig's configuration and caches on a thread of its own,
    // which the first text then waits for: made now, it reads them beside GTK's own set-up
    // (the display, the theme, the bus) instead.
    pango_cairo_font_map_get_default();
    const char *api = g_getenv("CORVANE_API");
    api_init(api && *api ? api : API_DEFAUT);

    g_autofree char *config =
        g_build_filename(g_get_user_config_dir(), "corvane-pro", "config.ini", nullptr);
    config_utiliser(config);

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
    // A sign-in or a sign-out just made is kept before the end.
    jeton_attendre();

    // A request that hangs must not keep a worker busy past the window: a window still
    // there ends its session as it goes.
    if (Fenetre *f = fenetre_application()) gtk_widget_destroy(f->fenetre);
    g_object_unref(app);
    config_utiliser(nullptr);
    api_cleanup();
    return status;
}

void on_activate(GtkApplication *app) {
    if (Fenetre *f = fenetre_application()) {
        gtk_window_present(GTK_WINDOW(f->fenetre));
        return;
    }
    // gtk_init has set every category from the environment again since start-up.
    i18n_catalogue_gtk(i18n_code());
    style_installer();
    icones_installer();

    Fenetre &f = corvane_window_fenetre(CORVANE_WINDOW(corvane_window_new(app)));
    gtk_window_set_title(GTK_WINDOW(f.fenetre), "Corvane.me Pro");
    gtk_window_set_default_size(GTK_WINDOW(f.fenetre), 1120, 740);
    g_signal_connect(f.fenetre, "focus-in-event", G_CALLBACK(on_focus), nullptr);
    clavier_installer(f);

    construire_ui_premier(f);
    attendre_premiere_image(f);
    jeton_charger(jeton_trouve);
}
