/*
 * Measures a GTK window from inside its own process: stalls of the main loop, time to painted
 * content, memory, and behaviour while a list is scrolled or its scroll bar dragged. A
 * one-millisecond timer records the longest gap between its ticks, and handlers on the frame
 * clock's after-paint signal note when frames appear and whether rows are missing. These results
 * sit in globals, so a measure resets them, acts, runs the main loop and then reads them, one
 * measure at a time. The timer has to be started once beforehand, as the waits also count on it to
 * wake the loop.
 */
#include "mesure.h"

#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

double g_precedent;
double g_max;

// A tick that comes late shows how long the main loop was busy elsewhere. Ticks at 100, 101 and
// 141 ms leave g_max at 40, so an idle loop still reads about 1 ms and not 0.
gboolean veiller(gpointer) {
    double t = maintenant_ms();
    if (t - g_precedent > g_max) g_max = t - g_precedent;
    g_precedent = t;
    return G_SOURCE_CONTINUE;
}

// Whether the view shows cards only, as painted: every row in view has its card, laid out
// by the frame's layout, and the rows reach across the view but for the list's own padding.
bool vue_couverte(GtkWidget *liste, GtkAdjustment *adj) {
    const double haut = gtk_adjustment_get_value(adj);
    const double bas = haut + gtk_adjustment_get_page_size(adj);
    GtkStyleContext *style = gtk_widget_get_style_context(liste);
    GtkBorder marge;
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &marge);
    double atteint = haut;
    bool premiere = true;
    int fin = 0;
    for (int i = 0;; i++) {
        GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(liste), i);
        if (!r) break;
        GtkWidget *w = GTK_WIDGET(r);
        if (!gtk_widget_get_visible(w)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        // Above the first row: the list's padding.
        if (premiere && a.y > atteint) atteint = a.y;
        premiere = false;
        fin = a.y + a.height;
        // Rows outside the view need no card, but they have already updated fin, which must end as
        // the bottom of the last visible row.
        if (a.y + a.height <= haut || a.y >= bas) continue;
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(w));
        // A widget never laid out is 1 pixel high.
        if (!carte || gtk_widget_get_allocated_height(carte) <= 1) return false;
        if (a.y > atteint) return false;
        atteint = std::max(atteint, double(a.y + a.height));
    }
    // Either the rows reach the bottom of the view, or the list ends inside it with nothing but
    // padding below. With the last row ending at 500 and a padding of 10, a view ending at 511
    // passes and one ending at 512 does not. An empty list in a view 400 high fails unless its
    // padding fills it.
    return atteint >= bas || (atteint >= fin && bas <= fin + marge.bottom + 1);
}

double g_derniere_image;
double g_premiere_image;
GtkWidget *g_liste;

// The first frame is the first that shows the list's cards, laid out.
void apres_image(GdkFrameClock *, gpointer) {
    double t = maintenant_ms();
    GtkWidget *defil =
        g_liste ? gtk_widget_get_ancestor(g_liste, GTK_TYPE_SCROLLED_WINDOW) : nullptr;
    // 0 means that no frame has qualified yet. Without a list inside a scrolled window there is
    // nothing to check, and the first frame painted is taken.
    if (g_premiere_image == 0 &&
        (!defil ||
         vue_couverte(g_liste, gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defil)))))
        g_premiere_image = t;
    g_derniere_image = t;
}

} // namespace

// The monotonic clock does not jump when the system's time is set, so differences between two
// readings are true durations.
double maintenant_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// To be called once, since each call would add another timer.
void veilleur_demarrer() {
    g_precedent = maintenant_ms();
    g_timeout_add_full(G_PRIORITY_DEFAULT, 1, veiller, nullptr, nullptr);
}

void veilleur_remettre() {
    // Moved to now as well, or the next tick would charge the time before the reset to the new
    // measure.
    g_precedent = maintenant_ms();
    g_max = 0;
}

double veilleur_max_ms() {
    return g_max;
}

void peinture_guetter(GtkWidget *fenetre, GtkWidget *liste) {
    g_liste = liste;
    static GdkFrameClock *horloge;
    GdkFrameClock *h = gtk_widget_get_frame_clock(fenetre);
    // The handler is connected once per frame clock, however often the watch is armed; a second
    // connection would only repeat the work at each frame.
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
        // Quiet means 150 ms without a frame, counted from t1 if none was painted since. With t0 =
        // 1000, t1 = 1020 and frames at 1040 and 1100, the first showing the cards, the loop ends
        // from 1250 on, with peint_ms 40 and calme_ms 100.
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

// A pid of 0 reads the calling process. The kernel's figures are in KiB and come back in MiB,
// 51200 giving 50; if the file cannot be opened the default Memoire is returned.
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
        // A hidden row is not painted (a placeholder emptied, on its way out).
        if (gtk_widget_get_visible(GTK_WIDGET(r)) && a.y + a.height > haut &&
            !gtk_bin_get_child(GTK_BIN(r)))
            vides++;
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
    // Page by page first, for at most 40 pages, then in ninths of the whole length, then back to
    // the top. With a page of 500 and an upper of 5500, fin is 5000: stops at 500 to 4500, then
    // from about 556 to 5000, then 0.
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
        // Rows are inspected only after a frame has been painted at the new position. The 5 second
        // limit covers a move that causes no painting, such as one to the position already held.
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

namespace {

struct Guet {
    GtkWidget *liste = nullptr;
    GtkAdjustment *adj = nullptr;
    int suite = 0;
    Glissement g;
};

void guetter_image(GdkFrameClock *, gpointer p) {
    Guet &q = *static_cast<Guet *>(p);
    q.g.images++;
    if (vue_couverte(q.liste, q.adj)) {
        q.suite = 0;
        return;
    }
    q.g.trous++;
    // suite restarts at each covered frame, so trous_suite keeps the longest run and trous the
    // total. Uncovered, uncovered, covered, uncovered gives 2 and 3.
    q.g.trous_suite = std::max(q.g.trous_suite, double(++q.suite));
}

// Where on the screen the middle of the slider is.
void curseur(GtkWidget *barre, int &x, int &y) {
    int debut = 0, fin = 0;
    gtk_range_get_slider_range(GTK_RANGE(barre), &debut, &fin);
    int wx = 0, wy = 0;
    GtkWidget *haut = gtk_widget_get_toplevel(barre);
    gtk_widget_translate_coordinates(barre, haut, gtk_widget_get_allocated_width(barre) / 2,
                                     (debut + fin) / 2, &wx, &wy);
    gdk_window_get_root_coords(gtk_widget_get_window(haut), wx, wy, &x, &y);
}

// Keeps the main loop turning without blocking in it, so the wait ends close to its time. A zero
// or negative duration returns at once, which the drag relies on when it is running late.
void attendre_ms(double ms) {
    const double fin = maintenant_ms() + ms;
    while (maintenant_ms() < fin)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
}

} // namespace

Glissement glissement_mesurer(GtkWidget *fenetre, GtkWidget *liste) {
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(fenetre);
    GdkDisplay *affichage = gtk_widget_get_display(fenetre);
    if (!defil || !horloge || !GDK_IS_X11_DISPLAY(affichage)) return {};
    Display *x = gdk_x11_display_get_xdisplay(affichage);
    int evenement, erreur, majeure, mineure;
    if (!XTestQueryExtension(x, &evenement, &erreur, &majeure, &mineure)) return {};
    GtkWidget *barre = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(defil));
    Guet q;
    q.liste = liste;
    q.adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defil));
    auto bouger = [x](int px, int py) {
        XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
        XFlush(x);
    };
    // Over the slider first: an overlay scroll bar widens under the pointer.
    int px, py;
    curseur(barre, px, py);
    bouger(px, py - 1);
    attendre_ms(100);
    bouger(px, py);
    attendre_ms(400);
    // The slider is located again because its middle may have moved when the bar widened.
    curseur(barre, px, py);
    bouger(px, py);
    attendre_ms(50);

    gulong id = g_signal_connect(horloge, "after-paint", G_CALLBACK(guetter_image), &q);
    veilleur_remettre();
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    int bx = 0, by = 0;
    GtkWidget *haut = gtk_widget_get_toplevel(barre);
    gtk_widget_translate_coordinates(barre, haut, 0, gtk_widget_get_allocated_height(barre), &bx,
                                     &by);
    int fx, fy;
    // The drag aims 40 pixels below the bar, so the pointer goes past the slider's last position
    // and the list can reach its end.
    gdk_window_get_root_coords(gtk_widget_get_window(haut), bx, by + 40, &fx, &fy);
    const double t0 = maintenant_ms();
    for (int k = 1; k <= 40; k++) {
        // Each step is timed from t0 and not from the step before, so a stall does not push back
        // the rest: step 20 is due at 500 ms, halfway down, and step 40 at 1000 ms.
        attendre_ms(t0 + 25 * k - maintenant_ms());
        bouger(px, py + (fy - py) * k / 40);
    }
    attendre_ms(25);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
    calme_attendre();
    q.g.bloc_ms = veilleur_max_ms();
    // The handler writes into q, a local variable, so it has to be disconnected before returning.
    g_signal_handler_disconnect(horloge, id);
    q.g.bout = gtk_adjustment_get_value(q.adj) >=
               gtk_adjustment_get_upper(q.adj) - gtk_adjustment_get_page_size(q.adj) - 1;
    q.g.ok = true;
    return q.g;
}

// The condition is tested before the deadline, so one that already holds returns true without
// running the loop. The iteration blocks until some event comes, and the deadline is looked at
// only between two of them.
bool boucle_jusqua(bool (*pred)(), int secondes) {
    double limite = maintenant_ms() + secondes * 1e3;
    while (!pred()) {
        if (maintenant_ms() > limite) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// Builds the single line that recolter splits again, such as "rss=50.000 bout=1.000". A key must
// therefore contain no space, newline or equals sign.
std::string resultat(std::initializer_list<std::pair<const char *, double>> valeurs) {
    std::string s;
    char tampon[64];
    for (const auto &[cle, v] : valeurs) {
        snprintf(tampon, sizeof tampon, "%s%s=%.3f", s.empty() ? "" : " ", cle, v);
        s += tampon;
    }
    return s;
}
