// Desktop notifications: every one the program raises goes through here, so that each
// system shows them its own way and a click does the same everywhere.
#pragma once

#include <gtk/gtk.h>

// Shows titre and corps under id, replacing the earlier notification of that id, and asks
// for the user's attention on fenetre (may be null). action is a detailed action name of the
// application ("app.chantiers", "app.page('devis')"), run on a click; null brings the
// window forward only. Texts must be valid UTF-8.
void notification_envoyer(GtkWidget *fenetre, const char *id, const char *titre, const char *corps,
                          const char *action);
