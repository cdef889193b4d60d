#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/page.h"
#include "shell/relance.h"
#include "shell/session.h"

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

void fait(GtkWidget *meta, const char *intitule, const char *valeur) {
    g_autofree char *texte = i18n_legende(T(intitule), valeur && *valeur ? valeur : "—");
    meta_texte(meta, texte);
}

// What a sighted artisan reads first: the place, the amount, the status.
char *nom_devis(const Devis &d) {
    return nom_carte({texte_c(d.lieu), texte_c(d.montant), texte_c(d.statut_label)});
}

// The parts of a quote's card that its record fills, on the card.
struct CarteDevis {
    GtkWidget *travaux, *lieu, *montant, *statut, *demarrage, *duree, *motif;
    const char *classe;
};

CarteDevis &parties(GtkWidget *c) {
    return *static_cast<CarteDevis *>(g_object_get_data(G_OBJECT(c), "carte-devis"));
}

GtkWidget *carte_devis_creer() {
    auto *k = new CarteDevis{};
    GtkWidget *gauche = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(gauche, k->travaux = chips({}));
    pack(gauche, k->lieu = meta("mark-location-symbolic", nullptr, T("Lieu")));

    GtkWidget *droite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pack(droite, k->montant = montant({}, 1.0));
    k->classe = "pill-neutre";
    GtkWidget *statut = k->statut = pill(nullptr, k->classe);
    gtk_widget_set_halign(statut, GTK_ALIGN_END);
    pack(droite, statut);

    GtkWidget *c = carte(gauche, droite);
    GtkWidget *faits = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(faits, k->demarrage = meta("alarm-symbolic", nullptr));
    pack(faits, k->duree = meta("preferences-system-time-symbolic", nullptr));
    pack(c, faits);
    g_object_set_data_full(G_OBJECT(c), "carte-devis", k,
                           [](gpointer p) { delete static_cast<CarteDevis *>(p); });
    return c;
}

void carte_devis_remplir(GtkWidget *c, const Devis &d) {
    CarteDevis &k = parties(c);
    chips_remplir(k.travaux, d.travaux);
    meta_texte(k.lieu, texte_c(d.lieu));
    label_texte(k.montant, texte_c(d.montant));
    label_texte(k.statut, texte_c(d.statut_label));
    const char *classe_pill = classe_statut(texte_c(d.statut));
    if (strcmp(classe_pill, k.classe) != 0) {
        GtkStyleContext *style = gtk_widget_get_style_context(k.statut);
        gtk_style_context_remove_class(style, k.classe);
        gtk_style_context_add_class(style, classe_pill);
        k.classe = classe_pill;
    }
    fait(k.demarrage, "Démarrage", texte_c(d.demarrage));
    fait(k.duree, "Durée des travaux", texte_c(d.duree));

    // An empty reason still shows its banner: only its absence hides it, and empties it.
    // The banner is the label itself: it has no icon and no caption.
    if (d.motif && !k.motif) pack(c, k.motif = texte_carte(d.motif->c_str(), "banniere-alerte"));
    if (k.motif) {
        texte_carte_remplir(k.motif, d.motif ? d.motif->c_str() : nullptr);
        gtk_widget_set_visible(k.motif, d.motif.has_value());
    }
    g_autofree char *nom = nom_devis(d);
    carte_accessible(c, nom, d.motif ? k.motif : nullptr);
}

constexpr Genre GENRE_DEVIS{carte_devis_creer, remplir_de<Devis, carte_devis_remplir>};

} // namespace

void devis_recus(Resultat<DevisLus> *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    if (!liste_recue(f, PAGE_DEVIS, resp)) return;
    bool garder = false;
    const auto lu = liste_lue(f, PAGE_DEVIS, resp, &garder);
    // A failure leaves the quotes shown, under the notice.
    if (garder) return;
    const DevisLus devis = lu ? *lu : nullptr;
    liste_remplir<Devis, GENRE_DEVIS, nom_devis>(f, PAGE_DEVIS, devis,
                                                 {"document-send-symbolic",
                                                  "Aucun devis envoyé pour l’instant.",
                                                  "Vos devis et leur statut apparaîtront ici."});
    // A failed answer, or one without its list, says nothing of the quotes.
    if (devis) devis_revus(f, *devis);
}
