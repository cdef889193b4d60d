// What the three lists share: the card's frame, its row, the badge and the list's rebuild.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

// A card (vertical box, class "carte") whose top row holds debut, expanding, and fin at
// the row's end.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin);

// A list row that is neither activatable nor selectable, holding contenu.
GtkWidget *rangee(GtkWidget *contenu);

// List i's badge: the count, shown only when there is something.
void badge_compter(int i, guint n);

// The amount exactly as received (empty when absent), in large type.
GtkWidget *montant(JsonObject *o, float xalign);

// Cards a list shows at most: far beyond a real answer (a few hundred), and what keeps a
// hostile one from taking gigabytes of widgets. The badge counts the cards shown.
inline constexpr guint CARTES_MAX = 5000;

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
