// Pages, the refresh cycle, the busy counter and the list answers for a screen no longer shown.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "api/api.h"
#include "pages/pages.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/navigation.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"
#include "shell/relance.h"
#include "shell/session.h"

namespace {

constexpr const char *CHEMINS[3] = {"/offres", "/devis", "/chantiers"};

bool spinner_tourne(GtkWidget *s) {
    gboolean actif = FALSE;
    g_object_get(s, "active", &actif, nullptr);
    return actif && gtk_widget_get_visible(s);
}

class Navigation : public testing::Test {
  protected:
    ServiceTest service;

    void SetUp() override {
        listes_vides(service);
        app_preparer(service.base_url().c_str());
        fenetre_construire();
    }

    void connecte() {
        config_ecrire("token", "jeton");
        session_ouvrir("jeton", R"({"raison_sociale":"Toitures Durand"})");
        ASSERT_TRUE(attendre_fin_requetes());
    }
};

struct Page {
    int index;
    const char *cle;
    const char *titre;
    const char *sous_titre;
};
void PrintTo(const Page &p, std::ostream *os) {
    *os << p.cle;
}

class Pages : public Navigation, public testing::WithParamInterface<Page> {};

TEST_P(Pages, LeBoutonDeNavigationMontreLaPageSesTitresEtSeulLuiEstActif) {
    const Page &p = GetParam();
    connecte();
    // Start from another page, so that the click has something to change.
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[(p.index + 1) % 3]).vue.nav));
    const size_t vues = service.requetes().size();

    for (int fois = 0; fois < 2; fois++) {
        gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[p.index]).vue.nav));
        EXPECT_STREQ(fen().page, p.cle);
        EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), p.cle);
        EXPECT_EQ(texte(fen().titre_page), p.titre);
        EXPECT_EQ(texte(fen().sous_titre), p.sous_titre);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(a_classe(etat_page(fen(), PAGES[i]).vue.nav, "actif"), i == p.index)
                << "button " << i;
    }
    // Switching pages asks the service nothing.
    EXPECT_EQ(api_reponses_attendues(), 0);
    vider_boucle();
    EXPECT_EQ(service.requetes().size(), vues);
}

INSTANTIATE_TEST_SUITE_P(
    Titres, Pages,
    testing::Values(Page{0, "offres", "Appels d’offres",
                         "Projets qualifiés par votre conseiller, dans votre zone."},
                    Page{1, "devis", "Mes devis",
                         "Suivez la validation de vos devis et le choix des clients."},
                    Page{2, "chantiers", "Chantiers signés",
                         "Les coordonnées du client apparaissent dès la signature."}),
    [](const testing::TestParamInfo<Page> &i) { return std::string(i.param.cle); });

TEST_F(Navigation, LaPremiereFoisLaPageEstOffres) {
    EXPECT_EQ(fen().page, nullptr);
    // Before the first main screen, the header is empty and no button is marked.
    EXPECT_EQ(texte(fen().titre_page), "");
    for (const auto &q : PAGES)
        EXPECT_FALSE(a_classe(etat_page(fen(), q).vue.nav, "actif"));
    connecte();
    EXPECT_STREQ(fen().page, "offres");
    EXPECT_EQ(texte(fen().titre_page), "Appels d’offres");
    EXPECT_TRUE(a_classe(etat_page(fen(), PAGE_OFFRES).vue.nav, "actif"));
}

TEST_F(Navigation, UneClePassantParAllerPageEstCopiee) {
    connecte();
    char cle[] = "devis";
    aller_page(fen(), cle);
    cle[0] = 'x';
    EXPECT_STREQ(fen().page, "devis");
    // Its own string: fen().page itself may be passed back.
    char *meme = fen().page;
    aller_page(fen(), fen().page);
    EXPECT_EQ(fen().page, meme);
    EXPECT_STREQ(fen().page, "devis");
}

TEST_F(Navigation, UneCleInconnueMontreLesTitresDesChantiers) {
    // The titles table's last row stands for any key but the first two.
    fen().pile_pages = nullptr;
    aller_page(fen(), "autre");
    EXPECT_STREQ(fen().page, "autre");
    EXPECT_EQ(texte(fen().titre_page), "");
}

// A list whose answer is on the way is not asked again: the second press sends nothing.
TEST_F(Navigation, ActualiserDeuxFoisNEnvoieQueTroisRequetesEtLeSpinnerTourneJusquALaDerniere) {
    connecte();
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    listes_vides(service, true);
    const size_t avant = service.requetes().size();
    GtkWidget *actualiser = bouton_texte(fen().fenetre, "Actualiser");
    ASSERT_NE(actualiser, nullptr);
    gtk_button_clicked(GTK_BUTTON(actualiser));
    gtk_button_clicked(GTK_BUTTON(actualiser));
    EXPECT_EQ(fen().occupations, 3);
    EXPECT_EQ(api_reponses_attendues(), 3);
    EXPECT_TRUE(spinner_tourne(fen().spinner));
    ASSERT_TRUE(service.attendre_retenues(3));

    // Every answer but the last leaves it turning.
    for (int n = 3; n > 1; n--) {
        service.relacher(1);
        ASSERT_TRUE(attendre([n] { return fen().occupations < n; }));
        EXPECT_EQ(fen().occupations, n - 1);
        EXPECT_TRUE(spinner_tourne(fen().spinner)) << fen().occupations << " in flight";
    }
    // A list answered is asked again at once, the others are still on the way.
    gtk_button_clicked(GTK_BUTTON(actualiser));
    EXPECT_EQ(fen().occupations, 3);
    ASSERT_TRUE(service.attendre_retenues(3));
    service.relacher();
    ASSERT_TRUE(attendre([] { return fen().occupations == 0; }));
    EXPECT_FALSE(spinner_tourne(fen().spinner));
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(service.requetes().size(), avant + 5);
    for (const Requete &r : service.requetes())
        EXPECT_STREQ(header(r, "Authorization"), "Bearer jeton") << r.chemin;
}

TEST_F(Navigation, RienNEstDemandeSurLEcranDeConnexionMemeAvecUnToken) {
    seance_commencer(fen(), Etape::Ouverte, "jeton");
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    tic(&fen());
    rafraichir(fen());
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(fen().occupations, 0);
}

TEST_F(Navigation, SansTokenRafraichirNeDemandeRienNonPlus) {
    connecte();
    seance_finir(fen());
    rafraichir(fen());
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(fen().occupations, 0);
}

TEST_F(Navigation, LeMinuteurDeRafraichissementEstUniqueEtToutesLesMinutes) {
    const gint64 avant_connexion = g_get_monotonic_time();
    connecte();
    const gint64 apres_connexion = g_get_monotonic_time();
    const guint minuterie = fen().minuterie;
    ASSERT_NE(minuterie, 0u);
    GSource *s = g_main_context_find_source_by_id(nullptr, minuterie);
    ASSERT_NE(s, nullptr);
    // Whole-second timers may fire up to a second late; bound the due time by the moments
    // around the sign-in, whatever the machine's speed.
    const gint64 echeance = g_source_get_ready_time(s);
    EXPECT_GE(echeance, avant_connexion + 59 * G_USEC_PER_SEC);
    EXPECT_LE(echeance, apres_connexion + 61 * G_USEC_PER_SEC);
    // Shown again, the main screen keeps the timer that runs.
    session_ouvrir("jeton");
    EXPECT_EQ(fen().minuterie, minuterie);
    ASSERT_TRUE(attendre_fin_requetes());
    // A tick refreshes the three lists and keeps its timer.
    const size_t avant = service.requetes().size();
    EXPECT_EQ(tic(&fen()), G_SOURCE_CONTINUE);
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(service.requetes().size(), avant + 3);
}

// The three list callbacks share their first steps: the counter first, then the guard.
class PremieresEtapes : public Navigation, public testing::WithParamInterface<int> {};

TEST_P(PremieresEtapes, Un401MetFinALaSession) {
    const int i = GetParam();
    service.repondre("GET", CHEMINS[i], json(401, R"({"message":"Unauthenticated."})"));
    config_ecrire("email", "marie@toitures.fr");
    config_ecrire("token", "jeton");
    session_ouvrir("jeton");
    const EcranVu avant;
    ASSERT_TRUE(attendre([] { return fen().connecte == 0; }));
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(texte(fen().erreur_connexion), "Votre session a expiré, reconnectez-vous.");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    EXPECT_EQ(fen().minuterie, 0u);
    // Once: the other two answers, now stale, do not end it again.
    EXPECT_TRUE(avant.perime());
    EXPECT_EQ(fen().occupations, 0);
}

TEST_P(PremieresEtapes, UneReponseAbaisseLeCompteurSansJamaisPasserSousZero) {
    const int i = GetParam();
    connecte();
    const Lecture &lecture = PAGES[i].lecture;
    g_autoptr(Response) r = api_reponse_lire(lecture, 500, nullptr, 0);
    fen().occupations = 2;
    api_rendre(lecture, r, &fen());
    EXPECT_EQ(fen().occupations, 1);
    fen().occupations = 0;
    api_rendre(lecture, r, &fen());
    relance_annuler(fen());
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_NE(seance_jeton(fen()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Listes, PremieresEtapes, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int> &i) {
                             return std::string(CHEMINS[i.param] + 1);
                         });

TEST_F(Navigation, ApresUneReconstructionLesReponsesTardivesSontIgnoreesEtLeCompteurResteAZero) {
    // Late 401s would end the session, were they not dropped.
    for (const char *c : CHEMINS) {
        Reponse tardive = json(401, R"({"message":"Unauthenticated."})");
        tardive.retenir = true;
        service.repondre("GET", c, tardive);
    }
    config_ecrire("token", "jeton");
    session_ouvrir("jeton");
    EXPECT_EQ(fen().occupations, 3);
    ASSERT_TRUE(service.attendre_retenues(3));
    // The new window asks again, and these answers come at once.
    listes_vides(service);
    const EcranVu avant;
    EXPECT_EQ(reconstruire(&fen()), G_SOURCE_REMOVE);
    EXPECT_TRUE(avant.perime());
    // The late ones come after the new window's answers.
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 3; }));
    EXPECT_EQ(fen().occupations, 0);
    service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(service.requetes().size(), 6u);
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_STREQ(seance_jeton(fen()), "jeton");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
}

TEST_F(Navigation, LeFocusEfface_LIndicateurDUrgenceSansRienDemander) {
    // The handler is connected by the activation.
    gtk_widget_destroy(fen().fenetre);
    on_activate(application());
    // The update check goes out once the first frame is painted.
    ASSERT_TRUE(attendre([&] { return !requetes_sur(service, "GET", "/version").empty(); }));
    ASSERT_TRUE(attendre_fin_requetes());
    const size_t vues = service.requetes().size();
    gtk_window_set_urgency_hint(GTK_WINDOW(fen().fenetre), TRUE);
    GdkEvent *e = gdk_event_new(GDK_FOCUS_CHANGE);
    e->focus_change.in = TRUE;
    e->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(fen().fenetre)));
    gtk_widget_send_focus_change(fen().fenetre, e);
    gdk_event_free(e);
    EXPECT_FALSE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));
    EXPECT_EQ(api_reponses_attendues(), 0);
    vider_boucle();
    EXPECT_EQ(service.requetes().size(), vues);
}

} // namespace
