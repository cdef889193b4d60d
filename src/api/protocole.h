// Reading the service's answers.
#pragma once

#include "api/api.h"

// The text to show for a failed answer; the caller frees it. May be null.
char *api_message(const Response *response);

// What ended a failed transfer, so that the interface can say it in its own language; aucun
// when the transfer did not fail, autre for the rare failures that keep libcurl's text.
enum class Echec { aucun, nom, refus, coupure, delai, tls, trop_grand, reponse, fichier, autre };
Echec api_echec(const Response *response);

// The body of POST "/login", compact JSON; the caller frees it.
char *api_corps_connexion(const char *email, const char *mdp, const char *appareil);
