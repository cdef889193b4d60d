// The web site's pages and the addresses a card links to, opened in the desktop's browser.
#pragma once

#include <gtk/gtk.h>

// "clicked" of "Espace web".
void on_web(GtkWidget *depuis);
// Opens uri in the desktop's browser, parented to the window that holds depuis (may be
// null); failures are silent.
void ouvrir_uri(GtkWidget *depuis, const char *uri);
