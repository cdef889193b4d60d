/*
 * Moves the window between its sign-in screen and its main screen, and starts or ends the session
 * to match. A sign-in runs from on_connexion through connexion_finie to montrer_principal; a
 * resumed session joins at reprise_finie. Signing out and a 401 both lead to montrer_connexion,
 * which ends the session before it touches the rest, so no late answer finds the window signed
 * out. Answers for the main screen pass through reponse_recue first.
 */
#include "shell/session.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/actualisation.h"
#include "shell/brouillon.h"
#include "shell/config.h"
#include "shell/erreur.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/jeton.h"
#include "shell/navigation.h"
#include "shell/occupation.h"

namespace {

// An empty or null text is set without being spoken.
void texte_erreur(Fenetre &f, const char *texte) {
    if (!f.erreur_connexion) return;
    label_texte(f.erreur_connexion, texte);
    if (texte && *texte) annoncer(f.erreur_connexion);
}

void spinner_connexion(Fenetre &f, bool tourne) {
    if (!f.spinner_connexion) return;
    if (tourne)
        gtk_spinner_start(GTK_SPINNER(f.spinner_connexion));
    else
        gtk_spinner_stop(GTK_SPINNER(f.spinner_connexion));
}

void remplir_profil(Fenetre &f) {
    if (!f.profil || !f.profil_nom) return;
    label_texte(f.profil_nom, texte_c(f.profil->raison_sociale));
    if (f.profil_statut) label_texte(f.profil_statut, texte_c(f.profil->statut_label));
}

} // namespace

// The button's sensitivity is the in-flight flag: cleared once both fields are filled, set again
// by connexion_finie on success and failure alike.
void on_connexion(GtkWidget *depuis) {
    Fenetre *w = fenetre_de(depuis);
    if (!w) return;
    Fenetre &f = *w;
    if (!f.champ_email || !f.champ_mdp || !f.btn_connexion) return;
    // Enter in the password entry obeys the button: one sign-in at a time.
    if (!gtk_widget_get_sensitive(f.btn_connexion)) return;
    const char *email = gtk_entry_get_text(GTK_ENTRY(f.champ_email));
    const char *mdp = gtk_entry_get_text(GTK_ENTRY(f.champ_mdp));
    if (!*email || !*mdp) {
        texte_erreur(f, T("Indiquez votre email et votre mot de passe."));
        connexion_curseur(f);
        return;
    }
    gtk_widget_set_sensitive(f.btn_connexion, FALSE);
    texte_erreur(f, "");
    spinner_connexion(f, true);
    g_autofree char *appareil =
        g_strdup_printf("Corvane.me Pro %s — %s", CORVANE_VERSION, g_get_host_name());
    g_autofree char *corps = api_corps_connexion(email, mdp, appareil);
    // A resume still waiting for its answer is over: that answer must not undo this sign-in.
    seance_commencer(f, Etape::Connexion, nullptr);
    // The session just started has no token yet; porteur must be read after it starts, to carry
    // its cancellable.
    api_post_json_async(porteur(f), "/login", corps, api_lecture(POINT_CONNEXION, connexion_finie),
                        &f);
}

void connexion_finie(Resultat<Connexion> *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    spinner_connexion(f, false);
    if (f.btn_connexion) gtk_widget_set_sensitive(f.btn_connexion, TRUE);
    // A failure leaves the session in its Connexion stage; the next attempt ends it.
    if (resp->issue != Issue::reussite) {
        g_autofree char *message = message_erreur(resp);
        texte_erreur(f, message);
        // The e-mail was typed: what is wrong is most likely the password.
        if (f.champ_mdp) gtk_widget_grab_focus(f.champ_mdp);
        return;
    }
    // Owned by resp, so it outlives the sign-in session that the next line ends; the new session
    // copies it.
    const char *token = resp->valeur.token->c_str();
    seance_commencer(f, Etape::Ouverte, token);
    jeton_garder(token);
    // Written before montrer_principal, which reads it back to choose the account of the drafts.
    if (f.champ_email) config_ecrire("email", gtk_entry_get_text(GTK_ENTRY(f.champ_email)));
    texte_erreur(f, "");
    montrer_principal(f, resp->valeur.artisan ? &*resp->valeur.artisan : nullptr);
}

void reprise_finie(Resultat<std::optional<Profil>> *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    spinner_connexion(f, false);
    if (resp->issue == Issue::reussite) {
        // The resumed session already holds its token, so only its stage changes.
        if (f.seance) f.seance->etape = Etape::Ouverte;
        montrer_principal(f, resp->valeur ? &*resp->valeur : nullptr);
        return;
    }
    // Only a 401 forgets the stored token: after an outage or a 503 it stays for another try.
    if (resp->issue == Issue::expiree) {
        seance_finir(f);
        jeton_oublier();
    }
    texte_erreur(f, resp->status == 0 ? T("Connexion impossible") : "");
}

// The logout request must take the token before montrer_connexion ends the session, which frees
// it.
void on_deconnexion(GtkWidget *depuis) {
    Fenetre *f = fenetre_de(depuis);
    if (!f) return;
    // Signing out is leaving the work: what was typed for this account goes with it.
    brouillons_effacer_tout();
    // Not cancelled with the session it closes.
    api_post_json_async({seance_jeton(*f), nullptr}, "/logout", "{}", nullptr, nullptr);
    jeton_oublier();
    montrer_connexion(*f, nullptr);
}

void montrer_connexion(Fenetre &f, const char *message) {
    seance_finir(f);
    f.connecte = 0;
    occupations_oublier(f);
    if (f.minuterie) {
        g_source_remove(f.minuterie);
        // Zero lets montrer_principal start the timer again at the next sign-in.
        f.minuterie = 0;
    }
    relance_oublier(f);
    if (f.champ_mdp) gtk_entry_set_text(GTK_ENTRY(f.champ_mdp), "");
    texte_erreur(f, message);
    if (f.pile) gtk_stack_set_visible_child_name(GTK_STACK(f.pile), "connexion");
    connexion_curseur(f);
}

void connexion_curseur(Fenetre &f) {
    if (!f.champ_email || !f.champ_mdp) return;
    bool email_connu = *gtk_entry_get_text(GTK_ENTRY(f.champ_email));
    gtk_widget_grab_focus(email_connu ? f.champ_mdp : f.champ_email);
}

// A null profil leaves the one already held. The page last shown is kept too, the first of PAGES
// standing in when there is none.
void montrer_principal(Fenetre &f, const Profil *profil) {
    if (profil) f.profil = *profil;
    principal_joindre(f);
    g_autofree char *email = config_lire("email");
    brouillons_compte(email);
    f.connecte = 1;
    remplir_profil(f);
    if (f.pile) gtk_stack_set_visible_child_name(GTK_STACK(f.pile), "principal");
    aller_page(f, f.page ? f.page : PAGES[0].cle);
    pages_recommencer(f);
    rafraichir(f);
    if (f.minuterie == 0) f.minuterie = g_timeout_add_seconds(60, tic, &f);
}

void session_expiree(Fenetre &f) {
    jeton_oublier();
    montrer_connexion(f, T("Votre session a expiré, reconnectez-vous."));
}

bool liste_recue(Fenetre &f, const Page &p, Response *resp) {
    etat_page(f, p).en_vol = false;
    return reponse_recue(f, resp);
}

// True covers failures other than a 401: the caller still has to look at the issue.
bool reponse_recue(Fenetre &f, Response *resp) {
    occupe(f, FALSE);
    if (resp->issue == Issue::expiree) {
        session_expiree(f);
        return false;
    }
    return true;
}
