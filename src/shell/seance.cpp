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

// A new cancellable, cancelled when parent is (at once if it already is); the link goes
// with the child. Cancellation happens on the GUI thread only.
GCancellable *enfant(GCancellable *parent) {
    GCancellable *c = g_cancellable_new();
    if (!parent) return c;
    g_signal_connect_object(parent, "cancelled", G_CALLBACK(g_cancellable_cancel), c,
                            G_CONNECT_SWAPPED);
    if (g_cancellable_is_cancelled(parent)) g_cancellable_cancel(c);
    return c;
}

} // namespace

void seance_commencer(Etape etape, const char *jeton) {
    seance_finir();
    GCancellable *annulation = g_cancellable_new();
    A.seance = new Seance{etape, g_strdup(jeton), annulation, enfant(annulation)};
}

void seance_finir() {
    Seance *s = std::exchange(A.seance, nullptr);
    if (!s) return;
    g_cancellable_cancel(s->annulation);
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
    A.seance->ecran = enfant(A.seance->annulation);
}

GCancellable *seance_enfant() {
    return enfant(A.seance ? A.seance->annulation : nullptr);
}
