#include "pages/carte.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/etat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

GtkWidget *carte(GtkWidget *debut, GtkWidget *fin) {
    GtkWidget *c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    classe(c, "carte");
    GtkWidget *haut = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    pack_expand(haut, debut);
    pack_end(haut, fin);
    pack(c, haut);
    return c;
}

void badge_compter(int i, guint n) {
    GtkWidget *badge = A.compteurs[i];
    if (!badge) return;
    g_autofree char *compte = g_strdup_printf("%u", n);
    gtk_label_set_text(GTK_LABEL(badge), compte);
    gtk_widget_set_visible(badge, n > 0);
}

GtkWidget *texte_carte(const char *texte, const char *classe_css) {
    GtkWidget *l = label(texte, classe_css, TRUE);
    if (gtk_label_get_width_chars(GTK_LABEL(l)) < 25) gtk_label_set_width_chars(GTK_LABEL(l), 25);
    return l;
}

GtkWidget *montant(JsonObject *o, float xalign) {
    GtkWidget *l = label(api_string(o, "montant"), "montant", 0);
    gtk_label_set_xalign(GTK_LABEL(l), xalign);
    return l;
}

namespace {

// Lists longer than this build a card only when its row nears the view; shorter ones are
// cheap enough to build whole.
constexpr size_t CONSTRUITES_D_EMBLEE = 40;
// The height of a row to build while the list has no width yet to measure a card at.
constexpr int HAUTEUR_PROVISOIRE = 200;

using Fabrique = std::function<GtkWidget *()>;

// What a row shows, its place in the last answer and, until it is built, how to build it
// ride on the row itself: the list box holds everything the page keeps.
GQuark quark(const char *nom) {
    return g_quark_from_string(nom);
}
GQuark quark_cle() {
    static GQuark q = quark("corvane-cle");
    return q;
}
GQuark quark_rang() {
    static GQuark q = quark("corvane-rang");
    return q;
}
GQuark quark_fabrique() {
    static GQuark q = quark("corvane-fabrique");
    return q;
}
// On the list: the height given to a row still to build, and the adjustment it follows.
GQuark quark_hauteur() {
    static GQuark q = quark("corvane-hauteur");
    return q;
}
GQuark quark_a_mesurer() {
    static GQuark q = quark("corvane-a-mesurer");
    return q;
}
GQuark quark_suivi() {
    static GQuark q = quark("corvane-suivi");
    return q;
}

guint rang(GtkListBoxRow *r) {
    return GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(r), quark_rang()));
}

void placer(GtkWidget *ligne, guint r) {
    g_object_set_qdata(G_OBJECT(ligne), quark_rang(), GUINT_TO_POINTER(r));
}

int par_rang(GtkListBoxRow *a, GtkListBoxRow *b, gpointer) {
    guint ra = rang(a), rb = rang(b);
    return ra < rb ? -1 : ra > rb;
}

bool a_construire(GtkWidget *ligne) {
    return g_object_get_qdata(G_OBJECT(ligne), quark_fabrique()) != nullptr;
}

void construire(GtkWidget *ligne) {
    auto *f = static_cast<Fabrique *>(g_object_steal_qdata(G_OBJECT(ligne), quark_fabrique()));
    if (!f) return;
    GtkWidget *contenu = (*f)();
    delete f;
    // Shown before it joins the row, so that it is mapped in one go.
    gtk_widget_show_all(contenu);
    gtk_widget_set_size_request(ligne, -1, -1);
    gtk_container_add(GTK_CONTAINER(ligne), contenu);
}

int largeur(GtkWidget *liste) {
    int l = gtk_widget_get_allocated_width(liste);
    return l > 1 ? l : 0;
}

int hauteur_de(GtkWidget *ligne, int l) {
    int min = 0, nat = 0;
    gtk_widget_get_preferred_height_for_width(ligne, l, &min, &nat);
    return nat;
}

void remplir_vue(GtkWidget *liste);

int mesurer(GtkWidget *liste, GtkWidget *construite, int l) {
    int h = std::max(1, hauteur_de(construite, l));
    g_object_set_qdata(G_OBJECT(liste), quark_hauteur(), GINT_TO_POINTER(h));
    return h;
}

// Rows were given a height before the list knew its width: build one card, and give its
// height to every row still to build.
void corriger_estimation(GtkWidget *liste, int l) {
    if (!g_object_steal_qdata(G_OBJECT(liste), quark_a_mesurer())) return;
    GtkWidget *modele = nullptr;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *e = enfants; e && !modele; e = e->next)
        if (a_construire(GTK_WIDGET(e->data))) modele = GTK_WIDGET(e->data);
    if (!modele) return;
    construire(modele);
    int h = mesurer(liste, modele, l);
    for (GList *e = enfants; e; e = e->next)
        if (a_construire(GTK_WIDGET(e->data)))
            gtk_widget_set_size_request(GTK_WIDGET(e->data), -1, h);
}

void on_defile(GtkAdjustment *, gpointer liste) {
    remplir_vue(GTK_WIDGET(liste));
}

void on_allouee(GtkWidget *liste, GdkRectangle *, gpointer) {
    remplir_vue(liste);
}

// Builds the rows that stand within a screen of the view, above or below it, so that a
// row is built before it shows. Setting the scroll position here would stop an animated
// scroll: a row above the view that turns out taller or shorter than its estimate moves
// what is below it.
void remplir_vue(GtkWidget *liste) {
    static bool en_cours;
    if (en_cours) return;
    GtkAdjustment *adj = gtk_list_box_get_adjustment(GTK_LIST_BOX(liste));
    int l = largeur(liste);
    if (!adj || !l) return;
    if (g_object_get_qdata(G_OBJECT(liste), quark_suivi()) != adj) {
        g_signal_connect_object(adj, "value-changed", G_CALLBACK(on_defile), liste,
                                GConnectFlags(0));
        g_object_set_qdata(G_OBJECT(liste), quark_suivi(), adj);
    }
    en_cours = true;
    corriger_estimation(liste, l);
    const double valeur = gtk_adjustment_get_value(adj);
    const double page = gtk_adjustment_get_page_size(adj);
    const double haut = valeur - page, bas = valeur + 2 * page;
    int y = 0;
    for (int i = 0; y <= bas; i++) {
        GtkListBoxRow *r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(liste), i);
        if (!r) break;
        GtkWidget *ligne = GTK_WIDGET(r);
        int h = hauteur_de(ligne, l);
        if (a_construire(ligne) && y + h >= haut) {
            construire(ligne);
            h = hauteur_de(ligne, l);
        }
        y += h;
    }
    en_cours = false;
}

void suivre(GtkWidget *liste) {
    if (g_object_get_qdata(G_OBJECT(liste), quark_rang())) return;
    gtk_list_box_set_sort_func(GTK_LIST_BOX(liste), par_rang, nullptr, nullptr);
    g_object_set_qdata(G_OBJECT(liste), quark_rang(), GINT_TO_POINTER(1));
    g_signal_connect(liste, "size-allocate", G_CALLBACK(on_allouee), nullptr);
}

} // namespace

GtkWidget *rangee(GtkWidget *contenu) {
    GtkWidget *ligne = gtk_list_box_row_new();
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(ligne), FALSE);
    if (contenu) gtk_container_add(GTK_CONTAINER(ligne), contenu);
    return ligne;
}

bool rangee_construite(GtkWidget *ligne) {
    return !a_construire(ligne);
}

namespace {

// Two 64-bit FNV-1a sums over a walk of the tree: what the element holds, with its types and
// lengths, so that no two elements that differ in anything a card shows share a key, without
// writing each element out as text (the better part of a refresh of thousands of cards).
struct Empreinte {
    guint64 a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;

    void octets(const void *p, size_t n) {
        for (const auto *o = static_cast<const guint8 *>(p); n--; o++) {
            a = (a ^ *o) * 0x100000001b3ULL;
            b = (b ^ *o) * 0x100000000000001bULL + 0x9e37;
        }
    }
    void nombre(guint64 v) { octets(&v, sizeof v); }
    void texte(const char *t) {
        size_t n = t ? strlen(t) : 0;
        nombre(n);
        octets(t, n);
    }

    void noeud(JsonNode *n) {
        if (!n || JSON_NODE_HOLDS_NULL(n)) return nombre(0);
        if (JSON_NODE_HOLDS_OBJECT(n)) {
            JsonObject *o = json_node_get_object(n);
            nombre(1);
            nombre(json_object_get_size(o));
            JsonObjectIter it;
            const char *nom;
            JsonNode *v;
            json_object_iter_init_ordered(&it, o);
            while (json_object_iter_next_ordered(&it, &nom, &v)) {
                texte(nom);
                noeud(v);
            }
            return;
        }
        if (JSON_NODE_HOLDS_ARRAY(n)) {
            JsonArray *t = json_node_get_array(n);
            guint k = json_array_get_length(t);
            nombre(2);
            nombre(k);
            for (guint i = 0; i < k; i++)
                noeud(json_array_get_element(t, i));
            return;
        }
        switch (json_node_get_value_type(n)) {
        case G_TYPE_INT64:
            nombre(3);
            nombre(static_cast<guint64>(json_node_get_int(n)));
            return;
        case G_TYPE_DOUBLE: {
            double d = json_node_get_double(n);
            nombre(4);
            octets(&d, sizeof d);
            return;
        }
        case G_TYPE_BOOLEAN:
            nombre(json_node_get_boolean(n) ? 6 : 5);
            return;
        default:
            nombre(7);
            texte(json_node_get_string(n));
        }
    }
};

} // namespace

std::string cle_carte(JsonNode *element, const char *contexte) {
    Empreinte e;
    e.noeud(element);
    char somme[40];
    snprintf(somme, sizeof somme, ":%016" G_GINT64_MODIFIER "x%016" G_GINT64_MODIFIER "x", e.a,
             e.b);
    std::string cle = "carte:";
    cle += contexte;
    cle += somme;
    return cle;
}

Voulue voulue_etat(const char *icone, const char *titre, const char *texte) {
    std::string cle = "etat:";
    for (const char *t : {icone, titre, texte}) {
        cle += t ? t : "";
        cle += '\x1f';
    }
    std::string i = icone, ti = titre ? titre : "", te = texte ? texte : "";
    std::string nom = te.empty() ? ti : ti + ". " + te;
    return {std::move(cle),
            [i, ti, te] { return etat_vide_boite(i.c_str(), ti.c_str(), te.c_str()); },
            std::move(nom)};
}

std::function<GtkWidget *()> fabrique_de(JsonNode *element,
                                         std::function<GtkWidget *(JsonObject *)> carte) {
    // The answer is gone by the time a row far down is built: the row keeps its element.
    std::shared_ptr<JsonNode> e(element ? json_node_ref(element) : nullptr, [](JsonNode *n) {
        if (n) json_node_unref(n);
    });
    return [e, carte] {
        return carte(e && JSON_NODE_HOLDS_OBJECT(e.get()) ? json_node_get_object(e.get())
                                                          : nullptr);
    };
}

void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues) {
    GtkListBox *boite = GTK_LIST_BOX(liste);
    suivre(liste);

    // Rows on show by key, in list order, so that equal rows are taken in turn.
    std::unordered_map<std::string_view, std::vector<GtkWidget *>> gardees;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *l = enfants; l; l = l->next) {
        auto *cle = static_cast<const char *>(g_object_get_qdata(G_OBJECT(l->data), quark_cle()));
        gardees[cle ? cle : ""].push_back(GTK_WIDGET(l->data));
    }
    for (auto &[cle, lignes] : gardees)
        std::reverse(lignes.begin(), lignes.end());

    std::vector<GtkWidget *> places(voulues.size(), nullptr);
    for (size_t j = 0; j < voulues.size(); j++) {
        auto it = gardees.find(voulues[j].cle);
        if (it == gardees.end() || it->second.empty()) continue;
        places[j] = it->second.back();
        it->second.pop_back();
    }
    std::vector<GtkWidget *> parties;
    for (auto &[cle, lignes] : gardees)
        parties.insert(parties.end(), lignes.begin(), lignes.end());
    // The keys belong to the rows: forget them before the rows go.
    gardees.clear();
    for (GtkWidget *l : parties)
        gtk_widget_destroy(l);

    // Kept rows take their new places; the list is sorted again only when their order
    // changed.
    bool en_ordre = true;
    guint dernier = 0;
    for (size_t j = 0; j < voulues.size(); j++)
        if (places[j]) placer(places[j], j + 1);
    g_autoptr(GList) restants = gtk_container_get_children(GTK_CONTAINER(liste));
    for (GList *l = restants; l; l = l->next) {
        guint r = rang(GTK_LIST_BOX_ROW(l->data));
        if (r < dernier) en_ordre = false;
        dernier = r;
    }
    if (!en_ordre) gtk_list_box_invalidate_sort(boite);

    // A row joins a list on screen at a cost that grows with the list: a list that keeps
    // nothing (no focus, no scroll position to keep either) is filled off screen.
    const int l = largeur(liste);
    const bool paresseuse = voulues.size() > CONSTRUITES_D_EMBLEE;
    GtkWidget *parent = nullptr;
    if (std::count(places.begin(), places.end(), nullptr) == std::ssize(places) &&
        places.size() >= 20) {
        parent = gtk_widget_get_parent(liste);
        if (parent) {
            g_object_ref(liste);
            gtk_container_remove(GTK_CONTAINER(parent), liste);
        }
    }
    int estimee = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(liste), quark_hauteur()));
    for (size_t j = 0; j < voulues.size(); j++) {
        if (places[j]) continue;
        GtkWidget *ligne = rangee(nullptr);
        g_object_set_qdata_full(G_OBJECT(ligne), quark_cle(), g_strdup(voulues[j].cle.c_str()),
                                g_free);
        g_object_set_qdata_full(G_OBJECT(ligne), quark_fabrique(),
                                new Fabrique(std::move(voulues[j].fabrique)),
                                [](gpointer f) { delete static_cast<Fabrique *>(f); });
        placer(ligne, j + 1);
        nommer(ligne, voulues[j].nom.c_str());
        const bool premiere = paresseuse && !estimee && l > 0;
        if (!paresseuse || premiere) {
            construire(ligne);
        } else if (estimee) {
            gtk_widget_set_size_request(ligne, -1, estimee);
        } else {
            // Not laid out yet: the first layout measures a card and corrects this.
            gtk_widget_set_size_request(ligne, -1, HAUTEUR_PROVISOIRE);
            g_object_set_qdata(G_OBJECT(liste), quark_a_mesurer(), GINT_TO_POINTER(1));
        }
        gtk_widget_show(ligne);
        gtk_list_box_insert(boite, ligne, -1);
        // The first card built tells how tall the others will likely be.
        if (premiere) estimee = mesurer(liste, ligne, l);
    }
    if (parent) {
        gtk_container_add(GTK_CONTAINER(parent), liste);
        g_object_unref(liste);
    }
    remplir_vue(liste);
}

char *nom_carte(std::initializer_list<const char *> parties) {
    GString *nom = g_string_new(nullptr);
    for (const char *p : parties) {
        if (!p || !*p) continue;
        if (nom->len) g_string_append(nom, ", ");
        g_string_append(nom, p);
    }
    return g_string_free(nom, FALSE);
}

char *nom_travaux(JsonObject *o) {
    JsonArray *travaux = api_member_array(o, "travaux");
    guint n = travaux ? json_array_get_length(travaux) : 0;
    GString *nom = g_string_new(nullptr);
    for (guint k = 0; k < n; k++) {
        JsonNode *e = json_array_get_element(travaux, k);
        if (!e || !JSON_NODE_HOLDS_VALUE(e) || json_node_get_value_type(e) != G_TYPE_STRING)
            continue;
        if (nom->len) g_string_append(nom, ", ");
        g_string_append(nom, json_node_get_string(e));
    }
    if (nom->len == 0) {
        g_string_free(nom, TRUE);
        return nullptr;
    }
    return g_string_free(nom, FALSE);
}

void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   char *(*nom)(JsonObject *), const EtatVide &vide) {
    GtkWidget *liste = A.listes[i];
    if (!liste) return;
    JsonArray *elements =
        resp->status == 200 ? api_member_array(api_object(resp), membre) : nullptr;
    guint n = elements ? MIN(json_array_get_length(elements), CARTES_MAX) : 0;
    std::vector<Voulue> voulues;
    voulues.reserve(n ? n : 1);
    for (guint k = 0; k < n; k++) {
        JsonNode *e = json_array_get_element(elements, k);
        JsonObject *o = JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr;
        g_autofree char *n_ligne = nom(o);
        voulues.push_back({cle_carte(e), fabrique_de(e, fabrique), n_ligne ? n_ligne : ""});
    }
    if (n == 0) voulues.push_back(voulue_etat(vide.icone, T(vide.titre), T(vide.texte)));
    liste_accorder(liste, voulues);
    badge_compter(i, n);
}
