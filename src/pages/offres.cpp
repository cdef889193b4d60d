#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/brouillon.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/notification.h"
#include "shell/navigation.h"

// The id rides in the buttons' user data and in A.offres_vues' keys.
static_assert(sizeof(gintptr) >= sizeof(gint64), "a job request's id must fit in a pointer");

namespace {

// Kept at full width: an id beyond 32 bits must not turn into another job request's id.
// Absent or null it is 0; false when it is there but no integer within 64 bits, so that
// nothing is sent about it.
bool lire_id(JsonObject *o, gint64 &id) {
    id = 0;
    JsonNode *n = o ? json_object_get_member(o, "id") : nullptr;
    if (!n || JSON_NODE_HOLDS_NULL(n)) return true;
    if (!JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_INT64) return false;
    id = json_node_get_int(n);
    return true;
}

bool lire_vrai(JsonObject *o, const char *nom) {
    JsonNode *n = o ? json_object_get_member(o, nom) : nullptr;
    return n && JSON_NODE_HOLDS_VALUE(n) && json_node_get_value_type(n) == G_TYPE_BOOLEAN &&
           json_node_get_boolean(n);
}

// "Décliner" only while no quote was sent: the member is there and null.
bool sans_devis(JsonObject *o) {
    JsonNode *n = o ? json_object_get_member(o, "devis") : nullptr;
    return n && JSON_NODE_HOLDS_NULL(n);
}

GtkWidget *banniere_correction(const char *correction) {
    GtkWidget *banniere = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    classe(banniere, "banniere-alerte");
    pack(banniere, icone("dialog-warning-symbolic", 16));
    g_autofree char *texte = i18n_suivi(T("Correction demandée :"), correction);
    pack_expand(banniere, texte_carte(texte, nullptr));
    return banniere;
}

// The trades, then the place.
char *nom_offre(JsonObject *o) {
    g_autofree char *travaux = nom_travaux(o);
    return nom_carte({travaux, api_string(o, "lieu")});
}

// o is null for an element that is not an object: it still gets a card, with the defaults.
GtkWidget *carte_offre(JsonObject *o, bool valide) {
    gint64 valeur = 0;
    bool id_sur = lire_id(o, valeur);
    gpointer id = reinterpret_cast<gpointer>(static_cast<gintptr>(valeur));
    const char *lieu = api_string(o, "lieu");
    const char *delai = api_string(o, "delai");
    const char *recu = api_string(o, "recu_le");
    const char *description = api_string(o, "description");
    const char *correction = api_string(o, "correction");

    GtkWidget *boite = carte(chips(o), pill(T("Projet qualifié par un conseiller"), "pill-neutre"));

    GtkWidget *metas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    pack(metas, meta("mark-location-symbolic", lieu ? lieu : "", T("Lieu")));
    g_autofree char *demarrage =
        i18n_legende(T("Démarrage"), delai && *delai ? delai : T("non précisé"));
    pack(metas, meta("alarm-symbolic", demarrage));
    g_autofree char *reception = i18n_suivi(T("Reçu le"), recu);
    pack(metas, meta("x-office-calendar-symbolic", reception));
    pack(boite, metas);

    if (description) {
        GtkWidget *l = texte_carte(description, "description");
        gtk_label_set_selectable(GTK_LABEL(l), TRUE);
        pack(boite, l);
    }
    if (correction) pack(boite, banniere_correction(correction));

    GtkWidget *actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget *envoyer = bouton(correction ? T("Corriger mon devis") : T("Envoyer mon devis"),
                                "document-send-symbolic", "btn-primaire");
    g_signal_connect(envoyer, "clicked", G_CALLBACK(ouvrir_devis), id);
    gtk_widget_set_sensitive(envoyer, valide && id_sur);
    pack(actions, envoyer);
    if (sans_devis(o)) {
        GtkWidget *refuser = bouton(T("Décliner"), nullptr, "btn-secondaire");
        g_signal_connect(refuser, "clicked", G_CALLBACK(decliner), id);
        gtk_widget_set_sensitive(refuser, id_sur);
        pack(actions, refuser);
    }
    pack(boite, actions, 2);
    return boite;
}

void notifier(guint nouveaux) {
    g_autofree char *corps =
        nouveaux == 1 ? g_strdup(T("Un nouveau projet correspond à votre activité."))
                      : g_strdup_printf(T("%d nouveaux projets correspondent à votre activité."),
                                        static_cast<int>(nouveaux));
    notification_envoyer("offres", T("Nouvel appel d’offres"), corps, nullptr);
}

// Whether the id counts as new; either way it is now in the set.
bool nouvelle(gint64 id) {
    if (!A.offres_vues) return false;
    gpointer cle = reinterpret_cast<gpointer>(static_cast<gintptr>(id));
    if (g_hash_table_contains(A.offres_vues, cle)) return false;
    g_hash_table_add(A.offres_vues, cle);
    return A.premier_chargement == 0;
}

} // namespace

void offres_recues(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
    GtkWidget *liste = A.listes[PAGE_OFFRES];
    if (!liste) return;
    std::vector<Voulue> voulues;

    JsonObject *o = resp->status == 200 ? api_object(resp) : nullptr;
    if (!o) {
        g_autofree char *message = message_erreur(resp);
        voulues.push_back(voulue_etat("network-error-symbolic", T("Connexion impossible"),
                                      message ? message : ""));
        liste_accorder(liste, voulues);
        // Said again at every failed answer, as when the row was built anew each time.
        if (GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(liste), 0))
            annoncer(GTK_WIDGET(r));
        return;
    }

    bool valide = lire_vrai(o, "valide");
    if (!valide) {
        const char *statut = api_string(o, "statut");
        g_autofree char *legende = i18n_legende(T("Statut du compte"), statut);
        g_autofree char *notice = g_strdup_printf(
            "%s. %s", legende, T("Nous vérifions votre SIRET et votre assurance sous 24 h."));
        voulues.push_back(voulue_etat("emblem-synchronizing-symbolic",
                                      T("Compte en cours de vérification"), notice));
    }

    JsonArray *offres = api_member_array(o, "offres");
    guint n = offres ? MIN(json_array_get_length(offres), CARTES_MAX) : 0;
    if (valide && n == 0)
        voulues.push_back(voulue_etat(
            "mail-read-symbolic", T("Aucun appel d’offres en attente"),
            T("Dès qu’un projet de votre zone correspond à vos métiers, votre conseiller "
              "vous le transmet ici et par email.")));

    guint nouveaux = 0;
    voulues.reserve(voulues.size() + n);
    std::vector<gint64> ids;
    ids.reserve(n);
    std::vector<OffreLue> lues;
    lues.reserve(n);
    for (guint i = 0; i < n; i++) {
        JsonNode *e = json_array_get_element(offres, i);
        JsonObject *offre = e && JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr;
        gint64 id = 0;
        if (lire_id(offre, id)) {
            ids.push_back(id);
            if (nouvelle(id)) nouveaux++;
            const char *correction = api_string(offre, "correction");
            lues.push_back(
                {id, correction ? std::optional<std::string>(correction) : std::nullopt});
        }
        // The send button's sensitivity comes from the account, so it is part of the card.
        voulues.push_back(
            {cle_carte(e, valide ? "valide" : "en-verification"),
             fabrique_de(e, [valide](JsonObject *x) { return carte_offre(x, valide); }),
             {},
             nom_offre,
             offre});
    }
    liste_accorder(liste, voulues);
    // A job request no longer listed is gone for good: so is its draft. The list is the
    // service's whole answer, cards beyond the bound included.
    if (offres) {
        for (guint i = n; i < json_array_get_length(offres); i++) {
            JsonNode *e = json_array_get_element(offres, i);
            gint64 id = 0;
            if (lire_id(e && JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr, id))
                ids.push_back(id);
        }
        brouillons_garder(ids);
    }

    badge_compter(PAGE_OFFRES, n);
    if (nouveaux > 0) notifier(nouveaux);
    corrections_notifier(lues);
    A.premier_chargement = 0;

    if (A.maj) {
        g_autoptr(GDateTime) maintenant = g_date_time_new_now_local();
        g_autofree char *heure = g_date_time_format(maintenant, "%H:%M");
        g_autofree char *texte = i18n_suivi(T("Mis à jour à"), heure);
        gtk_label_set_text(GTK_LABEL(A.maj), texte);
    }
}
