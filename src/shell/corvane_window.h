// The main window: a GtkApplicationWindow that owns one Fenetre, the record of everything
// the shell and the pages keep for it.
//
// Invariants: the record is made with the window and freed with it (finalize); before its
// widgets go (dispose) the window ends its session, cancels its own requests and removes
// its timers, so no answer, timer or idle reaches a freed record. The widget fields of
// Arbre point into the window's tree and are forgotten at once when a rebuild destroys it.
// Process-wide values are not here: the application (application()), the language (i18n),
// the settings file (config), the drafts, the token store and the notifications.
#pragma once

#include "shell/page.h"
#include "shell/seance.h"

#include <gtk/gtk.h>
#include <optional>
#include <set>

G_DECLARE_FINAL_TYPE(CorvaneWindow, corvane_window, CORVANE, WINDOW, GtkApplicationWindow)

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
    // The language pickers of the two screens.
    GtkWidget *langue_connexion;
    GtkWidget *langue_principal;
};

struct Fenetre : Arbre {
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
    // The announced version and notes, kept so that a rebuilt window shows the banner's
    // text again, in the new language.
    char *maj_version;
    char *maj_notes;
    // The window's own requests, outside any session (the version check), and what waits
    // for the first frame to send it.
    GCancellable *annulation;
    guint image_attendue;
    // The rebuild queued by a language switch, and whether it gives the focus back to the
    // visible screen's picker, as it was when the language was chosen.
    guint reconstruction;
    bool langue_refocus;
    // The main screen is built when it is first shown (first activation only).
    bool principal_attendu;
    // The idle that finds the focus a home again, and the row of a list that last held it:
    // its page (null for none) and its index.
    guint retour_focus;
    const Page *page_focus;
    int rang_focus;
    // The job requests' dialogs: the one quote dialog open, if any, and the job requests
    // whose decline is being confirmed or sent.
    GtkWidget *devis_ouvert;
    std::set<gint64> declins;
    // Each page's record, by its entry in PAGES (etat_page).
    EtatPage pages[NB_PAGES];
};

// A new main window of app (may be null), its record made.
GtkWidget *corvane_window_new(GtkApplication *app);
Fenetre &corvane_window_fenetre(CorvaneWindow *w);

// The record of the main window that holds w, or of the window a dialog w is in stands
// over; null for none.
Fenetre *fenetre_de(GtkWidget *w);
// The record of the application's main window, the most recently focused first; null for
// none. For what reaches the whole process: an application action, a notification's click,
// the network monitor.
Fenetre *fenetre_application();

// p's record in the window f.
EtatPage &etat_page(Fenetre &f, const Page &p);
