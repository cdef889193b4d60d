/*
 * Reads small files whole within a size limit, and saves them by replacement after checking what
 * stands at the path.
 */
#include "kit/fichier.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
// Windows opens in text mode by default, which rewrites line ends and stops at a ^Z.
#ifndef O_BINARY
#define O_BINARY 0
#endif

std::optional<std::string> fichier_lire(const char *chemin, size_t max) {
    // Without O_NONBLOCK, opening a pipe nobody writes to would hang here, before fstat can refuse
    // it.
    int fd = g_open(chemin, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> texte;
    struct stat st;
    // Asked of the open descriptor, so the file checked is the one read even if the path changes
    // meanwhile.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= max) {
        texte.emplace();
        char bloc[16384];
        ssize_t n;
        while (texte->size() <= max && (n = read(fd, bloc, sizeof bloc)) > 0)
            texte->append(bloc, static_cast<size_t>(n));
        // It grew while being read.
        if (texte->size() > max) texte.reset();
    }
    close(fd);
    return texte;
}

bool fichier_remplacable(const char *chemin) {
    GStatBuf st;
    // lstat sees the link itself; an error other than a missing file refuses the save.
    if (g_lstat(chemin, &st) != 0) return errno == ENOENT;
#ifdef S_ISLNK
    if (S_ISLNK(st.st_mode)) return true;
#endif
    return S_ISREG(st.st_mode);
}

bool fichier_remplacer(const char *chemin, std::string_view texte) {
    if (!fichier_remplacable(chemin)) return false;
    return g_file_set_contents_full(chemin, texte.data(), static_cast<gssize>(texte.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}
