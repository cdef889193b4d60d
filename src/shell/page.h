// The three pages of the main screen: the pages provide the table, the shell walks it.
//
// Invariants: a page is addressed by its entry in PAGES, never by a number. Each window
// holds one EtatPage per entry (etat_page); its widgets point into the window's tree and are
// forgotten with it at a rebuild, the rest outlives rebuilds.
#pragma once

#include "api/api.h"

#include <cstddef>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The first successful answer since the main screen was shown: a notifier only takes note
// of what it lists. Each notifier keeps its own.
class PremierChargement {
  public:
    // Whether this answer is the first; either way, the next one is not.
    bool passer() { return std::exchange(premier_, false); }
    void recommencer() { premier_ = true; }
    bool attendu() const { return premier_; }

  private:
    bool premier_ = true;
};

// The page's widgets in the window's tree.
struct VuePage {
    GtkWidget *nav;        // its navigation button
    GtkWidget *compteur;   // the button's badge
    GtkWidget *liste;      // its list of cards
    GtkWidget *avis;       // above the list: the last refresh failed
    GtkWidget *avis_texte; // its reason
    GtkWidget *avis_heure; // the time of the last success
};

struct EtatPage {
    VuePage vue;
    // The elements listed since the main screen was shown, and its first load. Null for a
    // page that tells of nothing new.
    GHashTable *vus;
    PremierChargement premier;
    // What the advisor's review last saw of each element since the main screen was shown:
    // by a job request's id, its correction request; by a quote's identity, its status.
    PremierChargement premier_revue;
    std::map<std::string, std::optional<std::string>> revus;
    // The refresh of its list: whether its one request is in flight, and whether the list
    // shows a success on this screen; the last success of the session (what it read, its
    // time as "%H:%M"), and whether the answer after it failed. A failure leaves what a
    // success showed.
    bool en_vol = false;
    bool reussite_montree = false;
    std::optional<std::shared_ptr<const void>> reussite;
    std::string reussite_heure;
    bool echec = false;
};

struct Page {
    const char *cle;            // child of the page stack, Fenetre::page, on_nav's data
    const char *chemin;         // the list request of every refresh
    Lecture lecture;            // how its answer is read, and its callback
    const char *icone;          // of the navigation button
    const char *titre;          // the button's text and the header's title, in French
    const char *sous_titre;     // the header's subtitle, in French
    GHashTable *(*vus_creer)(); // its set of elements seen; null for none
};

inline constexpr size_t NB_PAGES = 3;

// In the navigation's order; a key that is none of them shows the last page's titles.
extern const Page PAGES[NB_PAGES];
// Its entries, for the code that means one of them (the pages' own, and the tests).
extern const Page &PAGE_OFFRES;
extern const Page &PAGE_DEVIS;
extern const Page &PAGE_CHANTIERS;

struct Fenetre;
// The main screen of f is shown: every page's next load is its first.
void pages_recommencer(Fenetre &f);
