// Widget builders shared by every screen.
#pragma once

#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

// gtk_box_pack_start at natural size, or taking the room left; gtk_box_pack_end at natural size.
void pack(GtkWidget *boite, GtkWidget *w, guint marge = 0);
void pack_expand(GtkWidget *boite, GtkWidget *w, guint marge = 0);
void pack_end(GtkWidget *boite, GtkWidget *w);

GtkWidget *label(const char *texte, const char *classe, int wrap);
GtkWidget *pill(const char *texte, const char *classe);
GtkWidget *chips(JsonObject *objet);
GtkWidget *meta(const char *icone, const char *texte);
GtkWidget *bouton(const char *texte, const char *icone, const char *classe);
GtkWidget *lien_side(const char *icone, const char *texte, GCallback handler);
// The badge, reading "0", goes into *compteur; donnee must outlive the button.
GtkWidget *bouton_nav(const char *icone, const char *texte, GtkWidget **compteur, GCallback handler,
                      gpointer donnee);
void champ(GtkGrid *grille, int n, const char *legende, GtkWidget *widget);
GtkWidget *ligne_contact(const char *icone, const char *legende, const char *valeur);
void etat_vide(GtkWidget *liste, const char *icone, const char *titre, const char *texte);
// What etat_vide puts in its row, for a caller that makes the row itself.
GtkWidget *etat_vide_boite(const char *icone, const char *titre, const char *texte);
GtkWidget *liste_defilante(GtkWidget **slot);

// An icon at GTK_ICON_SIZE_BUTTON forced to px pixels.
GtkWidget *icone(const char *nom, int px);
// Adds a CSS class to a widget's style context.
void classe(GtkWidget *w, const char *nom);
// Destroys every child of a container.
void vider(GtkWidget *conteneur);
