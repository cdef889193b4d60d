/*
 * Turns a finished Response into what can be shown of a failure, and builds the sign-in body.
 * api_echec sorts transfer failures by libcurl's code through CAUSES, while api_message picks the
 * text, from libcurl's own down to the bare HTTP status. Both accept a null Response.
 */
#include "api/protocole.h"

#include <json-glib/json-glib.h>

namespace {

struct Cause {
    CURLcode code;
    Echec echec;
};

// Searched from the top, first match wins; a code with no row here comes out as autre.
constexpr Cause CAUSES[] = {
    {CURLE_COULDNT_RESOLVE_HOST, Echec::nom},
    {CURLE_COULDNT_RESOLVE_PROXY, Echec::nom},
    {CURLE_COULDNT_CONNECT, Echec::refus},
    {CURLE_SEND_ERROR, Echec::coupure},
    {CURLE_RECV_ERROR, Echec::coupure},
    {CURLE_GOT_NOTHING, Echec::coupure},
    {CURLE_PARTIAL_FILE, Echec::coupure},
    {CURLE_HTTP2, Echec::coupure},
    {CURLE_HTTP2_STREAM, Echec::coupure},
    {CURLE_OPERATION_TIMEDOUT, Echec::delai},
    {CURLE_SSL_CONNECT_ERROR, Echec::tls},
    {CURLE_PEER_FAILED_VERIFICATION, Echec::tls},
    {CURLE_SSL_CACERT_BADFILE, Echec::tls},
    {CURLE_SSL_CERTPROBLEM, Echec::tls},
    {CURLE_SSL_CIPHER, Echec::tls},
    {CURLE_SSL_ISSUER_ERROR, Echec::tls},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, Echec::tls},
    {CURLE_SSL_INVALIDCERTSTATUS, Echec::tls},
    {CURLE_SSL_CRL_BADFILE, Echec::tls},
    {CURLE_USE_SSL_FAILED, Echec::tls},
    {CURLE_FILESIZE_EXCEEDED, Echec::trop_grand},
    {CURLE_WEIRD_SERVER_REPLY, Echec::reponse},
    {CURLE_BAD_CONTENT_ENCODING, Echec::reponse},
    {CURLE_WRITE_ERROR, Echec::reponse},
    {CURLE_READ_ERROR, Echec::fichier},
};

} // namespace

Echec api_echec(const Response *response) {
    // An HTTP refusal such as a 422 is aucun as well: the transfer itself went through. An error
    // text with code CURLE_OK passes this test, matches no row and ends as autre.
    if (!response || (!response->error && response->code_curl == CURLE_OK)) return Echec::aucun;
    for (const Cause &c : CAUSES)
        if (c.code == response->code_curl) return c.echec;
    return Echec::autre;
}

char *api_message(const Response *response) {
    if (!response) return g_strdup("?");
    if (response->error) return g_strdup(response->error);
    if (response->message) return g_strdup(response->message->c_str());
    // A "message" that is no string gives null; with no message at all, a 500 gives "HTTP 500".
    if (response->muet) return nullptr;
    return g_strdup_printf("HTTP %ld", response->status);
}

char *api_corps_connexion(const char *email, const char *mdp, const char *appareil) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    // The builder escapes the values, so a quote or a backslash in the password keeps the JSON
    // valid.
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "email");
    json_builder_add_string_value(b, email);
    json_builder_set_member_name(b, "password");
    json_builder_add_string_value(b, mdp);
    json_builder_set_member_name(b, "appareil");
    json_builder_add_string_value(b, appareil);
    json_builder_end_object(b);
    g_autoptr(JsonNode) racine = json_builder_get_root(b);
    g_autoptr(JsonGenerator) gen = json_generator_new();
    json_generator_set_root(gen, racine);
    return json_generator_to_data(gen, nullptr);
}
