// The job requests page against the test service: cards, notices, badge, notifications.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <curl/curl.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/icones.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

// Both texts must match the page's wording to the letter. This one is the fixed tail of the notice
// for an account that is not validated: the tests put "Statut du compte : ", the status and ". "
// before it.
const std::string SIRET = "Nous vérifions votre SIRET et votre assurance sous 24 h.";
// Body of a notification about exactly one new id. For two or more the expected body is plural and
// starts with the count, so this text also proves how many ids were taken as new.
const std::string UNE = "Un nouveau projet correspond à votre activité.";

// An answer listing the given ids, validated account.
std::string offres(std::initializer_list<long long> ids) {
    // The ids are long long so that a test can list one beyond 32 bits. The object stays open here
    // and is closed in the return, so an empty list gives "offres":[].
    std::string s = R"({"valide":true,"offres":[)";
    bool premier = true;
    for (long long id : ids) {
        if (!premier) s += ",";
        premier = false;
        // The explicit null "devis" matters: it is what gives a card its "Décliner" button.
        s += R"({"id":)" + std::to_string(id) + R"(,"travaux":["Plomberie"],"devis":null})";
    }
    return s + "]}";
}

std::string badge() {
    return gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGE_OFFRES).vue.compteur));
}
bool badge_visible() {
    return gtk_widget_get_visible(etat_page(fen(), PAGE_OFFRES).vue.compteur);
}
std::string maj() {
    return texte(fen().maj);
}

// The icon of a row made by etat_vide, "" for a card.
std::string icone_ligne(GtkWidget *ligne) {
    GtkWidget *img = premier(ligne, [](GtkWidget *w) { return GTK_IS_IMAGE(w); });
    // An image alone does not decide: the row must also hold a widget of class "vide", or the
    // result is "".
    if (!img || !premier(ligne, [](GtkWidget *w) { return a_classe(w, "vide"); })) return "";
    return icone_nom(img);
}

// Waits for at least n in total since the start, not n more, so a surplus is not noticed here;
// callers check the text at a given index to catch one. The result is that of the wait alone, and
// callers assert it before they index the list.
bool attendre_notifications(size_t n) {
    bool ok = attendre([n] { return notifications_recues().size() >= n; });
    notifications_reponses_lues();
    return ok;
}

} // namespace

TEST(Offres, NouveauxAppelsNotifiesApresLePremierChargement) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(offres({1, 2, 3}));
    EXPECT_EQ(lignes_offres().size(), 3u);
    EXPECT_EQ(badge(), "3");
    EXPECT_TRUE(badge_visible());
    EXPECT_FALSE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));

    e.service.repondre("GET", "/offres", json(200, offres({1, 2, 3, 4})));
    e.actualiser();
    ASSERT_TRUE(attendre_notifications(1));
    // The first load sent nothing: this is the first notification.
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Nouvel appel d’offres");
    EXPECT_EQ(n.corps, UNE);
    EXPECT_EQ(n.remplace, 0u);
    EXPECT_EQ(n.indices["desktop-entry"], "me.corvane.pro");
    EXPECT_TRUE(gtk_window_get_urgency_hint(GTK_WINDOW(fen().fenetre)));
    EXPECT_EQ(badge(), "4");

    e.service.repondre("GET", "/offres", json(200, offres({1, 2, 3, 4, 5, 6})));
    e.actualiser();
    ASSERT_TRUE(attendre_notifications(2));
    n = notifications_recues()[1];
    EXPECT_EQ(n.corps, "2 nouveaux projets correspondent à votre activité.");
    // Always the id "offres": the newer one replaces the one still shown.
    EXPECT_EQ(n.remplace, 1u);

    // 1 leaves the list and comes back: not new again.
    e.service.repondre("GET", "/offres", json(200, offres({2, 3, 4, 5, 6})));
    e.actualiser();
    e.service.repondre("GET", "/offres", json(200, offres({1, 2, 3, 4, 5, 6})));
    e.actualiser();
    e.service.repondre("GET", "/offres", json(200, offres({1, 2, 3, 4, 5, 6, 7, 8})));
    e.actualiser();
    ASSERT_TRUE(attendre_notifications(3));
    EXPECT_EQ(notifications_recues()[2].corps,
              "2 nouveaux projets correspondent à votre activité.");
    EXPECT_EQ(badge(), "8");
}

TEST(Offres, UnPremierChargementEchoueNeFaitPasNotifierLeSuivant) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(json(500, R"({"message":"Indisponible"})"));
    ASSERT_TRUE(attendre_repos());
    EXPECT_TRUE(etat_page(fen(), PAGE_OFFRES).premier.attendu());

    e.service.repondre("GET", "/offres", json(200, offres({1, 2})));
    e.actualiser();
    EXPECT_EQ(lignes_offres().size(), 2u);
    e.service.repondre("GET", "/offres", json(200, offres({1, 2, 3})));
    e.actualiser();
    ASSERT_TRUE(attendre_notifications(1));
    EXPECT_EQ(notifications_recues()[0].corps, UNE);
}

// An id beyond 32 bits is its own job request, not the one its low bits name.
TEST(Offres, IdAuDelaDe32BitsDistinct) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(offres({7}));
    // 4294967303 is 2^32 + 7, so its low 32 bits are 7, an id already known. Cut to 32 bits it
    // would not look new, and the wait below would fail.
    e.service.repondre("GET", "/offres", json(200, offres({7, 4294967303LL})));
    e.actualiser();
    ASSERT_TRUE(attendre_notifications(1));
    EXPECT_EQ(notifications_recues()[0].corps, UNE);
}

TEST(Offres, ContenuDesCartes) {
    struct Cas {
        const char *element;
        std::vector<std::string> textes;
        bool description;
        bool banniere;
        bool declinable;
    };
    const std::string QUALIFIE = "Projet qualifié par un conseiller";
    const std::vector<Cas> cas = {
        {R"({"id":7,"travaux":["Plomberie","Chauffage"],"lieu":"Lyon 3e",
             "delai":"sous 15 jours","recu_le":"12/03/2026",
             "description":"Refaire la salle de bains","devis":null})",
         {"Plomberie", "Chauffage", QUALIFIE, "Lyon 3e", "Démarrage : sous 15 jours",
          "Reçu le 12/03/2026", "Refaire la salle de bains", "Envoyer mon devis", "Décliner"},
         true,
         false,
         true},
        {R"({"id":8,"travaux":["Peinture"],"lieu":"Bron","delai":"","recu_le":"",
             "description":"","correction":"Précisez la main-d’œuvre","devis":{"id":3}})",
         {"Peinture", QUALIFIE, "Bron", "Démarrage : non précisé", "Reçu le ", "",
          "Correction demandée : Précisez la main-d’œuvre", "Corriger mon devis"},
         true,
         true,
         false},
        {R"({"id":9,"lieu":12,"delai":null,"recu_le":{},"description":5,"correction":[],
             "travaux":"Maçonnerie","devis":false})",
         {QUALIFIE, "", "Démarrage : non précisé", "Reçu le ", "Envoyer mon devis"},
         false,
         false,
         false},
        {R"({"id":10,"travaux":[null,"Toiture",3],"correction":""})",
         {"", "Toiture", "", QUALIFIE, "", "Démarrage : non précisé", "Reçu le ",
          "Correction demandée : ", "Corriger mon devis"},
         false,
         true,
         false},
        {"null",
         {QUALIFIE, "", "Démarrage : non précisé", "Reçu le ", "Envoyer mon devis"},
         false,
         false,
         false},
        {"42",
         {QUALIFIE, "", "Démarrage : non précisé", "Reçu le ", "Envoyer mon devis"},
         false,
         false,
         false},
    };
    std::string corps = R"({"valide":true,"offres":[)";
    for (size_t i = 0; i < cas.size(); i++)
        corps += (i ? "," : "") + std::string(cas[i].element);
    corps += "]}";

    EcranTest e;
    e.ouvrir(corps);
    std::vector<GtkWidget *> l = lignes_offres();
    ASSERT_EQ(l.size(), cas.size());
    EXPECT_EQ(badge(), std::to_string(cas.size()));
    for (size_t i = 0; i < cas.size(); i++) {
        SCOPED_TRACE(cas[i].element);
        GtkWidget *ligne = l[i];
        EXPECT_FALSE(gtk_list_box_row_get_activatable(GTK_LIST_BOX_ROW(ligne)));
        EXPECT_FALSE(gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(ligne)));
        GtkWidget *carte = gtk_bin_get_child(GTK_BIN(ligne));
        ASSERT_TRUE(carte && a_classe(carte, "carte"));
        EXPECT_EQ(textes(carte), cas[i].textes);

        GtkWidget *description =
            premier(carte, [](GtkWidget *w) { return a_classe(w, "description"); });
        EXPECT_EQ(description != nullptr, cas[i].description);
        if (description) {
            EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(description)));
        }
        EXPECT_EQ(premier(carte, [](GtkWidget *w) { return a_classe(w, "banniere-alerte"); }) !=
                      nullptr,
                  cas[i].banniere);

        GtkWidget *envoyer = premier(
            carte, [](GtkWidget *w) { return GTK_IS_BUTTON(w) && a_classe(w, "btn-primaire"); });
        ASSERT_TRUE(envoyer);
        EXPECT_TRUE(gtk_widget_get_sensitive(envoyer));
        EXPECT_EQ(bouton_montre(carte, "Décliner") != nullptr, cas[i].declinable);
    }
}

TEST(Offres, ComptesValidesEtEnVerification) {
    struct Cas {
        const char *reponse;
        std::string icone;
        std::vector<std::string> notice;
        size_t lignes;
        const char *badge;
    };
    const std::vector<std::string> VIDE = {
        "Aucun appel d’offres en attente",
        "Dès qu’un projet de votre zone correspond à vos métiers, votre conseiller vous le "
        "transmet ici et par email."};
    const std::vector<Cas> cas = {
        {R"({"valide":true,"offres":[]})", "mail-read-symbolic", VIDE, 1, "0"},
        {R"({"valide":true})", "mail-read-symbolic", VIDE, 1, "0"},
        {R"({"valide":true,"offres":null})", "mail-read-symbolic", VIDE, 1, "0"},
        {R"({"valide":false,"statut":"En attente de documents",
             "offres":[{"id":1,"devis":null},{"id":2,"devis":{}}]})",
         "emblem-synchronizing-symbolic",
         {"Compte en cours de vérification",
          "Statut du compte : En attente de documents. " + SIRET},
         3,
         "2"},
        {R"({"statut":""})",
         "emblem-synchronizing-symbolic",
         {"Compte en cours de vérification", "Statut du compte : . " + SIRET},
         1,
         "0"},
        {R"({"valide":"oui","statut":3,"offres":{}})",
         "emblem-synchronizing-symbolic",
         {"Compte en cours de vérification", "Statut du compte : . " + SIRET},
         1,
         "0"},
    };
    // Ids 1 and 2 arrive after the first load and are announced.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(cas[0].reponse);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.reponse);
        gtk_label_set_text(GTK_LABEL(fen().maj), "");
        e.service.repondre("GET", "/offres", json(200, c.reponse));
        e.actualiser();
        std::vector<GtkWidget *> l = lignes_offres();
        ASSERT_EQ(l.size(), c.lignes);
        EXPECT_EQ(icone_ligne(l[0]), c.icone);
        EXPECT_EQ(textes(l[0]), c.notice);
        EXPECT_EQ(badge(), c.badge);
        EXPECT_EQ(badge_visible(), std::string(c.badge) != "0");
        EXPECT_EQ(maj().rfind("Mis à jour à ", 0), 0u) << maj();
        EXPECT_EQ(maj().size(), std::string("Mis à jour à ").size() + 5);
        EXPECT_FALSE(etat_page(fen(), PAGE_OFFRES).premier.attendu());
    }
    // The last not-validated list with cards: sending is barred, declining is not.
    e.service.repondre("GET", "/offres", json(200, cas[3].reponse));
    e.actualiser();
    std::vector<GtkWidget *> l = lignes_offres();
    for (size_t i = 1; i < 3; i++)
        EXPECT_FALSE(gtk_widget_get_sensitive(bouton_texte(l[i], "Envoyer mon devis")));
    GtkWidget *decliner = bouton_texte(l[1], "Décliner");
    ASSERT_TRUE(decliner);
    EXPECT_TRUE(gtk_widget_get_sensitive(decliner));
    EXPECT_FALSE(bouton_montre(l[2], "Décliner"));
}

TEST(Offres, Session401GardeLesLignesEtOublieLeJeton) {
    EcranTest e;
    e.ouvrir(offres({1, 2}));
    std::vector<GtkWidget *> avant = lignes_offres();
    ASSERT_EQ(avant.size(), 2u);
    // Makes sure that a token is stored beforehand; otherwise finding none at the end would prove
    // nothing.
    ASSERT_EQ(reglage("token"), "t");

    e.service.repondre("GET", "/offres", json(401, R"({"message":"Unauthenticated."})"));
    e.actualiser();
    // Compares widget pointers: the rows must be the very same ones, not rebuilt copies.
    EXPECT_EQ(lignes_offres(), avant);
    EXPECT_EQ(badge(), "2");
    verifier_session_expiree();
}

// The reason the notice gives, or the failure row of a first load.
const std::vector<std::pair<Reponse, std::string>> &erreurs() {
    static const std::vector<std::pair<Reponse, std::string>> cas = [] {
        Reponse coupee = json(200, offres({1, 2, 3}));
        coupee.couper_corps = true;
        Reponse html{503, "<html><body>Bad gateway</body></html>", {{"Content-Type", "text/html"}}};
        Reponse pas_json{200, "pas du json", {{"Content-Type", "text/plain"}}};
        return std::vector<std::pair<Reponse, std::string>>{
            {json(500, R"({"message":"Service en maintenance"})"), "Service en maintenance"},
            {json(422, R"({"errors":{"zone":["Zone inconnue","Autre"]},"message":"m"})"),
             "Zone inconnue"},
            {json(400, R"({"message":null})"), ""},
            {html, "HTTP 503"},
            {pas_json, "HTTP 200"},
            {json(200, "[1,2]"), "HTTP 200"},
            {coupee, "La connexion au service a été coupée. Réessayez."},
        };
    }();
    return cas;
}

TEST(Offres, ErreurGardeLesCartesLeBadgeEtLHeureSousLAvis) {
    EcranTest e;
    e.ouvrir(offres({1, 2}));
    for (const auto &[reponse, message] : erreurs()) {
        SCOPED_TRACE(message);
        e.service.repondre("GET", "/offres", json(200, offres({1, 2})));
        e.actualiser();
        const std::vector<GtkWidget *> avant = lignes_offres();
        ASSERT_EQ(avant.size(), 2u);
        const std::string heure = maj().substr(strlen("Mis à jour à "));
        gtk_label_set_text(GTK_LABEL(fen().maj), "avant l’erreur");

        e.service.repondre("GET", "/offres", reponse);
        e.actualiser();
        EXPECT_EQ(lignes_offres(), avant);
        EXPECT_EQ(badge(), "2");
        EXPECT_TRUE(badge_visible());
        EXPECT_EQ(maj(), "avant l’erreur");
        GtkWidget *avis = etat_page(fen(), PAGE_OFFRES).vue.avis;
        ASSERT_TRUE(gtk_widget_get_visible(avis));
        std::vector<std::string> vu = {"Connexion impossible"};
        if (!message.empty()) vu.push_back(message);
        vu.push_back("Dernière mise à jour à " + heure);
        auto montre = [](GtkWidget *w) { return GTK_IS_LABEL(w) && gtk_widget_get_visible(w); };
        std::vector<std::string> montres;
        for (GtkWidget *l : chercher(avis, montre))
            montres.push_back(texte(l));
        EXPECT_EQ(montres, vu);
    }
}

TEST(Offres, PremierChargementEnErreurDonneLaLigneDErreur) {
    EcranTest e;
    e.ouvrir(erreurs().front().first);
    for (const auto &[reponse, message] : erreurs()) {
        SCOPED_TRACE(message);
        // Signed in again: the next load is a first one.
        montrer_connexion(fen(), nullptr);
        e.service.repondre("GET", "/offres", reponse);
        session_ouvrir("t");
        ASSERT_TRUE(attendre_repos());
        std::vector<GtkWidget *> l = lignes_offres();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(icone_ligne(l[0]), "network-error-symbolic");
        EXPECT_EQ(textes(l[0]), (std::vector<std::string>{"Connexion impossible", message}));
        EXPECT_EQ(badge(), "0");
        EXPECT_FALSE(badge_visible());
        EXPECT_EQ(maj(), "");
        // Nothing shown, nothing to keep: the row says it, not the notice.
        EXPECT_FALSE(gtk_widget_get_visible(etat_page(fen(), PAGE_OFFRES).vue.avis));
    }
}

TEST(Offres, ReponsePerimeeNeChangeQueLeCompteur) {
    EcranTest e;
    e.ouvrir(offres({1, 2}));
    std::vector<GtkWidget *> avant = lignes_offres();
    Reponse tardive = json(200, offres({1, 2, 3}));
    tardive.retenir = true;
    e.service.repondre("GET", "/offres", tardive);
    size_t n = e.service.requetes().size();
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    ASSERT_TRUE(e.service.attendre_requetes(n + 3));
    ASSERT_TRUE(e.service.attendre_retenues(1));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    ASSERT_EQ(fen().occupations, 0);
    e.service.relacher();
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(lignes_offres(), avant);
    EXPECT_EQ(badge(), "2");
}

// An id that is no integer within 64 bits would send a quote or a decline about another job
// request (json-glib wraps 2^63 to -2^63): its card offers nothing to press.
TEST(Offres, UnIdHorsDe64BitsLaisseLesBoutonsInsensibles) {
    struct Cas {
        const char *id; // JSON text, or null for no member
        // Whether both buttons must be sensitive. The two ends of the signed 64-bit range pass and
        // one step beyond either fails. "1e3" is refused although its value is whole, and so is a
        // number in quotes, while a null or absent id passes.
        bool sur;
    } cas[] = {
        {"9223372036854775807", true},
        {"-9223372036854775808", true},
        {"9223372036854775808", false},
        {"18446744073709551616", false},
        {"-9223372036854775809", false},
        {"1e3", false},
        {"1.5", false},
        {R"("12")", false},
        {"null", true},
        {nullptr, true},
    };
    std::string corps = R"({"valide":true,"offres":[)";
    for (const Cas &c : cas) {
        // The loop runs by reference, so this address equals the array's start for the first case
        // only, which gets no comma before it.
        if (&c != cas) corps += ",";
        corps += "{";
        if (c.id) corps += std::string(R"("id":)") + c.id + ",";
        // A null quote gives every card its "Décliner" button, so both buttons can be checked on
        // each.
        corps += R"("devis":null})";
    }
    EcranTest e;
    e.ouvrir(corps + "]}");
    std::vector<GtkWidget *> l = lignes_offres();
    ASSERT_EQ(l.size(), std::size(cas));
    for (size_t i = 0; i < std::size(cas); i++) {
        SCOPED_TRACE(cas[i].id ? cas[i].id : "(absent)");
        GtkWidget *envoyer = bouton_texte(l[i], "Envoyer mon devis");
        GtkWidget *decliner = bouton_texte(l[i], "Décliner");
        // A refused id does not remove the buttons, it only makes them insensitive. The account is
        // validated here, so the id alone can be the cause.
        ASSERT_TRUE(envoyer && decliner);
        EXPECT_EQ(gtk_widget_get_sensitive(envoyer), cas[i].sur);
        EXPECT_EQ(gtk_widget_get_sensitive(decliner), cas[i].sur);
    }
}
