// Process start-up and the application's activation.
#pragma once

#include <gtk/gtk.h>

int corvane_main(int argc, char **argv);
void on_activate(GtkApplication *app);
