// Reading the service's answers: the root object and the error text to show.
#include "api/protocole.h"

#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <cstring>
#include <string>

namespace {

// A Response as the engine builds it, from the body's text: nothing read when it is not JSON.
Response *reponse(long status, const char *corps, const char *erreur = nullptr) {
    Response *r = api_reponse_lire(status, corps, corps ? strlen(corps) : 0);
    r->error = g_strdup(erreur);
    return r;
}

TEST(ApiMessage, RegleParReponse) {
    const struct {
        long status;
        const char *corps;
        const char *erreur;
        const char *attendu; // null: no text at all
    } cas[] = {
        {0, nullptr, "Couldn't connect to server", "Couldn't connect to server"},
        {422, R"({"errors":{"email":["Email invalide","Trop long"],"mdp":["Requis"]}})", nullptr,
         "Email invalide"},
        // Only the first member counts, in the order of the text.
        {422, R"({"errors":{"zeta":["Z"],"alpha":["A"]}})", nullptr, "Z"},
        {422, R"({"errors":{"email":["E"]},"message":"M"})", nullptr, "E"},
        {422, R"({"errors":{},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":"E","message":"M"})", nullptr, "M"},
        {422, R"({"errors":["E"],"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"email":"E"},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"email":[]},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"email":[42,"E"]},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"email":[null]},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"a":[],"b":["B"]},"message":"M"})", nullptr, "M"},
        {422, R"({"errors":{"email":[]}})", nullptr, "HTTP 422"},
        {403, R"({"message":"Compte suspendu"})", nullptr, "Compte suspendu"},
        {403, R"({"message":null})", nullptr, nullptr},
        {403, R"({"message":42})", nullptr, nullptr},
        {403, R"({"message":{"texte":"M"}})", nullptr, nullptr},
        {404, "{}", nullptr, "HTTP 404"},
        {500, "<html><body>Erreur</body></html>", nullptr, "HTTP 500"},
        {200, R"([{"message":"M"}])", nullptr, "HTTP 200"},
        {200, "\"message\"", nullptr, "HTTP 200"},
        {200, "", nullptr, "HTTP 200"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.corps);
        g_autoptr(Response) r = reponse(c.status, c.corps, c.erreur);
        g_autofree char *texte = api_message(r);
        EXPECT_STREQ(texte, c.attendu);
    }
    g_autofree char *sans = api_message(nullptr);
    EXPECT_STREQ(sans, "?");
}

TEST(ApiObject, SeulementUnObjetALaRacine) {
    const struct {
        const char *corps;
        bool objet;
    } cas[] = {
        {"{}", true},     {R"({"a":1})", true}, {"[]", false}, {"[{}]", false}, {"3", false},
        {"\"a\"", false}, {"null", false},      {"", false},   {"<p>", false},  {nullptr, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.corps ? c.corps : "(no body)");
        g_autoptr(Response) r = reponse(200, c.corps);
        EXPECT_EQ(r->objet, c.objet);
        // A list needs an object: a 200 without one is a failure.
        auto offres = api_reponse_lire(POINT_OFFRES, 200, c.corps, c.corps ? strlen(c.corps) : 0);
        EXPECT_EQ(offres->issue == Issue::reussite, c.objet);
        EXPECT_EQ(offres->valeur != nullptr, c.objet);
    }
}

} // namespace

// GTK refuses text that is not UTF-8: the parse gives such strings the replacement character,
// whether the bytes came raw or from an escape.
TEST(ApiReponseLire, TextesQuiNeSontPasUtf8) {
    const struct {
        std::string corps;
        const char *attendu;
    } cas[] = {
        // json-glib keeps the three bytes of the lone surrogate and drops what follows.
        {R"({"message":"a\ud800b"})", "a\uFFFD\uFFFD\uFFFD"},
        {"{\"message\":\"a\xff\xfe b\"}", "a\uFFFD\uFFFD b"},
        {std::string("{\"message\":\"a\0b\"}", 17), "a\uFFFDb"},
        {"{\"message\":\"Électricité\"}", "Électricité"},
    };
    for (const auto &c : cas) {
        g_autoptr(Response) r = api_reponse_lire(422, c.corps.data(), c.corps.size());
        g_autofree char *message = api_message(r);
        EXPECT_STREQ(message, c.attendu) << c.corps;
    }
}

// How an answer ended, by endpoint: the sign-in's 401 is a wrong password, a list needs an
// object, a sign-in needs a token fit for a header, and a failed transfer fails whatever
// its endpoint.
TEST(ApiIssue, ParPoint) {
    using enum Issue;
    const std::string jeton_long(API_JETON_MAX + 1, 'a');
    const std::string trop_long = R"({"token":")" + jeton_long + R"("})";
    const struct {
        const char *quoi;
        long status;
        const char *corps;
        Issue connexion, profil, offres, version, simple;
    } cas[] = {
        {"200 object", 200, R"({"token":"t","offres":[]})", reussite, reussite, reussite, reussite,
         reussite},
        {"200 without a token", 200, "{}", echec, reussite, reussite, reussite, reussite},
        {"200 token too long", 200, trop_long.c_str(), echec, reussite, reussite, reussite,
         reussite},
        {"200 not an object", 200, "[]", echec, reussite, echec, reussite, reussite},
        {"200 no body", 200, nullptr, echec, reussite, echec, reussite, reussite},
        {"401", 401, R"({"message":"M"})", echec, expiree, expiree, expiree, expiree},
        {"422", 422, R"({"token":"t"})", echec, echec, echec, echec, echec},
        {"500", 500, "<p>", echec, echec, echec, echec, echec},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.quoi);
        const size_t n = c.corps ? strlen(c.corps) : 0;
        EXPECT_EQ(api_reponse_lire(POINT_CONNEXION, c.status, c.corps, n)->issue, c.connexion);
        EXPECT_EQ(api_reponse_lire(POINT_PROFIL, c.status, c.corps, n)->issue, c.profil);
        EXPECT_EQ(api_reponse_lire(POINT_OFFRES, c.status, c.corps, n)->issue, c.offres);
        EXPECT_EQ(api_reponse_lire(POINT_VERSION, c.status, c.corps, n)->issue, c.version);
        g_autoptr(Response) r = api_reponse_lire(c.status, c.corps, n);
        EXPECT_EQ(r->issue, c.simple);
    }
    // A failed transfer, as the engine hands it over: libcurl's text is its reason.
    const Lecture l = api_lecture<OffresLues>(POINT_OFFRES, nullptr);
    g_autoptr(Response) coupe = l.lire(l.point, 0, nullptr, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(coupe->issue, echec);
    EXPECT_EQ(api_echec(coupe), Echec::refus);
    g_autofree char *raison = api_message(coupe);
    EXPECT_STREQ(raison, curl_easy_strerror(CURLE_COULDNT_CONNECT));
    // A record is read on a success only.
    const char *corps = R"({"token":"t"})";
    auto refuse = api_reponse_lire(POINT_CONNEXION, 422, corps, strlen(corps));
    EXPECT_EQ(refuse->valeur.token, std::nullopt);
}
