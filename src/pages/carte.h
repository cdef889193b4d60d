// What the three lists share: the card's frame, the badge, the names screen readers say and
// bringing a list to what an answer shows.
#pragma once

#include "api/api.h"
#include "pages/liste.h"
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include <functional>
#include <string>
#include <vector>

#include <initializer_list>

// A card (vertical box, class "carte") whose top row holds debut, expanding, and fin at
// the row's end.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin);

// List i's badge: the count, shown only when there is something.
void badge_compter(int i, guint n);

// A wrapping text of a card. Its minimum width is a few words rather than one character,
// which GTK would otherwise measure by laying the whole text out at width 0; every card
// holds fixed texts wider than that minimum, so the card looks the same.
GtkWidget *texte_carte(const char *texte, const char *classe);

// The amount exactly as received (empty when absent), in large type.
GtkWidget *montant(JsonObject *o, float xalign);

// What a screen reader says for a card: the parts that are there, joined by ", ".
char *nom_carte(std::initializer_list<const char *> parties);
// The trades of an element, joined by ", "; null when there are none.
char *nom_travaux(JsonObject *o);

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
// empty state; then the badge. nom gives each row's name for screen readers.
void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   char *(*nom)(JsonObject *), const EtatVide &vide);
