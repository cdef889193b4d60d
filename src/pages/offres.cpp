#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/accessible.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/brouillon.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/notification.h"
#include "shell/navigation.h"
#include "shell/relance.h"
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

// An element that is not an object still gets a card, with the defaults.
GtkWidget *carte_offre(const Offre &o, bool valide) {
    const bool id_sur = o.id_sur;
    gpointer id = reinterpret_cast<gpointer>(static_cast<gintptr>(o.id));
    const char *lieu = texte_c(o.lieu);
    const char *recu = texte_c(o.recu_le);
    const char *description = texte_c(o.description);
    const char *correction = texte_c(o.correction);

    GtkWidget *boite =
        carte(chips(o.travaux), pill(T("Projet qualifié par un conseiller"), "pill-neutre"));

    GtkWidget *metas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(metas, meta("mark-location-symbolic", lieu ? lieu : "", T("Lieu")));
    g_autofree char *demarrage = demarrage_de(o);
    pack(metas, meta("alarm-symbolic", demarrage));
    g_autofree char *reception = i18n_suivi(T("Reçu le"), recu);
    pack(metas, meta("x-office-calendar-symbolic", reception));
    pack(boite, metas);

    if (description) {
        GtkWidget *l = texte_carte(description, "description");
        gtk_label_set_selectable(GTK_LABEL(l), TRUE);
        pack(boite, l);
    }
    GtkWidget *texte_correction = nullptr;
    if (correction) pack(boite, banniere_correction(correction, &texte_correction));

    // What the dialogs opened from the card say they are about.
    g_autofree char *travaux = nom_travaux(o.travaux);
    g_autofree char *sujet = nom_carte({travaux, lieu});
    GtkWidget *actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget *envoyer = bouton(correction ? T("Corriger mon devis") : T("Envoyer mon devis"),
                                "document-send-symbolic", "btn-primaire");
    g_signal_connect(envoyer, "clicked", G_CALLBACK(ouvrir_devis), id);
    gtk_widget_set_sensitive(envoyer, valide && id_sur);
    // The correction is what there is to correct: said with the button too.
    decrire(envoyer, texte_correction);
    pack(actions, envoyer);
    if (o.sans_devis) {
        GtkWidget *refuser = bouton(T("Décliner"), nullptr, "btn-secondaire");
        g_signal_connect(refuser, "clicked", G_CALLBACK(decliner), id);
        gtk_widget_set_sensitive(refuser, id_sur);
        pack(actions, refuser);
    }
    g_object_set_data_full(G_OBJECT(boite), "sujet", g_strdup(sujet), g_free);
    g_object_set_data(G_OBJECT(boite), "offre", id);
    pack(boite, actions, 2);
    g_autofree char *nom = nom_offre(o);
    carte_accessible(boite, nom, texte_correction);
    return boite;
}

void notifier(guint nouveaux) {
    g_autofree char *corps =
        nouveaux == 1 ? g_strdup(T("Un nouveau projet correspond à votre activité."))
                      : g_strdup_printf(T("%d nouveaux projets correspondent à votre activité."),
                                        static_cast<int>(nouveaux));
    notification_envoyer("offres", T("Nouvel appel d’offres"), corps, nullptr);
    g_autofree char *dit = g_strdup_printf("%s. %s", T("Nouvel appel d’offres"), corps);
    annonce(dit);
}

// Whether the id counts as new; either way it is now in the set.
bool nouvelle(gint64 id) {
    EtatPage &e = *PAGE_OFFRES.etat;
    if (!e.vus) return false;
    gpointer cle = reinterpret_cast<gpointer>(static_cast<gintptr>(id));
    if (g_hash_table_contains(e.vus, cle)) return false;
    g_hash_table_add(e.vus, cle);
    return e.premier_chargement == 0;
}

} // namespace

char *offre_sujet(GtkWidget *depuis, gint64 id) {
    for (GtkWidget *w = depuis; w; w = gtk_widget_get_parent(w))
        if (auto *sujet = static_cast<const char *>(g_object_get_data(G_OBJECT(w), "sujet")))
            return g_strdup(sujet);
    GtkWidget *liste = PAGE_OFFRES.etat->vue.liste;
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

void offres_recues(Response *resp, gpointer tag) {
    if (!liste_recue(PAGE_OFFRES, resp, tag)) return;
    GtkWidget *liste = PAGE_OFFRES.etat->vue.liste;
    if (!liste) return;
    std::vector<Voulue> voulues;

    const bool deja = PAGE_OFFRES.etat->echec;
    bool garder = false;
    const Lu *lu = liste_lue(PAGE_OFFRES, resp, &garder);
    if (garder) return;
    const ListeOffres *o = lu ? lu->offres.get() : nullptr;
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
    voulues.reserve(voulues.size() + n);
    std::vector<OffreLue> lues;
    lues.reserve(n);
    // The rows keep the whole answer's list, which holds their records.
    std::shared_ptr<const void> garde = lu->offres;
    for (guint i = 0; i < n; i++) {
        const Offre &offre = o->offres[i];
        if (offre.id_sur) {
            if (nouvelle(offre.id)) nouveaux++;
            lues.push_back({offre.id, offre.correction});
        }
        // The send button's sensitivity comes from the account, so it is part of the card.
        voulues.push_back(
            {cle_carte(offre.identite, valide ? "valide" : "en-verification"),
             fabrique_de(garde, offre, [valide](const Offre &x) { return carte_offre(x, valide); }),
             {},
             nom_de<Offre, nom_offre>,
             &offre});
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

    badge_compter(PAGE_OFFRES, n);
    if (nouveaux > 0) notifier(nouveaux);
    corrections_notifier(lues);
    PAGE_OFFRES.etat->premier_chargement = 0;

    // The last success, never a failed attempt.
    if (A.maj) {
        g_autofree char *texte = i18n_suivi(T("Mis à jour à"), liste_heure(PAGE_OFFRES).c_str());
        gtk_label_set_text(GTK_LABEL(A.maj), texte);
    }
}
