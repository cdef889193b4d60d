#include "shell/config.h"

#include "shell/etat.h"

#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace {

// Far above three short keys; a bigger file is no settings file of ours.
constexpr size_t CONFIG_MAX = 16 * 1024 * 1024;

// The file's text, or empty: a folder, a pipe or anything but a regular file in its place,
// or at the end of the link that stands there, is not read.
std::string config_texte(const char *chemin) {
    std::string texte;
    int fd = g_open(chemin, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return texte;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) <= CONFIG_MAX) {
        char bloc[16384];
        ssize_t n;
        while (texte.size() <= CONFIG_MAX && (n = read(fd, bloc, sizeof bloc)) > 0)
            texte.append(bloc, static_cast<size_t>(n));
        if (texte.size() > CONFIG_MAX) texte.clear();
    }
    close(fd);
    return texte;
}

GKeyFile *config_charger() {
    GKeyFile *kf = g_key_file_new();
    if (!A.config_chemin) return kf;
    std::string texte = config_texte(A.config_chemin);
    if (!texte.empty())
        g_key_file_load_from_data(kf, texte.data(), texte.size(), G_KEY_FILE_NONE, nullptr);
    return kf;
}

// Whether a save may take the path: nothing there, a regular file, or a link, which the new
// file replaces (its target is left as it was). A folder or a pipe stays.
bool remplacable(const char *chemin) {
    GStatBuf st;
    if (g_lstat(chemin, &st) != 0) return errno == ENOENT;
#ifdef S_ISLNK
    if (S_ISLNK(st.st_mode)) return true;
#endif
    return S_ISREG(st.st_mode);
}

} // namespace

char *config_lire(const char *key) {
    g_autoptr(GKeyFile) kf = config_charger();
    return g_key_file_get_string(kf, "compte", key, nullptr);
}

void config_ecrire(const char *key, const char *value) {
    if (!A.config_chemin) return;
    g_autoptr(GKeyFile) kf = config_charger();
    if (value)
        g_key_file_set_string(kf, "compte", key, value);
    else
        g_key_file_remove_key(kf, "compte", key, nullptr);

    g_autofree char *dossier = g_path_get_dirname(A.config_chemin);
    g_mkdir_with_parents(dossier, 0700);
    if (!remplacable(A.config_chemin)) return;

    // The file holds the session token. A new file beside the old one, private from its
    // creation, renamed over it: no mode is changed by path, nothing is written through a
    // link, an interrupted save leaves the old file whole, and on Windows the rename
    // replaces the file there.
    gsize longueur = 0;
    g_autofree char *texte = g_key_file_to_data(kf, &longueur, nullptr);
    g_file_set_contents_full(A.config_chemin, texte, gssize(longueur),
                             G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}
