// Pages, the refresh cycle, the busy counter and the generation guard.
#pragma once

#include <gtk/gtk.h>

void aller_page(const char *page);
void on_nav(GtkButton *button, gpointer data);
void rafraichir();
gboolean tic(gpointer data);
void on_actualiser();
gboolean on_focus(GtkWidget *window, GdkEvent *event, gpointer data);
void occupe(gboolean on);

// The tag of a guarded request: the current generation in a pointer.
gpointer generation_tag();
// Whether an answer carrying tag belongs to an earlier session or window.
bool reponse_perimee(gpointer tag);

struct Response;
struct Page;
// The first steps of every answer of a guarded request: lowers the busy counter, drops a
// stale answer and ends the session on 401. True when the caller should handle the answer.
bool liste_recue(Response *resp, gpointer tag);
// The same for the answer of p's list, which is then no longer in flight.
bool liste_recue(const Page &p, Response *resp, gpointer tag);
