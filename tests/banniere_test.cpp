// The update check at start-up and its banner, against a real service and the desktop's URI
// handler.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gtk/gtk.h>

#include <string>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "shell/mise_a_jour.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/navigateur_test.h"
#include "support/service_test.h"

namespace {

// The address expected wherever the service's answer gives no usable "windows" member; declared
// ahead of the case tables that copy it.
const std::string LOGICIEL = std::string(SITE_WEB) + "/logiciel";

// Open, and with its row: the row is hidden while no update is announced, and a revealer
// opened on a hidden row would slide in nothing.
bool montre() {
    return gtk_revealer_get_reveal_child(GTK_REVEALER(fen().bandeau)) &&
           gtk_widget_get_visible(gtk_bin_get_child(GTK_BIN(fen().bandeau)));
}

// The label is read whether or not the banner is shown, so a test can also check that no text was
// left in a hidden one.
std::string texte_bandeau() {
    return texte(fen().bandeau_texte);
}

// gtest builds a new fixture for each test, so each has its own service and the request counts
// checked below concern that test alone. The service is a member because SetUp already needs its
// address.
class Banniere : public testing::Test {
  protected:
    ServiceTest service;

    void SetUp() override {
        navigateur_installer();
        app_preparer(service.base_url().c_str());
    }

    // The first activation, with this answer to GET /version, until it has been handled.
    void demarrer(Reponse version) {
        // The answer must be in place before the activation, which is what sends the request.
        service.repondre("GET", "/version", version);
        on_activate(application());
        // Two waits: a request that has reached the service is not yet an answer handled by the
        // client, and the banner can only be judged after the second. A failed ASSERT leaves this
        // helper only; the calling test goes on to its own checks.
        ASSERT_TRUE(service.attendre_requetes(1));
        ASSERT_TRUE(attendre_fin_requetes());
        ASSERT_EQ(service.requetes()[0].chemin, "/version");
        // A null header means it was absent: the check goes out without credentials.
        EXPECT_EQ(header(service.requetes()[0], "Authorization"), nullptr);
    }

    void demarrer(const std::string &corps) { demarrer(json(200, corps)); }
};

// nom becomes the end of the gtest name, so it must be unique in its table and hold only letters,
// digits or underscores.
struct CasVersion {
    const char *nom;
    Reponse reponse;
    // The banner's text, or null when no banner opens.
    const char *texte;
};
// Found by gtest through the argument's type; without it a failure would print the bytes of the
// struct.
void PrintTo(const CasVersion &c, std::ostream *os) {
    *os << c.nom;
}

class Versions : public Banniere, public testing::WithParamInterface<CasVersion> {};

TEST_P(Versions, LaBanniereSOuvreSeulementPourUneVersionPlusRecente) {
    const CasVersion &c = GetParam();
    demarrer(c.reponse);
    if (!c.texte) {
        EXPECT_FALSE(montre());
        // A closed banner is not enough. An address left here would count as a known update, and a
        // known update is shown again when the window is rebuilt, as the language test below
        // relies on.
        EXPECT_EQ(fen().maj_url, nullptr);
        EXPECT_EQ(texte_bandeau(), "");
        return;
    }
    EXPECT_TRUE(montre());
    EXPECT_EQ(texte_bandeau(), c.texte);
    // None of the cases that open the banner has a "windows" member, so the software page is
    // expected. STREQ compares the characters, where EXPECT_EQ on a C string could compare
    // pointers.
    EXPECT_STREQ(fen().maj_url, LOGICIEL.c_str());
}

// Twenty nines already exceed the largest unsigned 64-bit value, which is also twenty digits long
// but starts with 18.
std::string neufs(size_t n) {
    return std::string(n, '9');
}

// v is pasted between the quotes unescaped, so it must contain no quote or backslash.
Reponse version(const std::string &v) {
    return json(200, R"({"version":")" + v + R"("})");
}

INSTANTIATE_TEST_SUITE_P(
    Reponses, Versions,
    testing::Values(
        CasVersion{"Identique", version("2.0.0"), nullptr},
        CasVersion{"PlusAncienne", version("1.9.9"), nullptr},
        CasVersion{"Correctif", version("2.0.1"), "Nouvelle version disponible : 2.0.1 — "},
        CasVersion{"DeuxNombres", version("2.1"), "Nouvelle version disponible : 2.1 — "},
        CasVersion{"UnNombre", version("3"), "Nouvelle version disponible : 3 — "},
        CasVersion{"DixNEstPasAvantDeux", version("10.0.0"),
                   "Nouvelle version disponible : 10.0.0 — "},
        CasVersion{"MineureNumerique", version("1.10.0"), nullptr},
        CasVersion{"LettreDevant", version("v3.0.0"), nullptr},
        CasVersion{"Vide", version(""), nullptr},
        CasVersion{"Suffixe", version("2.0.1-beta"), "Nouvelle version disponible : 2.0.1-beta — "},
        CasVersion{"QuatreNombres", version("2.0.0.1"), nullptr},
        CasVersion{"EspaceDevant", version(" 2.1.0"), "Nouvelle version disponible :  2.1.0 — "},
        CasVersion{"EspaceAvantLePoint", version("2 .1"), nullptr},
        CasVersion{"SignePlus", version("+3"), "Nouvelle version disponible : +3 — "},
        CasVersion{"Negative", version("-3.0.0"), nullptr},
        CasVersion{"MineureNegative", version("2.-1.5"), nullptr},
        // Far beyond an int: read as very large, never overflowing.
        CasVersion{"MajeureEnorme", version(neufs(20) + ".0.0"),
                   "Nouvelle version disponible : 99999999999999999999.0.0 — "},
        CasVersion{"CorrectifEnorme", version("2.0." + neufs(20)),
                   "Nouvelle version disponible : 2.0.99999999999999999999 — "},
        CasVersion{"NegativeEnorme", version("-" + neufs(20)), nullptr},
        CasVersion{"Notes", json(200, R"({"version":"2.1.0","notes":"Correctifs d’envoi"})"),
                   "Nouvelle version disponible : 2.1.0 — Correctifs d’envoi"},
        CasVersion{"NotesNulles", json(200, R"({"version":"2.1.0","notes":null})"),
                   "Nouvelle version disponible : 2.1.0 — "},
        CasVersion{"NotesVides", json(200, R"({"version":"2.1.0","notes":""})"),
                   "Nouvelle version disponible : 2.1.0 — "},
        CasVersion{"NotesNonTexte", json(200, R"({"version":"2.1.0","notes":[1]})"),
                   "Nouvelle version disponible : 2.1.0 — "},
        CasVersion{"VersionNombre", json(200, R"({"version":3})"), nullptr},
        CasVersion{"VersionNulle", json(200, R"({"version":null})"), nullptr},
        CasVersion{"SansVersion", json(200, R"({"windows":"https://dl.corvane.me/x.exe"})"),
                   nullptr},
        CasVersion{"Statut500", json(500, R"({"version":"3.0.0"})"), nullptr},
        CasVersion{"Tableau", json(200, R"([{"version":"3.0.0"}])"), nullptr},
        CasVersion{"PasDuJson", Reponse{.corps = "3.0.0"}, nullptr}),
    [](const testing::TestParamInfo<CasVersion> &i) { return std::string(i.param.nom); });

// Sixty digits fit no built-in integer type, yet the text is short enough to be read; the 65
// digits of the next test are not.
TEST_F(Banniere, UnNombreEnormeDansUneVersionCourteOuvreLaBanniere) {
    demarrer(version(neufs(60)));
    EXPECT_TRUE(montre());
    EXPECT_EQ(texte_bandeau(), "Nouvelle version disponible : " + neufs(60) + " — ");
}

// A text no release would carry is no newer version, and reading it costs next to nothing.
TEST_F(Banniere, UneVersionDemesureeNOuvreRien) {
    fenetre_creer();
    // The first three are refused for their length, from 65 characters to over four million. The
    // last has only 17 characters but nine numbers, so length alone cannot be the reason. All
    // elements must be std::string for the list to have one type.
    for (const std::string &v : {"3" + std::string(1024 * 1024, '.'), "2.0.1" + neufs(4 << 20),
                                 neufs(65), std::string("3.0.0.0.0.0.0.0.0")}) {
        const std::string corps = R"({"version":")" + v + R"("})";
        // Builds the answer directly from status and body, without the service, and hands it to
        // the same handler the real request ends in.
        auto r = api_reponse_lire(POINT_VERSION, 200, corps.data(), corps.size());
        version_recue(r.get(), &fen());
        // The size is printed instead of the text, which can run to megabytes.
        EXPECT_EQ(fen().maj_url, nullptr) << v.size() << " bytes";
    }
    // Through the engine as well, the window built at the first activation.
    gtk_widget_destroy(fen().fenetre);
    demarrer(version("3" + std::string(1024 * 1024, '.')));
    EXPECT_FALSE(montre());
    EXPECT_EQ(texte_bandeau(), "");
}

TEST_F(Banniere, DesNotesSansFinSontMontreesJusquAUneBorne) {
    const std::string notes(100000, 'n');
    demarrer(json(200, R"({"version":"2.1.0","notes":")" + notes + R"("})"));
    ASSERT_TRUE(montre());
    std::string t = texte_bandeau();
    // The run of n shows that long notes are cut, not dropped.
    EXPECT_TRUE(g_str_has_prefix(t.c_str(), "Nouvelle version disponible : 2.1.0 — nnnn")) << t;
    EXPECT_TRUE(g_str_has_suffix(t.c_str(), "…"));
    // Counted in characters, not bytes, since the dash and the ellipsis take three bytes each in
    // UTF-8. The 100000 letters uncut would far exceed this 4000.
    EXPECT_LE(g_utf8_strlen(t.c_str(), -1), 2 * 2000);
    int largeur = 0, hauteur = 0;
    // The first value returned is the minimum width. Asking the height for that width covers the
    // narrowest layout, where wrapped text stands tallest.
    gtk_widget_get_preferred_width(fen().fenetre, &largeur, nullptr);
    gtk_widget_get_preferred_height_for_width(fen().fenetre, largeur, &hauteur, nullptr);
    EXPECT_LT(largeur, 32767);
    EXPECT_LT(hauteur, 32767);
}

struct CasAdresse {
    const char *nom;
    const char *windows; // the member as JSON text, or null when absent
    std::string ouverte;
};
void PrintTo(const CasAdresse &c, std::ostream *os) {
    *os << c.nom;
}

class Adresses : public Banniere, public testing::WithParamInterface<CasAdresse> {};

TEST_P(Adresses, TelechargerOuvreLAdresseWebOuLaPageDuLogiciel) {
    const CasAdresse &c = GetParam();
    // The object is left open so that the member can be added or omitted: "Nombre" gives
    // {"version":"2.1.0","windows":42}, "Absente" just the version.
    std::string corps = R"({"version":"2.1.0")";
    if (c.windows) corps += std::string(R"(,"windows":)") + c.windows;
    demarrer(corps + "}");
    ASSERT_TRUE(montre());
    // Looked up by its handler, so the test does not depend on the label's wording.
    GtkWidget *telecharger = bouton_de(fen().bandeau, on_telecharger);
    ASSERT_NE(telecharger, nullptr);
    gtk_button_clicked(GTK_BUTTON(telecharger));
    ASSERT_TRUE(attendre_uris(1));
    // Comparing the whole list also proves that the click opened one address and no other.
    EXPECT_EQ(uris_ouvertes(), std::vector<std::string>{c.ouverte});
    // The banner stays, the client downloads nothing itself.
    EXPECT_TRUE(montre());
    EXPECT_EQ(service.requetes().size(), 1u);
}

// Only http and https addresses go through, unchanged, port and query included. Escapes such as
// \r\n stand in raw strings, so it is the JSON parser that turns them into real control
// characters. "Script" needs the j delimiter because its text contains the sequence that would end
// a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Windows, Adresses,
    testing::Values(
        CasAdresse{"Https", R"("https://dl.corvane.me/CorvanePro-2.1.0.exe")",
                   "https://dl.corvane.me/CorvanePro-2.1.0.exe"},
        CasAdresse{"Http", R"("http://127.0.0.1:9/setup.exe?v=2.1.0")",
                   "http://127.0.0.1:9/setup.exe?v=2.1.0"},
        CasAdresse{"Absente", nullptr, LOGICIEL}, CasAdresse{"Nulle", "null", LOGICIEL},
        CasAdresse{"Nombre", "42", LOGICIEL}, CasAdresse{"Vide", R"("")", LOGICIEL},
        CasAdresse{"Fichier", R"("file:///etc/passwd")", LOGICIEL},
        CasAdresse{"Ftp", R"("ftp://dl.corvane.me/x.exe")", LOGICIEL},
        CasAdresse{"Script", R"j("javascript:alert(1)")j", LOGICIEL},
        CasAdresse{"Relative", R"("/telechargement/x.exe")", LOGICIEL},
        CasAdresse{"Commande", R"("--help")", LOGICIEL},
        // Whatever follows a line break or a blank would reach the handler too.
        CasAdresse{"RetourALaLigne", R"("https://dl.corvane.me/x.exe\r\nX-Autre: 1")", LOGICIEL},
        CasAdresse{"Espace", R"("https://dl.corvane.me/x.exe --help")", LOGICIEL},
        CasAdresse{"Tabulation", R"("https://dl.corvane.me/\tx.exe")", LOGICIEL},
        CasAdresse{"Echappement", R"("https://dl.corvane.me/\u001b[2Jx.exe")", LOGICIEL}),
    [](const testing::TestParamInfo<CasAdresse> &i) { return std::string(i.param.nom); });

TEST_F(Banniere, PlusTardLaCacheEtLaGardeConnue) {
    demarrer(R"({"version":"2.1.0","windows":"https://dl.corvane.me/x.exe"})");
    ASSERT_TRUE(montre());
    gtk_button_clicked(GTK_BUTTON(bouton_de(fen().bandeau, on_fermer_bandeau)));
    EXPECT_FALSE(montre());
    EXPECT_STREQ(fen().maj_url, "https://dl.corvane.me/x.exe");
    // Lets pending events run first, so that a request or an opening triggered by the click would
    // show in the checks that follow.
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_TRUE(uris_ouvertes().empty());
    EXPECT_EQ(service.requetes().size(), 1u);
}

TEST_F(Banniere, UnChangementDeLangueLaRemontreAvecSonTexteDansLaNouvelleLangue) {
    demarrer(R"({"version":"2.1.0","notes":"Correctifs","windows":"https://dl.corvane.me/x.exe"})");
    ASSERT_TRUE(montre());
    // Shown while the language changes.
    ASSERT_TRUE(langue_choisir("connexion", "es"));
    EXPECT_TRUE(montre());
    // Only the sentence is translated; the notes come from the service and stay as received.
    EXPECT_EQ(texte_bandeau(), "Nueva versión disponible: 2.1.0 — Correctifs");
    EXPECT_EQ(texte(bouton_de(fen().bandeau, on_fermer_bandeau)), T("Plus tard"));
    // Guards the line above, which would also hold if the text had no Spanish translation.
    EXPECT_STRNE(T("Plus tard"), "Plus tard");

    // Hidden with "Plus tard": the next rebuild shows it again all the same.
    gtk_button_clicked(GTK_BUTTON(bouton_de(fen().bandeau, on_fermer_bandeau)));
    ASSERT_FALSE(montre());
    ASSERT_TRUE(langue_choisir("connexion", "en"));
    EXPECT_TRUE(montre());
    EXPECT_EQ(texte_bandeau(), "New version available: 2.1.0 — Correctifs");
    // The address has survived two rebuilds and a dismissal.
    gtk_button_clicked(GTK_BUTTON(bouton_de(fen().bandeau, on_telecharger)));
    ASSERT_TRUE(attendre_uris(1));
    EXPECT_EQ(uris_ouvertes(), std::vector<std::string>{"https://dl.corvane.me/x.exe"});
    // Asked once per start, never again at a rebuild.
    EXPECT_EQ(service.requetes().size(), 1u);
}

// Order matters here: the window exists but has no content when the answer arrives, so the handler
// can only record it in the Fenetre. Filling the window must then pick it up.
TEST_F(Banniere, UneReponseArriveeAvantLeContenuEstMontreeParLaConstruction) {
    Fenetre &f = fenetre_creer();
    const std::string corps = R"({"version":"2.0.1","notes":"n"})";
    auto r = api_reponse_lire(POINT_VERSION, 200, corps.data(), corps.size());
    version_recue(r.get(), &f);
    EXPECT_STREQ(f.maj_url, LOGICIEL.c_str());
    fenetre_remplir(f);
    EXPECT_TRUE(montre());
    EXPECT_EQ(texte_bandeau(), "Nouvelle version disponible : 2.0.1 — n");
}

TEST_F(Banniere, UneNouvelleReponseRemplaceLAdresse) {
    demarrer(R"({"version":"2.1.0","windows":"https://dl.corvane.me/a.exe"})");
    const std::string corps = R"({"version":"2.2.0"})";
    auto r = api_reponse_lire(POINT_VERSION, 200, corps.data(), corps.size());
    version_recue(r.get(), &fen());
    // The second answer has no "windows" member: a.exe must give way to the software page, not
    // linger beside version 2.2.0.
    EXPECT_STREQ(fen().maj_url, LOGICIEL.c_str());
    EXPECT_EQ(texte_bandeau(), "Nouvelle version disponible : 2.2.0 — ");
}

} // namespace
