// What a signed job's card offers to reach its client: copy buttons on the contact lines,
// and a row of actions (call, write, export the contact).
#pragma once

#include "pages/coordonnees.h"

#include <gtk/gtk.h>

// Puts at the end of a contact line a button named nom that copies valeur to the clipboard
// and confirms it with the toast confirmation; nothing when valeur is empty. Again on the
// same line, the button copies the new value, or goes.
void contact_copie(GtkWidget *ligne, const std::string &valeur, const char *nom,
                   const char *confirmation);

// "Appeler" and "Écrire", each only for a plausible number or mailbox, then "Exporter le
// contact". The row keeps its own copy of c.
GtkWidget *contact_actions(const Coordonnees &c);
// The same row for other coordinates.
void contact_actions_remplir(GtkWidget *rangee, const Coordonnees &c);
