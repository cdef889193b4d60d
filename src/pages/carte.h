// What the three lists share: the card's frame, the badge, the names screen readers say and
// bringing a list to what an answer shows.
#pragma once

#include "api/api.h"
#include "kit/liste.h"
#include "shell/corvane_window.h"
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include <algorithm>
#include <initializer_list>

// A card (vertical box, class "carte") whose top row holds debut, expanding, and fin at
// the row's end.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin);

// The page's badge: the count, shown only when there is something.
void badge_compter(Fenetre &f, const Page &p, guint n);

// A wrapping text of a card. Its minimum width is a few words rather than one character,
// which GTK would otherwise measure by laying the whole text out at width 0; every card
// holds fixed texts wider than that minimum, so the card looks the same.
GtkWidget *texte_carte(const char *texte, const char *classe);
// A new text in a label that texte_carte made.
void texte_carte_remplir(GtkWidget *l, const char *texte);

// The amount exactly as received (empty when absent), in large type.
GtkWidget *montant(const Chaine &montant, float xalign);

// What a screen reader says of the row that holds carte: nom, then the text of description
// (a label of the card; none when null). Set on the row the card is in now, or joins later,
// each time the card is filled.
void carte_accessible(GtkWidget *carte, const char *nom, GtkWidget *description);

// What a screen reader says for a card: the parts that are there, joined by ", ".
char *nom_carte(std::initializer_list<const char *> parties);
// The trades of an element, joined by ", "; null when there are none.
char *nom_travaux(const Travaux &travaux);

// Cards a list shows at most: far beyond a real answer (a few hundred), and what keeps a
// hostile one from taking gigabytes of widgets. The badge counts the cards shown.
inline constexpr guint CARTES_MAX = 5000;

struct EtatVide {
    const char *icone;
    const char *titre;
    const char *texte;
};

// The end of liste_remplir: the empty state when nothing is wanted, the rows, the badge.
void liste_remplir_fin(Fenetre &f, const Page &p, GtkWidget *liste, std::vector<Voulue> &voulues,
                       const EtatVide &vide);

// Brings the page's list to the elements of a successful answer (null for none, or a
// failed one): one read-only row per element, its card of kind genre, or the empty state;
// then the badge. nom gives each row's name for screen readers.
template <typename T, const Genre &genre, char *(*nom)(const T &)>
void liste_remplir(Fenetre &f, const Page &p, const std::shared_ptr<const std::vector<T>> &elements,
                   const EtatVide &vide) {
    GtkWidget *liste = etat_page(f, p).vue.liste;
    if (!liste) return;
    const size_t n = elements ? std::min<size_t>(elements->size(), CARTES_MAX) : 0;
    std::vector<Voulue> voulues;
    voulues.reserve(n ? n : 1);
    for (size_t k = 0; k < n; k++) {
        const T &e = (*elements)[k];
        voulues.push_back({cle_carte(e.identite), {}, {}, nom_de<T, nom>, &e, &genre, elements});
    }
    liste_remplir_fin(f, p, liste, voulues, vide);
}
