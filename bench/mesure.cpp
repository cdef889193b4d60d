#include "mesure.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

double g_precedent;
double g_max;

gboolean veiller(gpointer) {
    double t = maintenant_ms();
    if (t - g_precedent > g_max) g_max = t - g_precedent;
    g_precedent = t;
    return G_SOURCE_CONTINUE;
}

double g_derniere_image;
double g_premiere_image;

void apres_image(GdkFrameClock *, gpointer) {
    double t = maintenant_ms();
    if (g_premiere_image == 0) g_premiere_image = t;
    g_derniere_image = t;
}

} // namespace

double maintenant_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void veilleur_demarrer() {
    g_precedent = maintenant_ms();
    g_timeout_add_full(G_PRIORITY_DEFAULT, 1, veiller, nullptr, nullptr);
}

void veilleur_remettre() {
    g_precedent = maintenant_ms();
    g_max = 0;
}

double veilleur_max_ms() {
    return g_max;
}

void peinture_guetter(GtkWidget *fenetre) {
    static GdkFrameClock *horloge;
    GdkFrameClock *h = gtk_widget_get_frame_clock(fenetre);
    if (h && h != horloge) {
        horloge = h;
        g_signal_connect(h, "after-paint", G_CALLBACK(apres_image), nullptr);
    }
    g_premiere_image = g_derniere_image = 0;
}

Temps peinture_attendre(double t0, double t1) {
    for (;;) {
        g_main_context_iteration(nullptr, TRUE);
        double fin = g_derniere_image > t1 ? g_derniere_image : t1;
        if (maintenant_ms() - fin >= 150) break;
    }
    Temps t;
    t.peint_ms = (g_premiere_image ? g_premiere_image : t1) - t0;
    t.calme_ms = (g_derniere_image ? g_derniere_image : t1) - t0;
    t.bloc_ms = veilleur_max_ms();
    return t;
}

void calme_attendre() {
    double t = maintenant_ms();
    peinture_attendre(t, t);
}

Memoire memoire_lire(pid_t pid) {
    char chemin[64];
    if (pid)
        snprintf(chemin, sizeof chemin, "/proc/%d/smaps_rollup", static_cast<int>(pid));
    else
        snprintf(chemin, sizeof chemin, "/proc/self/smaps_rollup");
    Memoire m;
    FILE *f = fopen(chemin, "r");
    if (!f) return m;
    char ligne[256];
    while (fgets(ligne, sizeof ligne, f)) {
        long kib = 0;
        if (sscanf(ligne, "Rss: %ld kB", &kib) == 1) m.rss = kib / 1024.0;
        if (sscanf(ligne, "Private_Dirty: %ld kB", &kib) == 1) m.prive = kib / 1024.0;
    }
    fclose(f);
    return m;
}

namespace {

int g_images;

void compter_image(GdkFrameClock *, gpointer) {
    g_images++;
}

// Rows that the view shows, even in part, without content.
int vides_en_vue(GtkWidget *liste, GtkAdjustment *adj) {
    const double haut = gtk_adjustment_get_value(adj);
    const double bas = haut + gtk_adjustment_get_page_size(adj);
    GtkListBoxRow *r = gtk_list_box_get_row_at_y(GTK_LIST_BOX(liste), static_cast<int>(haut));
    int vides = 0;
    for (int i = r ? gtk_list_box_row_get_index(r) : 0;; i++) {
        r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(liste), i);
        if (!r) break;
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(r), &a);
        if (a.y >= bas) break;
        if (a.y + a.height > haut && !gtk_bin_get_child(GTK_BIN(r))) vides++;
    }
    return vides;
}

} // namespace

Defilement defilement_mesurer(GtkWidget *fenetre, GtkWidget *liste) {
    Defilement d;
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(fenetre);
    if (!defil || !horloge) return d;
    GtkAdjustment *adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defil));
    gulong id = g_signal_connect(horloge, "after-paint", G_CALLBACK(compter_image), nullptr);
    std::vector<double> positions;
    const double page = gtk_adjustment_get_page_size(adj);
    const double fin = gtk_adjustment_get_upper(adj) - page;
    for (int k = 1; k <= 40 && k * page < fin; k++)
        positions.push_back(k * page);
    for (int k = 1; k <= 9; k++)
        positions.push_back(fin * k / 9);
    positions.push_back(0);
    veilleur_remettre();
    for (double p : positions) {
        // The end moves as rows of estimated height are built.
        gtk_adjustment_set_value(adj, std::min(p, gtk_adjustment_get_upper(adj) - page));
        int avant = g_images;
        double limite = maintenant_ms() + 5000;
        while (g_images == avant && maintenant_ms() < limite)
            g_main_context_iteration(nullptr, TRUE);
        d.vides += vides_en_vue(liste, adj);
    }
    d.bloc_ms = veilleur_max_ms();
    d.images = g_images;
    g_signal_handler_disconnect(horloge, id);
    g_images = 0;
    return d;
}

bool boucle_jusqua(bool (*pred)(), int secondes) {
    double limite = maintenant_ms() + secondes * 1e3;
    while (!pred()) {
        if (maintenant_ms() > limite) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

std::string resultat(std::initializer_list<std::pair<const char *, double>> valeurs) {
    std::string s;
    char tampon[64];
    for (const auto &[cle, v] : valeurs) {
        snprintf(tampon, sizeof tampon, "%s%s=%.3f", s.empty() ? "" : " ", cle, v);
        s += tampon;
    }
    return s;
}
