#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/accessible.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/brouillon.h"
#include "shell/erreur.h"
#include "shell/notification.h"
#include "shell/relance.h"
#include "shell/actualisation.h"
#include "shell/session.h"
#include "shell/toast.h"

#include <algorithm>

// The id rides in the buttons' user data and in its page's set of ids seen.
static_assert(sizeof(gintptr) >= sizeof(gint64), "a job request's id must fit in a pointer");

namespace {

// The banner, and its text in *texte_ou.
GtkWidget *banniere_correction(const char *correction, GtkWidget **texte_ou) {
    GtkWidget *banniere = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    classe(banniere, "banniere-alerte");
    pack(banniere, icone("dialog-warning-symbolic", 16));
    g_autofree char *texte = i18n_suivi(T("Correction demandée :"), correction);
    *texte_ou = texte_carte(texte, nullptr);
    pack_expand(banniere, *texte_ou);
    return banniere;
}

char *demarrage_de(const Offre &o) {
    const char *delai = texte_c(o.delai);
    return i18n_legende(T("Démarrage"), delai && *delai ? delai : T("non précisé"));
}

// What a sighted artisan reads first: the trades, the place, the start, the date received.
char *nom_offre(const Offre &o) {
    g_autofree char *travaux = nom_travaux(o.travaux);
    g_autofree char *demarrage = demarrage_de(o);
    const char *recu = texte_c(o.recu_le);
    g_autofree char *reception = recu && *recu ? i18n_suivi(T("Reçu le"), recu) : nullptr;
    return nom_carte({travaux, texte_c(o.lieu), demarrage, reception});
}

// The parts of a job request's card that its record fills, on the card; the optional ones
// null until a record has them, then hidden while the record has none.
struct CarteOffre {
    GtkWidget *travaux, *lieu, *demarrage, *reception, *description, *banniere, *correction,
        *actions, *envoyer, *refuser;
};

CarteOffre &parties(GtkWidget *c) {
    return *static_cast<CarteOffre *>(g_object_get_data(G_OBJECT(c), "carte-offre"));
}

GtkWidget *carte_offre_creer() {
    auto *k = new CarteOffre{};
    GtkWidget *boite =
        carte(k->travaux = chips({}), pill(T("Projet qualifié par un conseiller"), "pill-neutre"));

    GtkWidget *metas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(metas, k->lieu = meta("mark-location-symbolic", "", T("Lieu")));
    pack(metas, k->demarrage = meta("alarm-symbolic", nullptr));
    pack(metas, k->reception = meta("x-office-calendar-symbolic", nullptr));
    pack(boite, metas);

    GtkWidget *actions = k->actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget *envoyer = k->envoyer =
        bouton(T("Envoyer mon devis"), "document-send-symbolic", "btn-primaire");
    pack(actions, envoyer);
    pack(boite, actions, 2);
    g_object_set_data_full(G_OBJECT(boite), "carte-offre", k,
                           [](gpointer p) { delete static_cast<CarteOffre *>(p); });
    return boite;
}

// A button's id, for its handler: the card it is on shows another job request now and then.
void relier(GtkWidget *b, void (*rappel)(GtkButton *, gpointer), gpointer id) {
    g_signal_handlers_disconnect_matched(b, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(rappel), nullptr);
    g_signal_connect(b, "clicked", G_CALLBACK(rappel), id);
}

// An element that is not an object still gets a card, with the defaults.
void carte_offre_remplir(GtkWidget *boite, const Offre &o, bool valide) {
    CarteOffre &k = parties(boite);
    const bool id_sur = o.id_sur;
    gpointer id = reinterpret_cast<gpointer>(static_cast<gintptr>(o.id));
    const char *lieu = texte_c(o.lieu);
    const char *recu = texte_c(o.recu_le);
    const char *description = texte_c(o.description);
    const char *correction = texte_c(o.correction);

    chips_remplir(k.travaux, o.travaux);
    meta_texte(k.lieu, lieu ? lieu : "");
    g_autofree char *demarrage = demarrage_de(o);
    meta_texte(k.demarrage, demarrage);
    g_autofree char *reception = i18n_suivi(T("Reçu le"), recu);
    meta_texte(k.reception, reception);

    // After the metas, the description, then the correction; a part the record lacks is
    // hidden, and emptied.
    int place = 2;
    if (description && !k.description) {
        GtkWidget *l = k.description = texte_carte(description, "description");
        gtk_label_set_selectable(GTK_LABEL(l), TRUE);
        pack(boite, l);
        gtk_box_reorder_child(GTK_BOX(boite), l, place);
    }
    if (k.description) {
        texte_carte_remplir(k.description, description);
        gtk_widget_set_visible(k.description, description != nullptr);
        place++;
    }
    g_autofree char *texte =
        correction ? i18n_suivi(T("Correction demandée :"), correction) : nullptr;
    if (correction && !k.banniere) {
        pack(boite, k.banniere = banniere_correction(correction, &k.correction));
        gtk_box_reorder_child(GTK_BOX(boite), k.banniere, place);
        gtk_widget_show_all(k.banniere);
    }
    if (k.banniere) {
        texte_carte_remplir(k.correction, texte);
        gtk_widget_set_visible(k.banniere, correction != nullptr);
    }
    GtkWidget *texte_correction = correction ? k.correction : nullptr;

    GtkWidget *envoyer = k.envoyer;
    bouton_intitule(envoyer, correction ? T("Corriger mon devis") : T("Envoyer mon devis"));
    relier(envoyer, ouvrir_devis, id);
    gtk_widget_set_sensitive(envoyer, valide && id_sur);
    // The correction is what there is to correct: said with the button too.
    decrire(envoyer, texte_correction);
    if (o.sans_devis && !k.refuser) {
        k.refuser = bouton(T("Décliner"), nullptr, "btn-secondaire");
        gtk_widget_show_all(k.refuser);
        pack(k.actions, k.refuser);
    }
    if (k.refuser) {
        relier(k.refuser, decliner, id);
        gtk_widget_set_sensitive(k.refuser, id_sur);
        gtk_widget_set_visible(k.refuser, o.sans_devis);
    }
    // What the dialogs opened from the card say they are about.
    g_autofree char *travaux = nom_travaux(o.travaux);
    g_autofree char *sujet = nom_carte({travaux, lieu});
    g_object_set_data_full(G_OBJECT(boite), "sujet", g_strdup(sujet), g_free);
    g_object_set_data(G_OBJECT(boite), "offre", id);
    g_autofree char *nom = nom_offre(o);
    carte_accessible(boite, nom, texte_correction);
}

// The account's validation decides the send button's sensitivity: a kind each, one card.
void remplir_valide(GtkWidget *c, const void *o) {
    carte_offre_remplir(c, *static_cast<const Offre *>(o), true);
}
void remplir_en_verification(GtkWidget *c, const void *o) {
    carte_offre_remplir(c, *static_cast<const Offre *>(o), false);
}
constexpr Genre OFFRE_VALIDE{carte_offre_creer, remplir_valide};
constexpr Genre OFFRE_EN_VERIFICATION{carte_offre_creer, remplir_en_verification};

void notifier(Fenetre &f, guint nouveaux) {
    g_autofree char *corps =
        nouveaux == 1 ? g_strdup(T("Un nouveau projet correspond à votre activité."))
                      : g_strdup_printf(T("%d nouveaux projets correspondent à votre activité."),
                                        static_cast<int>(nouveaux));
    notification_envoyer(f.fenetre, "offres", T("Nouvel appel d’offres"), corps, nullptr);
    g_autofree char *dit = g_strdup_printf("%s. %s", T("Nouvel appel d’offres"), corps);
    annonce(f, dit);
}

// Whether the id counts as new; either way it is now in the set.
bool nouvelle(EtatPage &e, gint64 id, bool premier) {
    if (!e.vus) return false;
    gpointer cle = reinterpret_cast<gpointer>(static_cast<gintptr>(id));
    if (g_hash_table_contains(e.vus, cle)) return false;
    g_hash_table_add(e.vus, cle);
    return !premier;
}

} // namespace

char *offre_sujet(Fenetre &f, GtkWidget *depuis, gint64 id) {
    for (GtkWidget *w = depuis; w; w = gtk_widget_get_parent(w))
        if (auto *sujet = static_cast<const char *>(g_object_get_data(G_OBJECT(w), "sujet")))
            return g_strdup(sujet);
    GtkWidget *liste = etat_page(f, PAGE_OFFRES).vue.liste;
    if (!liste) return nullptr;
    gpointer cle = reinterpret_cast<gpointer>(static_cast<gintptr>(id));
    g_autoptr(GList) rangees = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *r = rangees; r; r = r->next) {
        GtkWidget *carte = GTK_IS_BIN(r->data) ? gtk_bin_get_child(GTK_BIN(r->data)) : nullptr;
        if (carte && g_object_get_data(G_OBJECT(carte), "sujet") &&
            g_object_get_data(G_OBJECT(carte), "offre") == cle)
            return g_strdup(static_cast<const char *>(g_object_get_data(G_OBJECT(carte), "sujet")));
    }
    return nullptr;
}

void offres_recues(Resultat<OffresLues> *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    if (!liste_recue(f, PAGE_OFFRES, resp)) return;
    EtatPage &e = etat_page(f, PAGE_OFFRES);
    GtkWidget *liste = e.vue.liste;
    if (!liste) return;
    std::vector<Voulue> voulues;

    const bool deja = e.echec;
    bool garder = false;
    const auto lu = liste_lue(f, PAGE_OFFRES, resp, &garder);
    if (garder) return;
    const ListeOffres *o = lu ? lu->get() : nullptr;
    if (!o) {
        g_autofree char *message = message_erreur(resp);
        voulues.push_back(voulue_etat("network-error-symbolic", T("Connexion impossible"),
                                      message ? message : ""));
        liste_accorder(liste, voulues);
        // Said when the failure begins, not at every retry.
        if (GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(liste), 0); r && !deja)
            annoncer(GTK_WIDGET(r));
        return;
    }

    const bool valide = o->valide;
    if (!valide) {
        const char *statut = texte_c(o->statut);
        g_autofree char *legende = i18n_legende(T("Statut du compte"), statut);
        g_autofree char *notice = g_strdup_printf(
            "%s. %s", legende, T("Nous vérifions votre SIRET et votre assurance sous 24 h."));
        voulues.push_back(voulue_etat("emblem-synchronizing-symbolic",
                                      T("Compte en cours de vérification"), notice));
    }

    const guint n = static_cast<guint>(std::min<size_t>(o->offres.size(), CARTES_MAX));
    if (valide && n == 0)
        voulues.push_back(voulue_etat(
            "mail-read-symbolic", T("Aucun appel d’offres en attente"),
            T("Dès qu’un projet de votre zone correspond à vos métiers, votre conseiller "
              "vous le transmet ici et par email.")));

    guint nouveaux = 0;
    const bool premier = e.premier.passer();
    voulues.reserve(voulues.size() + n);
    std::vector<OffreLue> lues;
    lues.reserve(n);
    // The rows keep the whole answer's list, which holds their records.
    std::shared_ptr<const void> garde = *lu;
    for (guint i = 0; i < n; i++) {
        const Offre &offre = o->offres[i];
        if (offre.id_sur) {
            if (nouvelle(e, offre.id, premier)) nouveaux++;
            lues.push_back({offre.id, offre.correction});
        }
        // The send button's sensitivity comes from the account, so it is part of the card.
        voulues.push_back({cle_carte(offre.identite, valide ? "valide" : "en-verification"),
                           {},
                           {},
                           nom_de<Offre, nom_offre>,
                           &offre,
                           valide ? &OFFRE_VALIDE : &OFFRE_EN_VERIFICATION,
                           garde});
    }
    liste_accorder(liste, voulues);
    // A job request no longer listed is gone for good: so is its draft. The list is the
    // service's whole answer, cards beyond the bound included.
    if (o->tableau) {
        std::vector<gint64> ids;
        ids.reserve(o->offres.size());
        for (const Offre &x : o->offres)
            if (x.id_sur) ids.push_back(x.id);
        brouillons_garder(ids);
    }

    badge_compter(f, PAGE_OFFRES, n);
    if (nouveaux > 0) notifier(f, nouveaux);
    corrections_notifier(f, lues);

    // The last success, never a failed attempt.
    maj_montrer(f, liste_heure(f, PAGE_OFFRES).c_str());
}
