// What a list keeps, on itself and on its rows, and how it builds what its view shows: shared
// by the list (liste.cpp, its types and its answers) and its view (liste_vue.cpp).
#pragma once

#include "kit/assistance.h"
#include "kit/liste.h"

#include <memory>
#include <string>
#include <vector>

namespace liste_interne {

// Lists longer than this build a card only when its row nears the view; shorter ones are
// cheap enough to build whole.
constexpr size_t CONSTRUITES_D_EMBLEE = 40;
// The rows an answer adds at once, from the top, more than a screen holds; the others stand
// behind placeholders until they are needed, so that thousands of rows never hold the
// window up.
constexpr size_t AJOUTEES_D_EMBLEE = 60;

using Fabrique = std::function<GtkWidget *()>;

// How a row gets its card: from fabrique once, or, for a kind, filled from objet (which
// garde keeps) whenever it comes back into view.
struct Construction {
    Fabrique fabrique;
    const Genre *genre = nullptr;
    const void *objet = nullptr;
    std::shared_ptr<const void> garde;
    bool faite = false;
};

// Rows of an answer not added yet, with their ranks, in rank order: a placeholder row of
// their estimated height stands for them, where they go, until they are added after it, the
// last first (a row joins a list on show at a cost that grows with the rows before it, far
// more than with the rows after it), or split out where the view needs them.
using Ranges = std::vector<std::pair<guint, Voulue>>;

// What a row of the list holds.
struct Ligne {
    // Empty for a placeholder.
    std::string cle;
    guint rang = 0;
    std::unique_ptr<Construction> construction;
    // The rows a placeholder stands for; null for a row of the answer.
    std::unique_ptr<Ranges> bloc;
};

// What a long list keeps between answers and frames, on the list itself.
struct Suivi {
    GtkWidget *liste = nullptr;
    // The adjustment whose moves bring rows to build.
    GtkAdjustment *adj = nullptr;
    // The height given to a row still to build; 0 until a card was measured.
    int hauteur = 0;
    // Rows were given a height before the list had a width: the first layout corrects it.
    bool a_mesurer = false;
    // A row was added, built or resized since the list's last allocation, whose row
    // positions are then out of date.
    bool change = true;
    // The rows standing for rows still to add, and the batches that add them.
    std::vector<GtkWidget *> blocs;
    guint ajout = 0;
    // A row the keyboard just reached through a placeholder, to bring into view once it has
    // its place.
    GtkWidget *a_montrer = nullptr;
    guint montre = 0;
    // The list box's keyboard move under way, if any.
    GtkMovementStep pas = GTK_MOVEMENT_LOGICAL_POSITIONS;
    int sens = 0;
    // Cards built ahead of the view, between frames.
    guint avance = 0;
    // The tick callback that builds what the last layout brought into view.
    guint tic = 0;
    // What a layout brought into view is built once that layout is done, before the frame
    // is painted: the frame clock lays the window out again for it.
    bool apres_mise_en_page = false;
    GdkFrameClock *horloge = nullptr;
    // The width of the rows at the last layout; 0 before the first.
    int largeur = 0;
    // Whether the last answer was long enough to build only what is seen: only then do
    // cards go back to the reserve.
    bool paresseuse = false;
    // Cards out of view, unparented and held here, by the kind's constructor.
    std::vector<std::pair<GtkWidget *(*)(), std::vector<GtkWidget *>>> reserve;
    // Built rows out of the screens kept around the view, each held by a reference, whose
    // cards the rows coming into view take with the rows themselves; and the rows so moved
    // since the list's last allocation, whose allocations no longer say where they stand.
    std::vector<GtkWidget *> libres;
    std::vector<GtkWidget *> deplacees;
    // Cards created, reused ones not counted again.
    size_t creees = 0;
    // Building what the view shows, which moves the view.
    bool en_cours = false;
    // Set up for answers: sorted by rank, following the view and the assistive technologies.
    bool suivie = false;
    unsigned assistance = 0;
    // The worker that frees the rows a refresh replaced; made at the first such refresh.
    GThreadPool *liberation = nullptr;

    std::vector<GtkWidget *> &reserve_de(const Genre *g) {
        for (auto &[creer, cartes] : reserve)
            if (creer == g->creer) return cartes;
        return reserve.emplace_back(g->creer, std::vector<GtkWidget *>{}).second;
    }

    void liberer_libres() {
        for (GtkWidget *l : libres)
            g_object_unref(l);
        libres.clear();
    }

    void arreter() {
        if (a_montrer) g_object_remove_weak_pointer(G_OBJECT(a_montrer), (gpointer *)&a_montrer);
        a_montrer = nullptr;
        if (montre) g_source_remove(montre);
        montre = 0;
        if (ajout) g_source_remove(ajout);
        if (avance) g_source_remove(avance);
        ajout = avance = 0;
        if (tic) gtk_widget_remove_tick_callback(liste, tic);
        tic = 0;
        for (auto &[creer, cartes] : reserve)
            for (GtkWidget *c : cartes) {
                gtk_widget_destroy(c);
                g_object_unref(c);
            }
        reserve.clear();
        liberer_libres();
        if (assistance) assistance_oublier(assistance);
        assistance = 0;
    }
};

// What the list holds of a row; null for a row that a page added itself.
Ligne *ligne_de(GtkWidget *w);
// A list row that is neither activatable nor selectable, and empty.
GtkWidget *rangee();
// What two rows of the list hold, exchanged.
void echanger_lignes(GtkWidget *a, GtkWidget *b);
// What the list keeps; null for another widget.
Suivi *suivi_de(GtkWidget *liste);
// Frees rows, on the list's worker when they are many.
void liberer_ailleurs(Suivi &s, std::unique_ptr<Ranges> r);

// A row's rank in the last answer, given by placer.
guint rang(GtkListBoxRow *r);
void placer(GtkWidget *ligne, guint r);
Ranges *bloc_de(GtkWidget *ligne);
// The width the list gives its rows; 0 while it has none.
int largeur(Suivi &s);
// A new row for v at rank r, built at once unless paresseuse, at the width l.
GtkWidget *ajouter(Suivi &s, Voulue &v, guint r, bool paresseuse, int l);
// The card of ligne back to the reserve.
void rendre(Suivi &s, GtkWidget *ligne);
// A placeholder for lignes, after the list's rows.
void bloc_nouveau(Suivi &s, Ranges &&lignes);
// bloc's place and height after its rows changed; gone once it has none.
void bloc_retailler(Suivi &s, GtkWidget *bloc);
// The batches that add every row, while an assistive technology listens.
void remplir_plus_tard(Suivi &s);
// What the view shows, built before the next frame's layout.
void demander_tic(Suivi &s);
void on_allouee(GtkWidget *liste, GdkRectangle *, gpointer);

} // namespace liste_interne
