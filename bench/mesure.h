// What the bench's programs measure inside themselves: the main loop's longest stall, the
// time from an answer to the frame that paints it, and the process's memory.
#pragma once

#include <gtk/gtk.h>
#include <sys/types.h>

#include <string>

// Monotonic milliseconds.
double maintenant_ms();

// A 1 ms timeout that records the longest gap between two of its runs since the last reset:
// the longest time the main loop was kept from coming back.
void veilleur_demarrer();
void veilleur_remettre();
double veilleur_max_ms();

// One answer handled: from the start of its callback to the first frame painted after it
// (that shows the list's cards, when a list is given)
// (the callback's own return when nothing needed painting), to the last frame before the
// window fell quiet, and the longest stall in between.
struct Temps {
    double peint_ms = 0;
    double calme_ms = 0;
    double bloc_ms = 0;
};

// Records the frames of fenetre's frame clock from now on; call it just before the callback.
// With liste, the first frame counted is the first whose view liste's cards wholly cover.
void peinture_guetter(GtkWidget *fenetre, GtkWidget *liste = nullptr);
// Runs the main loop after a callback that ran from t0 to t1 until the window has been quiet
// (no frame) for 150 ms, and gives the figures.
Temps peinture_attendre(double t0, double t1);
// Runs the main loop until the window has been quiet for 150 ms.
void calme_attendre();

// Scrolling a list through its scrolled window as a user dragging the scroll bar would: a
// page at a time, one step a frame, over the first pages, then jumps to nine places down to
// the end, and back to the top. bloc_ms is the longest stall from the first step to the
// last frame; vides counts the rows left blank (no content yet) in a painted frame, which
// must stay 0.
struct Defilement {
    double bloc_ms = 0;
    double vides = 0;
    double images = 0;
};
Defilement defilement_mesurer(GtkWidget *fenetre, GtkWidget *liste);

// Dragging the scroll bar's slider with the pointer, through the X server (XTest): a press
// on the slider, 40 motions 25 ms apart to past the end of its trough, the release, then
// until the window is quiet. trous_suite is the longest run of painted frames whose view was
// not wholly covered by laid-out cards (a placeholder, a row without its card, a card added
// after the frame's layout, or nothing); trous the frames so in all; bloc_ms the longest
// stall from the press to the last frame. ok is false when no drag could be made.
struct Glissement {
    bool ok = false;
    double trous_suite = 0;
    double trous = 0;
    double images = 0;
    double bloc_ms = 0;
    // 1 when the view ended at the list's end.
    double bout = 0;
};
Glissement glissement_mesurer(GtkWidget *fenetre, GtkWidget *liste);

// Resident set and private dirty memory of a process (0: this one), in MiB, from
// /proc/PID/smaps_rollup.
struct Memoire {
    double rss = 0;
    double prive = 0;
};
Memoire memoire_lire(pid_t pid = 0);

// Runs the main loop until pred() holds; false after secondes.
bool boucle_jusqua(bool (*pred)(), int secondes = 60);

// One result line: "cle=valeur cle=valeur ...".
std::string resultat(std::initializer_list<std::pair<const char *, double>> valeurs);
