#include "shell/occupation.h"

#include "shell/etat.h"

void occupe(gboolean on) {
    A.occupations += on ? 1 : -1;
    if (A.occupations < 0) A.occupations = 0;
    if (!A.spinner) return;
    if (A.occupations > 0)
        gtk_spinner_start(GTK_SPINNER(A.spinner));
    else
        gtk_spinner_stop(GTK_SPINNER(A.spinner));
    gtk_widget_set_visible(A.spinner, A.occupations > 0);
}

void occupations_oublier() {
    A.occupations = 0;
    occupe(FALSE);
}
