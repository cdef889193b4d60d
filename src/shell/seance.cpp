#include "shell/seance.h"

#include "shell/corvane_window.h"

#include <utility>

namespace {

// None of the screen's list requests will answer; what its lists show is of no screen yet.
// A session's end also takes its last successes.
void pages_oublier(Fenetre &f, bool seance) {
    for (const Page &p : PAGES) {
        EtatPage &e = etat_page(f, p);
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

void seance_commencer(Fenetre &f, Etape etape, const char *jeton) {
    seance_finir(f);
    GCancellable *annulation = g_cancellable_new();
    f.seance = new Seance{etape, g_strdup(jeton), annulation, enfant(annulation)};
}

void seance_finir(Fenetre &f) {
    Seance *s = std::exchange(f.seance, nullptr);
    if (!s) return;
    g_cancellable_cancel(s->annulation);
    pages_oublier(f, true);
    g_object_unref(s->annulation);
    g_object_unref(s->ecran);
    g_free(s->jeton);
    delete s;
}

const char *seance_jeton(const Fenetre &f) {
    return f.seance ? f.seance->jeton : nullptr;
}

Porteur porteur(const Fenetre &f) {
    if (!f.seance) return {};
    return {f.seance->jeton, f.seance->annulation};
}

Porteur porteur_ecran(const Fenetre &f) {
    if (!f.seance) return {};
    return {f.seance->jeton, f.seance->ecran};
}

GCancellable *ecran_annulation(const Fenetre &f) {
    return f.seance ? f.seance->ecran : nullptr;
}

void ecran_recommencer(Fenetre &f) {
    pages_oublier(f, false);
    if (!f.seance) return;
    g_cancellable_cancel(f.seance->ecran);
    g_object_unref(f.seance->ecran);
    f.seance->ecran = enfant(f.seance->annulation);
}

GCancellable *seance_enfant(const Fenetre &f) {
    return enfant(f.seance ? f.seance->annulation : nullptr);
}
