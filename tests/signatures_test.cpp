// The desktop notification of new signed jobs, against the test service and the suite's own
// notification server; its click brings the window forward on the signed jobs.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

const char *const AUCUNE_OFFRE = R"({"valide":true,"offres":[]})";

struct ChantierEcrit {
    std::string client;
    std::string adresse;
    std::string montant = "4 850,00 €";
    std::string telephone = "06 39 98 12 34";
    std::string email = "client@example.com";
    std::string signe_le = "12/03/2026";
    std::string travaux = R"(["Peinture","Plâtrerie"])";

    std::string json() const {
        return R"({"travaux":)" + travaux + R"(,"montant":")" + montant + R"(","client":")" +
               client + R"(","telephone":")" + telephone + R"(","email":")" + email +
               R"(","adresse":")" + adresse + R"(","signe_le":")" + signe_le + R"("})";
    }
};

const ChantierEcrit FONTAINE{"Claire Fontaine", "14 rue des Tanneurs, 69007 Lyon"};
const ChantierEcrit PERRIN{"Marc et Sophie Perrin", "3 impasse du Moulin, 69340 Francheville"};
const ChantierEcrit BENALI{"Karim Benali", "27 avenue Jean-Jaurès, 69100 Villeurbanne"};
const ChantierEcrit GIRARD{"Élise Girard", "5 place du Marché, 69006 Lyon"};
const ChantierEcrit HADDAD{"Nadia Haddad", "21 chemin des Vignes, 69150 Décines-Charpieu"};

std::string liste(const std::vector<std::string> &elements) {
    std::string s = R"({"chantiers":[)";
    for (size_t k = 0; k < elements.size(); k++)
        s += (k ? "," : "") + elements[k];
    return s + "]}";
}
std::string liste(const std::vector<ChantierEcrit> &chantiers) {
    std::vector<std::string> v;
    for (const ChantierEcrit &c : chantiers)
        v.push_back(c.json());
    return liste(v);
}

void charger(EcranTest &e, const std::string &corps) {
    e.service.repondre("GET", "/chantiers", json(200, corps));
    e.actualiser();
}

bool attendre_notifications(size_t n) {
    bool ok = attendre([n] { return notifications_recues().size() >= n; });
    notifications_reponses_lues();
    return ok;
}

// The name and the address isolated, so that neither reorders the sentence in Arabic.
std::string signe(const ChantierEcrit &c) {
    return "\u2068" + c.client + "\u2069 a signé votre devis — \u2068" + c.adresse + "\u2069";
}

} // namespace

TEST(Signatures, NouveauxChantiersSignesNotifiesApresLePremierChargement) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);

    // Shown again (a sign-in, a rebuild): the first load only takes note, whatever it lists.
    e.service.repondre("GET", "/chantiers", json(200, liste({PERRIN, FONTAINE})));
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    EXPECT_FALSE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));

    charger(e, liste({BENALI, PERRIN, FONTAINE}));
    ASSERT_TRUE(attendre_notifications(1));
    // Nothing came before: this is the first notification.
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Devis signé");
    EXPECT_EQ(n.corps, signe(BENALI));
    EXPECT_EQ(n.remplace, 0u);
    EXPECT_EQ(n.indices["desktop-entry"], "me.corvane.pro");
    EXPECT_NE(std::find(n.actions.begin(), n.actions.end(), "default"), n.actions.end());
    EXPECT_TRUE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));

    // Benali leaves and comes back: not new again. Then two at once.
    charger(e, liste({PERRIN, FONTAINE}));
    charger(e, liste({BENALI, PERRIN, FONTAINE}));
    charger(e, liste({GIRARD, HADDAD, BENALI, PERRIN, FONTAINE}));
    ASSERT_TRUE(attendre_notifications(2));
    n = notifications_recues()[1];
    EXPECT_EQ(n.titre, "Devis signé");
    EXPECT_EQ(n.corps, "2 clients ont signé vos devis.");
    // Always the id "chantiers": the newer one replaces the one still shown.
    EXPECT_EQ(n.remplace, 1u);

    // The set was emptied when the screen was shown again: what the first load after that did
    // not list is new when it comes.
    e.service.repondre("GET", "/chantiers", json(200, liste({PERRIN})));
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    charger(e, liste({FONTAINE, PERRIN}));
    ASSERT_TRUE(attendre_notifications(3));
    EXPECT_EQ(notifications_recues()[2].corps, signe(FONTAINE));
}

// A failed load lists nothing: it does not end the first load.
TEST(Signatures, UnPremierChargementEchoueNeFaitPasNotifierLeSuivant) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    e.service.repondre("GET", "/chantiers", json(500, R"({"message":"Indisponible"})"));
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    EXPECT_TRUE(etat_page(fen(), PAGE_CHANTIERS).premier.attendu());

    charger(e, liste({FONTAINE, PERRIN}));
    charger(e, liste({FONTAINE, PERRIN, BENALI}));
    ASSERT_TRUE(attendre_notifications(1));
    EXPECT_EQ(notifications_recues()[0].corps, signe(BENALI));
}

// The service gives no id: a signed job is the same job when all it shows is the same.
TEST(Signatures, UnChantierSeReconnaitASonContenu) {
    struct Cas {
        const char *nom;
        std::string element;
        bool nouveau;
    };
    auto change = [](auto modifier) {
        ChantierEcrit c = FONTAINE;
        modifier(c);
        return c.json();
    };
    const std::vector<Cas> cas = {
        {"membres dans un autre ordre",
         R"({"client":"Claire Fontaine","adresse":"14 rue des Tanneurs, 69007 Lyon",
             "signe_le":"12/03/2026","email":"client@example.com","montant":"4 850,00 €",
             "telephone":"06 39 98 12 34","travaux":["Peinture","Plâtrerie"]})",
         false},
        {"un membre qui n’est pas lu", R"({"id":7,"statut":"signe",)" + FONTAINE.json().substr(1),
         false},
        {"autres travaux", change([](ChantierEcrit &c) { c.travaux = R"(["Peinture"])"; }), true},
        {"travaux dans un autre ordre",
         change([](ChantierEcrit &c) { c.travaux = R"(["Plâtrerie","Peinture"])"; }), true},
        {"autre montant", change([](ChantierEcrit &c) { c.montant = "4 900,00 €"; }), true},
        {"autre client", change([](ChantierEcrit &c) { c.client = "Claire Fontaine-Roux"; }), true},
        {"autre téléphone", change([](ChantierEcrit &c) { c.telephone = "06 39 98 12 35"; }), true},
        {"autre email", change([](ChantierEcrit &c) { c.email = "claire@example.com"; }), true},
        {"autre adresse", change([](ChantierEcrit &c) { c.adresse = "16 rue des Tanneurs"; }),
         true},
        {"autre date", change([](ChantierEcrit &c) { c.signe_le = "13/03/2026"; }), true},
        // Client and e-mail trade places: no value may run into its neighbour.
        {"valeurs échangées", change([](ChantierEcrit &c) { std::swap(c.client, c.email); }), true},
    };
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    charger(e, liste({FONTAINE}));
    ASSERT_TRUE(attendre_notifications(1));
    for (size_t k = 1; k <= cas.size(); k++) {
        const Cas &c = cas[k - 1];
        SCOPED_TRACE(c.nom);
        // A newcomer of its own after it, so that every load sends exactly one notification.
        ChantierEcrit temoin{"Témoin " + std::to_string(k), "1 rue du Témoin"};
        charger(e, liste(std::vector<std::string>{FONTAINE.json(), c.element, temoin.json()}));
        ASSERT_TRUE(attendre_notifications(k + 1));
        EXPECT_EQ(notifications_recues()[k].corps,
                  c.nouveau ? "2 clients ont signé vos devis." : signe(temoin));
    }
}

// Without a client or a site to name, the body says that a client signed.
TEST(Signatures, SansClientNiAdresseLeCorpsResteJuste) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    const std::vector<std::string> elements = {
        R"({"client":"Claire Fontaine","montant":"1 000,00 €"})",
        R"({"client":"","adresse":"14 rue des Tanneurs"})",
        R"({"client":7,"adresse":"14 rue des Tanneurs","montant":"2 000,00 €"})",
        "null",
    };
    std::vector<std::string> vus;
    for (size_t k = 0; k < elements.size(); k++) {
        SCOPED_TRACE(elements[k]);
        vus.push_back(elements[k]);
        charger(e, liste(vus));
        ASSERT_TRUE(attendre_notifications(k + 1));
        EXPECT_EQ(notifications_recues()[k].corps, "Un client a signé votre devis.");
    }
}

namespace {

// Signed in on "Mes devis" with the window hidden, and one signed job notified.
void notifie_fenetre_cachee(EcranTest &e) {
    ASSERT_TRUE(notifications_demarrer());
    e.ouvrir(AUCUNE_OFFRE);
    GtkWidget *devis = bouton_texte(fen().fenetre, "Mes devis");
    ASSERT_TRUE(devis);
    gtk_button_clicked(GTK_BUTTON(devis));
    charger(e, liste({FONTAINE, PERRIN}));
    ASSERT_TRUE(attendre_notifications(1));
    ASSERT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), "devis");
    gtk_widget_hide(fen().fenetre);
}

bool chantiers_devant() {
    const char *page = gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages));
    return gtk_widget_get_visible(fen().fenetre) && page && std::string(page) == "chantiers" &&
           texte(fen().titre_page) == "Chantiers signés";
}

} // namespace

// The click as the freedesktop notification server reports it.
TEST(Signatures, CliquerLaNotificationOuvreLesChantiers) {
    EcranTest e;
    notifie_fenetre_cachee(e);
    notifications_cliquer(0);
    EXPECT_TRUE(attendre(chantiers_devant));
}

// The way a desktop shell that keeps the notification itself activates it: the action, on the
// application's bus name.
TEST(Signatures, LActionDeLApplicationOuvreLesChantiersDepuisLeBus) {
    EcranTest e;
    notifie_fenetre_cachee(e);
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus);
    // Asynchronous: the application answers from this very main loop.
    static bool repondu;
    repondu = false;
    g_dbus_connection_call(
        bus, "me.corvane.pro", "/me/corvane/pro", "org.freedesktop.Application", "ActivateAction",
        g_variant_new("(s@av@a{sv})", "chantiers",
                      g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject *source, GAsyncResult *res, gpointer) {
            g_autoptr(GError) err = nullptr;
            g_autoptr(GVariant) r =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
            EXPECT_TRUE(r) << (err ? err->message : "");
            repondu = true;
        },
        nullptr);
    EXPECT_TRUE(attendre([] { return repondu && chantiers_devant(); }));
}

// A name without end does not travel whole to the notification server.
TEST(Signatures, UnNomSansFinEstBorne) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    ChantierEcrit sans_fin{std::string(100000, 'x'), "14 rue des Tanneurs"};
    charger(e, liste({sans_fin}));
    ASSERT_TRUE(attendre_notifications(1));
    const std::string &corps = notifications_recues()[0].corps;
    EXPECT_LT(corps.size(), 1000u);
    EXPECT_EQ(corps.rfind("\u2068xxx", 0), 0u) << corps;
    EXPECT_NE(corps.find("…"), std::string::npos) << corps;
    EXPECT_TRUE(g_str_has_suffix(corps.c_str(),
                                 "…\u2069 a signé votre devis — \u206814 rue des Tanneurs\u2069"))
        << corps;
}
