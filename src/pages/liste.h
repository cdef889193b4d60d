// A list box that shows what the last answer wants, keeping the rows that show the same.
#pragma once

#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include <functional>
#include <string>
#include <vector>

// A list row that is neither activatable nor selectable, holding contenu (none when null).
GtkWidget *rangee(GtkWidget *contenu);
// Whether a row of a list has its content, or waits to come near the view.
bool rangee_construite(GtkWidget *ligne);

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
// no longer wanted is destroyed. In a long list, rows beyond the first screens wait behind
// placeholders (unless an assistive technology listens), and a row's content is built when
// the row comes into view or takes the keyboard focus.
void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues);
