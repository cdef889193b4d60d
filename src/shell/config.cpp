#include "shell/config.h"

#include "shell/etat.h"

#include <glib/gstdio.h>

namespace {

GKeyFile *config_charger() {
    GKeyFile *kf = g_key_file_new();
    if (A.config_chemin) g_key_file_load_from_file(kf, A.config_chemin, G_KEY_FILE_NONE, nullptr);
    return kf;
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

    // The file holds the session token: it is created 0600 and replaced, never widened.
    gsize longueur = 0;
    g_autofree char *texte = g_key_file_to_data(kf, &longueur, nullptr);
    g_file_set_contents_full(A.config_chemin, texte, static_cast<gssize>(longueur),
                             G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
    g_chmod(A.config_chemin, 0600);
}
