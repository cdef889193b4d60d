#include "kit/fichier.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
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
    int fd = g_open(chemin, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_BINARY, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> texte;
    struct stat st;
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
    if (g_lstat(chemin, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool fichier_remplacer(const char *chemin, std::string_view texte) {
    if (!fichier_remplacable(chemin)) return false;
    g_autofree char *temporaire = g_strconcat(chemin, ".XXXXXX", nullptr);
    int fd = g_mkstemp_full(temporaire, O_RDWR | O_CLOEXEC | O_BINARY, 0600);
    if (fd < 0) return false;
    bool ok = true;
#ifdef G_OS_UNIX
    // The mode given at creation went through the umask.
    ok = fchmod(fd, 0600) == 0;
#endif
    for (size_t fait = 0; ok && fait < texte.size();) {
        ssize_t n = write(fd, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) fait += static_cast<size_t>(n);
    }
#ifdef G_OS_UNIX
    ok = ok && fsync(fd) == 0;
#endif
    ok = close(fd) == 0 && ok;
    if (ok && g_rename(temporaire, chemin) == 0) return true;
    g_unlink(temporaire);
    return false;
}
