// What the three lists share: the card's frame, its row, the badge and bringing a list to
// what an answer shows.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include <functional>
#include <string>
#include <vector>

#include <initializer_list>

// A card (vertical box, class "carte") whose top row holds debut, expanding, and fin at
// the row's end.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin);

// A list row that is neither activatable nor selectable, holding contenu (none when null).
GtkWidget *rangee(GtkWidget *contenu);
// Whether a row of a list has its content, or waits to come near the view.
bool rangee_construite(GtkWidget *ligne);

// List i's badge: the count, shown only when there is something.
void badge_compter(int i, guint n);

// A wrapping text of a card. Its minimum width is a few words rather than one character,
// which GTK would otherwise measure by laying the whole text out at width 0; every card
// holds fixed texts wider than that minimum, so the card looks the same.
GtkWidget *texte_carte(const char *texte, const char *classe);

// The amount exactly as received (empty when absent), in large type.
GtkWidget *montant(JsonObject *o, float xalign);

// One row an answer shows. Two rows with the same key look the same, so a row already on
// show with that key is kept; fabrique builds the row's content when none is, possibly
// later, once the answer is gone.
struct Voulue {
    std::string cle;
    std::function<GtkWidget *()> fabrique;
    // What a screen reader says for the row, given when the row is made, built or not:
    // nom, or nom_de(objet), worked out only for a row that is made. objet belongs to the
    // element that fabrique keeps.
    std::string nom;
    char *(*nom_de)(JsonObject *) = nullptr;
    JsonObject *objet = nullptr;
};

// The key of a card: what it is built from, the element and whatever else the page passes.
std::string cle_carte(JsonNode *element, const char *contexte = "");
// A state row (etat_vide) as a wanted row.
Voulue voulue_etat(const char *icone, const char *titre, const char *texte);
// The content of a card built from element by carte, which may run after the answer is
// freed.
std::function<GtkWidget *()> fabrique_de(JsonNode *element,
                                         std::function<GtkWidget *(JsonObject *)> carte);

// Brings the list to exactly the rows wanted, in their order: a kept row keeps its
// widgets (focus and scroll position with them), a new one is built and shown alone, a row
// no longer wanted is destroyed. In a long list, a new row's content is built when the row
// nears the view or takes the keyboard focus.
void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues);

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

// Brings list i to the array member of the answer: one read-only row per element (an
// element that is not an object gives a card with every member absent), or the empty
// state; then the badge.

// Rebuilds list i from the array member of the answer: one read-only row per element
// (an element that is not an object gives a card with every member absent), or the
// empty state; then the badge. nom gives each row's name for screen readers.
void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   char *(*nom)(JsonObject *), const EtatVide &vide);
