// The update check and its banner.
#pragma once

#include "api/api.h"

#include <gtk/gtk.h>

struct Fenetre;

// The answer of /version (data: the window's record).
void version_recue(Resultat<Annonce> *response, gpointer user_data);
// "clicked" of the banner's two buttons.
void on_telecharger(GtkWidget *depuis);
void on_fermer_bandeau(GtkWidget *depuis);

// Writes the banner's text from the announced version, in the current language.
void bandeau_remplir(Fenetre &f);

// Reads "%d.%d.%d" leniently: missing or unreadable numbers are 0, huge ones are capped.
void version_lire(const char *texte, long long v[3]);
