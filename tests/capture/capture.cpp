// corvane-capture: the real program, signed in as a user would be, saved as a PNG of its
// window once the lists have arrived.
//   corvane-capture OUT.png [EMAIL PASSWORD] [PAGE]
// PAGE is 0 (job requests), 1 (quotes) or 2 (signed jobs). The language is the saved one.
#include "shell/demarrage.h"
#include "shell/etat.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *g_sortie;
const char *g_email = "artisan@example.com";
const char *g_mdp = "demo1234";
int g_page = 0;
int g_etape = 0;
int g_tics = 0;
int g_attente = 5; // ticks for the page's transition and the drawing
bool g_ok = false;

// The window as the display shows it.
bool enregistrer() {
    GdkWindow *w = gtk_widget_get_window(A.fenetre);
    g_autoptr(GdkPixbuf) image =
        gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    g_autoptr(GError) erreur = nullptr;
    if (!image || !gdk_pixbuf_save(image, g_sortie, "png", &erreur, nullptr)) {
        fprintf(stderr, "corvane-capture: cannot save %s: %s\n", g_sortie,
                erreur ? erreur->message : "no image of the window");
        return false;
    }
    printf("%s\n", g_sortie);
    return true;
}

// Polled, step by step: a tool, not a test.
gboolean etape(gpointer) {
    if (++g_tics > 300) {
        fprintf(stderr, "corvane-capture: gave up at step %d\n", g_etape);
        g_application_quit(G_APPLICATION(A.app));
        return G_SOURCE_REMOVE;
    }
    switch (g_etape) {
    case 0: // the sign-in screen is up
        if (!A.fenetre || !gtk_widget_get_mapped(A.fenetre) || !A.btn_connexion) break;
        gtk_entry_set_text(GTK_ENTRY(A.champ_email), g_email);
        gtk_entry_set_text(GTK_ENTRY(A.champ_mdp), g_mdp);
        gtk_button_clicked(GTK_BUTTON(A.btn_connexion));
        g_etape = 1;
        break;
    case 1: // signed in, the three lists answered
        if (A.connecte != 1 || A.occupations != 0 || !A.maj) break;
        if (!*gtk_label_get_text(GTK_LABEL(A.maj))) break;
        gtk_button_clicked(GTK_BUTTON(A.nav[g_page]));
        g_etape = 2;
        break;
    default:
        if (--g_attente > 0) break;
        g_ok = enregistrer();
        g_application_quit(G_APPLICATION(A.app));
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT.png [EMAIL PASSWORD] [PAGE]\n", argv[0]);
        return 2;
    }
    g_sortie = argv[1];
    if (argc >= 4) {
        g_email = argv[2];
        g_mdp = argv[3];
    }
    if (argc >= 5) g_page = CLAMP(atoi(argv[4]), 0, 2);
    g_timeout_add(200, etape, nullptr);
    // The application gets no arguments of ours.
    int status = corvane_main(1, argv);
    return g_ok ? status : 1;
}
