#include "api/protocole.h"

JsonObject *api_object(const Response *response) {
    if (!response || !response->root || !JSON_NODE_HOLDS_OBJECT(response->root)) return nullptr;
    return json_node_get_object(response->root);
}

namespace {

// The first string of the first member of "errors", or null.
const char *premiere_erreur(JsonObject *o) {
    JsonNode *errors = json_object_get_member(o, "errors");
    if (!errors || !JSON_NODE_HOLDS_OBJECT(errors)) return nullptr;
    JsonObject *champs = json_node_get_object(errors);
    g_autoptr(GList) noms = json_object_get_members(champs);
    if (!noms) return nullptr;
    JsonNode *premier = json_object_get_member(champs, static_cast<const char *>(noms->data));
    if (!premier || !JSON_NODE_HOLDS_ARRAY(premier)) return nullptr;
    JsonArray *textes = json_node_get_array(premier);
    if (json_array_get_length(textes) == 0) return nullptr;
    JsonNode *texte = json_array_get_element(textes, 0);
    if (!JSON_NODE_HOLDS_VALUE(texte) || json_node_get_value_type(texte) != G_TYPE_STRING)
        return nullptr;
    return json_node_get_string(texte);
}

struct Cause {
    CURLcode code;
    Echec echec;
};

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
    if (!response || (!response->error && response->code_curl == CURLE_OK)) return Echec::aucun;
    for (const Cause &c : CAUSES)
        if (c.code == response->code_curl) return c.echec;
    return Echec::autre;
}

char *api_message(const Response *response) {
    if (!response) return g_strdup("?");
    if (response->error) return g_strdup(response->error);
    if (JsonObject *o = api_object(response)) {
        if (const char *texte = premiere_erreur(o)) return g_strdup(texte);
        if (json_object_has_member(o, "message")) {
            JsonNode *m = json_object_get_member(o, "message");
            if (JSON_NODE_HOLDS_VALUE(m) && json_node_get_value_type(m) == G_TYPE_STRING)
                return g_strdup(json_node_get_string(m));
            return nullptr;
        }
    }
    return g_strdup_printf("HTTP %ld", response->status);
}

const char *api_string(JsonObject *o, const char *name) {
    if (!o) return nullptr;
    JsonNode *n = json_object_get_member(o, name);
    if (!n || !JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING)
        return nullptr;
    return json_node_get_string(n);
}

JsonObject *api_member_object(JsonObject *o, const char *name) {
    if (!o) return nullptr;
    JsonNode *n = json_object_get_member(o, name);
    return n && JSON_NODE_HOLDS_OBJECT(n) ? json_node_get_object(n) : nullptr;
}

JsonArray *api_member_array(JsonObject *o, const char *name) {
    if (!o) return nullptr;
    JsonNode *n = json_object_get_member(o, name);
    return n && JSON_NODE_HOLDS_ARRAY(n) ? json_node_get_array(n) : nullptr;
}
