#include "pages/carte.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/etat.h"

#include <algorithm>
#include <vector>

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
    sens_valeur(l);
    return l;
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
        voulues.push_back({cle_carte(e), fabrique_de(e, fabrique), {}, nom, o});
    }
    if (n == 0) voulues.push_back(voulue_etat(vide.icone, T(vide.titre), T(vide.texte)));
    liste_accorder(liste, voulues);
    badge_compter(i, n);
}
