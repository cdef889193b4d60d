// The real application and window, pointed at a test service, and ways to read the tree.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

// Settings path, seen-id set, request engine on base, a registered application.
void app_preparer(const char *base);
// Stylesheet, main window and its content, as the first activation builds them.
void fenetre_construire();
// Signed in with token and the profile given as JSON text (or null), main screen shown.
void session_ouvrir(const char *token, const char *profil_json = nullptr);

// Every widget below w (w included), depth first, in packing order.
std::vector<GtkWidget *> descendants(GtkWidget *w);
std::vector<GtkWidget *> chercher(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred);
GtkWidget *premier(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred);

bool a_classe(GtkWidget *w, const char *classe);
// The text of a label, or of the label inside a button; "" otherwise.
std::string texte(GtkWidget *w);
// The labels' texts below w, in order.
std::vector<std::string> textes(GtkWidget *w);
// The first button below w whose label reads t.
GtkWidget *bouton_texte(GtkWidget *w, const std::string &t);
// The rows of a list box.
std::vector<GtkWidget *> lignes(GtkWidget *liste);

// A dialog shown over the main window, or null.
GtkWidget *dialogue_ouvert();
