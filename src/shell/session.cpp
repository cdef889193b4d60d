#include "shell/session.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/brouillon.h"
#include "shell/config.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/fenetre.h"
#include "shell/navigation.h"

namespace {

void texte_erreur(const char *texte) {
    if (!A.erreur_connexion) return;
    label_texte(A.erreur_connexion, texte);
    if (texte && *texte) annoncer(A.erreur_connexion);
}

void spinner_connexion(bool tourne) {
    if (!A.spinner_connexion) return;
    if (tourne)
        gtk_spinner_start(GTK_SPINNER(A.spinner_connexion));
    else
        gtk_spinner_stop(GTK_SPINNER(A.spinner_connexion));
}

char *corps_connexion(const char *email, const char *mdp) {
    g_autofree char *appareil =
        g_strdup_printf("Corvane.me Pro %s — %s", CORVANE_VERSION, g_get_host_name());
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "email");
    json_builder_add_string_value(b, email);
    json_builder_set_member_name(b, "password");
    json_builder_add_string_value(b, mdp);
    json_builder_set_member_name(b, "appareil");
    json_builder_add_string_value(b, appareil);
    json_builder_end_object(b);
    g_autoptr(JsonNode) racine = json_builder_get_root(b);
    g_autoptr(JsonGenerator) gen = json_generator_new();
    json_generator_set_root(gen, racine);
    return json_generator_to_data(gen, nullptr);
}

void remplir_profil() {
    if (!A.profil || !A.profil_nom) return;
    JsonObject *o = JSON_NODE_HOLDS_OBJECT(A.profil) ? json_node_get_object(A.profil) : nullptr;
    const char *nom = api_string(o, "raison_sociale");
    const char *statut = api_string(o, "statut_label");
    label_texte(A.profil_nom, nom);
    if (A.profil_statut) label_texte(A.profil_statut, statut);
}

} // namespace

void on_connexion() {
    if (!A.champ_email || !A.champ_mdp || !A.btn_connexion) return;
    // Enter in the password entry obeys the button: one sign-in at a time.
    if (!gtk_widget_get_sensitive(A.btn_connexion)) return;
    const char *email = gtk_entry_get_text(GTK_ENTRY(A.champ_email));
    const char *mdp = gtk_entry_get_text(GTK_ENTRY(A.champ_mdp));
    if (!*email || !*mdp) {
        texte_erreur(T("Indiquez votre email et votre mot de passe."));
        connexion_curseur();
        return;
    }
    gtk_widget_set_sensitive(A.btn_connexion, FALSE);
    texte_erreur("");
    spinner_connexion(true);
    g_autofree char *corps = corps_connexion(email, mdp);
    api_post_json_async("/login", corps, connexion_finie, nullptr);
}

void connexion_finie(Response *resp, gpointer) {
    spinner_connexion(false);
    if (A.btn_connexion) gtk_widget_set_sensitive(A.btn_connexion, TRUE);
    JsonObject *o = api_object(resp);
    const char *token = resp->status == 200 ? api_string(o, "token") : nullptr;
    if (!token || !api_jeton_valide(token)) {
        g_autofree char *message = message_erreur(resp);
        texte_erreur(message);
        // The e-mail was typed: what is wrong is most likely the password.
        if (A.champ_mdp) gtk_widget_grab_focus(A.champ_mdp);
        return;
    }
    api_set_token(token);
    config_ecrire("token", token);
    if (A.champ_email) config_ecrire("email", gtk_entry_get_text(GTK_ENTRY(A.champ_email)));
    texte_erreur("");
    A.generation++;
    montrer_principal(api_member_object(o, "artisan"));
}

void reprise_finie(Response *resp, gpointer) {
    spinner_connexion(false);
    if (resp->status == 200) {
        montrer_principal(api_object(resp));
        return;
    }
    if (resp->status == 401) {
        api_set_token(nullptr);
        config_ecrire("token", nullptr);
    }
    texte_erreur(resp->status == 0 ? T("Connexion impossible") : "");
}

void on_deconnexion() {
    // Signing out is leaving the work: what was typed for this account goes with it.
    brouillons_effacer_tout();
    api_post_json_async("/logout", "{}", nullptr, nullptr);
    api_set_token(nullptr);
    config_ecrire("token", nullptr);
    montrer_connexion(nullptr);
}

void montrer_connexion(const char *message) {
    A.generation++;
    A.connecte = 0;
    if (A.minuterie) {
        g_source_remove(A.minuterie);
        A.minuterie = 0;
    }
    if (A.champ_mdp) gtk_entry_set_text(GTK_ENTRY(A.champ_mdp), "");
    texte_erreur(message);
    if (A.pile) gtk_stack_set_visible_child_name(GTK_STACK(A.pile), "connexion");
    connexion_curseur();
}

void connexion_curseur() {
    if (!A.champ_email || !A.champ_mdp) return;
    bool email_connu = *gtk_entry_get_text(GTK_ENTRY(A.champ_email));
    gtk_widget_grab_focus(email_connu ? A.champ_mdp : A.champ_email);
}

void montrer_principal(JsonObject *profil) {
    if (profil) {
        if (A.profil) json_node_unref(A.profil);
        A.profil = json_node_alloc();
        json_node_init_object(A.profil, profil);
    }
    principal_joindre();
    g_autofree char *email = config_lire("email");
    brouillons_compte(email);
    A.connecte = 1;
    remplir_profil();
    if (A.pile) gtk_stack_set_visible_child_name(GTK_STACK(A.pile), "principal");
    aller_page(A.page ? A.page : "offres");
    A.premier_chargement = 1;
    if (A.offres_vues) g_hash_table_remove_all(A.offres_vues);
    A.chantiers_premier_chargement = 1;
    if (A.chantiers_vus) g_hash_table_remove_all(A.chantiers_vus);
    rafraichir();
    if (A.minuterie == 0) A.minuterie = g_timeout_add_seconds(60, tic, nullptr);
}

void session_expiree() {
    api_set_token(nullptr);
    config_ecrire("token", nullptr);
    montrer_connexion(T("Votre session a expiré, reconnectez-vous."));
}
