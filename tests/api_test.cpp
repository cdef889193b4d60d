// The request engine against a real service on 127.0.0.1.
#include "api/api.h"
#include "api/protocole.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <json-glib/json-glib.h>

#include <csignal>
#include <cstring>

#include <optional>
#include <string>
#include <vector>

namespace {

// What the callback of one request saw.
struct Resultat {
    // Zero means still waiting: recu and tous_recus poll this count, and remis_une_fois then wants
    // exactly 1, so a second delivery shows up as 2.
    int appels = 0;
    // Starts at -1 because 0 is a real outcome, the status of a transfer that failed. A test that
    // expects 0 therefore cannot pass on a Resultat that no callback has filled.
    long status = -1;
    std::optional<std::string> erreur;
    std::optional<std::string> message; // the body's "message" as read, "" when it has none;
                                        // nullopt when nothing was read (no object)
    GThread *fil = nullptr;
    Echec echec = Echec::aucun;
};

// The callback given to most requests, with the Resultat to fill as its user data. It copies the
// texts into strings of its own, so the tests can read them after the Response is out of reach,
// and it notes the thread it ran on for remis_une_fois.
void noter(Response *r, gpointer p) {
    auto *res = static_cast<Resultat *>(p);
    res->appels++;
    res->status = r->status;
    res->fil = g_thread_self();
    res->echec = api_echec(r);
    if (r->error) res->erreur = r->error;
    if (r->objet) res->message = r->message ? *r->message : "";
}

// The lambda holds the result by reference, since the callback changes it during the wait; a copy
// would show 0 calls for ever.
bool recu(const Resultat &r) {
    return attendre([&r] { return r.appels > 0; });
}

// Waits for the slowest of several requests running at once, in whatever order they end. The
// vector must keep its size from the first request on, because each callback holds the address of
// one element.
bool tous_recus(const std::vector<Resultat> &resultats) {
    return attendre([&] {
        for (const Resultat &r : resultats)
            if (r.appels == 0) return false;
        return true;
    });
}

// Once every answer is delivered and the loop is idle: the callback ran exactly once, on
// this thread.
void remis_une_fois(const Resultat &r) {
    // This waits for the answers to all requests, not only the one behind r. A failed ASSERT
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 0; }));
    // The count at 0 does not prove that nothing is left in the loop. Running what remains gives a
    // second, unwanted delivery the chance to raise appels before it is compared with 1.
    vider_boucle();
    EXPECT_EQ(r.appels, 1);
    EXPECT_EQ(r.fil, g_thread_self());
}

// Our headers in the order sent; libcurl's multipart type is cut before its boundary.
std::vector<std::string> nos_entetes(const Requete &r) {
    // The outer loop follows the received headers, so the result keeps their order and shows a
    // repeated header twice. Names are matched without regard to case but kept as received, so a
    // comparison also checks their spelling. Other headers, such as User-Agent, are left out.
    std::vector<std::string> v;
    for (const auto &[nom, valeur] : r.entetes) {
        for (const char *n : {"Accept", "Content-Type", "X-Locale", "Authorization"}) {
            if (g_ascii_strcasecmp(nom.c_str(), n) != 0) continue;
            bool type = g_ascii_strcasecmp(n, "Content-Type") == 0;
            // For "multipart/form-data; boundary=x" the cut leaves "multipart/form-data". With no
            // semicolon, find gives npos and substr keeps the whole value, as for
            // "application/json".
            v.push_back(nom + ": " + (type ? valeur.substr(0, valeur.find(';')) : valeur));
        }
    }
    return v;
}

// Gives each test its own service and an engine pointed at it. As a member, the service exists
// before SetUp asks for its address and is destroyed only after TearDown has called api_cleanup.
class Api : public testing::Test {
  protected:
    void SetUp() override { api_init(service.base_url().c_str()); }
    void TearDown() override { api_cleanup(); }
    ServiceTest service;
};

TEST_F(Api, EntetesSelonLeGenreLeJetonEtLaLangue) {
    struct Cas {
        int genre;
        const char *jeton;
        const char *langue; // null: api_set_locale not called yet
    };
    std::vector<Cas> cas;
    // Language is the outer loop so that the nine cases without one run first: once api_set_locale
    // has been called, nothing here takes it back. With 3 kinds and 3 tokens that makes 18 cases,
    // the locale being set from index 9 on. The cast gives both list elements the same type, which
    // the loop needs.
    for (const char *langue : {static_cast<const char *>(nullptr), "ar"})
        for (int genre : {JOB_GET, JOB_POST_JSON, JOB_POST_DEVIS})
            for (const char *jeton : {static_cast<const char *>(nullptr), "", "jeton-42"})
                cas.push_back({genre, jeton, langue});

    // Sized once, before any request starts, because each request keeps a pointer to its element
    // until its answer arrives.
    std::vector<Resultat> resultats(cas.size());
    std::vector<std::string> chemins;
    for (size_t i = 0; i < cas.size(); i++) {
        if (cas[i].langue) api_set_locale(cas[i].langue);
        const Porteur porteur{cas[i].jeton, nullptr};
        std::string chemin = "/cas/" + std::to_string(i);
        if (cas[i].genre == JOB_GET) {
            api_get_async(porteur, chemin.c_str(), noter, &resultats[i]);
        } else if (cas[i].genre == JOB_POST_JSON) {
            api_post_json_async(porteur, chemin.c_str(), "{}", noter, &resultats[i]);
        } else {
            // The quote request builds its own path from the offer id, so this string is only for
            // finding the request later. Case 6, the first of this kind, is looked up as
            // "/offres/6/devis".
            chemin = "/offres/" + std::to_string(i) + "/devis";
            api_post_devis_async(porteur, static_cast<gint64>(i), {"1", "2", "3", "4", ""}, noter,
                                 &resultats[i]);
        }
        chemins.push_back(chemin);
    }
    ASSERT_TRUE(tous_recus(resultats));

    for (size_t i = 0; i < cas.size(); i++) {
        const Cas &c = cas[i];
        SCOPED_TRACE(testing::Message()
                     << "genre " << c.genre << ", jeton " << (c.jeton ? c.jeton : "(null)")
                     << ", langue " << (c.langue ? c.langue : "(null)"));
        std::optional<Requete> r = service.requete(chemins[i]);
        ASSERT_TRUE(r);
        // Built in the order the headers must arrive: Accept, the JSON type, X-Locale,
        // Authorization, then the multipart type, which comes last. Comparing whole vectors also
        // catches a header that should not be there, such as a Content-Type on a GET.
        std::vector<std::string> attendu = {"Accept: application/json"};
        if (c.genre == JOB_POST_JSON) attendu.push_back("Content-Type: application/json");
        attendu.push_back(std::string("X-Locale: ") + (c.langue ? c.langue : "fr"));
        // Only a null token drops the header. An empty one still sends it, with nothing after
        // "Bearer ".
        if (c.jeton) attendu.push_back(std::string("Authorization: Bearer ") + c.jeton);
        if (c.genre == JOB_POST_DEVIS) attendu.push_back("Content-Type: multipart/form-data");
        EXPECT_EQ(nos_entetes(*r), attendu);
        EXPECT_STREQ(header(*r, "User-Agent"), "CorvanePro/2.0.0");
        EXPECT_EQ(r->methode, c.genre == JOB_GET ? "GET" : "POST");
        EXPECT_EQ(resultats[i].status, 404); // the service's default answer
    }
}

// A request counts as delivered only once its callback has returned, and a request that the
// callback starts is counted before that: the count never touches 0 in between.
TEST_F(Api, UneRequeteEstRemiseQuandSonRappelARetourne) {
    struct Vu {
        // Both start at -1, a value no count can take, so the wait below can tell that the
        // callback has run.
        int pendant = -1, apres_relance = -1;
    } vu;
    EXPECT_EQ(api_reponses_attendues(), 0);
    api_get_async(
        {}, "/premiere",
        [](Response *, gpointer p) {
            auto *v = static_cast<Vu *>(p);
            v->pendant = api_reponses_attendues();
            api_get_async({}, "/relance", nullptr, nullptr);
            v->apres_relance = api_reponses_attendues();
        },
        &vu);
    // The request counts from the moment it is started, before the loop has run. The whole
    // sequence is 1 here, 1 inside the callback, 2 once "/relance" is started, 1 when the callback
    // has returned, and 0 at the end.
    EXPECT_EQ(api_reponses_attendues(), 1);
    ASSERT_TRUE(attendre([&] { return vu.pendant >= 0; }));
    EXPECT_EQ(vu.pendant, 1);
    EXPECT_EQ(vu.apres_relance, 2);
    EXPECT_EQ(api_reponses_attendues(), 1);
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 0; }));
    // "/relance" was started with a null callback, yet it was counted and waited for like the
    // other.
    ASSERT_EQ(service.requetes().size(), 2u);
    EXPECT_EQ(service.requetes()[1].chemin, "/relance");
}

// Sign-out starts POST "/logout" without a callback and clears the token right after.
TEST_F(Api, LeJetonEtLaLangueSontFigesAuDepart) {
    // A writable array, so that the token can be altered right after the call. If the engine kept
    // the pointer instead of the text, the header could read "Bearer Ancien".
    char jeton[] = "ancien";
    api_set_locale("en");
    api_post_json_async({jeton, nullptr}, "/logout", nullptr, nullptr, nullptr);
    jeton[0] = 'A';
    api_set_locale("tr");
    Resultat apres;
    api_get_async({}, "/apres", noter, &apres);
    ASSERT_TRUE(recu(apres));
    // "/logout" has no callback to report on it, and the two requests run independently, so the
    // answer to "/apres" does not prove that "/logout" has reached the service. Its headers can be
    // read only after this wait.
    ASSERT_TRUE(service.attendre_requetes(2));
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 0; }));

    std::optional<Requete> logout = service.requete("/logout");
    ASSERT_TRUE(logout);
    EXPECT_STREQ(header(*logout, "Authorization"), "Bearer ancien");
    EXPECT_STREQ(header(*logout, "X-Locale"), "en");
    std::optional<Requete> r = service.requete("/apres");
    ASSERT_TRUE(r);
    EXPECT_EQ(header(*r, "Authorization"), nullptr);
    EXPECT_STREQ(header(*r, "X-Locale"), "tr");
}

TEST_F(Api, CorpsJson) {
    Resultat nul, texte;
    // A null body is sent as an empty JSON object, still with the JSON content type. The second
    // body must arrive byte for byte, its UTF-8 accent included.
    api_post_json_async({}, "/nul", nullptr, noter, &nul);
    api_post_json_async({}, "/texte", R"({"email":"é@x.fr","n":[1,2]})", noter, &texte);
    ASSERT_TRUE(recu(nul));
    ASSERT_TRUE(recu(texte));

    std::optional<Requete> r = service.requete("/nul");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->corps, "{}");
    EXPECT_STREQ(header(*r, "Content-Type"), "application/json");
    r = service.requete("/texte");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->corps, R"({"email":"é@x.fr","n":[1,2]})");
}

// The path is appended to the base as it stands: a base ending in "/" gives a double slash, and a
// base with a path of its own keeps it. The lookup uses the full target, query included.
TEST_F(Api, UrlEnConcatenationSimple) {
    struct {
        std::string base;
        const char *chemin;
        const char *vu;
    } cas[] = {
        {service.base_url() + "/", "/version", "//version"},
        {service.base_url() + "/api/v1", "/offres?page=2", "/api/v1/offres?page=2"},
    };
    for (const auto &c : cas) {
        // Called again over the fixture's own api_init, with no cleanup in between: the new base
        // must apply to the next request.
        api_init(c.base.c_str());
        Resultat r;
        api_get_async({}, c.chemin, noter, &r);
        ASSERT_TRUE(recu(r));
        EXPECT_TRUE(service.requete(c.vu)) << c.base << " + " << c.chemin;
    }
}

TEST_F(Api, FormulaireDuDevis) {
    // Bytes that a text-only or NUL-terminated copy would damage.
    const std::string octets("%PDF-1.4\n\0\x01\xff\r\n--fin\r\n", 21);
    // The 21 bytes are counted by hand because a plain C string would stop at the NUL, after 9.
    // The same bytes go into both files, and only the last component of the path is expected as
    // the part's file name.
    const std::string pdf = ecrire_fichier("devis-42.pdf", octets);
    // As French artisans name their folders and files.
    const std::string dossier = dossier_test() + "/Devis été";
    ASSERT_EQ(g_mkdir(dossier.c_str(), 0700), 0);
    const std::string accentue = dossier + "/devis-rénovation.pdf";
    ASSERT_TRUE(
        g_file_set_contents(accentue.c_str(), octets.data(), gssize(octets.size()), nullptr));
    // What an empty form must send: the four text fields are there even without a value, while the
    // pdf part is absent when no path was given. The vectors are compared whole, so the order of
    // the parts counts too.
    const std::vector<Partie> vides = {{"montant_ttc", "", "", ""},
                                       {"demarrage", "", "", ""},
                                       {"duree", "", "", ""},
                                       {"message", "", "", ""}};
    struct Cas {
        // One case uses 5000000001, which does not fit in 32 bits: an id narrowed on its way to
        // the URL would give another path, and the lookup would find nothing.
        gint64 offre;
        DevisSaisi saisie;
        std::vector<Partie> parties;
    } cas[] = {
        {2, {}, vides},
        {5000000001,
         {"1 250,00", "sous 2 semaines", "5 jours", "Matériaux compris…\r\nMerci", pdf},
         {{"montant_ttc", "", "", "1 250,00"},
          {"demarrage", "", "", "sous 2 semaines"},
          {"duree", "", "", "5 jours"},
          {"message", "", "", "Matériaux compris…\r\nMerci"},
          {"pdf", "devis-42.pdf", "application/pdf", octets}}},
        {7,
         {"1", "2", "3", "4", accentue},
         {{"montant_ttc", "", "", "1"},
          {"demarrage", "", "", "2"},
          {"duree", "", "", "3"},
          {"message", "", "", "4"},
          {"pdf", "devis-rénovation.pdf", "application/pdf", octets}}},
    };
    std::vector<Resultat> resultats(std::size(cas));
    for (size_t i = 0; i < std::size(cas); i++) {
        const Cas &c = cas[i];
        api_post_devis_async({}, c.offre, c.saisie, noter, &resultats[i]);
    }
    for (size_t i = 0; i < std::size(cas); i++) {
        SCOPED_TRACE(cas[i].offre);
        ASSERT_TRUE(recu(resultats[i]));
        remis_une_fois(resultats[i]);
        EXPECT_EQ(resultats[i].erreur, std::nullopt);
        std::optional<Requete> r =
            service.requete("/offres/" + std::to_string(cas[i].offre) + "/devis");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->parties, cas[i].parties);
    }
}

TEST_F(Api, UnPdfIlisibleFaitEchouerLEnvoi) {
    // A directory with a file's name: the path exists but cannot be read as a file. With the
    // absent path beside it, both ways of being unreadable must end in the same read error.
    const std::string dossier = dossier_test() + "/un-dossier.pdf";
    ASSERT_EQ(g_mkdir(dossier.c_str(), 0700), 0);
    for (const std::string &pdf : {dossier_test() + "/absent.pdf", dossier}) {
        SCOPED_TRACE(pdf);
        Resultat r;
        api_post_devis_async({}, 3, {"1", "2", "3", "4", pdf}, noter, &r);
        ASSERT_TRUE(recu(r));
        remis_une_fois(r);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.erreur, curl_easy_strerror(CURLE_READ_ERROR));
        EXPECT_EQ(r.message, std::nullopt);
    }
    // Nothing is sent without its file.
    EXPECT_FALSE(service.requete("/offres/3/devis"));
}

TEST_F(Api, ReponsesDuService) {
    Reponse tronquee = json(200, R"({"offres":[1,2,3,4,5,6,7,8]})");
    // The service announces 200, but a body that stops early makes the transfer fail. The expected
    // status is then 0 with an error, not the 200 already received.
    tronquee.couper_corps = true;
    struct Cas {
        const char *chemin;
        Reponse reponse;
        long status;
        std::optional<std::string> message;
        // True only when the transfer itself failed. A 302, 401 or 502, or a body that is not
        // JSON, is still a complete answer: it keeps its status and sets no error.
        bool erreur;
    } cas[] = {
        {"/redirection", {.status = 302, .entetes = {{"Location", "/ailleurs"}}}, 302, {}, false},
        {"/vide", {.status = 200}, 200, {}, false},
        {"/html",
         {.status = 502,
          .corps = "<html><body>Bad gateway</body></html>",
          .entetes = {{"Content-Type", "text/html"}}},
         502,
         {},
         false},
        {"/pas-json", json(200, R"({"a":)"), 200, {}, false},
        {"/refus", json(401, R"({"message":"Non"})"), 401, "Non", false},
        // Parsed, but nothing is read from a root that is not an object.
        {"/tableau", json(200, "[1,2]"), 200, {}, false},
        {"/tronquee", tronquee, 0, {}, true},
        // Too deep for the parser's recursion: an answer that is not JSON, the process alive.
        {"/profonde", json(200, std::string(100000, '[')), 200, {}, false},
        {"/profonde-dans-un-membre",
         json(200, R"({"valide":true,"offres":)" + std::string(100000, '[') + "]}"),
         200,
         {},
         false},
    };
    std::vector<Resultat> resultats(std::size(cas));
    for (size_t i = 0; i < std::size(cas); i++) {
        // The answer must be in place before the request leaves, or the service would give its
        // default 404.
        service.repondre("GET", cas[i].chemin, cas[i].reponse);
        api_get_async({}, cas[i].chemin, noter, &resultats[i]);
    }
    for (size_t i = 0; i < std::size(cas); i++) {
        SCOPED_TRACE(cas[i].chemin);
        ASSERT_TRUE(recu(resultats[i]));
        remis_une_fois(resultats[i]);
        EXPECT_EQ(resultats[i].status, cas[i].status);
        EXPECT_EQ(resultats[i].message, cas[i].message);
        EXPECT_EQ(resultats[i].erreur.has_value(), cas[i].erreur);
    }
    EXPECT_FALSE(service.requete("/ailleurs")); // the redirect was not followed
}

// However long the body, the engine keeps at most API_CORPS_MAX bytes of it.
TEST_F(Api, UnCorpsTropGrandFaitEchouerLeTransfert) {
    Reponse sans_fin = json(200, "[" + std::string(64 * 1024, ' '));
    sans_fin.sans_fin = true;
    // The text around it, {"message":" and "}, takes 12 + 2 = 14 bytes, so the last body is
    // exactly API_CORPS_MAX long and must still be read whole. The case before it is one byte
    // over.
    const std::string texte(API_CORPS_MAX - 14, 'a');
    struct Cas {
        const char *chemin;
        Reponse reponse;
        long status;
    } cas[] = {
        {"/sans-fin", sans_fin, 0},
        {"/annonce-trop-grande", json(200, std::string(API_CORPS_MAX + 1, ' ')), 0},
        {"/a-la-borne", json(200, R"({"message":")" + texte + R"("})"), 200},
    };
    std::vector<Resultat> resultats(std::size(cas));
    for (size_t i = 0; i < std::size(cas); i++) {
        service.repondre("GET", cas[i].chemin, cas[i].reponse);
        api_get_async({}, cas[i].chemin, noter, &resultats[i]);
    }
    for (size_t i = 0; i < std::size(cas); i++) {
        SCOPED_TRACE(cas[i].chemin);
        ASSERT_TRUE(recu(resultats[i]));
        EXPECT_EQ(resultats[i].status, cas[i].status);
        if (cas[i].status == 0) {
            // A body that never ends and one whose size is too large by a single byte fail with
            // the same error, and nothing of what had arrived is read as a message.
            EXPECT_EQ(resultats[i].erreur, curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));
            EXPECT_FALSE(resultats[i].message);
        } else {
            EXPECT_EQ(resultats[i].message, texte);
        }
    }
}

TEST_F(Api, UnJetonQuUnEnteteNePeutPorterNEstPasEnvoye) {
    // Each holds something a header value cannot carry, or is one character over API_JETON_MAX.
    // The third needs its explicit length to keep the NUL, but c_str() then hands the engine only
    // "a", which is a valid token.
    const std::string jetons[] = {"a\r\nX-Forge: 1", "a\nb", std::string("a\0b", 3),
                                  std::string(API_JETON_MAX + 1, 'j'), "a\x7f"};
    for (size_t i = 0; i < std::size(jetons); i++) {
        // The path is a temporary string that dies at the end of this statement, so the engine has
        // to take its own copy before it returns.
        api_get_async({jetons[i].c_str(), nullptr}, ("/jeton/" + std::to_string(i)).c_str(),
                      nullptr, nullptr);
    }
    const std::string borne(API_JETON_MAX, 'j');
    api_get_async({borne.c_str(), nullptr}, "/jeton/a-la-borne", nullptr, nullptr);
    // A refused token does not stop its request, which leaves without Authorization. All five are
    // therefore expected here, plus the one at the limit.
    ASSERT_TRUE(service.attendre_requetes(std::size(jetons) + 1));
    for (const Requete &r : service.requetes()) {
        SCOPED_TRACE(r.chemin);
        // A line break inside a value would end the header and begin another one named X-Forge.
        // Its absence shows that the token was left out whole, not sent in pieces.
        EXPECT_EQ(header(r, "X-Forge"), nullptr);
        const char *auth = header(r, "Authorization");
        if (r.chemin == "/jeton/a-la-borne")
            EXPECT_EQ(auth, "Bearer " + std::string(API_JETON_MAX, 'j'));
        else if (r.chemin == "/jeton/2")
            EXPECT_STREQ(auth, "Bearer a"); // a C string ends at its NUL
        else
            EXPECT_EQ(auth, nullptr);
    }
}

// The body is checked before json-glib, whose parser, copy and free all recurse.
TEST(ApiJson, ProfondeurValeursEtEntiersHors64Bits) {
    // A depth of 2 gives "[[]]" here and {"a":{"a":1}} with the function below. Both shapes must
    // be read at API_PROFONDEUR_MAX and refused one level deeper.
    auto imbrique = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    auto objets = [](int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += R"({"a":)";
        return s + "1" + std::string(n, '}');
    };
    // Left open on purpose, with exactly API_VALEURS_MAX zeros in it. Closed with "]" it is still
    // read; closed with ",0]" it has one value too many and gives no document.
    std::string zeros = "[0";
    for (size_t i = 1; i < API_VALEURS_MAX; i++)
        zeros += ",0";
    struct Cas {
        std::string corps;
        std::optional<std::string> lu; // written back, or nullopt for no document
    } cas[] = {
        {imbrique(API_PROFONDEUR_MAX), imbrique(API_PROFONDEUR_MAX)},
        {imbrique(API_PROFONDEUR_MAX + 1), std::nullopt},
        {objets(API_PROFONDEUR_MAX), objets(API_PROFONDEUR_MAX)},
        {objets(API_PROFONDEUR_MAX + 1), std::nullopt},
        {std::string(100000, '['), std::nullopt},
        {std::string(100000, '{'), std::nullopt},
        // Brackets inside strings, escaped quotes and backslashes do not count.
        {R"([")" + std::string(100000, '[') + R"("])",
         R"([")" + std::string(100000, '[') + R"("])"},
        {R"(["\"[[[[", "a\\", [1]])", R"(["\"[[[[","a\\",[1]])"},
        {zeros + "]", zeros + "]"},
        {zeros + ",0]", std::nullopt},
        {"[12", std::nullopt},
        {"", std::nullopt},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.corps.substr(0, 80));
        // Pointer and length are passed, so the empty body is a length of 0. What was read is
        // written back in compact form, which is why the spaces of one input are missing from its
        // expected text.
        g_autoptr(JsonNode) n = api_json_lire(c.corps.data(), c.corps.size());
        std::optional<std::string> lu;
        if (n) {
            g_autofree char *texte = json_to_string(n, FALSE);
            lu = texte;
        }
        EXPECT_EQ(lu, c.lu);
    }

    // json-glib wraps integers beyond 64 bits; they read as doubles, so that no reader
    // takes them for another id.
    struct Nombre {
        const char *corps;
        GType type;
        // Compared only for G_TYPE_INT64; in the other rows the 0 just fills the place.
        gint64 valeur;
    } nombres[] = {
        {"[9223372036854775807]", G_TYPE_INT64, G_MAXINT64},
        {"[-9223372036854775808]", G_TYPE_INT64, G_MININT64},
        {"[0000000000000000000000001]", G_TYPE_INT64, 1},
        {"[9223372036854775808]", G_TYPE_DOUBLE, 0},
        {"[-9223372036854775809]", G_TYPE_DOUBLE, 0},
        {"[18446744073709551616]", G_TYPE_DOUBLE, 0},
        {"[99999999999999999999999999]", G_TYPE_DOUBLE, 0},
        {"[1.5e99999999999999999999]", G_TYPE_DOUBLE, 0},
        {R"(["99999999999999999999999999"])", G_TYPE_STRING, 0},
    };
    // The first two rows are the ends of the 64-bit range, and the doubles include the values one
    // step beyond each. 18446744073709551616 is 2^64, which would wrap to 0. The value decides,
    // not the number of digits: a long run of leading zeros still reads as the integer 1.
    for (const Nombre &c : nombres) {
        SCOPED_TRACE(c.corps);
        g_autoptr(JsonNode) n = api_json_lire(c.corps, strlen(c.corps));
        ASSERT_TRUE(n && JSON_NODE_HOLDS_ARRAY(n));
        // The element belongs to the array, so it is valid only while n lives, to the end of this
        // turn of the loop.
        JsonNode *e = json_array_get_element(json_node_get_array(n), 0);
        EXPECT_EQ(json_node_get_value_type(e), c.type);
        if (c.type == G_TYPE_INT64) {
            EXPECT_EQ(json_node_get_int(e), c.valeur);
        } else if (c.type == G_TYPE_STRING) {
            EXPECT_STREQ(json_node_get_string(e), "99999999999999999999999999");
        }
    }
}

// A script of successive answers, as the pages' first and second loads use.
TEST_F(Api, ReponsesSuccessivesSurLeMemeChemin) {
    service.repondre("GET", "/offres",
                     {json(200, R"({"message":"1"})"), json(500, R"({"message":"Panne"})")});
    // Two answers are scripted for three requests: the last one repeats once the list is used up.
    // Each request is waited for before the next starts, so the order is certain. The script is
    // set for "/offres" and also serves the path with a query.
    for (const char *attendu : {"1", "Panne", "Panne"}) {
        Resultat r;
        api_get_async({}, "/offres?n=1", noter, &r);
        ASSERT_TRUE(recu(r));
        EXPECT_EQ(r.message, attendu);
    }
    EXPECT_EQ(service.requetes().size(), 3u);
}

// Runs without the fixture, since it needs an address where nobody answers; it therefore calls
// api_init and api_cleanup itself.
TEST(ApiSansService, ConnexionRefusee) {
    api_init(adresse_refusee().c_str());
    Resultat r;
    api_get_async({}, "/version", noter, &r);
    ASSERT_TRUE(recu(r));
    remis_une_fois(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.erreur, curl_easy_strerror(CURLE_COULDNT_CONNECT));
    EXPECT_EQ(r.message, std::nullopt);
    api_cleanup();
}

TEST_F(Api, TroisRequetesEnMemeTemps) {
    const char *appels[] = {"/lent", "/rapide", "/moyen"};
    // Each answer carries its own path as its message, so one delivered to the wrong callback
    // would be recognised.
    auto corps = [](const char *chemin) { return std::string(R"({"message":")") + chemin + "\"}"; };
    std::vector<Resultat> resultats(std::size(appels));
    for (const char *chemin : appels) {
        Reponse r = json(200, corps(chemin));
        r.retenir = true;
        service.repondre("GET", chemin, r);
    }
    for (size_t i = 0; i < std::size(appels); i++)
        api_get_async({}, appels[i], noter, &resultats[i]);
    // All three must be held by the service at the same moment. An engine that ran them one after
    // the other would never get past the first, as none is released yet.
    ASSERT_TRUE(service.attendre_retenues(3));
    // They finish in another order than they started; each answer reaches its own callback.
    bool relache[std::size(appels)] = {};
    // Releases "/rapide", then "/moyen", then "/lent". After each step the released requests must
    // have had exactly one call and the others none.
    for (size_t i : {1, 2, 0}) {
        service.relacher(appels[i]);
        relache[i] = true;
        ASSERT_TRUE(recu(resultats[i])) << appels[i];
        for (size_t j = 0; j < std::size(appels); j++)
            EXPECT_EQ(resultats[j].appels, relache[j] ? 1 : 0) << appels[j];
    }

    for (size_t i = 0; i < std::size(appels); i++) {
        SCOPED_TRACE(appels[i]);
        remis_une_fois(resultats[i]);
        EXPECT_EQ(resultats[i].message, appels[i]);
    }
}

// The answer comes back in the context that was the thread's default when the request
// started, not in the process's global one.
TEST_F(Api, LeRappelArriveDansLeContexteDuDemarrage) {
    service.repondre("GET", "/me", json(200, R"({"message":"1"})"));
    Resultat r;
    GThread *demarreur = g_thread_new(
        "demarreur",
        [](gpointer p) -> gpointer {
            auto *res = static_cast<Resultat *>(p);
            g_autoptr(GMainContext) contexte = g_main_context_new();
            // This must come before the request starts, because the engine takes the thread's
            // default context at that moment. Pushed later, the answer would go elsewhere and the
            // loop below would not see it.
            g_main_context_push_thread_default(contexte);
            bool limite = false;
            // The loop below blocks until something happens in its context. This source wakes it
            // after 20 seconds, so a lost answer ends in a failed check instead of a thread that
            // is never joined.
            g_autoptr(GSource) garde = g_timeout_source_new_seconds(20);
            g_source_set_callback(
                garde,
                [](gpointer l) -> gboolean {
                    *static_cast<bool *>(l) = true;
                    return G_SOURCE_REMOVE;
                },
                &limite, nullptr);
            g_source_attach(garde, contexte);
            api_get_async({}, "/me", noter, res);
            while (res->appels == 0 && !limite)
                g_main_context_iteration(contexte, TRUE);
            // Dropping the reference alone would leave the source attached to the context.
            // Destroying it detaches it, whether or not it has fired, before limite goes out of
            // scope.
            g_source_destroy(garde);
            g_main_context_pop_thread_default(contexte);
            return nullptr;
        },
        &r);
    // Joining consumes a reference. The extra one keeps the pointer valid for the comparison with
    // r.fil, and the last line of the test gives it back. After the join, r can be read without a
    // lock.
    g_thread_join(g_thread_ref(demarreur));
    // Runs whatever may have been sent to this thread's loop: a delivery made there as well would
    // raise appels to 2.
    vider_boucle();
    EXPECT_EQ(r.appels, 1);
    EXPECT_EQ(r.fil, demarreur);
    EXPECT_EQ(r.message, "1");
    g_thread_unref(demarreur);
}

TEST(ApiFin, LeNettoyageAttendLaFinDesTransferts) {
    ServiceTest service;
    api_init(service.base_url().c_str());
    api_cleanup();
    EXPECT_FALSE(api_global_actif()); // nothing ran: released at once

    service.repondre("GET", "/lent", {.status = 200, .retenir = true});
    api_init(service.base_url().c_str());
    // Set up by the first transfer, on its worker, not before.
    EXPECT_FALSE(api_global_actif());
    api_get_async({}, "/lent", nullptr, nullptr);
    ASSERT_TRUE(service.attendre_retenues(1));
    EXPECT_TRUE(api_global_actif());
    api_cleanup();
    // api_cleanup has returned although the service still holds the answer: it does not block. The
    // transfer is still counted, and the global state has to stay because its worker is using it.
    EXPECT_EQ(api_transferts_en_cours(), 1);
    EXPECT_TRUE(api_global_actif());

    // The last transfer to end releases it, on its worker.
    service.relacher();
    // The release happens on the worker's thread, some time after the answer is let go, so it has
    // to be polled for.
    ASSERT_TRUE(attendre([] { return !api_global_actif(); }));
    EXPECT_EQ(api_transferts_en_cours(), 0);
}

// The same engine over a secure connection. "/me" always has a 200 ready, so a status of 0 can
// only come from the connection. The fixture leaves CORVANE_CA_BUNDLE alone: each test must set or
// clear it before its requests.
class ApiHttps : public testing::Test {
  protected:
    void SetUp() override {
        api_init(service.base_url().c_str());
        service.repondre("GET", "/me", json(200, R"({"message":"7"})"));
    }
    void TearDown() override { api_cleanup(); }
    Resultat me() {
        Resultat r;
        api_get_async({}, "/me", noter, &r);
        // An ASSERT cannot be used here, since it returns without a value and this function gives
        // back a Resultat.
        EXPECT_TRUE(recu(r));
        return r;
    }
    ServiceTest service{true};
};

TEST_F(ApiHttps, ConfianceDonneeParLeBundle) {
    g_setenv("CORVANE_CA_BUNDLE", service.ca().c_str(), TRUE);
    Resultat r = me();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.message, "7");
    EXPECT_EQ(r.erreur, std::nullopt);
}

TEST_F(ApiHttps, UnBundleSousUnDossierAccentue) {
    const std::string dossier = dossier_test() + "/Certificats été";
    ASSERT_EQ(g_mkdir(dossier.c_str(), 0700), 0);
    // The same bytes as the bundle that is known to work, under an accented path: if this test
    // alone fails, the path is the cause.
    const std::string ca = dossier + "/autorité.pem";
    g_autofree char *octets = nullptr;
    gsize n = 0;
    ASSERT_TRUE(g_file_get_contents(service.ca().c_str(), &octets, &n, nullptr));
    ASSERT_TRUE(g_file_set_contents(ca.c_str(), octets, gssize(n), nullptr));
    g_setenv("CORVANE_CA_BUNDLE", ca.c_str(), TRUE);
    Resultat r = me();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.erreur, std::nullopt);
}

// A bundle that cannot be read fails the secure connection, as a bundle that trusts another
// authority does, before any request.
TEST_F(ApiHttps, UnBundleIlisibleFaitEchouerLaConnexion) {
    const std::string autre = ecrire_fichier("autre.pem", "-----BEGIN CERTIFICATE-----\n");
    for (const std::string &ca : {dossier_test() + "/absent.pem", dossier_test(), autre}) {
        SCOPED_TRACE(ca);
        g_setenv("CORVANE_CA_BUNDLE", ca.c_str(), TRUE);
        Resultat r = me();
        EXPECT_EQ(r.status, 0);
        // The three bundles fail for different reasons, so the kind of failure is compared and not
        // its text.
        EXPECT_EQ(r.echec, Echec::tls);
    }
    EXPECT_TRUE(service.requetes().empty());
}

TEST_F(ApiHttps, SansBundleLeCertificatEstRefuse) {
    // Unset and empty must behave alike: the certificate is checked against the default
    // authorities, which do not know the service's own.
    for (const char *valeur : {static_cast<const char *>(nullptr), ""}) {
        SCOPED_TRACE(valeur ? "CORVANE_CA_BUNDLE vide" : "CORVANE_CA_BUNDLE absent");
        if (valeur)
            g_setenv("CORVANE_CA_BUNDLE", valeur, TRUE);
        else
            g_unsetenv("CORVANE_CA_BUNDLE");
        Resultat r = me();
        EXPECT_EQ(r.status, 0);
        // An empty CAINFO would fail differently, on the bundle file itself.
        EXPECT_EQ(r.erreur, curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
        EXPECT_EQ(r.message, std::nullopt);
    }
    EXPECT_TRUE(service.requetes().empty());
}

TEST_F(ApiHttps, LeBundleEstLuAuDepartDeChaqueRequete) {
    g_setenv("CORVANE_CA_BUNDLE", service.ca().c_str(), TRUE);
    Resultat avant;
    api_get_async({}, "/me", noter, &avant);
    // Cleared while the first request may still be on its way. If the worker read the variable
    // itself, that request could fail too; it must be read during the call that starts it.
    g_unsetenv("CORVANE_CA_BUNDLE");
    Resultat apres;
    api_get_async({}, "/me", noter, &apres);
    ASSERT_TRUE(recu(avant));
    ASSERT_TRUE(recu(apres));
    EXPECT_EQ(avant.status, 200);
    EXPECT_EQ(apres.status, 0);
}

// The peer resets the connection while libcurl is still writing: a write to it must fail
// instead of killing the process with SIGPIPE.
TEST_F(ApiHttps, UnGrosEnvoiCoupeParLePairNeTuePasLeProgramme) {
    // GIO ignores SIGPIPE as soon as it opens a socket (this process's D-Bus did): start
    // from the default to see api_init ignore it on its own. Whether a write would raise it
    // depends on libcurl's TLS layer, so the disposition is checked as well.
    signal(SIGPIPE, SIG_DFL);
    api_init(service.base_url().c_str());
    struct sigaction action = {};
    sigaction(SIGPIPE, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);

    g_setenv("CORVANE_CA_BUNDLE", service.ca().c_str(), TRUE);
    service.repondre("POST", "/offres/9/devis", Reponse{.couper_envoi = true});
    // 40 MiB, far more than can be handed over at once, so that much of the body is still unsent
    // when the peer cuts the connection.
    const size_t taille = 40u << 20;
    const std::string pdf = ecrire_fichier("gros.pdf", std::string(taille, 'x'));
    Resultat r;
    api_post_devis_async({}, 9, {"1", "2", "3", "4", pdf}, noter, &r);
    ASSERT_TRUE(recu(r));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.erreur);
    EXPECT_EQ(r.message, std::nullopt);
    std::optional<Requete> vu = service.requete("/offres/9/devis");
    ASSERT_TRUE(vu);
    // The service received less than the PDF alone, so the connection was cut in the middle of the
    // body and not after it.
    EXPECT_LT(vu->corps.size(), taille);
}

} // namespace
