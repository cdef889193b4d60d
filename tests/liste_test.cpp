// The list on its own, as any program would use it: no window record, no page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/liste.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

namespace {

struct Fenetre {
    GtkWidget *fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *defil = gtk_scrolled_window_new(nullptr, nullptr);
    Fenetre() {
        gtk_window_set_default_size(GTK_WINDOW(fenetre), 400, 300);
        gtk_container_add(GTK_CONTAINER(fenetre), defil);
    }
    GtkWidget *liste() {
        GtkWidget *l = liste_nouvelle();
        gtk_container_add(GTK_CONTAINER(defil), l);
        gtk_widget_show_all(fenetre);
        return l;
    }
    ~Fenetre() { gtk_widget_destroy(fenetre); }
};

std::vector<Voulue> voulues(const std::vector<std::string> &cles) {
    std::vector<Voulue> v;
    for (const std::string &c : cles)
        v.push_back({c, [c] { return gtk_label_new(c.c_str()); }, c});
    return v;
}

void accorder(GtkWidget *liste, const std::vector<std::string> &cles) {
    std::vector<Voulue> v = voulues(cles);
    liste_accorder(liste, v);
}

std::string montrees(GtkWidget *liste) {
    std::string s;
    for (GtkWidget *r : lignes(liste)) {
        GtkWidget *c = gtk_bin_get_child(GTK_BIN(r));
        if (!s.empty()) s += ' ';
        s += GTK_IS_LABEL(c) ? gtk_label_get_text(GTK_LABEL(c)) : "?";
    }
    return s;
}

// A second answer keeps the rows it shows again, the very widgets, in its own order, adds
// the new one and destroys the one it no longer has.
TEST(Liste, GardeDeplaceAjouteEtDetruit) {
    Fenetre f;
    GtkWidget *liste = f.liste();
    accorder(liste, {"a", "b", "c"});
    std::vector<GtkWidget *> avant = lignes(liste);
    ASSERT_EQ(montrees(liste), "a b c");
    GtkWidget *b = avant[1];
    g_object_add_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer *>(&b));

    accorder(liste, {"c", "a", "d"});
    std::vector<GtkWidget *> apres = lignes(liste);
    EXPECT_EQ(montrees(liste), "c a d");
    ASSERT_EQ(apres.size(), 3u);
    EXPECT_EQ(apres[0], avant[2]);
    EXPECT_EQ(apres[1], avant[0]);
    EXPECT_EQ(b, nullptr);
    if (b) g_object_remove_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer *>(&b));
}

// Two long lists share nothing: one destroyed while thousands of its rows still wait behind
// placeholders, and a refresh's rows are being freed, the other answers and shows its rows;
// each counts its own cards.
TEST(Liste, DeuxListesNePartagentRien) {
    Fenetre f1, f2;
    GtkWidget *l1 = f1.liste(), *l2 = f2.liste();
    std::vector<std::string> cles1, cles2;
    for (int i = 0; i < 3000; i++) {
        cles1.push_back("x" + std::to_string(i));
        cles2.push_back("y" + std::to_string(i));
    }
    accorder(l1, cles1);
    accorder(l2, cles2);
    vider_boucle();
    // Rows never added, replaced by others: the first list's worker frees them.
    for (std::string &c : cles1)
        c += "'";
    const size_t cartes2 = cartes_creees(l2);
    accorder(l1, cles1);
    vider_boucle();
    EXPECT_GT(cartes_creees(l1), size_t(0));
    EXPECT_EQ(cartes_creees(l2), cartes2) << "the cards the other list built";
    gtk_widget_destroy(f1.fenetre);
    f1.fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);

    std::reverse(cles2.begin(), cles2.end());
    accorder(l2, cles2);
    vider_boucle();
    const std::vector<GtkWidget *> l = lignes(l2);
    ASSERT_FALSE(l.empty());
    // Named when it is made, built or not.
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(l[0])), "y2999");
}

} // namespace
