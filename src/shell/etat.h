// The one application-state record, shared by the shell and the pages.
#pragma once

#include <gtk/gtk.h>
#include <optional>

#include "shell/page.h"
#include "shell/seance.h"

// The fields that point into the window's tree: a rebuild forgets them all at once, with
// each page's VuePage.
struct Arbre {
    GtkWidget *racine;
    GtkWidget *bandeau;
    GtkWidget *bandeau_texte;
    GtkWidget *pile;
    GtkWidget *champ_email;
    GtkWidget *champ_mdp;
    GtkWidget *btn_connexion;
    GtkWidget *erreur_connexion;
    GtkWidget *spinner_connexion;
    GtkWidget *pile_pages;
    GtkWidget *titre_page;
    GtkWidget *sous_titre;
    GtkWidget *maj;
    GtkWidget *spinner;
    GtkWidget *profil_nom;
    GtkWidget *profil_statut;
    GtkWidget *toast_revealer;
    GtkWidget *toast_texte;
    // Never shown: what it is given to say is said by screen readers only.
    GtkWidget *annonce;
};

struct Etat : Arbre {
    GtkWidget *fenetre;
    std::optional<Profil> profil;
    gint32 connecte;
    // The current session, owned; null when there is none.
    Seance *seance;
    char *page;
    char *maj_url;
    gint32 occupations;
    guint minuterie;
    // The retry after a failed refresh, and the failed refreshes since the last good one.
    guint relance;
    gint32 echecs;
    guint minuterie_toast;
    char *config_chemin;
    // The announced version and notes, kept so that a rebuilt window shows the banner's
    // text again, in the new language.
    char *maj_version;
    char *maj_notes;
};

extern Etat A;

// The process's application: GLib makes the first one created the default, until it goes.
inline GtkApplication *application() {
    return GTK_APPLICATION(g_application_get_default());
}

// The two addresses built into the program (one build setting).
inline constexpr const char *SITE_WEB = CORVANE_SITE;
inline constexpr const char *API_DEFAUT = CORVANE_API_DEFAUT;
inline constexpr const char *VERSION_CLIENT = CORVANE_VERSION;
