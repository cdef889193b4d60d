// The three lists across answers: what a list shows after any answer is what a list built
// from that answer alone shows, rows that show the same are the same widgets, and the
// keyboard focus and the scroll position stay.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
// After GTK: Xlib's macros would break it.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/icones.h"
#include "kit/liste.h"
#include "pages/pages.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/assistance_test.h"
#include "support/notifications_test.h"

namespace {

std::string classes_de(GtkWidget *w) {
    std::vector<std::string> noms;
    g_autoptr(GList) l = gtk_style_context_list_classes(gtk_widget_get_style_context(w));
    for (GList *i = l; i; i = i->next)
        noms.push_back(static_cast<const char *>(i->data));
    std::sort(noms.begin(), noms.end());
    std::string out;
    for (const std::string &n : noms)
        out += " ." + n;
    return out;
}

// The job request id a button hands to its handler, among the small ids the tests use.
std::string gestionnaire(GtkWidget *w) {
    std::string out;
    const std::pair<const char *, gpointer> fonctions[] = {
        {"ouvrir_devis", reinterpret_cast<gpointer>(ouvrir_devis)},
        {"decliner", reinterpret_cast<gpointer>(decliner)}};
    for (const auto &[nom, f] : fonctions)
        for (gintptr id = 0; id < 100; id++)
            if (g_signal_handler_find(
                    w, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0,
                    0, nullptr, f, reinterpret_cast<gpointer>(id)))
                out += std::string(" ") + nom + "(" + std::to_string(id) + ")";
    return out;
}

void decrire(GtkWidget *w, int profondeur, std::string &out) {
    std::string ligne(2 * profondeur, ' ');
    ligne += G_OBJECT_TYPE_NAME(w);
    ligne += classes_de(w);
    if (GtkWidget *parent = gtk_widget_get_parent(w); GTK_IS_BOX(parent)) {
        gboolean expand, fill;
        guint padding;
        GtkPackType type;
        gtk_box_query_child_packing(GTK_BOX(parent), w, &expand, &fill, &padding, &type);
        ligne += " pack=" + std::to_string(expand) + std::to_string(fill) +
                 std::to_string(padding) + (type == GTK_PACK_END ? "end" : "");
    }
    if (GTK_IS_BOX(w))
        ligne +=
            " spacing=" + std::to_string(gtk_box_get_spacing(GTK_BOX(w))) +
            (gtk_orientable_get_orientation(GTK_ORIENTABLE(w)) == GTK_ORIENTATION_VERTICAL ? " v"
                                                                                           : " h");
    if (GTK_IS_LIST_BOX_ROW(w))
        ligne +=
            std::string(" activatable=") +
            (gtk_list_box_row_get_activatable(GTK_LIST_BOX_ROW(w)) ? "1" : "0") +
            " selectable=" + (gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(w)) ? "1" : "0");
    if (GTK_IS_LABEL(w)) {
        GtkLabel *l = GTK_LABEL(w);
        ligne += std::string(" \"") + gtk_label_get_label(l) +
                 "\" x=" + std::to_string(gtk_label_get_xalign(l)) +
                 " wrap=" + std::to_string(gtk_label_get_line_wrap(l)) +
                 std::to_string(gtk_label_get_line_wrap_mode(l)) +
                 " selectable=" + std::to_string(gtk_label_get_selectable(l)) +
                 " justify=" + std::to_string(gtk_label_get_justify(l)) +
                 " max-width=" + std::to_string(gtk_label_get_max_width_chars(l));
    }
    if (GTK_IS_IMAGE(w)) {
        std::string nom = icone_nom(w);
        int taille = 0;
        g_object_get(w, "icon-size", &taille, nullptr);
        ligne += " " + (nom.empty() ? "(none)" : nom) + " " + std::to_string(taille) + "/" +
                 std::to_string(gtk_image_get_pixel_size(GTK_IMAGE(w)));
    }
    ligne += std::string(" visible=") + (gtk_widget_get_visible(w) ? "1" : "0") +
             " sensitive=" + (gtk_widget_get_sensitive(w) ? "1" : "0") +
             " align=" + std::to_string(gtk_widget_get_halign(w)) +
             std::to_string(gtk_widget_get_valign(w));
    if (GTK_IS_BUTTON(w)) ligne += gestionnaire(w);
    out += ligne + "\n";
    // A part hidden for a record that lacks it is neither seen nor reached.
    if (GTK_IS_CONTAINER(w))
        for (GtkWidget *c : lignes(w))
            if (gtk_widget_get_visible(c)) decrire(c, profondeur + 1, out);
}

// Everything of a list that a user can see or reach, row by row.
std::string arbre(GtkWidget *liste) {
    std::string out;
    for (GtkWidget *ligne : lignes(liste))
        decrire(ligne, 0, out);
    return out;
}

GQuark marque() {
    return g_quark_from_static_string("test-marque");
}

struct Cas {
    const char *nom;
    Reponse avant;
    Reponse apres;
    // For each row after: the row before it must be, or -1 for a row built anew.
    std::vector<int> origine;
};

// Shows avant on page p, marks its rows, shows apres; then checks which rows stayed, and
// that a window rebuilt from scratch, whose list knows only apres, shows the same.
void verifier_cas(EcranTest &e, const Page &p, const Cas &c) {
    SCOPED_TRACE(c.nom);
    e.service.repondre("GET", p.chemin, c.avant);
    e.actualiser();
    std::vector<GtkWidget *> avant = lignes(etat_page(fen(), p).vue.liste);
    for (size_t k = 0; k < avant.size(); k++)
        g_object_set_qdata(G_OBJECT(avant[k]), marque(), GSIZE_TO_POINTER(k + 1));

    e.service.repondre("GET", p.chemin, c.apres);
    e.actualiser();
    std::vector<GtkWidget *> apres = lignes(etat_page(fen(), p).vue.liste);
    std::vector<int> origine;
    for (GtkWidget *l : apres)
        origine.push_back(
            static_cast<int>(GPOINTER_TO_SIZE(g_object_get_qdata(G_OBJECT(l), marque()))) - 1);
    EXPECT_EQ(origine, c.origine);
    const std::string vu = arbre(etat_page(fen(), p).vue.liste);

    reconstruire(&fen());
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(arbre(etat_page(fen(), p).vue.liste), vu);
}

std::string offre(int id, const char *lieu = "Lyon") {
    return R"({"id":)" + std::to_string(id) + R"(,"travaux":["Plomberie"],"lieu":")" + lieu +
           R"(","delai":"Sous 15 jours","recu_le":"12/03/2026","description":"Fuite sous l’évier",)"
           R"("devis":)" +
           (id % 2 ? "null" : R"({"id":1})") + "}";
}

Reponse offres(const std::vector<std::string> &elements, bool valide = true,
               const char *statut = "Pièces en attente") {
    std::string s = std::string(R"({"valide":)") + (valide ? "true" : "false") + R"(,"statut":")" +
                    statut + R"(","offres":[)";
    for (size_t k = 0; k < elements.size(); k++)
        s += (k ? "," : "") + elements[k];
    return json(200, s + "]}");
}

Reponse liste(const char *membre, const std::vector<std::string> &elements) {
    std::string s = std::string("{\"") + membre + "\":[";
    for (size_t k = 0; k < elements.size(); k++)
        s += (k ? "," : "") + elements[k];
    return json(200, s + "]}");
}

const Reponse PANNE = json(500, R"({"message":"Service en maintenance"})");

} // namespace

TEST(Listes, LesOffresSuiventLaReponseEnGardantLesCartesInchangees) {
    const std::string o1 = offre(1), o2 = offre(2), o3 = offre(3), o4 = offre(4);
    const std::vector<std::string> trois = {o1, o2, o3};
    const std::vector<Cas> cas = {
        {"la même réponse", offres(trois), offres(trois), {0, 1, 2}},
        {"un élément changé", offres(trois), offres({o1, offre(2, "Bron"), o3}), {0, -1, 2}},
        {"dans un autre ordre", offres(trois), offres({o3, o1, o2}), {2, 0, 1}},
        {"un élément inséré", offres(trois), offres({o1, o4, o2, o3}), {0, -1, 1, 2}},
        {"un élément retiré", offres(trois), offres({o1, o3}), {0, 2}},
        {"tous partis", offres(trois), offres({}), {-1}},
        {"plus rien, encore", offres({}), offres({}), {0}},
        // A failure leaves what the last success showed, in a rebuilt window too.
        {"une erreur après des cartes", offres(trois), PANNE, {0, 1, 2}},
        {"une erreur après la liste vide", offres({}), PANNE, {0}},
        {"des cartes après une erreur", PANNE, offres(trois), {-1, -1, -1}},
        {"deux éléments pareils", offres({o1, o1, o2}), offres({o1, o2, o1}), {0, 2, 1}},
        // The send buttons follow the account: every card changes with it.
        {"l’avis de vérification arrive", offres(trois), offres(trois, false), {-1, -1, -1, -1}},
        {"l’avis de vérification part", offres(trois, false), offres(trois), {-1, -1, -1}},
        {"l’avis reste", offres(trois, false), offres({o1, o3}, false), {0, 1, 3}},
        {"l’avis change de statut",
         offres(trois, false),
         offres(trois, false, "Assurance reçue"),
         {-1, 1, 2, 3}},
        {"l’avis seul", offres({}, false), offres({}, false), {0}},
    };
    // New ids are announced on the way.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[]})");
    for (const Cas &c : cas)
        verifier_cas(e, PAGE_OFFRES, c);
}

TEST(Listes, DevisEtChantiersSuiventLaReponseEnGardantLesCartesInchangees) {
    struct Page {
        const ::Page &p;
        const char *membre;
        std::vector<std::string> elements;
        std::string change;
    };
    const Page pages[] = {
        {PAGE_DEVIS,
         "devis",
         {R"({"travaux":["Plomberie"],"lieu":"Lyon","montant":"1 200 €","statut":"valide",
              "statut_label":"Validé","demarrage":"Lundi","duree":"3 jours"})",
          R"({"travaux":["Peinture"],"montant":"800 €","statut":"a_corriger",
              "statut_label":"À corriger","motif":"Détaillez la main-d’œuvre"})",
          "null", R"({"montant":"90 €"})"},
         R"({"travaux":["Peinture"],"montant":"850 €","statut":"en_attente",
             "statut_label":"En attente"})"},
        {PAGE_CHANTIERS,
         "chantiers",
         {R"({"travaux":["Toiture"],"montant":"6 250 €","client":"Claire Martin",
              "telephone":"06 12 34 56 78","email":"c@m.fr","adresse":"Lyon",
              "signe_le":"14/03/2026"})",
          R"({"client":"Karim B.","signe_le":"02/01/2026"})", "{}", R"({"client":"Zoé"})"},
         R"({"client":"Karim B.","telephone":"07 00 00 00 00","signe_le":"02/01/2026"})"},
    };
    // New signed jobs are announced on the way.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(R"({"valide":true,"offres":[]})");
    for (const Page &pg : pages) {
        const auto &x = pg.elements;
        const std::vector<std::string> trois = {x[0], x[1], x[2]};
        const std::vector<Cas> cas = {
            {"la même réponse", liste(pg.membre, trois), liste(pg.membre, trois), {0, 1, 2}},
            {"un élément changé",
             liste(pg.membre, trois),
             liste(pg.membre, {x[0], pg.change, x[2]}),
             {0, -1, 2}},
            {"dans un autre ordre",
             liste(pg.membre, trois),
             liste(pg.membre, {x[2], x[0], x[1]}),
             {2, 0, 1}},
            {"un élément inséré",
             liste(pg.membre, trois),
             liste(pg.membre, {x[0], x[1], x[3], x[2]}),
             {0, 1, -1, 2}},
            {"un élément retiré", liste(pg.membre, trois), liste(pg.membre, {x[1], x[2]}), {1, 2}},
            {"tous partis", liste(pg.membre, trois), liste(pg.membre, {}), {-1}},
            // A failure leaves what the last success showed, in a rebuilt window too.
            {"une erreur après des cartes", liste(pg.membre, trois), PANNE, {0, 1, 2}},
            {"une erreur après la liste vide", liste(pg.membre, {}), PANNE, {0}},
            {"des cartes après une erreur", PANNE, liste(pg.membre, trois), {-1, -1, -1}},
        };
        for (const Cas &c : cas) {
            SCOPED_TRACE(pg.membre);
            verifier_cas(e, pg.p, c);
        }
    }
}

TEST(Listes, LeFocusEtLeDefilementRestentAuRafraichissement) {
    std::vector<std::string> elements;
    for (int id = 1; id <= 15; id++)
        elements.push_back(offre(id));
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(offres(elements));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    ASSERT_TRUE(defil);
    GtkAdjustment *adj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defil));
    ASSERT_TRUE(attendre(
        [adj] { return gtk_adjustment_get_upper(adj) > gtk_adjustment_get_page_size(adj) + 800; }));

    std::vector<GtkWidget *> avant = lignes(liste);
    GtkWidget *bouton = bouton_texte(avant[6], "Envoyer mon devis");
    ASSERT_TRUE(bouton);
    gtk_widget_grab_focus(bouton);
    gtk_adjustment_set_value(adj, 700);
    vider_boucle();
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(fen().fenetre)), bouton);
    ASSERT_EQ(gtk_adjustment_get_value(adj), 700);

    // One card changed far below and one more at the end: the rows above stay put.
    elements[13] = offre(14, "Bron");
    elements.push_back(offre(16));
    e.service.repondre("GET", "/offres", offres(elements));
    e.actualiser();
    std::vector<GtkWidget *> apres = lignes(liste);
    ASSERT_EQ(apres.size(), 16u);
    ASSERT_TRUE(attendre_alloue(bouton_texte(apres[15], "Envoyer mon devis")));
    vider_boucle();
    EXPECT_EQ(std::vector<GtkWidget *>(apres.begin(), apres.begin() + 13),
              std::vector<GtkWidget *>(avant.begin(), avant.begin() + 13));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(fen().fenetre)), bouton);
    EXPECT_EQ(gtk_adjustment_get_value(adj), 700);

    // The same answer again changes nothing at all.
    e.actualiser();
    vider_boucle();
    EXPECT_EQ(lignes(liste), apres);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(fen().fenetre)), bouton);
    EXPECT_EQ(gtk_adjustment_get_value(adj), 700);
}

namespace {

// A long list: n job requests whose place names their index.
Reponse longue_de(int n, const char *lieu) {
    std::vector<std::string> elements;
    for (int k = 0; k < n; k++)
        elements.push_back(offre(k + 1, (lieu + std::to_string(k)).c_str()));
    return offres(elements);
}

Reponse longue(int n = 300) {
    return longue_de(n, "Lieu ");
}

// Waits until the list holds n rows: a long answer's rows beyond the first screens join the
// list in batches between frames when an assistive technology listens.
bool attendre_lignes(GtkWidget *liste, size_t n) {
    return attendre([liste, n] {
        std::vector<GtkWidget *> l = lignes(liste);
        // A placeholder has no name.
        return l.size() == n && std::all_of(l.begin(), l.end(), [](GtkWidget *r) {
                   const char *nom = atk_object_get_name(gtk_widget_get_accessible(r));
                   return nom && *nom;
               });
    });
}

size_t construites(GtkWidget *liste) {
    std::vector<GtkWidget *> l = lignes(liste);
    return size_t(std::count_if(
        l.begin(), l.end(), [](GtkWidget *r) { return gtk_bin_get_child(GTK_BIN(r)) != nullptr; }));
}

GtkAdjustment *defilement(GtkWidget *liste) {
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    return defil ? gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(defil)) : nullptr;
}

// Runs the main loop until the window has painted one more frame.
bool une_image() {
    static bool peinte;
    peinte = false;
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(fen().fenetre);
    gulong id =
        g_signal_connect(horloge, "after-paint",
                         G_CALLBACK(+[](GdkFrameClock *, gpointer) { peinte = true; }), nullptr);
    gtk_widget_queue_draw(fen().fenetre);
    bool ok = attendre([] { return peinte; });
    g_signal_handler_disconnect(horloge, id);
    return ok;
}

// The rows that the view shows, even in part.
std::vector<size_t> en_vue(GtkWidget *liste) {
    GtkAdjustment *adj = defilement(liste);
    const double haut = gtk_adjustment_get_value(adj);
    const double bas = haut + gtk_adjustment_get_page_size(adj);
    std::vector<size_t> out;
    std::vector<GtkWidget *> l = lignes(liste);
    for (size_t k = 0; k < l.size(); k++) {
        if (!gtk_widget_get_visible(l[k])) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(l[k], &a);
        if (a.y + a.height > haut && a.y < bas) out.push_back(k);
    }
    return out;
}

// The place a card shows, -1 for none.
int lieu_de(GtkWidget *carte, const std::string &lieu = "Lieu ") {
    for (const std::string &t : textes(carte))
        if (t.rfind(lieu, 0) == 0) return std::stoi(t.substr(lieu.size()));
    return -1;
}

// Every row in view shows a card, and the cards follow each other as in the answer, from
// premier when it is given.
void verifier_vue(GtkWidget *liste, int premier = -1, const std::string &lieu = "Lieu ") {
    std::vector<GtkWidget *> l = lignes(liste);
    std::vector<size_t> vus = en_vue(liste);
    ASSERT_FALSE(vus.empty());
    int precedent = premier - 1;
    for (size_t k : vus) {
        SCOPED_TRACE("row " + std::to_string(k));
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(l[k]));
        ASSERT_TRUE(carte && a_classe(carte, "carte"));
        const int n = lieu_de(carte, lieu);
        ASSERT_GE(n, 0);
        if (precedent >= 0 || premier >= 0) {
            EXPECT_EQ(n, precedent + 1);
        }
        precedent = n;
    }
}

// What a screen reader says for each row, in list order.
std::vector<std::string> noms(GtkWidget *liste) {
    std::vector<std::string> out;
    for (GtkWidget *l : lignes(liste)) {
        const char *n = atk_object_get_name(gtk_widget_get_accessible(l));
        out.push_back(lisible(n ? n : ""));
    }
    return out;
}

std::vector<std::string> noms_attendus(int n, const char *lieu = "Lieu ") {
    std::vector<std::string> out;
    for (int k = 0; k < n; k++)
        out.push_back("Plomberie, " + std::string(lieu) + std::to_string(k) +
                      ", Démarrage : Sous 15 jours, Reçu le 12/03/2026");
    return out;
}

// The card that holds the keyboard focus.
GtkWidget *carte_du_focus() {
    GtkWidget *f = gtk_window_get_focus(GTK_WINDOW(fen().fenetre));
    GtkWidget *r = f ? gtk_widget_get_ancestor(f, GTK_TYPE_LIST_BOX_ROW) : nullptr;
    return r ? gtk_bin_get_child(GTK_BIN(r)) : nullptr;
}

} // namespace

// Without an assistive technology, a list of hundreds holds rows for what was shown and a
// few placeholders for the rest.
TEST(Listes, UneLongueListeNeConstruitQueCeQuiEstEnVue) {
    EcranTest e;
    e.ouvrir(longue());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    ASSERT_TRUE(une_image());
    EXPECT_EQ(texte(etat_page(fen(), PAGE_OFFRES).vue.compteur), "300");
    verifier_vue(liste, 0);
    EXPECT_LT(lignes(liste).size(), 150u);
    EXPECT_LT(construites(liste), 40u);
}

// A screen reader reads the list's rows whatever the view shows: once it says it listens,
// every job request has its row, named, and the list tells how many there are.
TEST(Listes, AvecUnLecteurDEcranChaqueElementASaLigne) {
    ASSERT_TRUE(assistance_annoncer(false));
    EcranTest e;
    e.ouvrir(longue());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    ASSERT_TRUE(une_image());
    EXPECT_LT(lignes(liste).size(), 300u);

    ASSERT_TRUE(assistance_annoncer(true));
    ASSERT_TRUE(attendre_lignes(liste, 300));
    EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(liste)), 300);
    EXPECT_EQ(noms(liste), noms_attendus(300));
    EXPECT_LT(construites(liste), 40u);
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0);
}

// After a sign-in the page has never been laid out when its answer comes: the rows wait for
// the list's width instead of all being built.
TEST(Listes, UneLongueListeArriveeAvantLaMiseEnPageAttendSaLargeur) {
    EcranTest e;
    listes_vides(e.service);
    e.service.repondre("GET", "/offres", longue());
    app_preparer(e.service.base_url().c_str());
    fenetre_construire();
    gtk_widget_hide(fen().fenetre);
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    ASSERT_LE(gtk_widget_get_allocated_width(liste), 1);
    vider_boucle();
    EXPECT_LT(construites(liste), 40u);

    gtk_widget_show(fen().fenetre);
    ASSERT_TRUE(attendre_alloue(liste));
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0);
    EXPECT_LT(construites(liste), 40u);
}

TEST(Listes, CeQuiArriveEnVueEstConstruitAvantDEtrePeint) {
    EcranTest e;
    e.ouvrir(longue());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    GtkAdjustment *adj = defilement(liste);
    ASSERT_TRUE(une_image());

    // Keys and the scroll bar, to the end and back; every frame painted on the way shows
    // real cards, in order.
    struct Geste {
        const char *nom;
        std::function<void()> faire;
    };
    const std::vector<Geste> gestes = {
        {"Page Down",
         [defil] {
             gboolean r;
             g_signal_emit_by_name(defil, "scroll-child", GTK_SCROLL_PAGE_FORWARD, FALSE, &r);
         }},
        {"End",
         [defil] {
             gboolean r;
             g_signal_emit_by_name(defil, "scroll-child", GTK_SCROLL_END, FALSE, &r);
         }},
        {"Page Up",
         [defil] {
             gboolean r;
             g_signal_emit_by_name(defil, "scroll-child", GTK_SCROLL_PAGE_BACKWARD, FALSE, &r);
         }},
        {"the scroll bar to the middle",
         [adj] {
             gtk_adjustment_set_value(
                 adj, (gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj)) / 2);
         }},
        {"Home",
         [defil] {
             gboolean r;
             g_signal_emit_by_name(defil, "scroll-child", GTK_SCROLL_START, FALSE, &r);
         }},
    };
    bool fin_vue = false;
    for (const Geste &g : gestes) {
        SCOPED_TRACE(g.nom);
        g.faire();
        // Animated or not, the view settles within a few frames; each one is checked.
        double avant = -1;
        for (int image = 0; image < 60; image++) {
            ASSERT_TRUE(une_image());
            verifier_vue(liste);
            std::vector<GtkWidget *> l = lignes(liste);
            for (size_t k : en_vue(liste))
                if (lieu_de(gtk_bin_get_child(GTK_BIN(l[k]))) == 299) fin_vue = true;
            double v = gtk_adjustment_get_value(adj);
            if (v == avant) break;
            avant = v;
        }
    }
    // End really reached the end once.
    EXPECT_TRUE(fin_vue);
}

TEST(Listes, LeFocusPasseALaCarteSuivanteMemeNonConstruite) {
    EcranTest e;
    e.ouvrir(longue());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    ASSERT_TRUE(une_image());
    std::vector<GtkWidget *> l = lignes(liste);
    size_t derniere = 0;
    while (derniere + 1 < l.size() && gtk_bin_get_child(GTK_BIN(l[derniere + 1])))
        derniere++;
    ASSERT_LT(derniere + 1, l.size());
    // Where the keyboard takes the focus next (the arrow key down, the tab key past the
    // card's last button): the row after the last one built, a row still to build or a
    // placeholder. Keys reach only the active window, which the windows of parallel tests
    // take in turns, so the focus is moved as they would move it.
    gtk_widget_grab_focus(l[derniere + 1]);
    GtkWidget *carte = carte_du_focus();
    ASSERT_TRUE(carte);
    EXPECT_EQ(lieu_de(carte), int(derniere + 1));
    ASSERT_TRUE(une_image());
    GtkWidget *ligne = gtk_widget_get_parent(carte);
    std::vector<GtkWidget *> apres = lignes(liste);
    std::vector<size_t> vus = en_vue(liste);
    size_t k = size_t(std::find(apres.begin(), apres.end(), ligne) - apres.begin());
    EXPECT_NE(std::find(vus.begin(), vus.end(), k), vus.end());
}

// The keys that leap (Ctrl+End and Ctrl+Home in the list) take the focus to the last job
// request and back to the first, built and shown, though no row stood for them.
TEST(Listes, LeFocusVaAuBoutDUneLongueListe) {
    EcranTest e;
    e.ouvrir(longue(2000));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    ASSERT_TRUE(une_image());
    gtk_widget_grab_focus(lignes(liste)[0]);
    const struct {
        int sens;
        int lieu;
    } sauts[] = {{1, 1999}, {-1, 0}, {1, 1999}};
    for (const auto &s : sauts) {
        SCOPED_TRACE(s.lieu);
        g_signal_emit_by_name(liste, "move-cursor", GTK_MOVEMENT_BUFFER_ENDS, s.sens);
        GtkWidget *carte = carte_du_focus();
        ASSERT_TRUE(carte);
        EXPECT_EQ(lieu_de(carte), s.lieu);
        for (int image = 0; image < 3; image++) {
            ASSERT_TRUE(une_image());
            verifier_vue(liste);
        }
        std::vector<GtkWidget *> l = lignes(liste);
        std::vector<size_t> vus = en_vue(liste);
        size_t k = size_t(std::find(l.begin(), l.end(), gtk_widget_get_parent(carte)) - l.begin());
        EXPECT_NE(std::find(vus.begin(), vus.end(), k), vus.end());
    }
    EXPECT_LT(lignes(liste).size(), 300u);
    // Then page after page, the cards that left the view serving the rows that came into it.
    g_signal_emit_by_name(liste, "move-cursor", GTK_MOVEMENT_BUFFER_ENDS, -1);
    for (int page = 0; page < 60; page++) {
        g_signal_emit_by_name(liste, "move-cursor", GTK_MOVEMENT_PAGES, 1);
        ASSERT_TRUE(une_image());
    }
    EXPECT_GT(lieu_de(carte_du_focus()), 60);
    EXPECT_LE(cartes_creees(liste), CARTES_EN_RESERVE);
}

TEST(Listes, UneLongueListeGardeSesCartesEtSaPositionAuRafraichissement) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(longue());
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkAdjustment *adj = defilement(liste);
    ASSERT_TRUE(une_image());
    gtk_adjustment_set_value(adj, 20000);
    ASSERT_TRUE(une_image());
    // The cards around the view are built between frames.
    vider_boucle();
    const double position = gtk_adjustment_get_value(adj);
    std::vector<GtkWidget *> avant = lignes(liste);
    std::vector<GtkWidget *> cartes;
    for (GtkWidget *r : avant)
        cartes.push_back(gtk_bin_get_child(GTK_BIN(r)));

    // The same answer: every row, built or not and placeholders too, stays as it was.
    e.service.repondre("GET", "/offres", longue());
    e.actualiser();
    ASSERT_TRUE(une_image());
    vider_boucle();
    EXPECT_EQ(lignes(liste), avant);
    for (size_t k = 0; k < avant.size(); k++)
        EXPECT_EQ(gtk_bin_get_child(GTK_BIN(avant[k])), cartes[k]) << k;
    EXPECT_EQ(gtk_adjustment_get_value(adj), position);
    verifier_vue(liste);
}

namespace {

// Job requests that differ in the parts their cards have: trades, description, correction,
// the decline button.
std::string offre_variee(int k) {
    std::string s = R"({"id":)" + std::to_string(k + 1) + R"(,"travaux":[)" +
                    (k % 4 ? R"("Plomberie")" : R"("Plomberie","Peinture","Carrelage")") +
                    R"(],"lieu":"Lieu )" + std::to_string(k) +
                    R"(","delai":"Sous 15 jours","recu_le":"12/03/2026")";
    if (k % 3) s += R"(,"description":"Fuite sous l’évier")";
    if (k % 5 == 0) s += R"(,"correction":"Le prix de la pose")";
    return s + R"(,"devis":)" + (k % 2 ? "null" : R"({"id":1})") + "}";
}

// The cards in view, as decrire sees them.
std::string cartes_en_vue(GtkWidget *liste) {
    std::string out;
    std::vector<GtkWidget *> l = lignes(liste);
    for (size_t k : en_vue(liste))
        if (GtkWidget *carte = gtk_bin_get_child(GTK_BIN(l[k]))) decrire(carte, 0, out);
    return out;
}

GtkWidget *premier_bouton(GtkWidget *w) {
    if (GTK_IS_BUTTON(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList *e = enfants; e; e = e->next)
        if (GtkWidget *b = premier_bouton(GTK_WIDGET(e->data))) return b;
    return nullptr;
}

// What a screen reader hears of each row in view is its own job request's: its place in the
// name, and its correction, when it has one, with the row and with its send button.
void verifier_accessibles(GtkWidget *liste) {
    std::vector<GtkWidget *> l = lignes(liste);
    for (size_t k : en_vue(liste)) {
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(l[k]));
        if (!carte) continue;
        const int n = lieu_de(carte);
        ASSERT_GE(n, 0);
        AtkObject *rangee = gtk_widget_get_accessible(l[k]);
        const std::string nom = atk_object_get_name(rangee) ? atk_object_get_name(rangee) : "";
        EXPECT_NE(nom.find("Lieu " + std::to_string(n) + ","), std::string::npos) << nom;
        const bool correction = n % 5 == 0;
        auto decrit = [](AtkObject *a) {
            const char *d = atk_object_get_description(a);
            return d && std::string(d).find("Le prix de la pose") != std::string::npos;
        };
        EXPECT_EQ(decrit(rangee), correction) << "row of Lieu " << n;
        GtkWidget *envoyer = premier_bouton(carte);
        ASSERT_NE(envoyer, nullptr);
        EXPECT_EQ(decrit(gtk_widget_get_accessible(envoyer)), correction) << "button of Lieu " << n;
    }
}

} // namespace

// Scrolled to its end a screen at a time and back, a list of 1000 job requests creates no
// more cards than its reserve holds: the cards that leave the view are filled again for the
// rows that come into it, each showing its own job request, as a card made for it does.
TEST(Listes, LesCartesSortiesDeLaVueSontRempliesDeNouveau) {
    EcranTest e;
    std::vector<std::string> elements;
    for (int k = 0; k < 1000; k++)
        elements.push_back(offre_variee(k));
    e.ouvrir(offres(elements));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkAdjustment *adj = defilement(liste);
    ASSERT_TRUE(une_image());
    vider_boucle();
    const std::string neuves = cartes_en_vue(liste);
    ASSERT_FALSE(neuves.empty());

    const double page = gtk_adjustment_get_page_size(adj);
    auto fin = [adj] { return gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj); };
    for (int pas = 0; gtk_adjustment_get_value(adj) < fin() && pas < 5000; pas++) {
        gtk_adjustment_set_value(adj, gtk_adjustment_get_value(adj) + page);
        ASSERT_TRUE(une_image());
        ASSERT_NO_FATAL_FAILURE(verifier_vue(liste));
        ASSERT_NO_FATAL_FAILURE(verifier_accessibles(liste));
    }
    std::vector<size_t> vus = en_vue(liste);
    ASSERT_FALSE(vus.empty());
    EXPECT_EQ(lieu_de(gtk_bin_get_child(GTK_BIN(lignes(liste)[vus.back()]))), 999);
    for (int pas = 0; gtk_adjustment_get_value(adj) > 0 && pas < 5000; pas++) {
        gtk_adjustment_set_value(adj, gtk_adjustment_get_value(adj) - page);
        ASSERT_TRUE(une_image());
        ASSERT_NO_FATAL_FAILURE(verifier_vue(liste));
        ASSERT_NO_FATAL_FAILURE(verifier_accessibles(liste));
    }
    vider_boucle();
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0);
    EXPECT_EQ(cartes_en_vue(liste), neuves);
    EXPECT_LE(cartes_creees(liste), CARTES_EN_RESERVE);
}

namespace {

// Signed jobs that differ in the parts their cards have: the telephone, the email and the
// address, each with its copy button, the call and the email, one trade or three.
std::string chantier_varie(int k) {
    std::string s = R"({"id":)" + std::to_string(k + 1) + R"(,"travaux":[)" +
                    (k % 2 ? R"("Toiture")" : R"("Toiture","Peinture","Carrelage")") +
                    R"(],"montant":"1 200 €","client":"Client )" + std::to_string(k) + R"(",)" +
                    R"("signe_le":"02/03/2026")";
    if (k % 3) s += R"(,"telephone":"06 12 34 56 78")";
    if (k % 4 != 1) s += R"(,"email":"c@exemple.fr")";
    if (k % 5 != 2) s += R"(,"adresse":"12 rue Garibaldi, Lyon")";
    return s + "}";
}

// Whether carte shows a button named nom (its accessible name, or its label).
bool montre(GtkWidget *carte, const std::string &nom) {
    return premier(carte, [&](GtkWidget *b) {
               if (!GTK_IS_BUTTON(b)) return false;
               const char *n = atk_object_get_name(gtk_widget_get_accessible(b));
               if ((n ? n : "") != nom && texte(b) != nom) return false;
               for (GtkWidget *p = b; p && p != carte; p = gtk_widget_get_parent(p))
                   if (!gtk_widget_get_visible(p)) return false;
               return true;
           }) != nullptr;
}

// Each signed job's card in view offers the actions of its own record, and no other's.
void verifier_actions(GtkWidget *liste) {
    std::vector<GtkWidget *> l = lignes(liste);
    for (size_t k : en_vue(liste)) {
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(l[k]));
        const int n = lieu_de(carte, "Client ");
        ASSERT_GE(n, 0);
        SCOPED_TRACE("Client " + std::to_string(n));
        EXPECT_EQ(montre(carte, "Copier le téléphone"), n % 3 != 0);
        EXPECT_EQ(montre(carte, "Appeler"), n % 3 != 0);
        EXPECT_EQ(montre(carte, "Copier l’email"), n % 4 != 1);
        EXPECT_EQ(montre(carte, "Écrire"), n % 4 != 1);
        EXPECT_EQ(montre(carte, "Copier l’adresse"), n % 5 != 2);
        EXPECT_TRUE(montre(carte, "Exporter le contact"));
    }
}

} // namespace

// The same for signed jobs, whose cards' parts come and go with their records: scrolled to the
// end and back, each card in view offers its own record's actions, and the first screen ends
// as it began.
TEST(Listes, LesCartesDeChantierRempliesDeNouveauMontrentLeursPropresActions) {
    EcranTest e;
    std::vector<std::string> elements;
    for (int k = 0; k < 300; k++)
        elements.push_back(chantier_varie(k));
    e.ouvrir(R"({"valide":true,"offres":[]})");
    e.service.repondre("GET", "/chantiers", liste("chantiers", elements));
    e.actualiser();
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    GtkWidget *liste = etat_page(fen(), PAGE_CHANTIERS).vue.liste;
    GtkAdjustment *adj = defilement(liste);
    ASSERT_TRUE(une_image());
    vider_boucle();
    ASSERT_TRUE(une_image());
    const std::string neuves = cartes_en_vue(liste);
    ASSERT_NO_FATAL_FAILURE(verifier_actions(liste));

    const double page = gtk_adjustment_get_page_size(adj);
    auto fin = [adj] { return gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj); };
    for (int sens : {1, -1})
        for (int pas = 0; pas < 2000 && (sens > 0 ? gtk_adjustment_get_value(adj) < fin()
                                                  : gtk_adjustment_get_value(adj) > 0);
             pas++) {
            gtk_adjustment_set_value(adj, gtk_adjustment_get_value(adj) + sens * page);
            ASSERT_TRUE(une_image());
            ASSERT_NO_FATAL_FAILURE(verifier_vue(liste, -1, "Client "));
            ASSERT_NO_FATAL_FAILURE(verifier_actions(liste));
        }
    vider_boucle();
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0, "Client ");
    EXPECT_EQ(cartes_en_vue(liste), neuves);
    EXPECT_LE(cartes_creees(liste), CARTES_EN_RESERVE);
}

// With a screen reader, thousands of rows join the list in batches: the first screen does not
// wait for them, the view never paints a blank row on the way, wherever it is taken, and the
// list ends as the answer says.
TEST(Listes, UneTresLongueListeSeRemplitParTranchesSansTrouALEcran) {
    ASSERT_TRUE(assistance_annoncer(true));
    EcranTest e;
    e.ouvrir(longue(2000));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    GtkAdjustment *adj = defilement(liste);
    gtk_adjustment_set_value(
        adj, (gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj)) / 2);
    for (int image = 0; image < 4000 && lignes(liste).size() < 2000; image++) {
        ASSERT_TRUE(une_image());
        verifier_vue(liste);
        if (image == 3) {
            gboolean r;
            g_signal_emit_by_name(defil, "scroll-child", GTK_SCROLL_END, FALSE, &r);
        }
    }
    ASSERT_TRUE(attendre_lignes(liste, 2000));
    EXPECT_EQ(noms(liste), noms_attendus(2000));
    EXPECT_EQ(texte(etat_page(fen(), PAGE_OFFRES).vue.compteur), "2000");
    EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(liste)), 2000);
    ASSERT_TRUE(une_image());
    verifier_vue(liste);
}

// An answer that comes while the last one's rows are still joining the list says alone what
// the list holds.
TEST(Listes, UneReponseAuMilieuDuRemplissageLeRemplace) {
    ASSERT_TRUE(notifications_demarrer());
    ASSERT_TRUE(assistance_annoncer(true));
    EcranTest e;
    e.ouvrir(longue(2000));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    e.service.repondre("GET", "/offres", longue_de(1500, "Autre "));
    e.actualiser();
    ASSERT_TRUE(attendre_lignes(liste, 1500));
    vider_boucle();
    EXPECT_EQ(noms(liste), noms_attendus(1500, "Autre "));
    EXPECT_EQ(texte(etat_page(fen(), PAGE_OFFRES).vue.compteur), "1500");
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0, "Autre ");
}

namespace {

// Whether the view shows cards only, as this frame painted them: every row in view holds its
// card, laid out by the frame's layout (a widget never laid out is 1 pixel high), and the
// rows reach across the view but for the list's own padding.
bool vue_couverte(GtkWidget *liste) {
    GtkAdjustment *adj = defilement(liste);
    const double haut = gtk_adjustment_get_value(adj);
    const double bas = haut + gtk_adjustment_get_page_size(adj);
    GtkStyleContext *style = gtk_widget_get_style_context(liste);
    GtkBorder marge;
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &marge);
    double atteint = haut;
    bool premiere = true;
    int fin = 0;
    for (GtkWidget *r : lignes(liste)) {
        if (!gtk_widget_get_visible(r)) continue;
        GtkAllocation a;
        gtk_widget_get_allocation(r, &a);
        if (premiere && a.y > atteint) atteint = a.y;
        premiere = false;
        fin = a.y + a.height;
        if (a.y + a.height <= haut || a.y >= bas) continue;
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(r));
        if (!carte || !a_classe(carte, "carte") || gtk_widget_get_allocated_height(carte) <= 1)
            return false;
        if (a.y > atteint) return false;
        atteint = std::max(atteint, double(a.y + a.height));
    }
    return atteint >= bas || (atteint >= fin && bas <= fin + marge.bottom + 1);
}

// Every frame painted from now on, and the longest run of them whose view was not covered.
struct Guet {
    GtkWidget *liste;
    gulong id = 0;
    int images = 0, suite = 0, pire = 0;

    explicit Guet(GtkWidget *l) : liste(l) {
        id = g_signal_connect(gtk_widget_get_frame_clock(fen().fenetre), "after-paint",
                              G_CALLBACK(+[](GdkFrameClock *, gpointer p) {
                                  auto *g = static_cast<Guet *>(p);
                                  g->images++;
                                  g->suite = vue_couverte(g->liste) ? 0 : g->suite + 1;
                                  g->pire = std::max(g->pire, g->suite);
                              }),
                              this);
    }
    ~Guet() { g_signal_handler_disconnect(gtk_widget_get_frame_clock(fen().fenetre), id); }
};

// The pointer, moved and pressed through the X server as a user's hand would.
struct Pointeur {
    Display *x = gdk_x11_display_get_xdisplay(gdk_display_get_default());

    bool present() const {
        int e, err, maj, min;
        return XTestQueryExtension(x, &e, &err, &maj, &min);
    }
    void aller(int px, int py) const {
        XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
        XFlush(x);
    }
    void bouton(unsigned int b, bool presse) const {
        XTestFakeButtonEvent(x, b, presse, CurrentTime);
        XFlush(x);
    }
};

// Where on the screen a point of w is.
void ecran_de(GtkWidget *w, int wx, int wy, int &x, int &y) {
    GtkWidget *haut = gtk_widget_get_toplevel(w);
    int tx = 0, ty = 0;
    gtk_widget_translate_coordinates(w, haut, wx, wy, &tx, &ty);
    gdk_window_get_root_coords(gtk_widget_get_window(haut), tx, ty, &x, &y);
}

// The middle of the scroll bar's slider, on the screen.
void curseur(GtkWidget *barre, int &x, int &y) {
    int debut = 0, fin = 0;
    gtk_range_get_slider_range(GTK_RANGE(barre), &debut, &fin);
    ecran_de(barre, gtk_widget_get_allocated_width(barre) / 2, (debut + fin) / 2, x, y);
}

// Runs f(1) to f(fois), ms apart, as a hand's steps; the main loop runs in between.
void au_rythme(int fois, int ms, const std::function<void(int)> &f) {
    struct Pas {
        const std::function<void(int)> *f;
        int fois, k = 0;
    } pas{&f, fois};
    g_timeout_add(guint(ms), G_SOURCE_FUNC(+[](gpointer d) {
                      auto *s = static_cast<Pas *>(d);
                      (*s->f)(++s->k);
                      return s->k < s->fois ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
                  }),
                  &pas);
    ASSERT_TRUE(attendre([&pas] { return pas.k == pas.fois; }, 60));
}

// Runs frames until the view holds still.
void attendre_vue_immobile(GtkAdjustment *adj) {
    double avant = -1;
    for (int image = 0; image < 200; image++) {
        ASSERT_TRUE(une_image());
        const double v = gtk_adjustment_get_value(adj);
        if (v == avant) return;
        avant = v;
    }
    FAIL() << "the view never held still";
}

struct Geste {
    const char *nom;
    int n;
    // The gesture, from the top of the list; whether it ends at the list's end.
    void (*faire)(const Pointeur &, GtkWidget *liste);
    bool au_bout;
};
void PrintTo(const Geste &g, std::ostream *os) {
    *os << g.nom << " N=" << g.n;
}

// A press on the slider, 40 motions 25 ms apart to past the end of its trough, the release.
void glisser(const Pointeur &p, GtkWidget *liste) {
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    GtkWidget *barre = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(defil));
    // Over the slider first: an overlay scroll bar widens under the pointer.
    int x, y;
    curseur(barre, x, y);
    p.aller(x, y - 1);
    p.aller(x, y);
    ASSERT_TRUE(attendre([barre] { return gtk_widget_get_allocated_width(barre) > 6; }));
    ASSERT_TRUE(une_image());
    curseur(barre, x, y);
    p.aller(x, y);
    ASSERT_TRUE(une_image());
    int fx, fy;
    ecran_de(barre, 0, gtk_widget_get_allocated_height(barre) + 40, fx, fy);
    p.bouton(1, true);
    au_rythme(40, 25, [&](int k) { p.aller(x, y + (fy - y) * k / 40); });
    p.bouton(1, false);
}

// From the middle of the list, 40 steps of the wheel 10 ms apart, down, then 40 up.
void molette(const Pointeur &p, GtkWidget *liste) {
    GtkAdjustment *adj = defilement(liste);
    gtk_adjustment_set_value(
        adj, (gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj)) / 2);
    attendre_vue_immobile(adj);
    int x, y;
    ecran_de(liste, gtk_widget_get_allocated_width(liste) / 2,
             int(gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj) / 2), x, y);
    p.aller(x, y);
    ASSERT_TRUE(une_image());
    for (int bouton : {5, 4})
        au_rythme(40, 10, [&](int) {
            p.bouton(bouton, true);
            p.bouton(bouton, false);
        });
}

// The keys that jump: Page Down ten times 20 ms apart, End, Page Up five times, Home.
void clavier(const Pointeur &, GtkWidget *liste) {
    GtkWidget *defil = gtk_widget_get_ancestor(liste, GTK_TYPE_SCROLLED_WINDOW);
    auto touche = [defil](GtkScrollType t) {
        gboolean r;
        g_signal_emit_by_name(defil, "scroll-child", t, FALSE, &r);
    };
    au_rythme(10, 20, [&](int) { touche(GTK_SCROLL_PAGE_FORWARD); });
    au_rythme(1, 20, [&](int) { touche(GTK_SCROLL_END); });
    attendre_vue_immobile(defilement(liste));
    au_rythme(5, 20, [&](int) { touche(GTK_SCROLL_PAGE_BACKWARD); });
    au_rythme(1, 20, [&](int) { touche(GTK_SCROLL_START); });
}

class Gestes : public testing::TestWithParam<Geste> {};

} // namespace

// What a hand does to a long list, as fast as a hand does it: no two frames in a row leave
// part of the view without its cards, and the view ends on the cards it should.
TEST_P(Gestes, LaVueNeResteJamaisSansCartes) {
    const Geste &g = GetParam();
    EcranTest e;
    e.ouvrir(longue(g.n));
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    GtkAdjustment *adj = defilement(liste);
    Pointeur p;
    ASSERT_TRUE(p.present());
    ASSERT_TRUE(une_image());
    verifier_vue(liste, 0);

    {
        Guet guet(liste);
        g.faire(p, liste);
        attendre_vue_immobile(adj);
        EXPECT_GT(guet.images, 5);
        EXPECT_LE(guet.pire, 1) << "frames painted: " << guet.images;
    }
    verifier_vue(liste);
    // The cards that left the view served the rows that came into it.
    EXPECT_LE(cartes_creees(liste), CARTES_EN_RESERVE);
    if (g.au_bout) {
        EXPECT_GE(gtk_adjustment_get_value(adj),
                  gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj) - 1);
        std::vector<GtkWidget *> l = lignes(liste);
        std::vector<size_t> vus = en_vue(liste);
        ASSERT_FALSE(vus.empty());
        EXPECT_EQ(lieu_de(gtk_bin_get_child(GTK_BIN(l[vus.back()]))), g.n - 1);
    }
    // Out of every window's way, for the tests that follow on this display.
    GdkRectangle ecran;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &ecran);
    p.aller(ecran.width - 1, ecran.height - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Listes, Gestes,
    testing::Values(Geste{"Glisser", 1000, glisser, true}, Geste{"Glisser", 5000, glisser, true},
                    Geste{"Molette", 1000, molette, false}, Geste{"Molette", 5000, molette, false},
                    Geste{"Clavier", 1000, clavier, false}, Geste{"Clavier", 5000, clavier, false}),
    [](const testing::TestParamInfo<Geste> &i) {
        return std::string(i.param.nom) + "N" + std::to_string(i.param.n);
    });
