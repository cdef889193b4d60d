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
// Slides the banner in. Its row stays hidden until then: a revealer measures its child even
// closed, and the sign-in screen's first frame has no use for it.
void bandeau_reveler(Fenetre &f);

// Reads "%d.%d.%d" leniently: missing or unreadable numbers are 0, huge ones are capped.
void version_lire(const char *texte, long long v[3]);
