// The update check and its banner.
#pragma once

#include "api/api.h"

void version_recue(Resultat<Annonce> *response, gpointer user_data);
void on_telecharger();
void on_fermer_bandeau();

// Writes the banner's text from the announced version, in the current language.
void bandeau_remplir();

// Reads "%d.%d.%d" leniently: missing or unreadable numbers are 0, huge ones are capped.
void version_lire(const char *texte, long long v[3]);
