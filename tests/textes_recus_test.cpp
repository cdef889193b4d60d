// Received texts of any length on every screen that shows them: the window keeps within
// what X can hold, and pango is never handed a text that takes it seconds.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

// What a label may hold at most: the bounded text, its zero-width spaces and the ellipsis.
constexpr long CARACTERES_MAX = TEXTE_MAX + TEXTE_MAX / MOT_MAX + 1;

std::string json_chaine(const std::string &s) {
    return "\"" + s + "\"";
}

void verifier_bornes(GtkWidget *racine) {
    for (GtkWidget *w : chercher(racine, [](GtkWidget *d) { return GTK_IS_LABEL(d); })) {
        const char *t = gtk_label_get_text(GTK_LABEL(w));
        EXPECT_LE(g_utf8_strlen(t, -1), CARACTERES_MAX) << std::string(t).substr(0, 40);
    }
    // The window still fits the screen, far from X's limit.
    int largeur = 0, hauteur = 0;
    gtk_widget_get_preferred_width(fen().fenetre, &largeur, nullptr);
    gtk_widget_get_preferred_height_for_width(fen().fenetre, 1120, &hauteur, nullptr);
    EXPECT_LE(largeur, 1600);
    EXPECT_LT(hauteur, 32767);
}

} // namespace

TEST(TextesRecus, TextesDemesuresDansLesTroisListes) {
    const std::string long_ = std::string(2000, '4'), sans_espace(100000, 'x');
    std::string mots;
    while (mots.size() < 1000000)
        mots += "mot ";
    const std::string ligne = json_chaine(long_), sans_fin = json_chaine(sans_espace);
    // The signed job arrives after the first load: it is notified.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    std::string travaux = "[";
    for (int i = 0; i < 5000; i++)
        travaux += std::string(i ? "," : "") + R"("Plomberie")";
    e.ouvrir(R"({"valide":false,"statut":)" + sans_fin + R"(,"offres":[{"id":1,"travaux":)" +
             travaux + R"(],"lieu":)" + ligne + R"(,"delai":)" + ligne + R"(,"recu_le":)" + ligne +
             R"(,"description":)" + sans_fin + R"(,"correction":)" + sans_fin +
             R"(,"devis":null}]})");
    e.service.repondre("GET", "/devis",
                       json(200, R"({"devis":[{"travaux":[)" + ligne + R"(],"lieu":)" + ligne +
                                     R"(,"montant":)" + ligne + R"(,"statut":"valide",)" +
                                     R"("statut_label":)" + ligne + R"(,"demarrage":)" + ligne +
                                     R"(,"duree":)" + ligne + R"(,"motif":)" + sans_fin + "}]}"));
    e.service.repondre("GET", "/chantiers",
                       json(200, R"({"chantiers":[{"montant":)" + ligne + R"(,"client":)" +
                                     sans_fin + R"(,"telephone":)" + ligne + R"(,"email":)" +
                                     json_chaine(mots) + R"(,"adresse":)" + sans_fin +
                                     R"(,"signe_le":)" + ligne + "}]}"));
    e.actualiser();
    ASSERT_EQ(lignes(etat_page(fen(), PAGES[1]).vue.liste).size(), 1u);
    ASSERT_EQ(lignes(etat_page(fen(), PAGES[2]).vue.liste).size(), 1u);
    ASSERT_EQ(lignes_offres().size(), 2u);

    // A one-line text shows its start and ellipsizes; a wrapping one stops with "…".
    GtkWidget *montant = premier(etat_page(fen(), PAGES[1]).vue.liste,
                                 [](GtkWidget *w) { return a_classe(w, "montant"); });
    ASSERT_TRUE(montant);
    EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(montant)), PANGO_ELLIPSIZE_END);
    EXPECT_TRUE(g_str_has_prefix(gtk_label_get_text(GTK_LABEL(montant)), "4444"));
    GtkWidget *description = premier(etat_page(fen(), PAGES[0]).vue.liste,
                                     [](GtkWidget *w) { return a_classe(w, "description"); });
    ASSERT_TRUE(description);
    EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(description)));
    EXPECT_TRUE(g_str_has_suffix(gtk_label_get_text(GTK_LABEL(description)), "…"));
    // 5000 trades: a row of chips no wider than a few, then "…".
    std::vector<std::string> chips;
    for (GtkWidget *c : chercher(etat_page(fen(), PAGES[0]).vue.liste,
                                 [](GtkWidget *w) { return a_classe(w, "pill-chip"); }))
        chips.push_back(texte(c));
    ASSERT_EQ(chips.size(), CHIPS_MAX + 1);
    EXPECT_EQ(chips.back(), "…");

    verifier_bornes(fen().fenetre);
}

// The sidebar and the sign-in card sit outside any scrolled list: their texts count twice.
TEST(TextesRecus, ProfilEtMessageDeConnexionDemesures) {
    const std::string nom(100000, 'n');
    std::string sauts;
    for (int i = 0; i < 5000; i++)
        sauts += "ligne\\n";
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[]})");
    const std::string profil =
        R"({"raison_sociale":")" + nom + R"(","statut_label":")" + sauts + R"("})";
    auto r = api_reponse_lire(POINT_PROFIL, 200, profil.data(), profil.size());
    ASSERT_TRUE(r->valeur);
    montrer_principal(fen(), &*r->valeur);
    ASSERT_TRUE(attendre_repos());
    EXPECT_TRUE(g_str_has_suffix(gtk_label_get_text(GTK_LABEL(fen().profil_nom)), "…"));
    verifier_bornes(fen().fenetre);

    montrer_connexion(fen(), sauts.c_str());
    verifier_bornes(fen().fenetre);
}

TEST(TextesRecus, TexteBorne) {
    struct Cas {
        std::string texte;
        size_t max;
        int sauts;
        bool casser;
        std::string attendu;
    } cas[] = {
        {"Lyon 3e", 10, 2, false, "Lyon 3e"},
        {"Écully — 69130", 14, 2, false, "Écully — 69130"},
        {"Écully — 69130", 6, 2, false, "Écully…"},
        {"a\nb\nc\nd", 100, 2, false, "a\nb\nc…"},
        // Invalid UTF-8 shows as replacement characters, never reaches pango as is.
        {"a\xff"
         "b",
         10, 2, false,
         "a\xef\xbf\xbd"
         "b"},
        {std::string(250, 'x'), 1000, 2, true,
         std::string(100, 'x') + "\u200b" + std::string(100, 'x') + "\u200b" +
             std::string(50, 'x')},
        {std::string(99, 'x') + " " + std::string(99, 'y'), 1000, 2, true,
         std::string(99, 'x') + " " + std::string(99, 'y')},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte.substr(0, 30));
        EXPECT_EQ(texte_borne(c.texte.c_str(), c.max, c.sauts, c.casser), c.attendu);
    }
    EXPECT_EQ(texte_borne(nullptr, 10, 2, false), "");
}
