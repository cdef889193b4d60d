// A list that keeps its rows across answers and builds only what is seen.
//
// - Everything a list keeps lives in its instance (Suivi) and in its rows (Ligne): its key, its
//   rank in the last answer and, until it is built, how to build its card; a row's accessible
//   name is given when the row is made. A placeholder row holds the rows of the answer not
//   added yet, in rank order, and stands for their estimated height.
// - An answer compares the keys on show with the keys wanted (accorder, which knows nothing of
//   widgets), then applies that: kept rows take their new ranks, the others are destroyed, and
//   the first 60 rows of the answer are added at once; beyond them, the new rows wait behind
//   placeholders. A placeholder gives up rows where the view or the keyboard reaches them, or
//   all of them, in batches between frames, while an assistive technology listens.
// - In a list of more than 40 rows, a row's card is built when the row comes into view or
//   takes the focus, and the screens around the view follow between frames. The view's moves
//   (an event, an animation step), the keyboard reaching a placeholder and an answer build
//   what they bring into view at once; what a layout brings into view is built once that
//   layout is done, in the same frame, the frame clock laying the window out again before it
//   paints, with a tick callback before the next frame's layout behind it. Never in the
//   list's size-allocate, whose new rows would be placed, and painted, only a frame later.
// - A card of a kind (Genre) that goes out of the screens kept around the view, or whose row
//   goes, waits in the list's reserve, unparented, and fills the next row of its kind to
//   build: a card is created only when the reserve has none. Its row keeps the card's last
//   height, and the record to fill a card from again. The row that holds the focus keeps its
//   card.
// - The rows a refresh replaces without ever adding them are freed on the list's own worker.
#include "kit/liste.h"

#include "kit/accord.h"
#include "kit/assistance.h"
#include "kit/kit.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string_view>

namespace {

// Lists longer than this build a card only when its row nears the view; shorter ones are
// cheap enough to build whole.
constexpr size_t CONSTRUITES_D_EMBLEE = 40;
// The rows an answer adds at once, from the top, more than a screen holds; the others stand
// behind placeholders until they are needed, so that thousands of rows never hold the
// window up.
constexpr size_t AJOUTEES_D_EMBLEE = 60;
// What a batch of rows, or of cards built ahead of the view, may take before the main loop
// comes back.
constexpr gint64 TRANCHE_US = 4000;
// Rows this close to the view are built before the frame that would show them.
constexpr double MARGE_VUE = 16;
// Cards this many screens above or below the view go back to the reserve: more than the
// screen built ahead on each side, so that a card is not given back and taken again at
// every step of a scroll.
constexpr double ECRANS_GARDES = 1.5;
// The height of a row to build while the list has no width yet to measure a card at.
constexpr int HAUTEUR_PROVISOIRE = 200;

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

// GObject's naming: a type Xxx comes with xxx_get_type, xxx_init and xxx_class_init.
struct LigneListe {
    GtkListBoxRow parent;
    Ligne *ligne;
};
struct LigneListeClass {
    GtkListBoxRowClass parent;
};

G_DEFINE_TYPE(LigneListe, ligne_liste, GTK_TYPE_LIST_BOX_ROW)

void ligne_liste_init(LigneListe *l) {
    l->ligne = new Ligne;
}

void ligne_liste_class_init(LigneListeClass *k) {
    G_OBJECT_CLASS(k)->finalize = [](GObject *o) {
        delete reinterpret_cast<LigneListe *>(o)->ligne;
        G_OBJECT_CLASS(ligne_liste_parent_class)->finalize(o);
    };
}

// What the list holds of a row; null for a row that a page added itself.
Ligne *ligne_de(GtkWidget *w) {
    return G_TYPE_CHECK_INSTANCE_TYPE(w, ligne_liste_get_type())
               ? reinterpret_cast<LigneListe *>(w)->ligne
               : nullptr;
}

// A list row that is neither activatable nor selectable, and empty.
GtkWidget *rangee() {
    GtkWidget *ligne = GTK_WIDGET(g_object_new(ligne_liste_get_type(), nullptr));
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(ligne), FALSE);
    return ligne;
}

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
        if (assistance) assistance_oublier(assistance);
        assistance = 0;
    }
};

struct Liste {
    GtkListBox parent;
    AtkObject *accessible;
    Suivi *suivi;
};
struct ListeClass {
    GtkListBoxClass parent;
};
// The list's accessible, as GTK's but without the selection interface.
struct ListeAcc {
    GtkContainerAccessible parent;
};
struct ListeAccClass {
    GtkContainerAccessibleClass parent;
};

G_DEFINE_TYPE(ListeAcc, liste_acc, GTK_TYPE_CONTAINER_ACCESSIBLE)
G_DEFINE_TYPE(Liste, liste, GTK_TYPE_LIST_BOX)

Suivi *suivi_de(GtkWidget *liste) {
    return G_TYPE_CHECK_INSTANCE_TYPE(liste, liste_get_type())
               ? reinterpret_cast<Liste *>(liste)->suivi
               : nullptr;
}

guint rang(GtkListBoxRow *r) {
    Ligne *l = ligne_de(GTK_WIDGET(r));
    return l ? l->rang : 0;
}

void placer(GtkWidget *ligne, guint r) {
    if (Ligne *l = ligne_de(ligne)) l->rang = r;
}

int par_rang(GtkListBoxRow *a, GtkListBoxRow *b, gpointer) {
    guint ra = rang(a), rb = rang(b);
    return ra < rb ? -1 : ra > rb;
}

Construction *construction_de(GtkWidget *ligne) {
    Ligne *l = ligne_de(ligne);
    return l ? l->construction.get() : nullptr;
}

bool a_construire(GtkWidget *ligne) {
    Construction *c = construction_de(ligne);
    return c && !c->faite;
}

void construire(Suivi &s, GtkWidget *ligne) {
    Construction *c = construction_de(ligne);
    if (!c || c->faite) return;
    GtkWidget *contenu = nullptr;
    if (c->genre) {
        std::vector<GtkWidget *> &reserve = s.reserve_de(c->genre);
        if (!reserve.empty()) {
            contenu = reserve.back();
            reserve.pop_back();
        } else {
            contenu = c->genre->creer();
            s.creees++;
            g_object_ref_sink(contenu);
            gtk_widget_show_all(contenu);
        }
        // Filled before it joins the row: its texts change without a layout each.
        c->genre->remplir(contenu, c->objet);
    } else {
        contenu = c->fabrique();
        s.creees++;
        c->fabrique = nullptr;
        g_object_ref_sink(contenu);
        // Shown before it joins the row, so that it is mapped in one go.
        gtk_widget_show_all(contenu);
    }
    c->faite = true;
    gtk_widget_set_size_request(ligne, -1, -1);
    gtk_container_add(GTK_CONTAINER(ligne), contenu);
    g_object_unref(contenu);
}

// A card of a kind back to the reserve (or destroyed, the reserve full), its row standing at
// the card's height until it is built again.
void rendre(Suivi &s, GtkWidget *ligne) {
    Construction *c = construction_de(ligne);
    GtkWidget *carte = gtk_bin_get_child(GTK_BIN(ligne));
    if (!c || !c->faite || !c->genre || !carte) return;
    const int h = gtk_widget_get_allocated_height(ligne);
    g_object_ref(carte);
    gtk_container_remove(GTK_CONTAINER(ligne), carte);
    c->faite = false;
    gtk_widget_set_size_request(ligne, -1, h > 1 ? h : std::max(1, s.hauteur));
    std::vector<GtkWidget *> &reserve = s.reserve_de(c->genre);
    if (reserve.size() < CARTES_EN_RESERVE) {
        reserve.push_back(carte);
    } else {
        gtk_widget_destroy(carte);
        g_object_unref(carte);
    }
    // The row keeps its height, and the rows below it their places.
}

// The cards of rows laid out wholly outside haut to bas go back to the reserve, but the one
// that holds the focus.
void rendre_hors(Suivi &s, double haut, double bas) {
    if (!s.paresseuse) return;
    GtkWidget *fenetre = gtk_widget_get_toplevel(s.liste);
    GtkWidget *focus = GTK_IS_WINDOW(fenetre) ? gtk_window_get_focus(GTK_WINDOW(fenetre)) : nullptr;
    GtkWidget *focus_ligne = gtk_container_get_focus_child(GTK_CONTAINER(s.liste));
    for (int i = 0;; i++) {
        GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i);
        if (!r) break;
        GtkWidget *ligne = GTK_WIDGET(r);
        Construction *c = construction_de(ligne);
        if (!c || !c->faite || !c->genre || ligne == focus_ligne) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(ligne, &a);
        // Never laid out yet: just built, where the view needs it.
        if (a.height <= 1) continue;
        if (a.y + a.height >= haut && a.y <= bas) continue;
        if (focus && gtk_widget_is_ancestor(focus, ligne)) continue;
        rendre(s, ligne);
    }
}

// The width the list gives its rows, inside its padding and border (a card measured wider
// than it is laid out comes out shorter, and the rows below it further up than they land).
// A list put back into its parent after an answer has forgotten its allocation: on show, it
// keeps the width it was last laid out at; hidden, it has none, so nothing is built for it.
int largeur(Suivi &s) {
    const int l = gtk_widget_get_allocated_width(s.liste);
    if (l <= 1) return gtk_widget_get_mapped(s.liste) ? s.largeur : 0;
    GtkStyleContext *style = gtk_widget_get_style_context(s.liste);
    GtkBorder marge, bord;
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &marge);
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &bord);
    s.largeur = std::max(1, l - marge.left - marge.right - bord.left - bord.right);
    return s.largeur;
}

int hauteur_de(GtkWidget *ligne, int l) {
    int min = 0, nat = 0;
    gtk_widget_get_preferred_height_for_width(ligne, l, &min, &nat);
    return nat;
}

void remplir_vue(GtkWidget *liste);

// A new row for v at rank r: empty until it nears the view in a long list, except the first
// card, which tells how tall the others will likely be.
GtkWidget *ajouter(Suivi &s, Voulue &v, guint r, bool paresseuse, int l) {
    GtkWidget *ligne = rangee();
    if (v.nom_de) {
        g_autofree char *nom = v.nom_de(v.objet);
        nommer(ligne, nom ? nom : "");
    } else {
        nommer(ligne, v.nom.c_str());
    }
    Ligne &d = *ligne_de(ligne);
    d.cle = std::move(v.cle);
    d.construction.reset(
        new Construction{std::move(v.fabrique), v.genre, v.objet, std::move(v.garde)});
    placer(ligne, r);
    const bool premiere = paresseuse && !s.hauteur && l > 0;
    if (!paresseuse || premiere) {
        construire(s, ligne);
    } else if (s.hauteur) {
        gtk_widget_set_size_request(ligne, -1, s.hauteur);
    } else {
        gtk_widget_set_size_request(ligne, -1, HAUTEUR_PROVISOIRE);
        s.a_mesurer = true;
    }
    gtk_widget_show(ligne);
    gtk_list_box_insert(GTK_LIST_BOX(s.liste), ligne, -1);
    if (premiere) s.hauteur = std::max(1, hauteur_de(ligne, l));
    s.change = true;
    return ligne;
}

// Rows that were never added hold their keys, their builders and a share of their answer's
// records: thousands of small blocks, which a worker frees. Nothing in them is GTK's, and
// the shares of the records, which are never written, are counted atomically.
void liberer_ailleurs(Suivi &s, std::unique_ptr<Ranges> r) {
    if (!r || r->size() <= 64) return;
    if (!s.liberation)
        s.liberation =
            g_thread_pool_new([](gpointer p, gpointer) { delete static_cast<Ranges *>(p); },
                              nullptr, 1, FALSE, nullptr);
    if (s.liberation) g_thread_pool_push(s.liberation, r.release(), nullptr);
}

Ranges *bloc_de(GtkWidget *ligne) {
    Ligne *l = ligne_de(ligne);
    return l ? l->bloc.get() : nullptr;
}

int hauteur_estimee(Suivi &s) {
    if (s.hauteur) return s.hauteur;
    s.a_mesurer = true;
    return HAUTEUR_PROVISOIRE;
}

void bloc_retailler(Suivi &s, GtkWidget *bloc) {
    const size_t n = bloc_de(bloc)->size();
    if (n == 0) {
        // Gone once the handler running now is done with it (a list box moving its cursor
        // to it, say); out of the way until then.
        gtk_widget_hide(bloc);
        ligne_de(bloc)->bloc.reset();
        auto &v = s.blocs;
        v.erase(std::remove(v.begin(), v.end(), bloc), v.end());
        g_idle_add_full(G_PRIORITY_HIGH, G_SOURCE_FUNC(+[](gpointer b) {
                            gtk_widget_destroy(GTK_WIDGET(b));
                            return G_SOURCE_REMOVE;
                        }),
                        g_object_ref(bloc), g_object_unref);
    } else {
        placer(bloc, bloc_de(bloc)->front().first);
        // Far beyond any real list, and what keeps the height an int.
        const gint64 h = std::min<gint64>(gint64(n) * hauteur_estimee(s), G_MAXINT / 2);
        gtk_widget_set_size_request(bloc, -1, int(h));
    }
    s.change = true;
}

void bloc_nouveau(Suivi &s, Ranges &&lignes);

// Rows i0 to i1 (excluded) of bloc: added, with a new placeholder for the rows after them.
// The row for i0.
GtkWidget *bloc_ouvrir(Suivi &s, GtkWidget *bloc, size_t i0, size_t i1, int l) {
    Ranges &b = *bloc_de(bloc);
    Ranges apres(std::make_move_iterator(b.begin() + long(i1)), std::make_move_iterator(b.end()));
    Ranges vues(std::make_move_iterator(b.begin() + long(i0)),
                std::make_move_iterator(b.begin() + long(i1)));
    b.resize(i0);
    if (!apres.empty()) bloc_nouveau(s, std::move(apres));
    GtkWidget *premiere = nullptr;
    for (auto &[r, v] : vues) {
        GtkWidget *ligne = ajouter(s, v, r, true, l);
        if (!premiere) premiere = ligne;
    }
    bloc_retailler(s, bloc);
    return premiere;
}

// The visible row next to ligne, after it or before it.
GtkWidget *voisine(Suivi &s, GtkWidget *ligne, int pas) {
    for (int i = gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(ligne)) + pas;; i += pas) {
        GtkListBoxRow *r =
            i >= 0 ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i) : nullptr;
        if (!r) return nullptr;
        if (gtk_widget_get_visible(GTK_WIDGET(r))) return GTK_WIDGET(r);
    }
}

GtkWidget *derniere_visible(Suivi &s) {
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(s.liste));
    GList *l = g_list_last(enfants);
    if (!l) return nullptr;
    GtkWidget *w = GTK_WIDGET(l->data);
    return gtk_widget_get_visible(w) ? w : voisine(s, w, -1);
}

void montrer_plus_tard(Suivi &s, GtkWidget *ligne) {
    if (s.a_montrer) g_object_remove_weak_pointer(G_OBJECT(s.a_montrer), (gpointer *)&s.a_montrer);
    s.a_montrer = ligne;
    if (ligne) g_object_add_weak_pointer(G_OBJECT(ligne), (gpointer *)&s.a_montrer);
}

// The keyboard reached a placeholder (Page Down, Ctrl+End, the arrows past what was built):
// the focus goes, built, to the row it stands for that the key meant: the last for Ctrl+End
// or when the focus comes from below, else the first.
void on_bloc_focus(GtkWidget *bloc, gpointer p) {
    Suivi &s = *static_cast<Suivi *>(p);
    g_signal_stop_emission_by_name(bloc, "grab-focus");
    const bool fin = s.pas == GTK_MOVEMENT_BUFFER_ENDS && s.sens > 0;
    const bool debut = s.pas == GTK_MOVEMENT_BUFFER_ENDS && s.sens < 0;
    bool d_en_bas = false;
    GtkWidget *fenetre = gtk_widget_get_toplevel(bloc);
    GtkWidget *focus = GTK_IS_WINDOW(fenetre) ? gtk_window_get_focus(GTK_WINDOW(fenetre)) : nullptr;
    if (GtkWidget *r = focus ? gtk_widget_get_ancestor(focus, GTK_TYPE_LIST_BOX_ROW) : nullptr)
        d_en_bas = gtk_widget_get_parent(r) == s.liste &&
                   gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(r)) >
                       gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(bloc));
    const bool dernier = fin || (d_en_bas && !debut);
    GtkWidget *cible = nullptr;
    if (Ranges *b = bloc_de(bloc); b && !b->empty()) {
        const size_t i = dernier ? b->size() - 1 : 0;
        cible = bloc_ouvrir(s, bloc, i, i + 1, largeur(s));
    } else {
        // Emptied a moment ago, by the view that came to it: its rows stand after it.
        cible = fin ? derniere_visible(s) : voisine(s, bloc, d_en_bas && !debut ? -1 : 1);
    }
    if (!cible) return;
    construire(s, cible);
    gtk_widget_grab_focus(cible);
    montrer_plus_tard(s, cible);
}

void bloc_nouveau(Suivi &s, Ranges &&lignes) {
    GtkWidget *bloc = rangee();
    // Reached by the keyboard as any row, but never the focus itself: it hands it to a row
    // it stands for.
    g_signal_connect(bloc, "grab-focus", G_CALLBACK(on_bloc_focus), &s);
    ligne_de(bloc)->bloc = std::make_unique<Ranges>(std::move(lignes));
    s.blocs.push_back(bloc);
    g_signal_connect(bloc, "destroy", G_CALLBACK(+[](GtkWidget *b, gpointer p) {
                         Suivi &x = *static_cast<Suivi *>(p);
                         std::erase(x.blocs, b);
                         liberer_ailleurs(x, std::move(ligne_de(b)->bloc));
                     }),
                     &s);
    bloc_retailler(s, bloc);
    gtk_widget_show(bloc);
    gtk_list_box_insert(GTK_LIST_BOX(s.liste), bloc, -1);
}

// The rows of bloc that stand between haut and bas, bloc standing at y.
void bloc_ouvrir_vue(Suivi &s, GtkWidget *bloc, int y, double haut, double bas, int l) {
    const double h = hauteur_estimee(s);
    const size_t n = bloc_de(bloc)->size();
    size_t i0 = haut > y ? std::min(n - 1, size_t((haut - y) / h)) : 0;
    size_t i1 = std::clamp(size_t(std::max(0.0, (bas - y) / h)) + 1, i0 + 1, n);
    bloc_ouvrir(s, bloc, i0, i1, l);
}

gboolean ajouter_suite(gpointer p) {
    Suivi &s = *static_cast<Suivi *>(p);
    const gint64 fin = g_get_monotonic_time() + TRANCHE_US;
    const int l = largeur(s);
    while (!s.blocs.empty() && g_get_monotonic_time() < fin) {
        GtkWidget *bloc = s.blocs.front();
        Ranges &b = *bloc_de(bloc);
        for (int k = 0; k < 16 && b.size() > 1; k++) {
            ajouter(s, b.back().second, b.back().first, true, l);
            b.pop_back();
        }
        if (b.size() == 1) {
            auto [r, v] = std::move(b.back());
            b.pop_back();
            bloc_retailler(s, bloc);
            ajouter(s, v, r, true, l);
        } else {
            bloc_retailler(s, bloc);
        }
    }
    // A row added within the view is built before the frame shows it.
    remplir_vue(s.liste);
    if (!s.blocs.empty()) return G_SOURCE_CONTINUE;
    s.ajout = 0;
    return G_SOURCE_REMOVE;
}

// Every row joins the list, in batches between frames, for an assistive technology, which
// reads the list's rows whatever the view shows; without one, a placeholder stays until
// the view or the keyboard reaches what it stands for, so that a list of thousands costs
// what its few rows cost at every frame.
void remplir_plus_tard(Suivi &s) {
    if (!s.blocs.empty() && !s.ajout && assistance_active())
        s.ajout = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, ajouter_suite, &s, nullptr);
}

void on_assistance(bool, void *s) {
    remplir_plus_tard(*static_cast<Suivi *>(s));
}

// Rows were given a height before the list knew its width: build one card, and give its
// height to every row still to build.
void corriger_estimation(Suivi &s, int l) {
    if (!s.a_mesurer) return;
    s.a_mesurer = false;
    GtkWidget *modele = nullptr;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(s.liste));
    for (GList *e = enfants; e && !modele; e = e->next)
        if (a_construire(GTK_WIDGET(e->data))) modele = GTK_WIDGET(e->data);
    if (!modele) return;
    construire(s, modele);
    s.hauteur = std::max(1, hauteur_de(modele, l));
    for (GList *e = enfants; e; e = e->next)
        if (a_construire(GTK_WIDGET(e->data)))
            gtk_widget_set_size_request(GTK_WIDGET(e->data), -1, s.hauteur);
    for (GtkWidget *bloc : std::vector<GtkWidget *>(s.blocs))
        bloc_retailler(s, bloc);
    s.change = true;
}

// The first row that may reach down to y, and where it starts: from the last layout when no
// row changed since, else by adding up the rows from the top.
int depart(Suivi &s, double y, int &haut) {
    haut = 0;
    if (s.change || y <= 0) return 0;
    GtkListBoxRow *r = gtk_list_box_get_row_at_y(GTK_LIST_BOX(s.liste), static_cast<int>(y));
    if (!r) return 0;
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(r), &a);
    haut = a.y;
    return gtk_list_box_row_get_index(r);
}

// A card is rarely as tall as the row that stood for it: the next rows still to build take
// up the difference, so that the rows further down keep their places and a layout moves the
// few rows in between instead of every row down to the end.
void compenser(Suivi &s, GtkWidget *ligne, int difference) {
    // Below this, an empty row's padding would make it taller than asked.
    constexpr int HAUTEUR_MIN = 24;
    const int i = gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(ligne));
    for (int k = 1; difference && k <= 8; k++) {
        GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i + k);
        if (!r || !a_construire(GTK_WIDGET(r))) return;
        int h = 0;
        gtk_widget_get_size_request(GTK_WIDGET(r), nullptr, &h);
        const int nouvelle = std::max(HAUTEUR_MIN, h + difference);
        difference -= nouvelle - h;
        gtk_widget_set_size_request(GTK_WIDGET(r), -1, nouvelle);
    }
}

// Builds the rows still to build that stand between haut and bas, top down, until the
// deadline fin (none when 0); whether some are left.
bool construire_entre(Suivi &s, int l, double haut, double bas, gint64 fin) {
    for (bool refaire = true; refaire;) {
        refaire = false;
        int y = 0;
        for (int i = depart(s, haut, y); y <= bas; i++) {
            GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i);
            if (!r) break;
            GtkWidget *ligne = GTK_WIDGET(r);
            // A placeholder emptied a moment ago, on its way out.
            if (!gtk_widget_get_visible(ligne)) continue;
            int h = hauteur_de(ligne, l);
            if (y + h >= haut && bloc_de(ligne)) {
                bloc_ouvrir_vue(s, ligne, y, haut, bas, l);
                refaire = true;
                break;
            }
            if (a_construire(ligne) && y + h >= haut) {
                if (fin && g_get_monotonic_time() >= fin) return true;
                construire(s, ligne);
                s.change = true;
                const int avant = h;
                h = hauteur_de(ligne, l);
                compenser(s, ligne, avant - h);
            }
            y += h;
        }
    }
    return false;
}

bool vue(Suivi &s, int &l, double &valeur, double &page) {
    l = largeur(s);
    if (!s.adj || !l) return false;
    valeur = gtk_adjustment_get_value(s.adj);
    page = gtk_adjustment_get_page_size(s.adj);
    return true;
}

// A screen below the view and one above, a few cards at a time between frames; what they
// push into the view is built before the next frame.
gboolean avancer(gpointer p) {
    Suivi &s = *static_cast<Suivi *>(p);
    int l;
    double valeur, page;
    if (!vue(s, l, valeur, page)) {
        s.avance = 0;
        return G_SOURCE_REMOVE;
    }
    rendre_hors(s, valeur - ECRANS_GARDES * page, valeur + (1 + ECRANS_GARDES) * page);
    const gint64 fin = g_get_monotonic_time() + TRANCHE_US;
    bool reste = construire_entre(s, l, valeur + page, valeur + 2 * page, fin) ||
                 construire_entre(s, l, valeur - page, valeur, fin);
    construire_entre(s, l, valeur - MARGE_VUE, valeur + page + MARGE_VUE, 0);
    if (reste) return G_SOURCE_CONTINUE;
    s.avance = 0;
    return G_SOURCE_REMOVE;
}

// Once the frame that gave it its place is done: moving the view within a layout would
// paint rows at their old places.
gboolean montrer(gpointer p) {
    Suivi &s = *static_cast<Suivi *>(p);
    s.montre = 0;
    if (s.a_montrer && s.adj) {
        GtkAllocation a;
        gtk_widget_get_allocation(s.a_montrer, &a);
        montrer_plus_tard(s, nullptr);
        gtk_adjustment_clamp_page(s.adj, a.y, a.y + a.height);
    }
    return G_SOURCE_REMOVE;
}

// Before the frame's layout, what the view needs: what the last layout brought into view,
// or, in a list not laid out yet (just answered, just shown), its first screen, at the width
// that this frame's layout, done here first, gives it.
gboolean on_tic(GtkWidget *liste, GdkFrameClock *, gpointer p) {
    Suivi &s = *static_cast<Suivi *>(p);
    s.tic = 0;
    GtkWidget *haut = gtk_widget_get_toplevel(liste);
    if (!largeur(s) && gtk_widget_get_mapped(liste) && GTK_IS_WINDOW(haut))
        gtk_container_check_resize(GTK_CONTAINER(haut));
    remplir_vue(liste);
    return G_SOURCE_REMOVE;
}

void demander_tic(Suivi &s) {
    if (!s.tic) s.tic = gtk_widget_add_tick_callback(s.liste, on_tic, &s, nullptr);
}

// A move of the view (an event, a scroll animation's step, the focus brought into view) comes
// before the layout of the frame that paints it: what it brings into view is built at once.
void on_defile(GtkAdjustment *adj, gpointer liste) {
    // A scroll animation ends where it aimed, past the end when the cards built on its way
    // came out shorter than their estimate: the view is brought back onto the list.
    const double fin = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
    if (gtk_adjustment_get_value(adj) > fin + 0.5 && fin >= gtk_adjustment_get_lower(adj)) {
        gtk_adjustment_set_value(adj, fin);
        return;
    }
    remplir_vue(GTK_WIDGET(liste));
}

// Whether the view, as just laid out, shows a placeholder or a row still to build.
bool vue_a_remplir(Suivi &s) {
    int l;
    double valeur, page;
    if (!vue(s, l, valeur, page)) return false;
    if (s.a_mesurer) return true;
    const double haut = valeur - MARGE_VUE, bas = valeur + page + MARGE_VUE;
    GtkListBoxRow *r =
        gtk_list_box_get_row_at_y(GTK_LIST_BOX(s.liste), static_cast<int>(std::max(0.0, haut)));
    for (int i = r ? gtk_list_box_row_get_index(r) : 0;; i++) {
        r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i);
        if (!r) return false;
        GtkWidget *ligne = GTK_WIDGET(r);
        if (!gtk_widget_get_visible(ligne)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(ligne, &a);
        if (a.y > bas) return false;
        if (a.y + a.height >= haut && (bloc_de(ligne) || a_construire(ligne))) return true;
    }
}

// After the window's layout, within the same frame: rows added here make the frame clock lay
// the window out again before it paints, so the frame shows them.
void on_mise_en_page(GdkFrameClock *, gpointer liste) {
    Suivi *s = suivi_de(GTK_WIDGET(liste));
    if (!s || !s->apres_mise_en_page) return;
    s->apres_mise_en_page = false;
    remplir_vue(GTK_WIDGET(liste));
}

void on_allouee(GtkWidget *liste, GdkRectangle *, gpointer) {
    Suivi *s = suivi_de(liste);
    if (!s) return;
    s->change = false;
    if (s->a_montrer && !s->montre)
        s->montre = g_idle_add_full(G_PRIORITY_HIGH_IDLE, montrer, s, nullptr);
    if (!vue_a_remplir(*s)) return;
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(liste);
    if (horloge && horloge != s->horloge) {
        g_signal_connect_object(horloge, "layout", G_CALLBACK(on_mise_en_page), liste,
                                G_CONNECT_AFTER);
        s->horloge = horloge;
    }
    s->apres_mise_en_page = horloge != nullptr;
    // Should the frame clock stop laying out again, the next frame's tick does it.
    demander_tic(*s);
}

// Builds the rows that the view shows, before the frame that paints them; the rows around
// it follow between frames. Setting the scroll position here would stop an animated
// scroll: a row above the view that turns out taller or shorter than its estimate moves
// what is below it.
void remplir_vue(GtkWidget *liste) {
    Suivi *s = suivi_de(liste);
    if (!s || s->en_cours) return;
    GtkAdjustment *adj = gtk_list_box_get_adjustment(GTK_LIST_BOX(liste));
    if (adj != s->adj) {
        if (adj)
            g_signal_connect_object(adj, "value-changed", G_CALLBACK(on_defile), liste,
                                    GConnectFlags(0));
        s->adj = adj;
    }
    int l;
    double valeur, page;
    if (!vue(*s, l, valeur, page)) {
        if (s->adj && gtk_widget_get_mapped(liste)) demander_tic(*s);
        return;
    }
    s->en_cours = true;
    corriger_estimation(*s, l);
    // What left the view fills what comes into it.
    rendre_hors(*s, valeur - ECRANS_GARDES * page, valeur + (1 + ECRANS_GARDES) * page);
    construire_entre(*s, l, valeur - MARGE_VUE, valeur + page + MARGE_VUE, 0);
    if (!s->avance) s->avance = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, avancer, s, nullptr);
    s->en_cours = false;
}

Suivi &suivre(GtkWidget *liste) {
    Suivi &s = *suivi_de(liste);
    if (s.suivie) return s;
    s.suivie = true;
    s.assistance = assistance_suivre(on_assistance, &s);
    gtk_list_box_set_sort_func(GTK_LIST_BOX(liste), par_rang, nullptr, nullptr);
    g_signal_connect(liste, "size-allocate", G_CALLBACK(on_allouee), nullptr);
    g_signal_connect(
        liste, "map",
        G_CALLBACK(+[](GtkWidget *, gpointer p) { demander_tic(*static_cast<Suivi *>(p)); }), &s);
    // Which key moves the cursor, for a placeholder that the move hands the focus to.
    g_signal_connect(liste, "move-cursor",
                     G_CALLBACK(+[](GtkListBox *, GtkMovementStep pas, int sens, gpointer p) {
                         static_cast<Suivi *>(p)->pas = pas;
                         static_cast<Suivi *>(p)->sens = sens;
                     }),
                     &s);
    g_signal_connect_after(liste, "move-cursor",
                           G_CALLBACK(+[](GtkListBox *, GtkMovementStep, int, gpointer p) {
                               static_cast<Suivi *>(p)->sens = 0;
                           }),
                           &s);
    return s;
}

// Brings the list to the rows wanted as accord says, presentes being the rows on show and
// blocs the placeholders, both in list order.
void appliquer(Suivi &s, const Accord &accord, const std::vector<GtkWidget *> &presentes,
               std::deque<GtkWidget *> blocs, std::vector<Voulue> &voulues) {
    for (size_t i : accord.detruites) {
        rendre(s, presentes[i]);
        gtk_widget_destroy(presentes[i]);
    }
    if (!accord.detruites.empty()) s.change = true;

    // Kept rows take their new places; the list is sorted again only when their order
    // changed.
    for (size_t j = 0; j < voulues.size(); j++)
        if (accord.gardees[j]) placer(presentes[*accord.gardees[j]], guint(j + 1));
    if (accord.deplacees) {
        gtk_list_box_invalidate_sort(GTK_LIST_BOX(s.liste));
        s.change = true;
    }

    // A row joins a list on screen at a cost that grows with the list: a list that keeps
    // nothing (no focus, no scroll position to keep either) is filled off screen.
    const int l = largeur(s);
    const bool paresseuse = voulues.size() > CONSTRUITES_D_EMBLEE;
    s.paresseuse = paresseuse;
    GtkWidget *parent = nullptr;
    if (std::none_of(accord.gardees.begin(), accord.gardees.end(),
                     [](const auto &g) { return g.has_value(); }) &&
        voulues.size() >= 20) {
        parent = gtk_widget_get_parent(s.liste);
        if (parent) {
            g_object_ref(s.liste);
            gtk_container_remove(GTK_CONTAINER(parent), s.liste);
        }
    }
    Ranges suite;
    auto poser = [&] {
        if (suite.empty()) return;
        if (blocs.empty()) {
            bloc_nouveau(s, std::move(suite));
        } else {
            GtkWidget *bloc = blocs.front();
            blocs.pop_front();
            const guint avant = rang(GTK_LIST_BOX_ROW(bloc));
            Ligne &d = *ligne_de(bloc);
            liberer_ailleurs(s, std::move(d.bloc));
            d.bloc = std::make_unique<Ranges>(std::move(suite));
            bloc_retailler(s, bloc);
            if (rang(GTK_LIST_BOX_ROW(bloc)) != avant)
                gtk_list_box_row_changed(GTK_LIST_BOX_ROW(bloc));
        }
        suite.clear();
    };
    for (size_t j = 0; j < voulues.size(); j++) {
        if (accord.gardees[j]) {
            poser();
        } else if (j < AJOUTEES_D_EMBLEE) {
            ajouter(s, voulues[j], j + 1, paresseuse, l);
        } else {
            suite.emplace_back(j + 1, std::move(voulues[j]));
        }
    }
    poser();
    for (GtkWidget *bloc : blocs)
        gtk_widget_destroy(bloc);
    if (parent) {
        gtk_container_add(GTK_CONTAINER(parent), s.liste);
        g_object_unref(s.liste);
    }
    remplir_plus_tard(s);
    // What the view shows is built in the tick before the next frame's layout: the answer's
    // own work and the cards' are two shorter waits instead of one.
    demander_tic(s);
}

void liste_acc_init(ListeAcc *) {}

void liste_acc_class_init(ListeAccClass *k) {
    ATK_OBJECT_CLASS(k)->initialize = [](AtkObject *o, gpointer donnee) {
        ATK_OBJECT_CLASS(liste_acc_parent_class)->initialize(o, donnee);
        o->role = ATK_ROLE_LIST_BOX;
    };
}

void liste_init(Liste *l) {
    l->suivi = new Suivi;
    l->suivi->liste = GTK_WIDGET(l);
}

// GTK lets a list box's subclass have only a subclass of its own accessible, which offers a
// selection: the list makes its accessible itself, and lets it go as GTK does its own.
void liste_class_init(ListeClass *k) {
    GTK_WIDGET_CLASS(k)->get_accessible = [](GtkWidget *w) {
        auto *l = reinterpret_cast<Liste *>(w);
        if (!l->accessible) {
            l->accessible = ATK_OBJECT(g_object_new(liste_acc_get_type(), "widget", w, nullptr));
            atk_object_initialize(l->accessible, w);
        }
        return l->accessible;
    };
    GTK_WIDGET_CLASS(k)->destroy = [](GtkWidget *w) {
        auto *l = reinterpret_cast<Liste *>(w);
        // Nothing is built or added for a list on its way out.
        l->suivi->arreter();
        GTK_WIDGET_CLASS(liste_parent_class)->destroy(w);
        // Once the rows are gone, which the accessible hears of.
        if (l->accessible) {
            gtk_accessible_set_widget(GTK_ACCESSIBLE(l->accessible), nullptr);
            g_clear_object(&l->accessible);
        }
    };
    G_OBJECT_CLASS(k)->finalize = [](GObject *o) {
        auto *l = reinterpret_cast<Liste *>(o);
        l->suivi->arreter();
        // What is queued is still freed, after this returns.
        if (l->suivi->liberation) g_thread_pool_free(l->suivi->liberation, FALSE, FALSE);
        delete l->suivi;
        G_OBJECT_CLASS(liste_parent_class)->finalize(o);
    };
    // GTK's handler tells the accessible's selection, which this one does not have.
    GTK_LIST_BOX_CLASS(k)->selected_rows_changed = nullptr;
}

} // namespace

GtkWidget *liste_nouvelle() {
    return GTK_WIDGET(g_object_new(liste_get_type(), nullptr));
}

size_t cartes_creees(GtkWidget *liste) {
    Suivi *s = suivi_de(liste);
    return s ? s->creees : 0;
}

void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues) {
    g_return_if_fail(suivi_de(liste));
    Suivi &s = suivre(liste);
    // The rows on show in list order, and apart, the placeholders, to stand for this
    // answer's rows not added yet: one that stands where it stood and for as many rows
    // changes nothing on screen.
    std::vector<GtkWidget *> presentes;
    std::vector<std::string_view> cles;
    std::deque<GtkWidget *> blocs;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *e = enfants; e; e = e->next) {
        GtkWidget *ligne = GTK_WIDGET(e->data);
        if (bloc_de(ligne)) {
            blocs.push_back(ligne);
            continue;
        }
        presentes.push_back(ligne);
        Ligne *d = ligne_de(ligne);
        cles.push_back(d ? std::string_view(d->cle) : std::string_view());
    }
    std::vector<std::string_view> voulues_cles;
    voulues_cles.reserve(voulues.size());
    for (const Voulue &v : voulues)
        voulues_cles.push_back(v.cle);
    const Accord accord = accorder(cles, voulues_cles);
    // The keys belong to the rows: forget them before the rows go.
    cles.clear();
    voulues_cles.clear();
    appliquer(s, accord, presentes, std::move(blocs), voulues);
}
