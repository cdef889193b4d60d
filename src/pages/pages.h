// The three list pages, the quote dialog and the decline.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>

#include <vector>

#include <optional>
#include <string>
#include <vector>

struct Fenetre;

// The answers of the three lists (tag: the window's record).
void offres_recues(Resultat<OffresLues> *resp, gpointer tag);
void devis_recus(Resultat<DevisLus> *resp, gpointer tag);
void chantiers_recus(Resultat<ChantiersLus> *resp, gpointer tag);
// The signed jobs of a successful answer: notifies those not listed since the main screen
// was shown, except on its first load, which only takes note of them.
void chantiers_nouveaux(Fenetre &f, const std::vector<Chantier> *chantiers);

// The advisor's review of the quotes sent. The job requests of a successful answer (their
// id and correction request), and its quotes: each notifies what the advisor changed since
// the answer before, except on the first load after the main screen was shown.
struct OffreLue {
    gint64 id;
    std::optional<std::string> correction;
};
void corrections_notifier(Fenetre &f, const std::vector<OffreLue> &offres);
void devis_revus(Fenetre &f, const std::vector<Devis> &devis);

// What the job request id is, for the dialogs about it: its trades and its place, read from
// the card that holds depuis (a button of it), else from its card in f's list; null when no
// card shows it. The caller frees it.
char *offre_sujet(Fenetre &f, GtkWidget *depuis, gint64 id);

// "clicked" of a card's send button (button may be null: the application's window).
void ouvrir_devis(GtkButton *button, gpointer id);
// Whether a quote dialog is open: there is never more than one.
bool devis_dialogue_ouvert(const Fenetre &f);
void decliner(GtkButton *button, gpointer id);
// The answer to a decline; fenetre (may be null) is the window an error goes over.
void decline(Response *resp, gpointer fenetre);
