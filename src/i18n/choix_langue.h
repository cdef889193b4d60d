// The language picker.
#pragma once

#include <gtk/gtk.h>

// A picker of the five languages on the current one; on_change gets "changed" after that.
GtkWidget *choix_langue(GCallback on_change);
