#include "shell/config.h"

#include "kit/fichier.h"

#include <glib/gstdio.h>

#include <optional>
#include <string>

namespace {

// Far above three short keys; a bigger file is no settings file of ours.
constexpr size_t CONFIG_MAX = 16 * 1024 * 1024;

// The settings file's path; empty for none.
std::string g_chemin;

// A folder, a pipe or anything but a regular file in the file's place, or at the end of the
// link that stands there, reads as an empty file.
GKeyFile *config_charger() {
    GKeyFile *kf = g_key_file_new();
    if (g_chemin.empty()) return kf;
    std::optional<std::string> texte = fichier_lire(g_chemin.c_str(), CONFIG_MAX);
    if (texte && !texte->empty())
        g_key_file_load_from_data(kf, texte->data(), texte->size(), G_KEY_FILE_NONE, nullptr);
    return kf;
}

} // namespace

void config_utiliser(const char *chemin) {
    g_chemin = chemin ? chemin : "";
}

char *config_lire(const char *key) {
    g_autoptr(GKeyFile) kf = config_charger();
    return g_key_file_get_string(kf, "compte", key, nullptr);
}

void config_ecrire(const char *key, const char *value) {
    if (g_chemin.empty()) return;
    g_autoptr(GKeyFile) kf = config_charger();
    if (value)
        g_key_file_set_string(kf, "compte", key, value);
    else
        g_key_file_remove_key(kf, "compte", key, nullptr);

    g_autofree char *dossier = g_path_get_dirname(g_chemin.c_str());
    g_mkdir_with_parents(dossier, 0700);
    // The file holds the session token: replaced whole by a file private from its creation,
    // never written through a link, and left alone when a folder or a pipe stands there.
    gsize longueur = 0;
    g_autofree char *texte = g_key_file_to_data(kf, &longueur, nullptr);
    fichier_remplacer(g_chemin.c_str(), std::string_view(texte, longueur));
}
