// Short confirmations and the web site's pages.
#pragma once

#include <glib.h>

void toast(const char *texte);
gboolean toast_cacher(gpointer data);
// Has a screen reader say texte on the main screen, with nothing shown.
void annonce(const char *texte);
void on_web();
// Opens uri in the desktop's browser, parented to the main window; failures are silent.
void ouvrir_uri(const char *uri);
