#include "shell/session.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/actualisation.h"
#include "shell/brouillon.h"
#include "shell/config.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/fenetre.h"
#include "shell/jeton.h"
#include "shell/navigation.h"
#include "shell/occupation.h"
#include "shell/relance.h"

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

void remplir_profil() {
    if (!A.profil || !A.profil_nom) return;
    label_texte(A.profil_nom, texte_c(A.profil->raison_sociale));
    if (A.profil_statut) label_texte(A.profil_statut, texte_c(A.profil->statut_label));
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
    g_autofree char *appareil =
        g_strdup_printf("Corvane.me Pro %s — %s", CORVANE_VERSION, g_get_host_name());
    g_autofree char *corps = api_corps_connexion(email, mdp, appareil);
    // A resume still waiting for its answer is over: that answer must not undo this sign-in.
    seance_commencer(Etape::Connexion, nullptr);
    api_post_json_async(porteur(), "/login", corps, api_lecture(POINT_CONNEXION, connexion_finie),
                        nullptr);
}

void connexion_finie(Resultat<Connexion> *resp, gpointer) {
    spinner_connexion(false);
    if (A.btn_connexion) gtk_widget_set_sensitive(A.btn_connexion, TRUE);
    if (resp->issue != Issue::reussite) {
        g_autofree char *message = message_erreur(resp);
        texte_erreur(message);
        // The e-mail was typed: what is wrong is most likely the password.
        if (A.champ_mdp) gtk_widget_grab_focus(A.champ_mdp);
        return;
    }
    const char *token = resp->valeur.token->c_str();
    seance_commencer(Etape::Ouverte, token);
    jeton_garder(token);
    if (A.champ_email) config_ecrire("email", gtk_entry_get_text(GTK_ENTRY(A.champ_email)));
    texte_erreur("");
    montrer_principal(resp->valeur.artisan ? &*resp->valeur.artisan : nullptr);
}

void reprise_finie(Resultat<std::optional<Profil>> *resp, gpointer) {
    spinner_connexion(false);
    if (resp->issue == Issue::reussite) {
        if (A.seance) A.seance->etape = Etape::Ouverte;
        montrer_principal(resp->valeur ? &*resp->valeur : nullptr);
        return;
    }
    if (resp->issue == Issue::expiree) {
        seance_finir();
        jeton_oublier();
    }
    texte_erreur(resp->status == 0 ? T("Connexion impossible") : "");
}

void on_deconnexion() {
    // Signing out is leaving the work: what was typed for this account goes with it.
    brouillons_effacer_tout();
    // Not cancelled with the session it closes.
    api_post_json_async({seance_jeton(), nullptr}, "/logout", "{}", nullptr, nullptr);
    jeton_oublier();
    montrer_connexion(nullptr);
}

void montrer_connexion(const char *message) {
    seance_finir();
    A.connecte = 0;
    occupations_oublier();
    if (A.minuterie) {
        g_source_remove(A.minuterie);
        A.minuterie = 0;
    }
    relance_oublier();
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

void montrer_principal(const Profil *profil) {
    if (profil) A.profil = *profil;
    principal_joindre();
    g_autofree char *email = config_lire("email");
    brouillons_compte(email);
    A.connecte = 1;
    remplir_profil();
    if (A.pile) gtk_stack_set_visible_child_name(GTK_STACK(A.pile), "principal");
    aller_page(A.page ? A.page : PAGES[0].cle);
    pages_recommencer();
    rafraichir();
    if (A.minuterie == 0) A.minuterie = g_timeout_add_seconds(60, tic, nullptr);
}

void session_expiree() {
    jeton_oublier();
    montrer_connexion(T("Votre session a expiré, reconnectez-vous."));
}

bool liste_recue(const Page &p, Response *resp) {
    p.etat->en_vol = false;
    return reponse_recue(resp);
}

bool reponse_recue(Response *resp) {
    occupe(FALSE);
    if (resp->issue == Issue::expiree) {
        session_expiree();
        return false;
    }
    return true;
}
