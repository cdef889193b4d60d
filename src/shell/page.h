// The three pages of the main screen: the pages provide the table, the shell walks it.
#pragma once

#include "api/api.h"

// The index is shared by A.nav, A.compteurs, A.listes, the page stack and the list requests.
enum IndexPage : int { PAGE_OFFRES, PAGE_DEVIS, PAGE_CHANTIERS, NB_PAGES };

struct Page {
    const char *cle;        // child of the page stack, A.page, on_nav's data
    const char *chemin;     // the list request of every refresh
    ApiCallback rappel;     // its answer's callback
    const char *icone;      // of the navigation button
    const char *titre;      // the button's text and the header's title, in French
    const char *sous_titre; // the header's subtitle, in French
};

// In index order; a key that is none of them shows the last page's titles.
extern const Page PAGES[NB_PAGES];
