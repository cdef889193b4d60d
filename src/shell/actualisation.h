// The refresh cycle: every page's list asked again, by the minute, on F5, after a failure
// (the retries) and when the network is available again.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

struct Fenetre;

void rafraichir(Fenetre &f);
// The minute's timer (data: the window's record).
gboolean tic(gpointer data);
// "clicked" of "Actualiser".
void on_actualiser(GtkWidget *depuis);
// The header's time of the last success, heure as "%H:%M".
void maj_montrer(Fenetre &f, const char *heure);

// A list's answer failed: the next retry is set, unless one is due or the table is spent.
void relance_prevoir(Fenetre &f);
// A list's answer succeeded: once no page is failing, no retry is due and the next failure
// starts the backoff again.
void relance_reussie(Fenetre &f);
// A refresh starts: the retry it stands for is no longer due.
void relance_annuler(Fenetre &f);
// The session ended: no retry, and the next failure starts the backoff again.
void relance_oublier(Fenetre &f);

// Listens to moniteur's "network-changed" (one monitor at a time; null for none): the
// network available again while a refresh of the application's window failed brings one at
// once. The program listens to GLib's default monitor, which has a backend of its own on
// Windows too.
void reseau_suivre(GNetworkMonitor *moniteur);
