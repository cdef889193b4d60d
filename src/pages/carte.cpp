#include "pages/carte.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/etat.h"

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

GtkWidget *montant(JsonObject *o, float xalign) {
    GtkWidget *l = label(api_string(o, "montant"), "montant", 0);
    gtk_label_set_xalign(GTK_LABEL(l), xalign);
    return l;
}

void liste_remplir(int i, Response *resp, const char *membre, GtkWidget *(*fabrique)(JsonObject *),
                   const EtatVide &vide) {
    GtkWidget *liste = A.listes[i];
    if (!liste) return;
    vider(liste);
    JsonArray *elements =
        resp->status == 200 ? api_member_array(api_object(resp), membre) : nullptr;
    guint n = elements ? MIN(json_array_get_length(elements), CARTES_MAX) : 0;
    for (guint k = 0; k < n; k++) {
        // json_array_get_object_element complains about a null or a number.
        JsonNode *e = json_array_get_element(elements, k);
        GtkWidget *carte = fabrique(JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr);
        gtk_container_add(GTK_CONTAINER(liste), rangee(carte));
    }
    if (n == 0) etat_vide(liste, vide.icone, T(vide.titre), T(vide.texte));
    badge_compter(i, n);
    gtk_widget_show_all(liste);
}
