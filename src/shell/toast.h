// Short confirmations, shown a moment, and what is said to screen readers only.
#pragma once

#include <glib.h>

void toast(const char *texte);
gboolean toast_cacher(gpointer data);
// Has a screen reader say texte on the main screen, with nothing shown.
void annonce(const char *texte);
