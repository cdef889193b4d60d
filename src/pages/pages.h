// The three list pages, the quote dialog and the decline.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>

#include <vector>

void offres_recues(Response *resp, gpointer tag);
void devis_recus(Response *resp, gpointer tag);
void chantiers_recus(Response *resp, gpointer tag);
// The signed jobs of a successful answer: notifies those not listed since the main screen
// was shown, except on its first load, which only takes note of them.
void chantiers_nouveaux(const std::vector<Chantier> *chantiers);

void ouvrir_devis(GtkButton *button, gpointer id);
void decliner(GtkButton *button, gpointer id);
void decline(Response *resp, gpointer tag);
