// The main screen signed in against a test service, on the job requests page.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "support/service_test.h"

struct EcranTest {
    ServiceTest service;

    // Scripts GET /offres with offres (a JSON text), the two other lists as empty, signs in
    // with the token "t" (kept in the settings file too) and waits for the three answers.
    void ouvrir(const std::string &offres);
    // Presses "Actualiser" and waits for the three answers.
    void actualiser();
    // Requests recorded so far with that method on that path.
    size_t compter(const std::string &methode, const std::string &chemin) const;
};

// The rows of the job requests list.
std::vector<GtkWidget *> lignes_offres();
// Runs the main loop until no list or action request is in flight.
bool attendre_repos();
