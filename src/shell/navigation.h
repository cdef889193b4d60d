// Which page of the main screen shows.
#pragma once

#include <gtk/gtk.h>

void aller_page(const char *page);
void on_nav(GtkButton *button, gpointer data);
gboolean on_focus(GtkWidget *window, GdkEvent *event, gpointer data);
