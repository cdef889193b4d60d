#include "shell/actualisation.h"

#include "api/api.h"
#include "shell/etat.h"
#include "shell/occupation.h"
#include "shell/relance.h"
#include "shell/seance.h"

void rafraichir() {
    if (!seance_jeton() || !A.connecte) return;
    relance_annuler();
    for (const Page &p : PAGES) {
        // Its answer is on the way: a second request would only race it.
        if (p.etat->en_vol) continue;
        p.etat->en_vol = true;
        occupe(TRUE);
        api_get_async(porteur_ecran(), p.chemin, p.lecture, nullptr);
    }
}

gboolean tic(gpointer) {
    rafraichir();
    return G_SOURCE_CONTINUE;
}

void on_actualiser() {
    rafraichir();
}
