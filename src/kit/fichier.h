// Small files the program keeps for the user alone: read without following anything but a
// regular file, replaced whole or not at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of the regular file at chemin when it holds at most max octets; none for a link,
// a folder, a pipe, a missing or a bigger file.
std::optional<std::string> fichier_lire(const char *chemin, size_t max);

// Whether chemin holds nothing, or a regular file that fichier_remplacer may replace.
bool fichier_remplacable(const char *chemin);

// A new file beside chemin, mode 0600 from its creation, holding texte, renamed over chemin:
// never written through a link, and an interrupted save leaves the old file whole. False
// when nothing was replaced.
bool fichier_remplacer(const char *chemin, std::string_view texte);
