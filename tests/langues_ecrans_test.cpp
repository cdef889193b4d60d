// Every language on the real screens: values read left to right in Arabic, each language's
// separators, transfer failures in the chosen language, each thing said once to a screen
// reader, and widths that fit in every language.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/erreur.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"
#include "support/service_test.h"

namespace {

const char *const AUCUNE_OFFRE = R"({"valide":true,"offres":[]})";
const char *const TELEPHONE = "06 39 98 12 34";
const char *const MONTANT = "6 420,00 €";
const char *const EMAIL = "claire.fontaine@example.fr";
const char *const CLIENT = "Claire Fontaine";
const char *const ADRESSE = "14 rue des Tanneurs, 69007 Lyon";
const char *const SIGNE_LE = "21/12/2026";

std::string chantier() {
    return std::string(R"({"chantiers":[{"travaux":["Plomberie"],"montant":")") + MONTANT +
           R"(","client":")" + CLIENT + R"(","telephone":")" + TELEPHONE + R"(","email":")" +
           EMAIL + R"(","adresse":")" + ADRESSE + R"(","signe_le":")" + SIGNE_LE + R"("}]})";
}

// A job request of each kind of card, a quote with every fact, a signed job; the account is
// still being verified, so that its notice shows too.
const std::string OFFRES_EN_VERIFICATION = R"({"valide":false,"statut":"Vérification en cours",
    "offres":[{"id":1,"travaux":["Plomberie"],"lieu":"Lyon 3e","delai":"Sous 15 jours",
               "recu_le":"12/05/2026","devis":null,"description":"Salle de bains."},
              {"id":2,"travaux":["Toiture"],"lieu":"Bron","devis":{"id":4},
               "correction":"Détaillez la main-d’œuvre."}]})";
const std::string DEVIS = R"({"devis":[{"travaux":["Peinture"],"lieu":"Villeurbanne",
    "montant":"4 850 €","statut":"a_corriger","statut_label":"À corriger",
    "demarrage":"Sous 2 semaines","duree":"5 jours","motif":"Le PDF manque."}]})";

// The card of the only signed job.
GtkWidget *carte_signee() {
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGE_CHANTIERS).vue.liste);
    return l.size() == 1 ? gtk_bin_get_child(GTK_BIN(l[0])) : nullptr;
}

// The value of the contact line captioned legende.
GtkWidget *valeur_de(GtkWidget *carte, const char *legende) {
    GtkWidget *l =
        premier(carte, [&](GtkWidget *w) { return GTK_IS_LABEL(w) && texte(w) == legende; });
    if (!l) return nullptr;
    g_autoptr(GList) freres = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(l)));
    GList *suivant = g_list_find(freres, l)->next;
    return suivant ? GTK_WIDGET(suivant->data) : nullptr;
}

// Where the first byte of debut and the last character of fin stand in layout's drawing.
int x_de(PangoLayout *layout, int index) {
    PangoRectangle r;
    pango_layout_index_to_pos(layout, index, &r);
    return std::min(r.x, r.x + r.width);
}

// Whether the text of layout shows debut's first character left of fin's last one; both
// are taken where they first stand in the text.
bool de_gauche_a_droite(PangoLayout *layout, const std::string &debut, const std::string &fin) {
    const std::string t = pango_layout_get_text(layout);
    size_t i = t.find(debut), j = t.find(fin);
    EXPECT_NE(i, std::string::npos) << debut << " in " << t;
    EXPECT_NE(j, std::string::npos) << fin << " in " << t;
    if (i == std::string::npos || j == std::string::npos) return false;
    const char *dernier = g_utf8_find_prev_char(t.c_str(), t.c_str() + j + fin.size());
    return x_de(layout, int(i)) < x_de(layout, int(dernier - t.c_str()));
}

bool de_gauche_a_droite(GtkWidget *label, const std::string &valeur) {
    return de_gauche_a_droite(gtk_label_get_layout(GTK_LABEL(label)), valeur, valeur);
}

void ouvrir_chantier(EcranTest &e) {
    e.ouvrir(AUCUNE_OFFRE);
    e.service.repondre("GET", "/chantiers", json(200, chantier()));
    e.actualiser();
    ASSERT_TRUE(carte_signee());
    // Shown and allocated, so that the wrapping values are laid out at their real width.
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    ASSERT_TRUE(attendre_alloue(carte_signee()));
}

} // namespace

TEST(Direction, EnArabeTelephoneMontantEmailEtDateSeLisentDeGaucheADroite) {
    i18n_set("ar");
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    ouvrir_chantier(e);
    GtkWidget *carte = carte_signee();
    ASSERT_EQ(gtk_widget_get_direction(carte), GTK_TEXT_DIR_RTL);

    // Laid out in the window's direction, the digits alone run right to left: what the
    // labels must not do.
    GtkWidget *temoin = gtk_label_new(TELEPHONE);
    g_object_ref_sink(temoin);
    EXPECT_FALSE(de_gauche_a_droite(temoin, TELEPHONE));
    g_object_unref(temoin);

    GtkWidget *telephone = valeur_de(carte, T("Téléphone"));
    ASSERT_TRUE(telephone);
    EXPECT_EQ(texte(telephone), TELEPHONE);
    EXPECT_TRUE(de_gauche_a_droite(telephone, TELEPHONE));
    GtkWidget *email = valeur_de(carte, T("Email"));
    ASSERT_TRUE(email);
    EXPECT_TRUE(de_gauche_a_droite(email, EMAIL));
    GtkWidget *adresse = valeur_de(carte, T("Adresse du chantier"));
    ASSERT_TRUE(adresse);
    EXPECT_TRUE(de_gauche_a_droite(adresse, ADRESSE));
    GtkWidget *montant = premier(carte, [](GtkWidget *w) { return a_classe(w, "montant"); });
    ASSERT_TRUE(montant);
    EXPECT_TRUE(de_gauche_a_droite(montant, MONTANT));
    // Copied, the telephone is the digits and spaces received, nothing more.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(telephone)), TELEPHONE);

    // Inside the Arabic caption of the pill, the date stays whole.
    GtkWidget *pill = premier(carte, [](GtkWidget *w) { return a_classe(w, "pill-ok"); });
    ASSERT_TRUE(pill);
    EXPECT_TRUE(de_gauche_a_droite(pill, SIGNE_LE));

    // The value keeps the start of its line, beside its caption: its text ends at the
    // label's right edge in Arabic.
    int lx = 0, ly = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(telephone), &lx, &ly);
    PangoRectangle encre;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(telephone)), &encre, nullptr);
    GtkAllocation a;
    gtk_widget_get_allocation(telephone, &a);
    ASSERT_GT(a.width, encre.width + 20);
    EXPECT_GE(lx - a.x + encre.x + encre.width, a.width - 4);
}

TEST(Direction, EnArabeNomEtAdresseIsolesDansLaNotification) {
    i18n_set("ar");
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    // The first load lists what was there before: nothing is notified.
    e.ouvrir(AUCUNE_OFFRE);
    e.service.repondre("GET", "/chantiers", json(200, chantier()));
    e.actualiser();
    ASSERT_TRUE(attendre([] { return !notifications_recues().empty(); }));
    notifications_reponses_lues();
    const std::string corps = notifications_recues()[0].corps;
    EXPECT_EQ(corps,
              std::string("وقّع \u2068") + CLIENT + "\u2069 عرض سعرك — \u2068" + ADRESSE + "\u2069");

    // Drawn right to left, the address still begins with its number on the left; without
    // the marks the number would jump to the sentence's side ("… Lyon 14").
    PangoLayout *layout = gtk_widget_create_pango_layout(fen().fenetre, corps.c_str());
    EXPECT_TRUE(de_gauche_a_droite(layout, "14 rue", "Lyon"));
    EXPECT_TRUE(de_gauche_a_droite(layout, "Claire", "Fontaine"));
    const std::string nu = lisible(corps);
    pango_layout_set_text(layout, nu.c_str(), -1);
    EXPECT_FALSE(de_gauche_a_droite(layout, "14 rue", "Lyon"));
    g_object_unref(layout);
}

// The captions of values and of dates in every language: the space before a colon is French.
class Separateurs : public testing::TestWithParam<const char *> {};

TEST_P(Separateurs, UnLibelleSuiviDUneValeurSuitLaLangue) {
    const std::string code = GetParam();
    i18n_set(code.c_str());
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES_EN_VERIFICATION);
    e.service.repondre("GET", "/devis", json(200, DEVIS));
    e.service.repondre("GET", "/chantiers", json(200, chantier()));
    e.actualiser();
    ASSERT_EQ(lignes(etat_page(fen(), PAGE_DEVIS).vue.liste).size(), 1u);
    ASSERT_TRUE(carte_signee());

    std::vector<std::string> tous = textes(fen().fenetre);
    auto montre = [&](const std::string &t) {
        return std::find(tous.begin(), tous.end(), t) != tous.end();
    };
    const std::string sep = code == "fr" ? " : " : ": ";
    EXPECT_TRUE(montre(std::string(T("Démarrage")) + sep + "Sous 15 jours"));
    EXPECT_TRUE(montre(std::string(T("Démarrage")) + sep + "Sous 2 semaines"));
    EXPECT_TRUE(montre(std::string(T("Durée des travaux")) + sep + "5 jours"));
    EXPECT_TRUE(montre(std::string(T("Statut du compte")) + sep + "Vérification en cours. " +
                       T("Nous vérifions votre SIRET et votre assurance sous 24 h.")));
    EXPECT_TRUE(montre(std::string(T("Reçu le")) + " 12/05/2026"));
    EXPECT_TRUE(montre(std::string(T("Signé le")) + " " + SIGNE_LE));
    if (code == "fr") return;
    for (const std::string &t : tous)
        EXPECT_EQ(t.find(" : "), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(Langues, Separateurs, testing::Values("fr", "en", "tr", "es", "ar"));

// A failed transfer says what happened in the chosen language, on the job requests page.
enum class Panne { refus, delai, trop_grand };

class EchecsDeTransfert : public testing::TestWithParam<std::tuple<const char *, Panne>> {};

TEST_P(EchecsDeTransfert, DitsDansLaLangue) {
    const auto [code, panne] = GetParam();
    i18n_set(code);
    ServiceTest service;
    listes_vides(service);
    const char *attendu = nullptr;
    std::string base = service.base_url();
    switch (panne) {
    case Panne::refus:
        base = adresse_refusee();
        attendu = "Le service refuse la connexion. Réessayez dans quelques instants.";
        break;
    case Panne::delai: {
        Reponse retenue = json(200, AUCUNE_OFFRE);
        retenue.retenir = true;
        service.repondre("GET", "/offres", retenue);
        api_delai_tests(1);
        attendu = "Le service n’a pas répondu à temps. Réessayez dans quelques instants.";
        break;
    }
    case Panne::trop_grand:
        service.repondre("GET", "/offres", json(200, std::string(API_CORPS_MAX + 1, ' ')));
        attendu = "La réponse du service dépasse la taille admise.";
        break;
    }
    app_preparer(base.c_str());
    fenetre_construire();
    session_ouvrir("t");
    const std::vector<std::string> voulu = {T("Connexion impossible"), T(attendu)};
    EXPECT_TRUE(attendre([&] {
        std::vector<GtkWidget *> l = lignes_offres();
        return l.size() == 1 && textes(l[0]) == voulu;
    })) << T(attendu);
    if (std::string(code) != "fr") {
        EXPECT_STRNE(T(attendu), attendu);
    }
    api_delai_tests(0);
    service.relacher();
    EXPECT_TRUE(attendre_fin_requetes());
}

std::string nom_echec(const testing::TestParamInfo<std::tuple<const char *, Panne>> &i) {
    constexpr const char *PANNES[] = {"Refus", "Delai", "TropGrand"};
    return std::string(std::get<0>(i.param)) + PANNES[int(std::get<1>(i.param))];
}

INSTANTIATE_TEST_SUITE_P(Langues, EchecsDeTransfert,
                         testing::Combine(testing::Values("fr", "ar"),
                                          testing::Values(Panne::refus, Panne::delai,
                                                          Panne::trop_grand)),
                         nom_echec);

// What a screen reader reads of a line: the names of its accessibles that are not
// decoration, in order.
std::vector<std::string> noms_lus(GtkWidget *w) {
    std::vector<std::string> out;
    for (GtkWidget *d : descendants(w)) {
        AtkObject *a = gtk_widget_get_accessible(d);
        if (atk_object_get_role(a) == ATK_ROLE_REDUNDANT_OBJECT) continue;
        const char *n = atk_object_get_name(a);
        if (n && *n) out.push_back(lisible(n));
    }
    return out;
}

class LecteurDEcran : public testing::TestWithParam<const char *> {};

TEST_P(LecteurDEcran, ChaqueLigneEstLueUneFois) {
    i18n_set(GetParam());
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES_EN_VERIFICATION);
    e.service.repondre("GET", "/chantiers", json(200, chantier()));
    e.actualiser();
    GtkWidget *carte = carte_signee();
    ASSERT_TRUE(carte);
    // Then the line's copy button, by its own name.
    const struct {
        const char *legende, *valeur, *copier;
    } contacts[] = {{"Client", CLIENT, nullptr},
                    {"Téléphone", TELEPHONE, "Copier le téléphone"},
                    {"Email", EMAIL, "Copier l’email"},
                    {"Adresse du chantier", ADRESSE, "Copier l’adresse"}};
    for (const auto &c : contacts) {
        SCOPED_TRACE(c.legende);
        GtkWidget *v = valeur_de(carte, T(c.legende));
        ASSERT_TRUE(v);
        std::vector<std::string> attendu{T(c.legende), c.valeur};
        if (c.copier) attendu.push_back(T(c.copier));
        EXPECT_EQ(noms_lus(gtk_widget_get_parent(v)), attendu);
    }

    // The start and the date received show their captions; the place has none but its icon.
    std::vector<GtkWidget *> offres = lignes_offres();
    ASSERT_EQ(offres.size(), 3u); // the notice, then two cards
    GtkWidget *lieu =
        premier(offres[1], [](GtkWidget *w) { return GTK_IS_LABEL(w) && texte(w) == "Lyon 3e"; });
    ASSERT_TRUE(lieu);
    GtkWidget *metas = gtk_widget_get_parent(gtk_widget_get_parent(lieu));
    std::vector<std::string> lus = noms_lus(metas);
    const std::string sep = std::string(GetParam()) == "fr" ? " : " : ": ";
    EXPECT_EQ(lus, (std::vector<std::string>{T("Lieu"), "Lyon 3e",
                                             std::string(T("Démarrage")) + sep + "Sous 15 jours",
                                             std::string(T("Reçu le")) + " 12/05/2026"}));
}

INSTANTIATE_TEST_SUITE_P(Langues, LecteurDEcran, testing::Values("fr", "tr", "ar"));

namespace {

const std::string OFFRES_VALIDES = R"({"valide":true,
    "offres":[{"id":1,"travaux":["Plomberie","Chauffage","Électricité"],"lieu":"Caluire-et-Cuire",
               "delai":"Sous 15 jours","recu_le":"12/05/2026","devis":null,
               "description":"Salle de bains à refaire entièrement."},
              {"id":2,"travaux":["Toiture"],"lieu":"Tassin-la-Demi-Lune","devis":{"id":4},
               "correction":"Détaillez la main-d’œuvre."}]})";

int largeur_min(GtkWidget *w) {
    int min = 0, nat = 0;
    gtk_widget_get_preferred_width(w, &min, &nat);
    return min;
}

GtkWidget *sidebar() {
    return premier(ecran("principal"), [](GtkWidget *w) { return a_classe(w, "sidebar"); });
}

} // namespace

// At the window's default size every screen, card and the quote dialog fit, in every language.
class Largeurs : public testing::TestWithParam<const char *> {};

TEST_P(Largeurs, ToutTientDansLaFenetreParDefaut) {
    i18n_set(GetParam());
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES_VALIDES);
    e.service.repondre("GET", "/devis", json(200, DEVIS));
    e.service.repondre("GET", "/chantiers", json(200, chantier()));
    e.actualiser();
    int largeur = 0, hauteur = 0;
    gtk_window_get_default_size(GTK_WINDOW(fen().fenetre), &largeur, &hauteur);
    ASSERT_GT(largeur, 0);
    ASSERT_TRUE(attendre_alloue(sidebar()));

    EXPECT_LE(largeur_min(fen().fenetre), largeur);
    EXPECT_LE(largeur_min(ecran("connexion")), largeur);
    const int pages = largeur - gtk_widget_get_allocated_width(sidebar());
    for (size_t i = 0; i < NB_PAGES; i++)
        for (GtkWidget *l : lignes(etat_page(fen(), PAGES[i]).vue.liste)) {
            GtkWidget *carte = gtk_bin_get_child(GTK_BIN(l));
            ASSERT_TRUE(carte);
            EXPECT_LE(largeur_min(carte), pages) << "page " << i << ": " << textes(carte)[0];
        }

    GtkWidget *envoyer = bouton_texte(lignes_offres()[0], T("Envoyer mon devis"));
    ASSERT_TRUE(envoyer);
    gtk_button_clicked(GTK_BUTTON(envoyer));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    int d_largeur = 0;
    gtk_window_get_default_size(GTK_WINDOW(d), &d_largeur, nullptr);
    EXPECT_LE(largeur_min(d), std::max(d_largeur, 0)) << "the quote dialog";
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
}

INSTANTIATE_TEST_SUITE_P(Langues, Largeurs, testing::Values("fr", "en", "tr", "es", "ar"));

// A live switch leaves the sidebar as wide as it was, so the page does not move; nor does a
// count that arrives after the switch.
TEST(Largeurs, LaBarreLateraleGardeSaLargeurDUneLangueALAutre) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES_VALIDES);
    ASSERT_TRUE(attendre_alloue(sidebar()));
    ASSERT_TRUE(gtk_widget_get_visible(etat_page(fen(), PAGE_OFFRES).vue.compteur));
    const int largeur = gtk_widget_get_allocated_width(sidebar());
    const int x_page = x_fenetre(fen().pile_pages);
    for (const char *code : {"en", "tr", "es", "ar", "fr"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(langue_choisir("principal", code));
        ASSERT_TRUE(attendre_alloue(sidebar()));
        EXPECT_EQ(gtk_widget_get_allocated_width(sidebar()), largeur);
        ASSERT_TRUE(attendre_repos());
        ASSERT_TRUE(gtk_widget_get_visible(etat_page(fen(), PAGE_OFFRES).vue.compteur));
        int min = 0, nat = 0;
        gtk_widget_get_preferred_width(sidebar(), &min, &nat);
        EXPECT_EQ(nat, largeur);
        if (i18n_rtl())
            EXPECT_EQ(x_fenetre(fen().pile_pages) +
                          gtk_widget_get_allocated_width(fen().pile_pages),
                      gtk_widget_get_allocated_width(fen().fenetre) - largeur);
        else
            EXPECT_EQ(x_fenetre(fen().pile_pages), x_page);
    }
}

// The text of a failed answer by what ended it, in French and in Arabic: the common transfer
// failures in the program's words, libcurl's own text for the rest, the service's messages
// as they come.
TEST(MessageErreur, SelonLEchec) {
    const struct {
        int code;
        const char *corps;
        const char *attendu; // French; null: libcurl's text for the code
        bool traduit;
    } cas[] = {
        {CURLE_COULDNT_RESOLVE_HOST, nullptr,
         "Le service est introuvable : vérifiez votre connexion à Internet.", true},
        {CURLE_COULDNT_CONNECT, nullptr,
         "Le service refuse la connexion. Réessayez dans quelques instants.", true},
        {CURLE_RECV_ERROR, nullptr, "La connexion au service a été coupée. Réessayez.", true},
        {CURLE_OPERATION_TIMEDOUT, nullptr,
         "Le service n’a pas répondu à temps. Réessayez dans quelques instants.", true},
        {CURLE_PEER_FAILED_VERIFICATION, nullptr, "La connexion sécurisée au service a échoué.",
         true},
        {CURLE_SSL_CONNECT_ERROR, nullptr, "La connexion sécurisée au service a échoué.", true},
        {CURLE_FILESIZE_EXCEEDED, nullptr, "La réponse du service dépasse la taille admise.", true},
        {CURLE_BAD_CONTENT_ENCODING, nullptr, "La réponse du service n’a pas pu être lue.", true},
        {CURLE_READ_ERROR, nullptr, "Le fichier joint n’a pas pu être lu.", true},
        {CURLE_UNSUPPORTED_PROTOCOL, nullptr, nullptr, false},
        {CURLE_OK, R"({"message":"Service en maintenance"})", "Service en maintenance", false},
    };
    for (const char *code : {"fr", "ar"}) {
        i18n_set(code);
        for (const auto &c : cas) {
            SCOPED_TRACE(std::string(code) + " " + std::to_string(c.code));
            g_autoptr(Response) r = c.corps ? api_reponse_lire(500, c.corps, strlen(c.corps))
                                            : api_reponse_lire(0, nullptr, 0);
            if (c.code != CURLE_OK) {
                r->error = g_strdup(curl_easy_strerror(CURLcode(c.code)));
                r->code_curl = c.code;
            }
            g_autofree char *texte = message_erreur(r);
            const char *attendu = c.attendu ? (c.traduit ? T(c.attendu) : c.attendu) : r->error;
            EXPECT_STREQ(texte, attendu);
        }
    }
}
