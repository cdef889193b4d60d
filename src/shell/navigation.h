// Which page of the main screen shows.
#pragma once

#include <gtk/gtk.h>

struct Fenetre;

void aller_page(Fenetre &f, const char *page);
// Brings the application's window forward, for a notification's click; its record, or null
// when there is none.
Fenetre *fenetre_montrer();
// "clicked" of a navigation button; data is its page's key.
void on_nav(GtkButton *button, gpointer data);
gboolean on_focus(GtkWidget *window, GdkEvent *event, gpointer data);
