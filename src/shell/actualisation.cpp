#include "shell/actualisation.h"

#include "api/api.h"
#include "shell/etat.h"
#include "shell/occupation.h"
#include "shell/relance.h"
#include "shell/seance.h"

void rafraichir() {
    if (!seance_jeton() || !A.connecte) return;
    relance_annuler();
    gpointer tag = GINT_TO_POINTER(A.generation);
    for (const Page &p : PAGES) {
        // Its answer is on the way: a second request would only race it.
        if (p.etat->vol_generation == A.generation) continue;
        p.etat->vol_generation = A.generation;
        occupe(TRUE);
        api_get_async(porteur(), p.chemin, p.rappel, tag);
    }
}

gboolean tic(gpointer) {
    rafraichir();
    return G_SOURCE_CONTINUE;
}

void on_actualiser() {
    rafraichir();
}
