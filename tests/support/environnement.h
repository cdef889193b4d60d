// The private surroundings of one test process.
#pragma once

#include <functional>
#include <string>

void environnement_preparer();
void environnement_liberer();

// This process's temporary folder (config, data and cache folders live below it).
const std::string &dossier_test();
// Writes octets to the file nom in that folder; returns its path.
std::string ecrire_fichier(const char *nom, const std::string &octets);

// Runs the main loop until cond holds; false when secondes pass first.
bool attendre(const std::function<bool()> &cond, int secondes = 20);

// Runs the main loop until nothing is pending.
void vider_boucle();
