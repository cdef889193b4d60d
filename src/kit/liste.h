// A list box that shows what the last answer wants, keeping the rows that show the same, and
// whose rows are never selected: its accessible offers no selection, so that a screen reader
// does not call every row "not selected".
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A new list, empty: a GtkListBox, the only kind of list liste_accorder brings to an answer.
GtkWidget *liste_nouvelle();

// A kind of card that a list reuses, as a list view recycles its rows: a card that leaves
// the view goes to the next row of its kind to build (or waits in its list's reserve for
// it), which fills it again.
struct Genre {
    // A card of the kind, before any filling.
    GtkWidget *(*creer)();
    // Fills a card of the kind, new or used before and possibly on show, with the record
    // objet: every text, every part and every name that depends on the record.
    void (*remplir)(GtkWidget *carte, const void *objet);
};

// The cards of a kind that a list keeps in reserve at most: more than the screens around
// the view that it keeps built hold.
inline constexpr size_t CARTES_EN_RESERVE = 40;

// Cards liste has created so far, reused ones not counted again.
size_t cartes_creees(GtkWidget *liste);

// One row an answer shows. Two rows with the same key look the same, so a row already on
// show with that key is kept; fabrique builds the row's content when none is, possibly
// later, once the answer is gone. A row of a kind (genre) has its card filled from objet
// instead, as long as garde keeps it; that card may go back to the reserve once out of view.
struct Voulue {
    std::string cle;
    std::function<GtkWidget *()> fabrique;
    // What a screen reader says for the row, given when the row is made, built or not:
    // nom, or nom_de(objet), worked out only for a row that is made. objet is the record
    // that fabrique keeps.
    std::string nom;
    char *(*nom_de)(const void *) = nullptr;
    const void *objet = nullptr;
    const Genre *genre = nullptr;
    std::shared_ptr<const void> garde = {};
};

// remplir, on a record of type T, as a Genre's remplir.
template <typename T, void (*remplir)(GtkWidget *, const T &)>
void remplir_de(GtkWidget *carte, const void *objet) {
    remplir(carte, *static_cast<const T *>(objet));
}

// nom, on a record of type T, as a Voulue's nom_de.
template <typename T, char *(*nom)(const T &)> char *nom_de(const void *objet) {
    return nom(*static_cast<const T *>(objet));
}

// The key of a card: what it is built from, the element's identity and whatever else the
// page passes.
std::string cle_carte(const std::string &identite, const char *contexte = "");
// A state row (etat_vide) as a wanted row.
Voulue voulue_etat(const char *icone, const char *titre, const char *texte);
// The content of a card built from element by carte, which may run long after the answer:
// the row keeps the list that holds element, garde.
template <typename T, typename Carte>
std::function<GtkWidget *()> fabrique_de(std::shared_ptr<const void> garde, const T &element,
                                         Carte carte) {
    return [garde = std::move(garde), e = &element, carte] { return carte(*e); };
}

// Brings the list to exactly the rows wanted, in their order: a kept row keeps its
// widgets (focus and scroll position with them), a new one is built and shown alone, a row
// no longer wanted is destroyed. In a long list, rows beyond the first screens wait behind
// placeholders (unless an assistive technology listens), and a row's content is built when
// the row comes into view or takes the keyboard focus.
void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues);
