// corvane-capture: the real program, signed in as a user would be, saved as a PNG of its
// window once the lists have arrived.
//   corvane-capture OUT.png [EMAIL PASSWORD] [PAGE]
// PAGE is 0 (job requests), 1 (quotes), 2 (signed jobs), "connexion" (the sign-in screen,
// before signing in) or "dialogue" (the quote dialog of the first job request, filled in).
// The language is the saved one.
#include "i18n/i18n.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char *g_sortie;
const char *g_email = "artisan@example.com";
const char *g_mdp = "demo1234";
int g_page = 0;
bool g_connexion = false;
bool g_dialogue = false;
int g_etape = 0;
int g_tics = 0;
int g_attente = 5; // ticks for the page's transition and the drawing
bool g_ok = false;

// The program's window, once it is activated (fenetre_application is then never null).
Fenetre &fen() {
    return *fenetre_application();
}

// The window's area as the display shows it, with a dialog over it.
bool enregistrer() {
    GdkWindow *w = gtk_widget_get_window(fen().fenetre);
    int x = 0, y = 0;
    gdk_window_get_origin(w, &x, &y);
    g_autoptr(GdkPixbuf) image = gdk_pixbuf_get_from_window(
        gdk_get_default_root_window(), x, y, gdk_window_get_width(w), gdk_window_get_height(w));
    g_autoptr(GError) erreur = nullptr;
    if (!image || !gdk_pixbuf_save(image, g_sortie, "png", &erreur, "compression", "9", nullptr)) {
        fprintf(stderr, "corvane-capture: cannot save %s: %s\n", g_sortie,
                erreur ? erreur->message : "no image of the window");
        return false;
    }
    printf("%s\n", g_sortie);
    return true;
}

void widgets_de(GtkWidget *w, GType type, std::vector<GtkWidget *> &v) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) v.push_back(w);
    if (GTK_IS_CONTAINER(w)) {
        g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList *e = enfants; e; e = e->next)
            widgets_de(GTK_WIDGET(e->data), type, v);
    }
}

// The first card's send button, once the job requests are listed.
GtkWidget *bouton_envoyer() {
    std::vector<GtkWidget *> boutons;
    widgets_de(GTK_WIDGET(etat_page(fen(), PAGE_OFFRES).vue.liste), GTK_TYPE_BUTTON, boutons);
    for (GtkWidget *b : boutons) {
        const char *texte = gtk_button_get_label(GTK_BUTTON(b));
        std::vector<GtkWidget *> labels;
        widgets_de(b, GTK_TYPE_LABEL, labels);
        if (!texte && !labels.empty()) texte = gtk_label_get_text(GTK_LABEL(labels[0]));
        if (texte && strcmp(texte, T("Envoyer mon devis")) == 0 && gtk_widget_is_sensitive(b))
            return b;
    }
    return nullptr;
}

// The quote dialog once it is on the screen.
GtkWidget *dialogue_ouvert() {
    g_autoptr(GList) fenetres = gtk_window_list_toplevels();
    for (GList *f = fenetres; f; f = f->next)
        if (GTK_IS_DIALOG(f->data) && gtk_widget_get_mapped(GTK_WIDGET(f->data)))
            return GTK_WIDGET(f->data);
    return nullptr;
}

int hauteur(GtkWidget *w) {
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    return a.y;
}

// What an artisan would type, in French as the dialog asks whatever the language, and a
// PDF from the throw-away cache folder.
void remplir(GtkWidget *dialogue) {
    std::vector<GtkWidget *> entrees;
    widgets_de(dialogue, GTK_TYPE_ENTRY, entrees);
    std::sort(entrees.begin(), entrees.end(),
              [](GtkWidget *a, GtkWidget *b) { return hauteur(a) < hauteur(b); });
    const char *valeurs[] = {"2 480", "sous 2 semaines", "2 jours"};
    for (size_t i = 0; i < entrees.size() && i < G_N_ELEMENTS(valeurs); i++)
        gtk_entry_set_text(GTK_ENTRY(entrees[i]), valeurs[i]);

    std::vector<GtkWidget *> zones;
    widgets_de(dialogue, GTK_TYPE_TEXT_VIEW, zones);
    if (!zones.empty())
        gtk_text_buffer_set_text(
            gtk_text_view_get_buffer(GTK_TEXT_VIEW(zones[0])),
            "Remplacement des tuiles cassées et de 12 m de gouttière en zinc, échafaudage et "
            "évacuation des gravats compris. Visite possible dès cette semaine.",
            -1);

    std::vector<GtkWidget *> choix;
    widgets_de(dialogue, GTK_TYPE_FILE_CHOOSER_BUTTON, choix);
    g_autofree char *pdf =
        g_build_filename(g_get_user_cache_dir(), "Devis toiture Sainte-Foy.pdf", nullptr);
    g_mkdir_with_parents(g_get_user_cache_dir(), 0700);
    if (!choix.empty() && g_file_set_contents(pdf, "%PDF-1.4\n%%EOF\n", -1, nullptr))
        gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(choix[0]), pdf);
}

// Polled, step by step: a tool, not a test.
gboolean etape(gpointer) {
    if (++g_tics > 300) {
        fprintf(stderr, "corvane-capture: gave up at step %d\n", g_etape);
        g_application_quit(G_APPLICATION(application()));
        return G_SOURCE_REMOVE;
    }
    switch (g_etape) {
    case 0: // the sign-in screen is up
        if (!fenetre_application() || !gtk_widget_get_mapped(fen().fenetre) || !fen().btn_connexion)
            break;
        gtk_entry_set_text(GTK_ENTRY(fen().champ_email), g_email);
        gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), g_mdp);
        if (g_connexion) {
            g_etape = 3;
            break;
        }
        gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
        g_etape = 1;
        break;
    case 1: // signed in, the three lists answered
        if (fen().connecte != 1 || fen().occupations != 0 || !fen().maj) break;
        if (!*gtk_label_get_text(GTK_LABEL(fen().maj))) break;
        gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[g_page]).vue.nav));
        g_etape = g_dialogue ? 4 : 2;
        break;
    case 4: // the quote dialog of the first job request
        if (GtkWidget *b = bouton_envoyer()) {
            gtk_button_clicked(GTK_BUTTON(b));
            g_etape = 5;
        }
        break;
    case 5:
        if (GtkWidget *d = dialogue_ouvert()) {
            remplir(d);
            g_etape = 2;
        }
        break;
    default:
        if (--g_attente > 0) break;
        g_ok = enregistrer();
        g_application_quit(G_APPLICATION(application()));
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
    if (argc >= 5) {
        g_connexion = strcmp(argv[4], "connexion") == 0;
        g_dialogue = strcmp(argv[4], "dialogue") == 0;
        g_page = CLAMP(atoi(argv[4]), 0, 2);
    }
    g_timeout_add(200, etape, nullptr);
    // The application gets no arguments of ours.
    int status = corvane_main(1, argv);
    return g_ok ? status : 1;
}
