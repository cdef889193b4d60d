// What the quote and signed-job lists share: the card's frame and the list's rebuild.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

// gtk_box_pack_start with expand and fill FALSE, padding 0.
void empiler(GtkWidget *boite, GtkWidget *w);

// A card (vertical box, class "carte") whose top row holds debut, expanding, and fin at
// the row's end.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin);

// The amount exactly as received (empty when absent), in large type.
GtkWidget *montant(JsonObject *o, float xalign);

struct EtatVide {
    const char *icone;
    const char *titre;
    const char *texte;
};

// Rebuilds list i from the array member of the answer: one read-only row per element
// (an element that is not an object gives a card with every member absent), or the
// empty state; then the badge.
void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   const EtatVide &vide);
