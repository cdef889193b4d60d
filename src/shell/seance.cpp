#include "shell/seance.h"

#include "shell/etat.h"

#include <utility>

void seance_commencer(Etape etape, const char *jeton) {
    seance_finir();
    A.seance = new Seance{etape, g_strdup(jeton), g_cancellable_new()};
}

void seance_finir() {
    Seance *s = std::exchange(A.seance, nullptr);
    if (!s) return;
    g_cancellable_cancel(s->annulation);
    // None of its list requests will answer.
    for (const Page &p : PAGES)
        p.etat->vol_generation = G_MININT32;
    g_object_unref(s->annulation);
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
