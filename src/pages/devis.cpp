#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/navigation.h"
#include "shell/page.h"
#include "shell/relance.h"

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

// What a sighted artisan reads first: the place, the amount, the status.
char *nom_devis(const Devis &d) {
    return nom_carte({texte_c(d.lieu), texte_c(d.montant), texte_c(d.statut_label)});
}

GtkWidget *carte_devis(const Devis &d) {
    GtkWidget *gauche = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(gauche, chips(d.travaux));
    pack(gauche, meta("mark-location-symbolic", texte_c(d.lieu), T("Lieu")));

    GtkWidget *droite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(droite, montant(d.montant, 1.0));
    GtkWidget *statut = pill(texte_c(d.statut_label), classe_statut(texte_c(d.statut)));
    gtk_widget_set_halign(statut, GTK_ALIGN_END);
    pack(droite, statut);

    GtkWidget *c = carte(gauche, droite);
    GtkWidget *faits = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(faits, fait("alarm-symbolic", "Démarrage", texte_c(d.demarrage)));
    pack(faits, fait("preferences-system-time-symbolic", "Durée des travaux", texte_c(d.duree)));
    pack(c, faits);

    // An empty reason still shows its banner: only its absence hides it.
    // The banner is the label itself: it has no icon and no caption.
    GtkWidget *motif = d.motif ? texte_carte(d.motif->c_str(), "banniere-alerte") : nullptr;
    if (motif) pack(c, motif);
    g_autofree char *nom = nom_devis(d);
    carte_accessible(c, nom, motif);
    return c;
}

} // namespace

void devis_recus(Response *resp, gpointer tag) {
    if (!liste_recue(PAGE_DEVIS, resp, tag)) return;
    bool garder = false;
    const Lu *lu = liste_lue(PAGE_DEVIS, resp, &garder);
    // A failure leaves the quotes shown, under the notice.
    if (garder) return;
    const auto &devis = lu ? lu->devis : nullptr;
    liste_remplir<Devis, carte_devis, nom_devis>(PAGE_DEVIS, devis,
                                                 {"document-send-symbolic",
                                                  "Aucun devis envoyé pour l’instant.",
                                                  "Vos devis et leur statut apparaîtront ici."});
    // A failed answer, or one without its list, says nothing of the quotes.
    if (devis) devis_revus(*devis);
}
