#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/navigation.h"
#include "shell/page.h"

#include <cstring>

namespace {

struct Statut {
    const char *code;
    const char *classe;
};

// Compared exactly: a code in another case is an unknown status, still waiting.
constexpr Statut STATUTS[] = {
    {"valide", "pill-ok"},     {"signe", "pill-ok"},          {"a_corriger", "pill-alerte"},
    {"refuse", "pill-alerte"}, {"non_retenu", "pill-neutre"},
};

const char *classe_statut(const char *code) {
    if (!code) return "pill-neutre";
    for (const Statut &s : STATUTS)
        if (strcmp(s.code, code) == 0) return s.classe;
    return "pill-attente";
}

GtkWidget *fait(const char *icone, const char *intitule, const char *valeur) {
    g_autofree char *texte = i18n_legende(T(intitule), valeur && *valeur ? valeur : "—");
    return meta(icone, texte);
}

GtkWidget *carte_devis(JsonObject *d) {
    GtkWidget *gauche = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(gauche, chips(d));
    pack(gauche, meta("mark-location-symbolic", api_string(d, "lieu"), T("Lieu")));

    GtkWidget *droite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(droite, montant(d, 1.0));
    GtkWidget *statut = pill(api_string(d, "statut_label"), classe_statut(api_string(d, "statut")));
    gtk_widget_set_halign(statut, GTK_ALIGN_END);
    pack(droite, statut);

    GtkWidget *c = carte(gauche, droite);
    GtkWidget *faits = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(faits, fait("alarm-symbolic", "Démarrage", api_string(d, "demarrage")));
    pack(faits,
         fait("preferences-system-time-symbolic", "Durée des travaux", api_string(d, "duree")));
    pack(c, faits);

    // An empty reason still shows its banner: only its absence hides it.
    // The banner is the label itself: it has no icon and no caption.
    if (const char *motif = api_string(d, "motif")) pack(c, texte_carte(motif, "banniere-alerte"));
    return c;
}

char *nom_devis(JsonObject *d) {
    return nom_carte(
        {api_string(d, "lieu"), api_string(d, "montant"), api_string(d, "statut_label")});
}

} // namespace

void devis_recus(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
    liste_remplir(PAGE_DEVIS, resp, "devis", carte_devis, nom_devis,
                  {"document-send-symbolic", "Aucun devis envoyé pour l’instant.",
                   "Vos devis et leur statut apparaîtront ici."});
    // A failed answer, or one without its list, says nothing of the quotes.
    JsonObject *o = resp->status == 200 ? api_object(resp) : nullptr;
    if (JsonArray *devis = api_member_array(o, "devis")) devis_revus(devis);
}
