// A stand-in browser: the desktop's default handler of http, https, tel and mailto addresses,
// installed in this process's private data and config folders, that records each address it is
// given.
#pragma once

#include <string>
#include <vector>

// Installs the handler; call before anything asks GIO for a default application.
void navigateur_installer();
// The addresses opened so far, in order.
std::vector<std::string> uris_ouvertes();
// Runs the main loop until n addresses have been opened; false on timeout.
bool attendre_uris(size_t n, int secondes = 20);
