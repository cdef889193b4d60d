// The window's content, built anew at every language switch.
#pragma once

#include <gtk/gtk.h>

void construire_ui();
gboolean reconstruire(gpointer data);
// "changed" of both language pickers: switches language, settings and service client,
// then queues the rebuild.
void on_langue(GtkComboBox *combo);
