// The desktop notification of signed jobs that were not listed before.
#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/notification.h"
#include "shell/toast.h"

#include <algorithm>

namespace {

// Whether the job counts as new; either way it is now in the set. A signed job carries no
// id: it is what it says, its identity.
bool nouveau(EtatPage &e, const Chantier &ch, bool premier) {
    if (g_hash_table_contains(e.vus, ch.identite.c_str())) return false;
    g_hash_table_add(e.vus, g_strdup(ch.identite.c_str()));
    return !premier;
}

// seul: the new job when there is one alone, named by its client and its site.
void notifier(Fenetre &f, guint nouveaux, const Chantier *seul) {
    const char *client = seul ? texte_c(seul->client) : nullptr;
    const char *adresse = seul ? texte_c(seul->adresse) : nullptr;
    g_autofree char *corps = nullptr;
    if (nouveaux > 1)
        corps = g_strdup_printf(T("%d clients ont signé vos devis."), static_cast<int>(nouveaux));
    else if (client && *client && adresse && *adresse) {
        // Bounded like a label's text, and valid UTF-8 as D-Bus requires.
        g_autofree char *nom =
            i18n_isoler(texte_borne(client, LIGNE_MAX, LIGNE_SAUTS, false).c_str());
        g_autofree char *lieu =
            i18n_isoler(texte_borne(adresse, LIGNE_MAX, LIGNE_SAUTS, false).c_str());
        corps = g_strdup_printf(T("%s a signé votre devis — %s"), nom, lieu);
    } else
        corps = g_strdup(T("Un client a signé votre devis."));
    notification_envoyer(f.fenetre, "chantiers", T("Devis signé"), corps, "app.chantiers");
    g_autofree char *dit = g_strdup_printf("%s. %s", T("Devis signé"), corps);
    annonce(f, dit);
}

} // namespace

void chantiers_nouveaux(Fenetre &f, const std::vector<Chantier> *chantiers) {
    EtatPage &e = etat_page(f, PAGE_CHANTIERS);
    if (!e.vus) return;
    const bool premier = e.premier.passer();
    // Only the jobs that get a card.
    const size_t n = chantiers ? std::min<size_t>(chantiers->size(), CARTES_MAX) : 0;
    guint nouveaux = 0;
    const Chantier *seul = nullptr;
    for (size_t i = 0; i < n; i++) {
        const Chantier &ch = (*chantiers)[i];
        if (nouveau(e, ch, premier) && nouveaux++ == 0) seul = &ch;
    }
    if (nouveaux > 0) notifier(f, nouveaux, seul);
}
