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
// nom_icone, when given, is what the icon says to a screen reader.
GtkWidget *meta(const char *icone, const char *texte, const char *nom_icone = nullptr);
GtkWidget *bouton(const char *texte, const char *icone, const char *classe);
GtkWidget *lien_side(const char *icone, const char *texte, GCallback handler);
GtkWidget *bouton_nav(int i, const char *icone, const char *texte);
void champ(GtkGrid *grille, int n, const char *legende, GtkWidget *widget);
GtkWidget *ligne_contact(const char *icone, const char *legende, const char *valeur);
void etat_vide(GtkWidget *liste, const char *icone, const char *titre, const char *texte);
GtkWidget *liste_defilante(GtkWidget **slot);

// An icon at GTK_ICON_SIZE_BUTTON forced to px pixels.
GtkWidget *icone(const char *nom, int px);
// Adds a CSS class to a widget's style context.
void classe(GtkWidget *w, const char *nom);
// Destroys every child of a container.
void vider(GtkWidget *conteneur);

// The name a screen reader gives w.
void nommer(GtkWidget *w, const char *nom);
// Has a screen reader speak w now (its name, or a label's text). GTK 3 has no announcement;
// a notification that shows is what screen readers speak.
void annoncer(GtkWidget *w);
