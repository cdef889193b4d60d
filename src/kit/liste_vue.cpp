// How a list builds what its view shows: the rows' cards, the placeholders' rows, the frames;
// its invariants are at the top of liste.cpp.
#include "kit/liste_interne.h"

#include "kit/accessible.h"
#include "kit/kit.h"

#include <algorithm>

namespace liste_interne {

namespace {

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

} // namespace

guint rang(GtkListBoxRow *r) {
    Ligne *l = ligne_de(GTK_WIDGET(r));
    return l ? l->rang : 0;
}

void placer(GtkWidget *ligne, guint r) {
    if (Ligne *l = ligne_de(ligne)) l->rang = r;
}

Construction *construction_de(GtkWidget *ligne) {
    Ligne *l = ligne_de(ligne);
    return l ? l->construction.get() : nullptr;
}

bool a_construire(GtkWidget *ligne) {
    Construction *c = construction_de(ligne);
    return c && !c->faite;
}

// The window's focus, if any, and the list's row that holds it.
GtkWidget *focus_de(Suivi &s, GtkWidget **ligne) {
    GtkWidget *fenetre = gtk_widget_get_toplevel(s.liste);
    *ligne = gtk_container_get_focus_child(GTK_CONTAINER(s.liste));
    return GTK_IS_WINDOW(fenetre) ? gtk_window_get_focus(GTK_WINDOW(fenetre)) : nullptr;
}

// Whether ligne holds a card of a kind that may leave it: built, laid out wholly outside
// haut to bas where it stands now, and without the focus.
bool a_liberer(Suivi &s, GtkWidget *ligne, double haut, double bas, GtkWidget *focus,
               GtkWidget *focus_ligne) {
    Construction *c = construction_de(ligne);
    if (!c || !c->faite || !c->genre || ligne == focus_ligne || ligne == s.a_montrer) return false;
    if (std::find(s.deplacees.begin(), s.deplacees.end(), ligne) != s.deplacees.end()) return false;
    GtkAllocation a;
    gtk_widget_get_allocation(ligne, &a);
    // Never laid out yet: just built, where the view needs it.
    if (a.height <= 1) return false;
    if (a.y + a.height >= haut && a.y <= bas) return false;
    return !(focus && gtk_widget_is_ancestor(focus, ligne));
}

bool vue(Suivi &s, int &l, double &valeur, double &page);

// Of the rows freed by the last pass over the view, the one farthest from the view whose card
// a row of kind g may still take; null when none.
GtkWidget *prendre_libre(Suivi &s, const Genre *g) {
    int l;
    double valeur, page;
    if (s.libres.empty() || !vue(s, l, valeur, page)) return nullptr;
    const double haut = valeur - ECRANS_GARDES * page, bas = valeur + (1 + ECRANS_GARDES) * page;
    GtkWidget *focus_ligne;
    GtkWidget *focus = focus_de(s, &focus_ligne);
    GtkWidget *loin = nullptr;
    double distance = -1;
    for (GtkWidget *r : s.libres) {
        Construction *c = construction_de(r);
        if (gtk_widget_get_parent(r) != s.liste || !c || c->genre != g ||
            !a_liberer(s, r, haut, bas, focus, focus_ligne))
            continue;
        GtkAllocation a;
        gtk_widget_get_allocation(r, &a);
        const double d = std::max(haut - (a.y + a.height), a.y - bas);
        if (d > distance) {
            distance = d;
            loin = r;
        }
    }
    // Its reference goes to the caller.
    if (loin) std::erase(s.libres, loin);
    return loin;
}

// The card of libre, a row out of the kept screens, filled for the element of ligne: the two
// rows exchange what they hold and their places, so that the card stays where it is, mapped
// and styled, instead of leaving its row for another (which unmaps every part of it, and
// maps them again). ligne stands then where libre stood, at the card's height, named as
// libre was. What holds the element of ligne now: libre.
GtkWidget *echanger(Suivi &s, GtkWidget *libre, GtkWidget *ligne) {
    AtkObject *acc = gtk_widget_get_accessible(libre);
    const std::string nom = atk_object_get_name(acc) ? atk_object_get_name(acc) : "";
    const std::string description =
        atk_object_get_description(acc) ? atk_object_get_description(acc) : "";
    AtkObject *acc_ligne = gtk_widget_get_accessible(ligne);
    const std::string nom_ligne =
        atk_object_get_name(acc_ligne) ? atk_object_get_name(acc_ligne) : "";
    const int h = gtk_widget_get_allocated_height(libre);
    echanger_lignes(libre, ligne);
    construction_de(ligne)->faite = false;
    gtk_widget_set_size_request(ligne, -1, h > 1 ? h : std::max(1, s.hauteur));
    nommer(ligne, nom.c_str());
    decrire(ligne, nullptr);
    decrire_texte(ligne, description.c_str());
    gtk_widget_set_size_request(libre, -1, -1);
    nommer(libre, nom_ligne.c_str());
    Construction *c = construction_de(libre);
    c->genre->remplir(gtk_bin_get_child(GTK_BIN(libre)), c->objet);
    c->faite = true;
    // Each row finds its place among the others, which keep theirs: the list box resorts
    // nothing else, and moves no style node (a full resort does, and every row's style is
    // worked out again).
    gtk_list_box_row_changed(GTK_LIST_BOX_ROW(libre));
    gtk_list_box_row_changed(GTK_LIST_BOX_ROW(ligne));
    s.deplacees.push_back(libre);
    s.deplacees.push_back(ligne);
    s.change = true;
    g_object_unref(libre);
    return libre;
}

// Builds the card of ligne; what holds its element then, ligne or a row that took its place.
GtkWidget *construire(Suivi &s, GtkWidget *ligne) {
    Construction *c = construction_de(ligne);
    if (!c || c->faite) return ligne;
    GtkWidget *contenu = nullptr;
    if (c->genre) {
        // The row that the focus or the view is coming to keeps its place: the list box's
        // keyboard moves bring their row into view before they give it the focus.
        GtkWidget *focus_ligne;
        GtkWidget *focus = focus_de(s, &focus_ligne);
        const bool visee = s.sens != 0 || ligne == focus_ligne || ligne == s.a_montrer ||
                           (focus && gtk_widget_is_ancestor(focus, ligne));
        std::vector<GtkWidget *> &reserve = s.reserve_de(c->genre);
        const bool dans_liste = gtk_widget_get_parent(ligne) == s.liste;
        if (dans_liste && !visee)
            if (GtkWidget *libre = prendre_libre(s, c->genre)) return echanger(s, libre, ligne);
        // Else a freed card leaves its row for this one.
        if (dans_liste && reserve.empty())
            if (GtkWidget *libre = prendre_libre(s, c->genre)) {
                rendre(s, libre);
                g_object_unref(libre);
            }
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
    return ligne;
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

// The cards of rows laid out wholly outside haut to bas are freed, but the one that holds the
// focus: they go to the rows coming into view with their rows, or, while an assistive
// technology listens (whose idea of the rows' order a move would leave behind), back to the
// reserve.
void rendre_hors(Suivi &s, double haut, double bas) {
    if (!s.paresseuse) return;
    const bool echanger = !assistance_active();
    s.liberer_libres();
    GtkWidget *focus_ligne;
    GtkWidget *focus = focus_de(s, &focus_ligne);
    for (int i = 0;; i++) {
        GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.liste), i);
        if (!r) break;
        GtkWidget *ligne = GTK_WIDGET(r);
        if (!a_liberer(s, ligne, haut, bas, focus, focus_ligne)) continue;
        if (echanger)
            s.libres.push_back(GTK_WIDGET(g_object_ref(ligne)));
        else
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
    cible = construire(s, cible);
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
    modele = construire(s, modele);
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
                ligne = construire(s, ligne);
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
    s->deplacees.clear();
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

} // namespace liste_interne
