#include "shell/page.h"

void pages_ouvrir() {
    for (const Page &p : PAGES)
        if (p.vus_creer) p.etat->vus = p.vus_creer();
}

void pages_fermer() {
    for (const Page &p : PAGES)
        g_clear_pointer(&p.etat->vus, g_hash_table_destroy);
}

void pages_recommencer() {
    for (const Page &p : PAGES) {
        p.etat->premier.recommencer();
        p.etat->premier_revue.recommencer();
        if (p.etat->vus) g_hash_table_remove_all(p.etat->vus);
    }
}
