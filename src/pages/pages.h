// The three list pages, the quote dialog and the decline.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>

void offres_recues(Response *resp, gpointer tag);
void devis_recus(Response *resp, gpointer tag);
void chantiers_recus(Response *resp, gpointer tag);

void ouvrir_devis(GtkButton *button, gpointer id);
void decliner(GtkButton *button, gpointer id);
void decline(Response *resp, gpointer tag);
