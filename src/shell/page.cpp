/*
 * Rearms each page's two first-load flags and empties its seen set; revus is kept.
 */
#include "shell/page.h"

#include "shell/corvane_window.h"

void pages_recommencer(Fenetre &f) {
    for (const Page &p : PAGES) {
        EtatPage &e = etat_page(f, p);
        e.premier.recommencer();
        e.premier_revue.recommencer();
        if (e.vus) g_hash_table_remove_all(e.vus);
    }
}
