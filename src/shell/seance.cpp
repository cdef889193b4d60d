#include "shell/seance.h"

#include "shell/etat.h"

#include <utility>

namespace {

// None of the screen's list requests will answer; what its lists show is of no screen yet.
// A session's end also takes its last successes.
void pages_oublier(bool seance) {
    for (const Page &p : PAGES) {
        EtatPage &e = *p.etat;
        e.en_vol = false;
        e.reussite_montree = false;
        if (!seance) continue;
        e.reussite.reset();
        e.reussite_heure.clear();
    }
}

} // namespace

void seance_commencer(Etape etape, const char *jeton) {
    seance_finir();
    A.seance = new Seance{etape, g_strdup(jeton), g_cancellable_new(), g_cancellable_new()};
}

void seance_finir() {
    Seance *s = std::exchange(A.seance, nullptr);
    if (!s) return;
    g_cancellable_cancel(s->annulation);
    g_cancellable_cancel(s->ecran);
    pages_oublier(true);
    g_object_unref(s->annulation);
    g_object_unref(s->ecran);
    g_free(s->jeton);
    delete s;
}

const char *seance_jeton() {
    return A.seance ? A.seance->jeton : nullptr;
}

Porteur porteur() {
    if (!A.seance) return {};
    return {A.seance->jeton, A.seance->annulation};
}

Porteur porteur_ecran() {
    if (!A.seance) return {};
    return {A.seance->jeton, A.seance->ecran};
}

GCancellable *ecran_annulation() {
    return A.seance ? A.seance->ecran : nullptr;
}

void ecran_recommencer() {
    pages_oublier(false);
    if (!A.seance) return;
    g_cancellable_cancel(A.seance->ecran);
    g_object_unref(A.seance->ecran);
    A.seance->ecran = g_cancellable_new();
}
