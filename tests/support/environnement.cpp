#include "support/environnement.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace {
std::string g_dossier;
GTestDBus *g_bus;

void supprimer(const char *chemin) {
    // A link goes, never what it points at.
    if (!g_file_test(chemin, G_FILE_TEST_IS_SYMLINK) && g_file_test(chemin, G_FILE_TEST_IS_DIR)) {
        if (GDir *d = g_dir_open(chemin, 0, nullptr)) {
            while (const char *nom = g_dir_read_name(d)) {
                g_autofree char *sous = g_build_filename(chemin, nom, nullptr);
                supprimer(sous);
            }
            g_dir_close(d);
        }
        g_rmdir(chemin);
    } else {
        g_unlink(chemin);
    }
}
// The system's data folders, seen through private copies that link to everything in them
// but their applications: the only URI handler a test meets is the one it installs, whatever
// this machine has.
void cacher_applications(const std::string &dossier) {
    const char *systeme = g_getenv("XDG_DATA_DIRS");
    g_auto(GStrv) dossiers =
        g_strsplit(systeme && *systeme ? systeme : "/usr/local/share/:/usr/share/", ":", -1);
    std::string copies;
    for (int i = 0; dossiers[i]; i++) {
        if (!*dossiers[i]) continue;
        g_autofree char *nom = g_strdup_printf("donnees-%d", i);
        g_autofree char *copie = g_build_filename(dossier.c_str(), "systeme", nom, nullptr);
        g_mkdir_with_parents(copie, 0700);
        if (GDir *d = g_dir_open(dossiers[i], 0, nullptr)) {
            while (const char *entree = g_dir_read_name(d)) {
                if (strcmp(entree, "applications") == 0) continue;
                g_autofree char *cible = g_build_filename(dossiers[i], entree, nullptr);
                g_autofree char *lien = g_build_filename(copie, entree, nullptr);
                if (symlink(cible, lien) != 0) ADD_FAILURE() << "no link " << lien;
            }
            g_dir_close(d);
        }
        copies += (copies.empty() ? "" : ":") + std::string(copie);
    }
    g_setenv("XDG_DATA_DIRS", copies.c_str(), TRUE);
}

} // namespace

void environnement_preparer() {
    // A profile named as French users' are: the settings, the drafts and the files saved
    // below it go through paths with an accent.
    g_autofree char *d = g_dir_make_tmp("corvane-test-Élodie-XXXXXX", nullptr);
    g_dossier = d;
    g_autofree char *config = g_build_filename(d, "config", nullptr);
    g_autofree char *data = g_build_filename(d, "data", nullptr);
    g_autofree char *cache = g_build_filename(d, "cache", nullptr);
    g_setenv("XDG_CONFIG_HOME", config, TRUE);
    g_setenv("XDG_DATA_HOME", data, TRUE);
    g_setenv("XDG_CACHE_HOME", cache, TRUE);
    cacher_applications(g_dossier);
    // The file chooser saves its own settings when it closes; the private bus has no dconf.
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
    // Set here rather than by CTest, whose property lists would split these at ';'.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("GNOTIFICATION_BACKEND", "freedesktop", TRUE);
    // GLib's plain network monitor, which never changes by itself: the tests say when the
    // network comes back.
    g_setenv("GIO_USE_NETWORK_MONITOR", "base", TRUE);
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_setenv("LC_ALL", "C.UTF-8", TRUE);
    g_unsetenv("CORVANE_API");
    g_unsetenv("CORVANE_CA_BUNDLE");

    // g_test_dbus_up unsets DISPLAY (against X11 autolaunch); GTK still needs the display.
    g_autofree char *display = g_strdup(g_getenv("DISPLAY"));
    g_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(g_bus);
    if (display) g_setenv("DISPLAY", display, TRUE);
}

void environnement_liberer() {
    if (g_bus) {
        // Each test is its own process: the application may still hold its bus connection,
        // which g_test_dbus_down (and so the last unref) would wait for and warn about.
        // Only the daemon is stopped; the object goes with the process.
        g_test_dbus_stop(g_bus);
        g_bus = nullptr;
    }
    if (!g_dossier.empty()) supprimer(g_dossier.c_str());
}

const std::string &dossier_test() {
    return g_dossier;
}

std::string ecrire_fichier(const char *nom, const std::string &octets) {
    g_autofree char *chemin = g_build_filename(g_dossier.c_str(), nom, nullptr);
    EXPECT_TRUE(g_file_set_contents(chemin, octets.data(), gssize(octets.size()), nullptr))
        << chemin;
    return chemin;
}

bool attendre(const std::function<bool()> &cond, int secondes) {
    bool expire = false;
    guint id = g_timeout_add_seconds(
        secondes,
        [](gpointer p) -> gboolean {
            *static_cast<bool *>(p) = true;
            return G_SOURCE_REMOVE;
        },
        &expire);
    while (!cond() && !expire)
        g_main_context_iteration(nullptr, TRUE);
    if (!expire) g_source_remove(id);
    return cond();
}

void vider_boucle() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
