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
