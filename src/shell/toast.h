// Short confirmations, shown a moment, and what is said to screen readers only.
#pragma once

#include <glib.h>

struct Fenetre;

void toast(Fenetre &f, const char *texte);
// The timer's end (data: the window's record).
gboolean toast_cacher(gpointer data);
// Has a screen reader say texte on the main screen, with nothing shown.
void annonce(Fenetre &f, const char *texte);
