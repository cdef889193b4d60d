// Process start-up and the application's activation.
#pragma once

#include <gtk/gtk.h>

int corvane_main(int argc, char **argv);
void on_activate(GtkApplication *app);
// The application's actions: "app.chantiers" brings the window forward on the signed jobs.
void actions_installer(GApplication *app);
