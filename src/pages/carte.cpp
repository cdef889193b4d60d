#include "pages/carte.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/etat.h"

#include <algorithm>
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

GtkWidget *rangee(GtkWidget *contenu) {
    GtkWidget *ligne = gtk_list_box_row_new();
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_container_add(GTK_CONTAINER(ligne), contenu);
    return ligne;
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
    gtk_label_set_width_chars(GTK_LABEL(l), 25);
    return l;
}

GtkWidget *montant(JsonObject *o, float xalign) {
    GtkWidget *l = label(api_string(o, "montant"), "montant", 0);
    gtk_label_set_xalign(GTK_LABEL(l), xalign);
    return l;
}

namespace {

// What a row shows, and its place in the last answer, ride on the row itself: the list
// box holds everything the page keeps.
GQuark quark_cle() {
    static GQuark q = g_quark_from_static_string("corvane-cle");
    return q;
}
GQuark quark_rang() {
    static GQuark q = g_quark_from_static_string("corvane-rang");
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

} // namespace

std::string cle_carte(JsonNode *element, const char *contexte) {
    g_autofree char *json = element ? json_to_string(element, FALSE) : g_strdup("null");
    std::string cle = "carte:";
    cle += contexte;
    cle += ':';
    cle += json;
    return cle;
}

Voulue voulue_etat(const char *icone, const char *titre, const char *texte) {
    std::string cle = "etat:";
    for (const char *t : {icone, titre, texte}) {
        cle += t ? t : "";
        cle += '\x1f';
    }
    std::string i = icone, ti = titre ? titre : "", te = texte ? texte : "";
    return {std::move(cle),
            [i, ti, te] { return etat_vide_rangee(i.c_str(), ti.c_str(), te.c_str()); }};
}

void liste_accorder(GtkWidget *liste, std::vector<Voulue> &voulues) {
    GtkListBox *boite = GTK_LIST_BOX(liste);
    if (!g_object_get_qdata(G_OBJECT(liste), quark_rang())) {
        gtk_list_box_set_sort_func(boite, par_rang, nullptr, nullptr);
        g_object_set_qdata(G_OBJECT(liste), quark_rang(), GINT_TO_POINTER(1));
    }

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

    for (size_t j = 0; j < voulues.size(); j++) {
        if (places[j]) continue;
        GtkWidget *ligne = voulues[j].fabrique();
        g_object_set_qdata_full(G_OBJECT(ligne), quark_cle(), g_strdup(voulues[j].cle.c_str()),
                                g_free);
        placer(ligne, j + 1);
        // Shown before it joins the list, so that it is mapped in one go.
        gtk_widget_show_all(ligne);
        gtk_list_box_insert(boite, ligne, -1);
    }
}

void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   const EtatVide &vide) {
    GtkWidget *liste = A.listes[i];
    if (!liste) return;
    JsonArray *elements =
        resp->status == 200 ? api_member_array(api_object(resp), membre) : nullptr;
    guint n = elements ? json_array_get_length(elements) : 0;
    std::vector<Voulue> voulues;
    voulues.reserve(n ? n : 1);
    for (guint k = 0; k < n; k++) {
        // json_array_get_object_element complains about a null or a number.
        JsonNode *e = json_array_get_element(elements, k);
        JsonObject *o = JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr;
        voulues.push_back({cle_carte(e), [fabrique, o] { return rangee(fabrique(o)); }});
    }
    if (n == 0) voulues.push_back(voulue_etat(vide.icone, T(vide.titre), T(vide.texte)));
    liste_accorder(liste, voulues);
    badge_compter(i, n);
}
