// Small files the program keeps for the user alone, read and saved as the settings file is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of the regular file at chemin (or at the end of the link there) when it holds at
// most max octets; none for a folder, a pipe, a missing or a bigger file.
std::optional<std::string> fichier_lire(const char *chemin, size_t max);

// Whether a save may take the path: nothing there, a regular file, or a link, which the new
// file replaces (its target is left as it was). A folder or a pipe stays.
bool fichier_remplacable(const char *chemin);

// A new file beside chemin, mode 0600 from its creation, holding texte, renamed over it:
// nothing is written through a link, an interrupted save leaves the old file whole, and on
// Windows the rename replaces the file there. False when nothing was replaced.
bool fichier_remplacer(const char *chemin, std::string_view texte);
