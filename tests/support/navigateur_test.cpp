/*
 * Routes opened addresses to a shell script that appends what it receives to a journal file, then
 * reads that file back. Installation writes the script, a desktop entry that runs it and a list of
 * defaults naming that entry, and sets g_journal, on which the readers depend. Until then, or
 * while the journal cannot be read, the list of addresses is empty.
 */
#include "support/navigateur_test.h"

#include "support/environnement.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

namespace {

std::string g_journal;
GFileMonitor *g_moniteur;

void ecrire(const std::string &chemin, const std::string &contenu, int mode) {
    g_autofree char *dossier = g_path_get_dirname(chemin.c_str());
    g_mkdir_with_parents(dossier, 0700);
    g_file_set_contents(chemin.c_str(), contenu.c_str(), -1, nullptr);
    g_chmod(chemin.c_str(), mode);
}

} // namespace

void navigateur_installer() {
    const std::string &d = dossier_test();
    g_journal = d + "/uris-ouvertes.txt";
    std::string script = d + "/navigateur.sh";
    // The journal's path is written into the script, so g_journal must be set first; mode 0755
    // lets the script be run.
    ecrire(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + g_journal + "'\n", 0755);
    ecrire(std::string(g_get_user_data_dir()) + "/applications/navigateur-test.desktop",
           "[Desktop Entry]\nType=Application\nName=Navigateur de test\nNoDisplay=true\n"
           "Exec=" +
               script +
               " %u\n"
               "MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/tel;"
               "x-scheme-handler/mailto;\n",
           0644);
    // The names here must match the entry's file name under applications.
    ecrire(std::string(g_get_user_config_dir()) + "/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/https=navigateur-test.desktop\n"
           "x-scheme-handler/http=navigateur-test.desktop\n"
           "x-scheme-handler/tel=navigateur-test.desktop\n"
           "x-scheme-handler/mailto=navigateur-test.desktop\n",
           0644);

    // The journal's changes wake the main loop, so waiting on it needs no polling.
    g_autoptr(GFile) f = g_file_new_for_path(g_journal.c_str());
    g_moniteur = g_file_monitor_file(f, G_FILE_MONITOR_NONE, nullptr, nullptr);
}

std::vector<std::string> uris_ouvertes() {
    std::vector<std::string> out;
    g_autofree char *contenu = nullptr;
    if (g_journal.empty() || !g_file_get_contents(g_journal.c_str(), &contenu, nullptr, nullptr))
        return out;
    // For "a\nb\n" the split gives "a", "b" and "", hence two addresses; for "a\nb", with b still
    // being written, it yields just "a".
    g_auto(GStrv) lignes = g_strsplit(contenu, "\n", -1);
    // Only complete lines: the last element follows the final newline.
    for (int i = 0; lignes[i] && lignes[i + 1]; i++)
        out.push_back(lignes[i]);
    return out;
}

bool attendre_uris(size_t n, int secondes) {
    return attendre([n] { return uris_ouvertes().size() >= n; }, secondes);
}
