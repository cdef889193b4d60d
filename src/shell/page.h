// The three pages of the main screen: the pages provide the table, the shell walks it.
//
// Invariants: a page is addressed by its entry in PAGES, never by a number. Each entry
// owns one EtatPage; its widgets point into the window's tree and are forgotten with it at
// a rebuild, the rest outlives rebuilds.
#pragma once

#include "api/api.h"

#include <cstddef>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
    // The elements listed since the main screen was shown, and whether their first load
    // after that is still to come. Null outside the process's run and for a page that
    // tells of nothing new.
    GHashTable *vus;
    gint32 premier_chargement;
    // What the advisor's review last saw of each element, for one generation of the main
    // screen: by a job request's id, its correction request; by a quote's identity, its
    // status.
    gint32 revue_generation = G_MININT32;
    std::map<std::string, std::optional<std::string>> revus;
    // The refresh of its list: the generation of the one request in flight, and of the list
    // shown; the last success of the session (what it read, its time as "%H:%M"), and
    // whether the answer after it failed. A failure leaves what a success showed.
    gint32 vol_generation = G_MININT32;
    gint32 reussite_generation = G_MININT32;
    std::optional<std::shared_ptr<const void>> reussite;
    std::string reussite_heure;
    bool echec = false;
};

struct Page {
    const char *cle;            // child of the page stack, A.page, on_nav's data
    const char *chemin;         // the list request of every refresh
    Lecture lecture;            // how its answer is read, and its callback
    const char *icone;          // of the navigation button
    const char *titre;          // the button's text and the header's title, in French
    const char *sous_titre;     // the header's subtitle, in French
    EtatPage *etat;             // its own
    GHashTable *(*vus_creer)(); // its set of elements seen; null for none
};

inline constexpr size_t NB_PAGES = 3;

// In the navigation's order; a key that is none of them shows the last page's titles.
extern const Page PAGES[NB_PAGES];
// Its entries, for the code that means one of them (the pages' own, and the tests).
extern const Page &PAGE_OFFRES;
extern const Page &PAGE_DEVIS;
extern const Page &PAGE_CHANTIERS;

// The sets of elements seen, for the process's run.
void pages_ouvrir();
void pages_fermer();
// The main screen is shown: every page's next load is its first.
void pages_recommencer();
