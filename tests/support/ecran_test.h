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
    // The same with any answer to GET /offres.
    void ouvrir(Reponse offres);
    // Presses "Actualiser" (in the current language) and waits for the three answers.
    void actualiser();
    // Requests recorded so far with that method on that path.
    size_t compter(const std::string &methode, const std::string &chemin) const;
};

// Scripts the three lists (job requests, quotes, signed sites) as empty; with retenir, each
// answer waits for ServiceTest::relacher().
void listes_vides(ServiceTest &s, bool retenir = false);
// Requests recorded so far with that method on that path (path and query as sent).
std::vector<Requete> requetes_sur(const ServiceTest &s, const std::string &methode,
                                  const std::string &chemin);

// The rows of the job requests list.
std::vector<GtkWidget *> lignes_offres();
// Runs the main loop until every request started has been delivered (its callback has
// returned) and the busy indicator is off.
bool attendre_repos();
// After a 401: the sign-in screen says the session expired, and the token is gone from the
// request engine and from the settings file.
void verifier_session_expiree();
// Runs the main loop until every request started has been delivered, then until what the
// callbacks queued has run.
bool attendre_fin_requetes(int secondes = 20);
