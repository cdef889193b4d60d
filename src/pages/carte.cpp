#include "pages/carte.h"

#include "i18n/i18n.h"
#include "kit/accessible.h"
#include "kit/kit.h"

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

void badge_compter(Fenetre &f, const Page &p, guint n) {
    GtkWidget *badge = etat_page(f, p).vue.compteur;
    if (!badge) return;
    g_autofree char *compte = g_strdup_printf("%u", n);
    gtk_label_set_text(GTK_LABEL(badge), compte);
    gtk_widget_set_visible(badge, n > 0);
}

GtkWidget *texte_carte(const char *texte, const char *classe_css) {
    GtkWidget *l = label(texte, classe_css, TRUE);
    // Only raises the minimum: a width of 25 or more already set by label() stays.
    if (gtk_label_get_width_chars(GTK_LABEL(l)) < 25) gtk_label_set_width_chars(GTK_LABEL(l), 25);
    return l;
}

void texte_carte_remplir(GtkWidget *l, const char *texte) {
    label_texte(l, texte);
    if (gtk_label_get_width_chars(GTK_LABEL(l)) < 25) gtk_label_set_width_chars(GTK_LABEL(l), 25);
}

GtkWidget *montant(const Chaine &m, float xalign) {
    GtkWidget *l = label(texte_c(m), "montant", 0);
    gtk_label_set_xalign(GTK_LABEL(l), xalign);
    sens_valeur(l);
    return l;
}

namespace {

void carte_dans_rangee(GtkWidget *carte) {
    GtkWidget *rangee = gtk_widget_get_parent(carte);
    if (!GTK_IS_LIST_BOX_ROW(rangee)) return;
    nommer(rangee, static_cast<const char *>(g_object_get_data(G_OBJECT(carte), "nom")));
    decrire(rangee, static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(carte), "description")));
}

} // namespace

void carte_accessible(GtkWidget *carte, const char *nom, GtkWidget *description) {
    g_object_set_data_full(G_OBJECT(carte), "nom", g_strdup(nom ? nom : ""), g_free);
    // A label of the card itself, which lives as long as the card.
    g_object_set_data(G_OBJECT(carte), "description", description);
    if (!g_object_get_data(G_OBJECT(carte), "suivie")) {
        g_object_set_data(G_OBJECT(carte), "suivie", GINT_TO_POINTER(1));
        g_signal_connect(carte, "parent-set", G_CALLBACK(+[](GtkWidget *c, GtkWidget *, gpointer) {
                             carte_dans_rangee(c);
                         }),
                         nullptr);
    }
    carte_dans_rangee(carte);
}

char *nom_carte(std::initializer_list<const char *> parties) {
    GString *nom = g_string_new(nullptr);
    for (const char *p : parties) {
        if (!p || !*p) continue;
        if (nom->len) g_string_append(nom, ", ");
        g_string_append(nom, p);
    }
    // With no part present this is an empty string, not null as in nom_travaux.
    return g_string_free(nom, FALSE);
}

char *nom_travaux(const Travaux &travaux) {
    GString *nom = g_string_new(nullptr);
    for (const Chaine &t : travaux) {
        if (!t) continue;
        if (nom->len) g_string_append(nom, ", ");
        g_string_append_len(nom, t->data(), static_cast<gssize>(t->size()));
    }
    if (nom->len == 0) {
        g_string_free(nom, TRUE);
        return nullptr;
    }
    return g_string_free(nom, FALSE);
}

void liste_remplir_fin(Fenetre &f, const Page &p, GtkWidget *liste, std::vector<Voulue> &voulues,
                       const EtatVide &vide) {
    const size_t n = voulues.size();
    if (n == 0) voulues.push_back(voulue_etat(vide.icone, T(vide.titre), T(vide.texte)));
    liste_accorder(liste, voulues);
    badge_compter(f, p, static_cast<guint>(n));
}
