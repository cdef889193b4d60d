// A day's worth of refreshes against the test service: full lists every cycle, a language
// switch and a sign-out/sign-in every period. The suite runs a short form that checks the
// lists and that widgets do not pile up (20 cycles, smaller lists); `make soak` runs 1000
// cycles in a release build and judges memory (CORVANE_SOAK_CYCLES sets the cycles), with
// GLib's slice allocator and glibc's per-thread caches off: the freed blocks they keep would
// read as heap in use, megabytes that follow which script was shaped last.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/relance.h"
#include "shell/session.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/assistance_test.h"
#include "support/notifications_test.h"
#include "support/service_test.h"

namespace {

// The lists of a soak: the full run's, and the short one's, a fifth of them.
struct Listes {
    int offres, devis, chantiers;
};
constexpr Listes COMPLETES = {100, 50, 20}, COURTES = {20, 10, 4};

std::string liste_offres(int n) {
    std::string s = R"({"valide":true,"offres":[)";
    for (int i = 1; i <= n; i++) {
        if (i > 1) s += ",";
        s += R"({"id":)" + std::to_string(1000 + i) +
             R"(,"travaux":["Plomberie","Chauffage"],"lieu":"Lyon 3e","delai":"Sous 2 semaines",)"
             R"("recu_le":"12/03/2026","description":"Remplacement d’une chaudière gaz par une )"
             R"(pompe à chaleur, maison de 120 m².",)";
        s += i % 10 == 0 ? R"("correction":"Détaillez la main-d’œuvre.","devis":{"id":1})"
                         : R"("devis":null)";
        s += "}";
    }
    return s + "]}";
}

std::string liste_devis(int n) {
    constexpr const char *STATUTS[] = {"en_attente", "valide", "a_corriger", "refuse", "signe"};
    std::string s = R"({"devis":[)";
    for (int i = 0; i < n; i++) {
        if (i) s += ",";
        s += R"({"travaux":["Peinture"],"lieu":"Villeurbanne","montant":"4 850,00 €",)"
             R"("statut":")" +
             std::string(STATUTS[i % 5]) +
             R"(","statut_label":"En attente de validation","demarrage":"Sous 2 semaines",)"
             R"("duree":"5 jours","motif":"Le montant ne correspond pas au détail."})";
    }
    return s + "]}";
}

std::string liste_chantiers(int n) {
    std::string s = R"({"chantiers":[)";
    for (int i = 0; i < n; i++) {
        if (i) s += ",";
        s += R"({"travaux":["Toiture"],"montant":"12 400,00 €","client":"Marie Dupont",)"
             R"("telephone":"06 12 34 56 78","email":"marie@example.com",)"
             R"("adresse":"3 rue des Lilas, 69003 Lyon","signe_le":"02/03/2026"})";
    }
    return s + "]}";
}

// Widgets alive that were ever put in a container: each is counted when first parented
// and uncounted when finalized, so one kept alive by a lost reference stays counted.
struct Vivants {
    long n = 0;
    guint signal = g_signal_lookup("parent-set", GTK_TYPE_WIDGET);
    gulong crochet = g_signal_add_emission_hook(signal, 0, vu, this, nullptr);

    Vivants() = default;
    ~Vivants() { g_signal_remove_emission_hook(signal, crochet); }
    Vivants(const Vivants &) = delete;
    Vivants &operator=(const Vivants &) = delete;

    static gboolean vu(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
        if (g_object_get_data(o, "compte")) return TRUE;
        auto *v = static_cast<Vivants *>(p);
        g_object_set_data(o, "compte", v);
        v->n++;
        g_object_weak_ref(
            o, [](gpointer q, GObject *) { static_cast<Vivants *>(q)->n--; }, v);
        return TRUE;
    }
};

int cycles_demandes() {
    const char *v = g_getenv("CORVANE_SOAK_CYCLES");
    int n = v ? atoi(v) : 0;
    return n > 0 ? n : 20;
}

// The rows that stand for an element: a long list builds its cards only near the view, so a
// row may still wait for its card; the state rows (empty, error) are not counted.
size_t cartes(int i) {
    size_t n = 0;
    for (GtkWidget *l : lignes(etat_page(fen(), PAGES[i]).vue.liste))
        if (!premier(l, [](GtkWidget *w) { return a_classe(w, "vide"); })) n++;
    return n;
}

// Live heap and resident set, in KiB, once free memory went back to the system.
struct Memoire {
    long tas, rss;
};
Memoire memoire() {
    malloc_trim(0);
    struct mallinfo2 m = mallinfo2();
    long rss = 0;
    if (FILE *f = fopen("/proc/self/statm", "r")) {
        long taille = 0, residente = 0;
        if (fscanf(f, "%ld %ld", &taille, &residente) == 2)
            rss = residente * (getpagesize() / 1024);
        fclose(f);
    }
    return {long((m.uordblks + m.hblkhd) / 1024), rss};
}

} // namespace

TEST(Endurance, CyclesDeRafraichissement) {
    const int cycles = cycles_demandes();
    // From 1000 cycles on, the full lists and a switch and a sign-out every hundred cycles;
    // below, a fifth of the lists and every fifth cycle.
    const bool complet = cycles >= 1000;
    const int periode = complet ? 100 : 5;
    const Listes l = complet ? COMPLETES : COURTES;
    ASSERT_TRUE(notifications_demarrer());
    // As for a screen reader: every element gets its row, which the counts below read, and
    // the most widgets live.
    ASSERT_TRUE(assistance_annoncer(true));
    Vivants vivants;
    ServiceTest service;
    service.repondre("GET", "/offres", json(200, liste_offres(l.offres)));
    service.repondre("GET", "/devis", json(200, liste_devis(l.devis)));
    service.repondre("GET", "/chantiers", json(200, liste_chantiers(l.chantiers)));
    service.repondre("POST", "/login",
                     json(200, R"({"token":"t2","artisan":{"raison_sociale":"Atelier Morel"}})"));
    service.repondre("POST", "/logout", json(200, "{}"));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    session_ouvrir("t");

    // Every list request answered and shown in full.
    auto attendre_listes = [&](size_t requetes) {
        ASSERT_TRUE(attendre(
            [&] {
                return service.requetes().size() >= requetes && fen().occupations == 0 &&
                       cartes(0) == size_t(l.offres) && cartes(1) == size_t(l.devis) &&
                       cartes(2) == size_t(l.chantiers);
            },
            60));
        EXPECT_EQ(texte(etat_page(fen(), PAGES[0]).vue.compteur), std::to_string(l.offres));
        EXPECT_EQ(texte(etat_page(fen(), PAGES[1]).vue.compteur), std::to_string(l.devis));
        EXPECT_EQ(texte(etat_page(fen(), PAGES[2]).vue.compteur), std::to_string(l.chantiers));
    };
    attendre_listes(0);
    // Another language, then out and in again (the sign-in refreshes the lists).
    auto changer = [&](const char *code) {
        service.oublier_requetes();
        ASSERT_TRUE(langue_choisir("principal", code));
        attendre_listes(3);
        service.oublier_requetes();
        on_deconnexion(fen().fenetre);
        gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "artisan@example.com");
        gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "demo1234");
        on_connexion(fen().fenetre);
        // /logout, /login and the three lists.
        attendre_listes(5);
        ASSERT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    };
    // Each language once before counting: the first screens of each script load their
    // fonts and shaping tables for good, which is not growth.
    for (int i = 1; i <= NB_LANGUES; i++)
        changer(LANGUES[i % NB_LANGUES].code);
    if (testing::Test::HasFailure()) return;

    long widgets_repere = -1;
    Memoire repere{};
    std::string langue_repere;
    for (int c = 1; c <= cycles; c++) {
        SCOPED_TRACE(testing::Message() << "cycle " << c);
        // The service keeps every request it saw: this run is about the program's memory.
        service.oublier_requetes();
        if (c % periode == 0) {
            changer(LANGUES[(c / periode) % NB_LANGUES].code);
        } else {
            on_actualiser(fen().fenetre);
            attendre_listes(3);
        }
        if (testing::Test::HasFailure()) return;
        vider_boucle();
        if (c == periode) {
            widgets_repere = vivants.n;
            repere = memoire();
            langue_repere = i18n_code();
        }
        if (c % periode == 0 && complet) {
            const Memoire m = memoire();
            printf("cycle %d: %ld live widgets, heap %ld KiB, resident %ld KiB\n", c, vivants.n,
                   m.tas, m.rss);
            fflush(stdout);
        }
    }
    // The same lists: as many widgets as at the first landmark.
    EXPECT_EQ(vivants.n, widgets_repere);
    // Memory is compared in the same language: the Arabic screen holds a few hundred KiB
    // more of font and shaping caches, given back once another language shows.
    if (langue_repere != i18n_code()) {
        service.oublier_requetes();
        ASSERT_TRUE(langue_choisir("principal", langue_repere.c_str()));
        attendre_listes(3);
        vider_boucle();
    }
    const Memoire fin = memoire();
    if (complet && g_strcmp0(g_getenv("G_SLICE"), "always-malloc") != 0)
        printf("G_SLICE is not always-malloc: the heap figure includes the slice caches\n");
    printf("%d cycles: live widgets %ld after %d cycles, %ld at the end; heap %ld KiB after "
           "%d cycles, %ld KiB at the end; resident %ld KiB, then %ld KiB\n",
           cycles, widgets_repere, periode, vivants.n, repere.tas, periode, fin.tas, repere.rss,
           fin.rss);
    // Judged only on the full run: the short one is too short, and ASan's heap is not ours.
    if (complet) {
        EXPECT_LE(fin.tas, repere.tas * 105 / 100);
        EXPECT_LE(fin.rss, repere.rss * 105 / 100);
    }
    RecordProperty("tas_repere_kib", std::to_string(repere.tas));
    RecordProperty("tas_fin_kib", std::to_string(fin.tas));
    RecordProperty("rss_repere_kib", std::to_string(repere.rss));
    RecordProperty("rss_fin_kib", std::to_string(fin.rss));
}

namespace {

std::string offres_ids(const std::vector<int> &ids) {
    std::string s = R"({"valide":true,"offres":[)";
    for (size_t k = 0; k < ids.size(); k++) {
        if (k) s += ",";
        s += R"({"id":)" + std::to_string(ids[k]) +
             R"(,"travaux":["Plomberie"],"lieu":"Lyon 3e","delai":"Sous 2 semaines",)"
             R"("recu_le":"12/03/2026","devis":null})";
    }
    return s + "]}";
}

// A failed answer of every kind the network gives: refused by a proxy, cut before a word,
// cut mid-body, unreadable.
Reponse echec_au_hasard(std::mt19937 &hasard, const std::string &corps) {
    switch (hasard() % 4) {
    case 0:
        return json(503, R"({"message":"Service en maintenance"})");
    case 1: {
        Reponse r{};
        r.raccrocher = true;
        return r;
    }
    case 2: {
        Reponse r = json(200, corps);
        r.couper_corps = true;
        return r;
    }
    default:
        return {200, "<html>Portail captif</html>", {{"Content-Type", "text/html"}}};
    }
}

} // namespace

// Refresh cycles on a network that fails 30 % of the answers (seeded): a page whose data
// did not change never loses a card, nothing is notified twice, and what is new once.
TEST(Endurance, PannesAuHasard) {
    constexpr int CYCLES = 300;
    constexpr int REPERE = 50;
    ASSERT_TRUE(notifications_demarrer());
    Vivants vivants;
    ServiceTest service;
    std::vector<int> ids;
    for (int i = 1; i <= 20; i++)
        ids.push_back(i);
    int prochain = 21;
    const std::string corps[3] = {"", liste_devis(10), liste_chantiers(4)};
    const char *const chemins[3] = {"/offres", "/devis", "/chantiers"};
    auto liste = [&](int i) { return i == 0 ? offres_ids(ids) : corps[i]; };
    for (int i = 0; i < 3; i++)
        service.repondre("GET", chemins[i], json(200, liste(i)));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    session_ouvrir("t");
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 0 && fen().occupations == 0; }));
    notifications_reponses_lues();
    const size_t notifiees = notifications_recues().size();

    std::mt19937 hasard(22);
    // What each page last showed from a success; the ids a success ever listed.
    std::string montre[3] = {liste(0), liste(1), liste(2)};
    std::set<int> vus(ids.begin(), ids.end());
    size_t attendues = 0;
    long widgets_repere = 0;
    Memoire repere{};
    for (int c = 1; c <= CYCLES; c++) {
        SCOPED_TRACE(testing::Message() << "cycle " << c);
        // Now and then a job request goes and a new one comes.
        if (c % 25 == 0) {
            ids.erase(ids.begin());
            ids.push_back(prochain++);
        }
        bool reussit[3];
        std::vector<GtkWidget *> avant[3];
        for (int i = 0; i < 3; i++) {
            reussit[i] = hasard() % 10 >= 3;
            service.repondre("GET", chemins[i],
                             reussit[i] ? json(200, liste(i)) : echec_au_hasard(hasard, liste(i)));
            avant[i] = lignes(etat_page(fen(), PAGES[i]).vue.liste);
        }
        service.oublier_requetes();
        on_actualiser(fen().fenetre);
        ASSERT_TRUE(attendre([&] {
            return service.requetes().size() >= 3 && api_reponses_attendues() == 0 &&
                   fen().occupations == 0;
        }));
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(PAGES[i].cle);
            const bool change = reussit[i] && montre[i] != liste(i);
            if (!change) {
                EXPECT_EQ(lignes(etat_page(fen(), PAGES[i]).vue.liste), avant[i]);
            }
            EXPECT_EQ(gtk_widget_get_visible(etat_page(fen(), PAGES[i]).vue.avis), !reussit[i]);
            if (reussit[i]) montre[i] = liste(i);
        }
        EXPECT_EQ(cartes(0), 20u);
        EXPECT_EQ(cartes(1), 10u);
        EXPECT_EQ(cartes(2), 4u);
        if (reussit[0]) {
            bool nouveau = false;
            for (int id : ids)
                nouveau |= vus.insert(id).second;
            attendues += nouveau;
        }
        if (testing::Test::HasFailure()) return;
        if (c == REPERE) {
            vider_boucle();
            widgets_repere = vivants.n;
            repere = memoire();
        }
    }
    relance_annuler(fen());
    vider_boucle();
    notifications_reponses_lues();
    const std::vector<NotificationRecue> &recues = notifications_recues();
    ASSERT_GE(recues.size(), notifiees);
    std::vector<std::string> titres;
    for (size_t k = notifiees; k < recues.size(); k++)
        titres.push_back(recues[k].titre);
    EXPECT_EQ(titres, std::vector<std::string>(attendues, "Nouvel appel d’offres"));
    EXPECT_GT(attendues, 0u);
    EXPECT_EQ(vivants.n, widgets_repere);
    const Memoire fin = memoire();
    printf("%d cycles, 30 %% failing: live widgets %ld after %d cycles, %ld at the end; heap %ld "
           "KiB, then %ld KiB\n",
           CYCLES, widgets_repere, REPERE, vivants.n, repere.tas, fin.tas);
    // ASan's heap is not ours: judged in the release build of `make soak`.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(fin.tas, repere.tas * 105 / 100);
#endif
}
