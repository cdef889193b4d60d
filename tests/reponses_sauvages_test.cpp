// Every reader of an answer fed seeded, generated and mutated bodies through the engine's
// own parse, with the real window: nothing may crash or warn (GLib warnings are fatal in
// the suite), and what the user sees stays consistent with what was received.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <string>

#include "api/protocole.h"
#include "kit/kit.h"
#include "pages/pages.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/erreur.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/mise_a_jour.h"
#include "shell/navigation.h"
#include "shell/occupation.h"
#include "shell/relance.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"
#include "support/reponses_sauvages.h"
#include "support/service_test.h"

namespace {

// Inside the window: texts and arrays that a card may show.
constexpr Bornes FENETRE = {.texte_max = 100000, .tableau_max = 40, .profondeur_max = 200000};
// Without widgets: far larger values.
constexpr Bornes PROTOCOLE = {.texte_max = 1000000, .tableau_max = 5000, .profondeur_max = 200000};

// The answer as the engine hands it to lecture's callback: a failed transfer has libcurl's
// text, any other status goes through the worker's parse of the body.
Response *reponse(const Lecture &lecture, long statut, const std::string &corps) {
    if (statut == 0) return lecture.lire(lecture.point, 0, nullptr, CURLE_COULDNT_CONNECT);
    return api_reponse_lire(lecture, statut, corps.data(), corps.size());
}

Response *reponse(long statut, const std::string &corps) {
    return reponse(api_lecture(nullptr), statut, corps);
}

template <typename T>
std::unique_ptr<Resultat<T>> reponse(const Point<T> &point, long statut, const std::string &corps) {
    return std::unique_ptr<Resultat<T>>(
        static_cast<Resultat<T> *>(reponse(api_lecture<T>(point, nullptr), statut, corps)));
}

std::string fichier_reglages() {
    g_autofree char *texte = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(chemin_reglages().c_str(), &texte, &n, nullptr)) return "(absent)";
    return std::string(texte, n);
}

// Puts the settings file back to contenu, writing only when it differs (a write syncs).
void remettre(const std::string &contenu) {
    if (fichier_reglages() != contenu) {
        ASSERT_TRUE(g_file_set_contents(chemin_reglages().c_str(), contenu.data(),
                                        gssize(contenu.size()), nullptr));
    }
}

// The settings file of a signed-in artisan, as the tests start from.
std::string reglages_de_depart() {
    config_ecrire("langue", "fr");
    config_ecrire("email", "artisan@example.com");
    config_ecrire("token", "t");
    seance_commencer(fen(), Etape::Ouverte, "t");
    return fichier_reglages();
}

// A label given recu: a short text shows as received; a long one is cut, never emptied.
void montre(const std::string &vu, const char *recu) {
    if (!recu || (strlen(recu) <= 40 && !strpbrk(recu, "\n\r"))) {
        EXPECT_EQ(vu, recu ? recu : "");
    } else {
        EXPECT_EQ(vu.empty(), !*recu);
    }
}

// After a 401 the token has gone, and only it; then the session is given back.
void verifier_401_puis_rendre(const std::string &depart) {
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "artisan@example.com");
    EXPECT_EQ(reglage("langue"), "fr");
    remettre(depart);
    seance_commencer(fen(), Etape::Ouverte, "t");
}

// The window of a signed-in artisan on page, with no request of its own left in flight.
void fenetre_ouverte(const char *page) {
    ASSERT_TRUE(notifications_demarrer());
    app_preparer(adresse_refusee().c_str());
    fenetre_construire();
    session_ouvrir("t");
    if (fen().minuterie) {
        g_source_remove(fen().minuterie);
        fen().minuterie = 0;
    }
    ASSERT_TRUE(attendre_repos());
    ASSERT_TRUE(attendre_fin_requetes());
    aller_page(fen(), page);
}

std::string badge(int i) {
    return gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[i]).vue.compteur));
}

size_t cartes(int i) {
    size_t n = 0;
    for (GtkWidget *l : lignes(etat_page(fen(), PAGES[i]).vue.liste))
        if (premier(l, [](GtkWidget *w) { return a_classe(w, "carte"); })) n++;
    return n;
}

// The length of the list member of a 200 object answer, as the engine parsed it; -1 when
// the answer holds no such array.
long longueur_liste(const Response *r, const char *membre) {
    if (r->status != 200 || !r->objet) return -1;
    if (strcmp(membre, "offres") == 0)
        return long(static_cast<const Resultat<OffresLues> *>(r)->valeur->offres.size());
    if (strcmp(membre, "devis") == 0) {
        const DevisLus &devis = static_cast<const Resultat<DevisLus> *>(r)->valeur;
        return devis ? long(devis->size()) : -1;
    }
    const ChantiersLus &chantiers = static_cast<const Resultat<ChantiersLus> *>(r)->valeur;
    return chantiers ? long(chantiers->size()) : -1;
}

// Feeds n generated answers of forme to lire, the list callback of page i, as a refresh
// does: the busy counter raised first.
void listes_nourrir(uint64_t graine, size_t n, Forme forme, int i, const Lecture &lire,
                    const char *membre) {
    const std::string depart = reglages_de_depart();
    Hasard h{graine};
    // Whether the list shows a success of this session: a failure then leaves it as it is.
    bool montree = false;
    for (size_t k = 0; k < n; k++) {
        const long statut = statut_genere(h);
        const std::string corps =
            reponse_generee(h, h.pile(90) ? forme : Forme::Quelconque, FENETRE);
        g_autoptr(Response) r = reponse(lire, statut, corps);
        SCOPED_TRACE(testing::Message() << "answer " << k << ", status " << statut);

        const std::vector<GtkWidget *> avant = lignes(etat_page(fen(), PAGES[i]).vue.liste);
        const std::string badge_avant = badge(i);
        const int occupe_avant = fen().occupations;
        occupe(fen(), TRUE);
        api_rendre(lire, r, &fen());
        // No service answers here: a retry would race the next answer.
        relance_annuler(fen());
        ASSERT_EQ(fen().occupations, occupe_avant);

        if (statut == 401) {
            EXPECT_EQ(lignes(etat_page(fen(), PAGES[i]).vue.liste), avant);
            EXPECT_EQ(badge(i), badge_avant);
            montree = false;
            verifier_401_puis_rendre(depart);
            // Back on the lists, so that the next answers are laid out too.
            gtk_stack_set_visible_child_name(GTK_STACK(fen().pile), "principal");
        } else {
            const long longueur = longueur_liste(r, membre);
            const bool objet = statut == 200 && r->objet;
            if (!objet && montree) {
                // What the last success showed stays, badge and all, under the notice.
                EXPECT_EQ(lignes(etat_page(fen(), PAGES[i]).vue.liste), avant);
                EXPECT_EQ(badge(i), badge_avant);
                EXPECT_TRUE(gtk_widget_get_visible(etat_page(fen(), PAGES[i]).vue.avis));
            } else if (i == 0 && !objet) {
                // The failure row alone; the badge keeps the last count.
                EXPECT_EQ(lignes(etat_page(fen(), PAGES[i]).vue.liste).size(), 1u);
                EXPECT_EQ(badge(i), badge_avant);
            } else {
                // The job requests page lists every element of an object answer; the two
                // others show their empty state for an empty or missing list.
                const size_t attendu = longueur > 0 ? size_t(longueur) : 0;
                EXPECT_EQ(cartes(i), attendu);
                EXPECT_EQ(badge(i), std::to_string(attendu));
                EXPECT_EQ(gtk_widget_get_visible(etat_page(fen(), PAGES[i]).vue.compteur),
                          attendu > 0);
                if (i > 0 && attendu == 0) {
                    EXPECT_EQ(lignes(etat_page(fen(), PAGES[i]).vue.liste).size(), 1u);
                }
            }
            if (objet) {
                montree = true;
                EXPECT_FALSE(gtk_widget_get_visible(etat_page(fen(), PAGES[i]).vue.avis));
            }
        }
        ASSERT_EQ(fichier_reglages(), depart);
        if (testing::Test::HasFailure()) return;
        // Now and then the window lays out and draws what it holds.
        if (k % 64 == 63) vider_boucle();
    }
    vider_boucle();
}

// Answers a message dialog that a callback shows, once it is on screen,
// and keeps its secondary text.
struct Repondeur {
    std::vector<std::string> secondaires;
    guint signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    gulong crochet = g_signal_add_emission_hook(signal, 0, vu, this, nullptr);

    Repondeur() = default;
    ~Repondeur() { g_signal_remove_emission_hook(signal, crochet); }
    Repondeur(const Repondeur &) = delete;
    Repondeur &operator=(const Repondeur &) = delete;

    static gboolean vu(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
        if (!GTK_IS_MESSAGE_DIALOG(o)) return TRUE;
        g_autofree char *secondaire = nullptr;
        g_object_get(o, "secondary-text", &secondaire, nullptr);
        static_cast<Repondeur *>(p)->secondaires.push_back(secondaire ? secondaire : "");
        g_idle_add(
            [](gpointer d) -> gboolean {
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(o));
        return TRUE;
    }
};

// The readers of the protocol on n answers of every form, without widgets.
void protocole_nourrir(uint64_t graine, size_t n) {
    constexpr Forme FORMES[] = {Forme::Offres, Forme::Devis,   Forme::Chantiers, Forme::Connexion,
                                Forme::Profil, Forme::Version, Forme::Erreur,    Forme::Quelconque};
    Hasard h{graine};
    for (size_t k = 0; k < n; k++) {
        const long statut = statut_genere(h);
        const std::string corps = reponse_generee(h, FORMES[h.sous(std::size(FORMES))], PROTOCOLE);
        g_autoptr(Response) r = reponse(statut, corps);
        g_autofree char *message = api_message(r);
        if (statut == 0) {
            ASSERT_STREQ(message, r->error);
        } else if (!r->objet) {
            ASSERT_EQ(message, "HTTP " + std::to_string(statut)) << k;
        }
        // Every text of every endpoint's record, the body read as a success: labels take
        // only valid UTF-8.
        auto connexion = reponse(POINT_CONNEXION, 200, corps);
        auto profil = reponse(POINT_PROFIL, 200, corps);
        auto annonce = reponse(POINT_VERSION, 200, corps);
        auto offres = reponse(POINT_OFFRES, 200, corps);
        auto devis = reponse(POINT_DEVIS, 200, corps);
        auto chantiers = reponse(POINT_CHANTIERS, 200, corps);
        std::vector<const Chaine *> textes = {&r->message, &connexion->valeur.token,
                                              &annonce->valeur.version, &annonce->valeur.windows,
                                              &annonce->valeur.notes};
        for (const std::optional<Profil> *p : {&connexion->valeur.artisan, &profil->valeur})
            if (*p) textes.insert(textes.end(), {&(*p)->raison_sociale, &(*p)->statut_label});
        auto travaux = [&](const Travaux &t) {
            for (const Chaine &x : t)
                textes.push_back(&x);
        };
        if (offres->valeur) {
            textes.push_back(&offres->valeur->statut);
            for (const Offre &o : offres->valeur->offres) {
                textes.insert(textes.end(),
                              {&o.lieu, &o.delai, &o.recu_le, &o.description, &o.correction});
                travaux(o.travaux);
            }
        }
        if (devis->valeur)
            for (const Devis &d : *devis->valeur) {
                textes.insert(textes.end(), {&d.lieu, &d.montant, &d.statut, &d.statut_label,
                                             &d.demarrage, &d.duree, &d.motif});
                travaux(d.travaux);
            }
        if (chantiers->valeur)
            for (const Chantier &c : *chantiers->valeur) {
                textes.insert(textes.end(), {&c.montant, &c.client, &c.telephone, &c.email,
                                             &c.adresse, &c.signe_le});
                travaux(c.travaux);
            }
        for (const Chaine *t : textes)
            if (*t) {
                EXPECT_TRUE(g_utf8_validate((*t)->data(), gssize((*t)->size()), nullptr)) << k;
            }
    }
}

} // namespace

// In parts of a few thousand answers each, so that they run side by side and none comes near
// the suite's time-out on a loaded machine.
struct Lot {
    const char *nom;
    uint64_t graine;
};

constexpr Lot LOTS_PROTOCOLE[] = {{"Un", 0xC0DE0001},    {"Deux", 0xC0DE0011},
                                  {"Trois", 0xC0DE0021}, {"Quatre", 0xC0DE0031},
                                  {"Cinq", 0xC0DE0041},  {"Six", 0xC0DE0051}};

void PrintTo(const Lot &l, std::ostream *os) {
    *os << l.nom;
}

class ProtocoleNourri : public testing::TestWithParam<Lot> {};

TEST_P(ProtocoleNourri, SansPlainteNiPanne) {
    protocole_nourrir(GetParam().graine, 10000);
}

INSTANTIATE_TEST_SUITE_P(ReponsesSauvages, ProtocoleNourri, testing::ValuesIn(LOTS_PROTOCOLE),
                         [](const testing::TestParamInfo<Lot> &i) { return i.param.nom; });

struct LotListe {
    const char *nom;
    const char *page;
    int indice;
    Forme forme;
    const char *membre;
    uint64_t graine;
};

constexpr LotListe LOTS_LISTES[] = {
    {"Offres1", "offres", 0, Forme::Offres, "offres", 0xC0DE0002},
    {"Offres2", "offres", 0, Forme::Offres, "offres", 0xC0DE0012},
    {"Offres3", "offres", 0, Forme::Offres, "offres", 0xC0DE0022},
    {"Devis1", "devis", 1, Forme::Devis, "devis", 0xC0DE0003},
    {"Devis2", "devis", 1, Forme::Devis, "devis", 0xC0DE0013},
    {"Devis3", "devis", 1, Forme::Devis, "devis", 0xC0DE0023},
    {"Chantiers1", "chantiers", 2, Forme::Chantiers, "chantiers", 0xC0DE0004},
    {"Chantiers2", "chantiers", 2, Forme::Chantiers, "chantiers", 0xC0DE0014},
    {"Chantiers3", "chantiers", 2, Forme::Chantiers, "chantiers", 0xC0DE0024},
};

void PrintTo(const LotListe &l, std::ostream *os) {
    *os << l.nom;
}

class ListesNourries : public testing::TestWithParam<LotListe> {};

TEST_P(ListesNourries, SansPlainteNiPanne) {
    const LotListe &l = GetParam();
    fenetre_ouverte(l.page);
    listes_nourrir(l.graine, 3000, l.forme, l.indice, PAGES[l.indice].lecture, l.membre);
}

INSTANTIATE_TEST_SUITE_P(ReponsesSauvages, ListesNourries, testing::ValuesIn(LOTS_LISTES),
                         [](const testing::TestParamInfo<LotListe> &i) { return i.param.nom; });

namespace {

// n answers to the sign-in, or to the resume of a stored session.
void session_nourrir(uint64_t graine, size_t n, bool reprise) {
    app_preparer(adresse_refusee().c_str());
    fenetre_construire();
    std::string depart = reglages_de_depart();
    config_ecrire("token", nullptr);
    seance_finir(fen());
    const std::string sans_token = fichier_reglages();
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "artisan@example.com");

    Hasard h{graine};
    for (size_t k = 0; k < n; k++) {
        const long statut = statut_genere(h);
        const std::string corps =
            reponse_generee(h, reprise ? Forme::Profil : Forme::Connexion, FENETRE);
        SCOPED_TRACE(testing::Message() << "answer " << k << ", status " << statut);

        if (reprise) {
            auto r = reponse(POINT_PROFIL, statut, corps);
            remettre(depart);
            seance_commencer(fen(), Etape::Ouverte, "t");
            reprise_finie(r.get(), &fen());
            if (statut == 200) {
                EXPECT_TRUE(fen().connecte);
                if (r->valeur) montre(texte(fen().profil_nom), texte_c(r->valeur->raison_sociale));
                EXPECT_EQ(fichier_reglages(), depart);
            } else if (statut == 401) {
                EXPECT_EQ(seance_jeton(fen()), nullptr);
                EXPECT_EQ(fichier_reglages(), sans_token);
            } else {
                EXPECT_FALSE(fen().connecte);
                EXPECT_STREQ(seance_jeton(fen()), "t");
                EXPECT_EQ(fichier_reglages(), depart);
                EXPECT_EQ(texte(fen().erreur_connexion), statut == 0 ? "Connexion impossible" : "");
            }
        } else {
            auto r = reponse(POINT_CONNEXION, statut, corps);
            remettre(sans_token);
            seance_finir(fen());
            gtk_widget_set_sensitive(fen().btn_connexion, FALSE);
            connexion_finie(r.get(), &fen());
            EXPECT_TRUE(gtk_widget_get_sensitive(fen().btn_connexion));
            if (fen().connecte) {
                // Signed in: the token kept is the one received, in memory and in the file.
                const char *token = texte_c(r->valeur.token);
                ASSERT_TRUE(token);
                EXPECT_EQ(statut, 200);
                EXPECT_STREQ(seance_jeton(fen()), token);
                ASSERT_TRUE(attendre_coffre());
                EXPECT_EQ(reglage("token"), token);
                EXPECT_EQ(reglage("email"), "artisan@example.com");
                EXPECT_EQ(texte(fen().erreur_connexion), "");
            } else {
                g_autofree char *message = message_erreur(r.get());
                EXPECT_EQ(seance_jeton(fen()), nullptr);
                EXPECT_EQ(fichier_reglages(), sans_token);
                montre(texte(fen().erreur_connexion), message);
            }
        }
        if (testing::Test::HasFailure()) return;
        // Back to the sign-in screen; the refresh a sign-in started answers stale.
        if (fen().connecte) montrer_connexion(fen(), nullptr);
        if (k % 64 == 63) vider_boucle();
    }
    // Hundreds of sign-ins each started the lists' refresh: with every delivery held (the
    // suite's pause hook), they take a while to come back.
    EXPECT_TRUE(attendre_fin_requetes(240));
}

} // namespace

TEST(ReponsesSauvages, Connexion) {
    session_nourrir(0xC0DE0005, 2000, false);
}

TEST(ReponsesSauvages, Reprise) {
    session_nourrir(0xC0DE0015, 2000, true);
}

TEST(ReponsesSauvages, Version) {
    app_preparer(adresse_refusee().c_str());
    fenetre_construire();
    const std::string depart = reglages_de_depart();
    Hasard h{0xC0DE0006};
    for (size_t k = 0; k < 9000; k++) {
        const long statut = statut_genere(h);
        const std::string corps = reponse_generee(h, Forme::Version, FENETRE);
        auto r = reponse(POINT_VERSION, statut, corps);
        g_autofree char *url_avant = g_strdup(fen().maj_url);
        version_recue(r.get(), &fen());
        // Only a web address, with nothing that could end or split it, reaches the URI
        // handler.
        if (fen().maj_url) {
            g_autofree char *schema = g_uri_parse_scheme(fen().maj_url);
            ASSERT_TRUE(schema && (g_ascii_strcasecmp(schema, "http") == 0 ||
                                   g_ascii_strcasecmp(schema, "https") == 0))
                << fen().maj_url;
            for (const char *p = fen().maj_url; *p; p++)
                ASSERT_GT(static_cast<unsigned char>(*p), 0x20) << fen().maj_url;
        }
        if (statut != 200 || !r->valeur.version) {
            ASSERT_STREQ(fen().maj_url, url_avant) << k;
        }
        ASSERT_EQ(fichier_reglages(), depart);
        if (k % 64 == 63) vider_boucle();
        // Start afresh now and then, so that every answer may open the banner.
        if (k % 16 == 15) {
            g_clear_pointer(&fen().maj_url, g_free);
            gtk_revealer_set_reveal_child(GTK_REVEALER(fen().bandeau), FALSE);
        }
    }
}

TEST(ReponsesSauvages, Declin) {
    app_preparer(adresse_refusee().c_str());
    fenetre_construire();
    const std::string depart = reglages_de_depart();
    Repondeur repondeur;
    Hasard h{0xC0DE0007};
    size_t dialogues = 0;
    for (size_t k = 0; k < 1500; k++) {
        const long statut = statut_genere(h);
        const std::string corps = reponse_generee(h, Forme::Erreur, FENETRE);
        g_autoptr(Response) r = reponse(statut, corps);
        SCOPED_TRACE(testing::Message() << "answer " << k << ", status " << statut);
        const int occupe_avant = fen().occupations;
        occupe(fen(), TRUE);
        decline(r, &fen());
        ASSERT_EQ(fen().occupations, occupe_avant);
        if (statut == 200) {
            EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer)));
        } else if (statut == 401) {
            verifier_401_puis_rendre(depart);
        } else {
            // The error dialog showed the message of the answer, and has gone.
            g_autofree char *message = message_erreur(r);
            ASSERT_EQ(repondeur.secondaires.size(), ++dialogues);
            EXPECT_EQ(repondeur.secondaires.back(),
                      message ? texte_borne(message, TEXTE_MAX, TEXTE_SAUTS, true) : "");
            EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
        }
        ASSERT_EQ(fichier_reglages(), depart);
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(repondeur.secondaires.size(), dialogues);
}

// The quote's answer comes over the wire: its record belongs to the open dialog.
class DevisEnvoyes : public testing::TestWithParam<Lot> {};

TEST_P(DevisEnvoyes, SansPlainteNiPanne) {
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    const std::string depart = reglages_de_depart();
    Hasard h{GetParam().graine};
    const size_t avant = service.requetes().size();
    for (size_t k = 0; k < 100; k++) {
        long statut = statut_genere(h);
        Reponse rep =
            json(statut == 0 ? 200 : int(statut), reponse_generee(h, Forme::Erreur, FENETRE));
        // The transfer fails: the body stops halfway (so there must be one).
        if (statut == 0) {
            rep.couper_corps = true;
            rep.corps += "{}";
        }
        service.repondre("POST", "/offres/7/devis", rep);
        SCOPED_TRACE(testing::Message() << "answer " << k << ", status " << statut);

        GtkWidget *d = dialogue_ouvert();
        if (!d) {
            ouvrir_devis(nullptr, GINT_TO_POINTER(7));
            d = dialogue_ouvert();
            ASSERT_TRUE(d);
            std::vector<GtkWidget *> champs =
                chercher(d, [](GtkWidget *w) { return GTK_IS_ENTRY(w); });
            ASSERT_GE(champs.size(), 3u);
            for (int i = 0; i < 3; i++)
                gtk_entry_set_text(GTK_ENTRY(champs[i]), "4850");
        }
        GtkWidget *envoyer = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        const int occupe_avant = fen().occupations;
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        ASSERT_FALSE(gtk_widget_get_sensitive(envoyer));
        // Answered: the dialog went away, or its send button is back.
        ASSERT_TRUE(attendre([&] {
            return service.requetes().size() > avant + k &&
                   (dialogue_ouvert() != d || gtk_widget_get_sensitive(envoyer));
        }));
        EXPECT_EQ(fen().occupations, occupe_avant);
        if (statut == 200) {
            EXPECT_NE(dialogue_ouvert(), d);
        } else if (statut == 401) {
            EXPECT_NE(dialogue_ouvert(), d);
            verifier_401_puis_rendre(depart);
        } else {
            EXPECT_EQ(dialogue_ouvert(), d);
        }
        ASSERT_EQ(fichier_reglages(), depart);
        if (testing::Test::HasFailure()) return;
    }
    if (GtkWidget *d = dialogue_ouvert()) gtk_widget_destroy(d);
    EXPECT_TRUE(attendre_fin_requetes());
}

INSTANTIATE_TEST_SUITE_P(ReponsesSauvages, DevisEnvoyes,
                         testing::Values(Lot{"Un", 0xC0DE0008}, Lot{"Deux", 0xC0DE0018}),
                         [](const testing::TestParamInfo<Lot> &i) { return i.param.nom; });
