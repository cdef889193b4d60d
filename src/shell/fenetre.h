// The window's content, built anew at every language switch.
#pragma once

#include <gtk/gtk.h>

struct Fenetre;

void construire_ui(Fenetre &f);
// The first activation's build: the main screen waits until it is first shown.
void construire_ui_premier(Fenetre &f);
// Builds the main screen into the window now when it is still waiting; nothing otherwise.
void principal_joindre(Fenetre &f);
// The rebuild queued by a language switch (data: the window's record).
gboolean reconstruire(gpointer data);
// "changed" of both language pickers: switches language, settings and service client,
// then queues the rebuild.
void on_langue(GtkComboBox *combo);
