// The refresh cycle: every page's list asked again, by the minute, on F5 and after a failure.
#pragma once

#include <gtk/gtk.h>

void rafraichir();
gboolean tic(gpointer data);
void on_actualiser();
