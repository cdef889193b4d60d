// The desktop notification of signed jobs that were not listed before.
#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/etat.h"
#include "shell/notification.h"

#include <cstring>

namespace {

constexpr const char *TEXTES_CHANTIER[] = {"montant", "client",  "telephone",
                                           "email",   "adresse", "signe_le"};

void longueur(GString *cle, size_t n) {
    char chiffres[24];
    int k = 0;
    do
        chiffres[k++] = char('0' + n % 10);
    while ((n /= 10) && k < 24);
    while (k)
        g_string_append_c(cle, chiffres[--k]);
}

void chaine_ou_rien(GString *cle, const char *s) {
    if (!s) {
        g_string_append_c(cle, '-');
        return;
    }
    const size_t n = strlen(s);
    g_string_append_c(cle, 's');
    longueur(cle, n);
    g_string_append_c(cle, ':');
    g_string_append_len(cle, s, gssize(n));
}

// A signed job carries no id: it is what it says. Each text is written with its length, so
// that no value can run into its neighbour, and an absent member differs from an empty one.
char *identite(JsonObject *ch) {
    GString *cle = g_string_sized_new(128);
    JsonArray *travaux = api_member_array(ch, "travaux");
    guint n = travaux ? json_array_get_length(travaux) : 0;
    longueur(cle, n);
    g_string_append_c(cle, '[');
    for (guint i = 0; i < n; i++) {
        JsonNode *t = json_array_get_element(travaux, i);
        bool texte = JSON_NODE_HOLDS_VALUE(t) && json_node_get_value_type(t) == G_TYPE_STRING;
        chaine_ou_rien(cle, texte ? json_node_get_string(t) : nullptr);
    }
    g_string_append_c(cle, ']');
    for (const char *membre : TEXTES_CHANTIER)
        chaine_ou_rien(cle, api_string(ch, membre));
    return g_string_free(cle, FALSE);
}

// Whether the job counts as new; either way it is now in the set.
bool nouveau(JsonObject *ch) {
    g_autofree char *cle = identite(ch);
    if (g_hash_table_contains(A.chantiers_vus, cle)) return false;
    g_hash_table_add(A.chantiers_vus, g_steal_pointer(&cle));
    return A.chantiers_premier_chargement == 0;
}

// seul: the new job when there is one alone, named by its client and its site.
void notifier(guint nouveaux, JsonObject *seul) {
    const char *client = api_string(seul, "client");
    const char *adresse = api_string(seul, "adresse");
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
    notification_envoyer("chantiers", T("Devis signé"), corps, "app.chantiers");
}

} // namespace

void chantiers_nouveaux(JsonArray *chantiers) {
    if (!A.chantiers_vus) return;
    // Only the jobs that get a card.
    guint n = chantiers ? MIN(json_array_get_length(chantiers), CARTES_MAX) : 0;
    guint nouveaux = 0;
    JsonObject *seul = nullptr;
    for (guint i = 0; i < n; i++) {
        JsonNode *e = json_array_get_element(chantiers, i);
        JsonObject *ch = JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr;
        if (nouveau(ch) && nouveaux++ == 0) seul = ch;
    }
    if (nouveaux > 0) notifier(nouveaux, seul);
    A.chantiers_premier_chargement = 0;
}
