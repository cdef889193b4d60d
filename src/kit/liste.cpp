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
// - A card of a kind (Genre) that goes out of the screens kept around the view goes, with its
//   row, to the next row of its kind to build: the two rows exchange what they hold (key,
//   rank, record, accessible name) and their places, so that the card stays mapped and
//   styled. The row left behind stands at the card's last height, with the record to fill a
//   card from again. While an assistive technology listens (it would not hear of the move),
//   and for a row a refresh drops, the card waits in the list's reserve, unparented, instead.
//   A card is created only when neither has one. The row that holds the focus, or that a
//   keyboard move is taking the focus to, keeps its card and its place.
// - The rows a refresh replaces without ever adding them are freed on the list's own worker.
#include "kit/liste.h"

#include "kit/accord.h"
#include "kit/kit.h"
#include "kit/liste_interne.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string_view>

namespace liste_interne {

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

Ligne *ligne_de(GtkWidget *w) {
    return G_TYPE_CHECK_INSTANCE_TYPE(w, ligne_liste_get_type())
               ? reinterpret_cast<LigneListe *>(w)->ligne
               : nullptr;
}

void echanger_lignes(GtkWidget *a, GtkWidget *b) {
    std::swap(reinterpret_cast<LigneListe *>(a)->ligne, reinterpret_cast<LigneListe *>(b)->ligne);
}

GtkWidget *rangee() {
    GtkWidget *ligne = GTK_WIDGET(g_object_new(ligne_liste_get_type(), nullptr));
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(ligne), FALSE);
    return ligne;
}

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

int par_rang(GtkListBoxRow *a, GtkListBoxRow *b, gpointer) {
    guint ra = rang(a), rb = rang(b);
    return ra < rb ? -1 : ra > rb;
}

void on_assistance(bool, void *s) {
    remplir_plus_tard(*static_cast<Suivi *>(s));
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

} // namespace liste_interne

using namespace liste_interne;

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
