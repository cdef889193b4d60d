// The language picker and the live switch.
#pragma once

#include <gtk/gtk.h>

GtkWidget *choix_langue();
void on_langue(GtkComboBox *combo);
