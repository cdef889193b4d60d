// What a screen reader learns of a widget beyond its name: the caption that labels it, the
// text that describes it, and the states of a form's field.
//
// Invariants: every relation set here has its inverse on the other object, and setting one
// again first takes the previous one away, so that a card or a field filled anew is labelled
// and described by what it shows now only.
#pragma once

#include <gtk/gtk.h>

// An entry whose accessible carries the required and invalid-entry states set below.
GtkWidget *entree_saisie();
void saisie_requise(GtkWidget *entree, bool requise);
// The field in error, described by message (a label); null message: valid again.
void saisie_invalide(GtkWidget *entree, GtkWidget *message);

// w is labelled by legende, a label.
void etiqueter(GtkWidget *w, GtkWidget *legende);
// w is described by par, a label, and its description is par's text now; null par: nothing
// describes w any more.
void decrire(GtkWidget *w, GtkWidget *par);
// w's description, without a label behind it (a dialog naming what it is about).
void decrire_texte(GtkWidget *w, const char *texte);

// The button inside a file chooser button, which takes the focus, is labelled by legende and
// named after the file chosen, or vide while there is none.
void choix_fichier_etiqueter(GtkWidget *choix, GtkWidget *legende, const char *vide);
// That button; null when GTK builds it otherwise.
GtkWidget *choix_fichier_bouton(GtkWidget *choix);
