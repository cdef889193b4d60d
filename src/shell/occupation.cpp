/*
 * Counts the requests under way and shows the spinner while the count is above zero.
 */
#include "shell/occupation.h"

#include "shell/corvane_window.h"

void occupe(Fenetre &f, gboolean on) {
    f.occupations += on ? 1 : -1;
    if (f.occupations < 0) f.occupations = 0;
    if (!f.spinner) return;
    if (f.occupations > 0)
        gtk_spinner_start(GTK_SPINNER(f.spinner));
    else
        gtk_spinner_stop(GTK_SPINNER(f.spinner));
    gtk_widget_set_visible(f.spinner, f.occupations > 0);
}

void occupations_oublier(Fenetre &f) {
    // Zeroed first: occupe then reaches -1, clamps it to 0 and stops the spinner.
    f.occupations = 0;
    occupe(f, FALSE);
}
