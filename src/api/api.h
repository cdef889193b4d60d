// The request engine: each request runs on a GIO worker, its answer comes back on the
// thread that started it.
#pragma once

#include <curl/curl.h>
#include <gio/gio.h>
#include <glib.h>

#include "api/modele.h"

enum { JOB_GET = 0, JOB_POST_JSON = 1, JOB_POST_DEVIS = 2 };

// What the callback receives, on the GUI thread: nothing in it is shared with a worker.
struct Response {
    long status = 0;       // 0 when the transfer failed
    Lu lu;                 // what the body says
    char *error = nullptr; // libcurl's text when the transfer failed
    int code_curl = 0;     // libcurl's CURLcode when the transfer failed, else CURLE_OK (0)
};

typedef void (*ApiCallback)(Response *response, gpointer user_data);

// Whom a request is for: the bearer token its header carries, read when it starts, and the
// cancellable of its session. Once that is cancelled the transfer is aborted and the answer
// never delivered: the callback does not run, and liberer (when given) frees user_data
// instead. Either may be null.
struct Porteur {
    const char *jeton = nullptr;
    GCancellable *annulation = nullptr;
};

struct Job {
    int kind;
    char *url;
    char *body;
    char **headers; // "Name: value" lines, made into libcurl's list on the worker
    char *montant_ttc;
    char *demarrage;
    char *duree;
    char *message;
    char *pdf;
    ApiCallback callback;
    gpointer user_data;
    GDestroyNotify liberer;
    GCancellable *annulation;
    // Read from the environment on the starting thread, never on the worker.
    char *ca_bundle;
};

void api_init(const char *base);
void api_cleanup();
void api_set_locale(const char *code);

void api_get_async(Porteur porteur, const char *path, ApiCallback callback, gpointer user_data);
void api_post_json_async(Porteur porteur, const char *path, const char *json, ApiCallback callback,
                         gpointer user_data, GDestroyNotify liberer = nullptr);
// offre_id keeps the service's id at full width.
void api_post_devis_async(Porteur porteur, gint64 offre_id, const char *montant_ttc,
                          const char *demarrage, const char *duree, const char *message,
                          const char *pdf, ApiCallback callback, gpointer user_data,
                          GDestroyNotify liberer = nullptr);

// The Response of a transfer that ended with status and body: the body parsed as JSON and
// read into records (none when it is empty or not JSON). Workers use it on every answer;
// any bytes are safe.
Response *api_reponse_lire(long status, const char *corps, gsize longueur);

void response_free(Response *response);

// No answer of the service comes near these: a few thousand job requests with long
// descriptions stay under 8 MiB, and its documents nest four deep.
inline constexpr size_t API_CORPS_MAX = 8 * 1024 * 1024;
inline constexpr int API_PROFONDEUR_MAX = 64;
inline constexpr size_t API_VALEURS_MAX = 500000;
// A bearer token fit for a header: what servers accept in one, and no control character.
inline constexpr size_t API_JETON_MAX = 4096;

// The body parsed as JSON, or null: also for a document nested deeper than
// API_PROFONDEUR_MAX or holding more than API_VALEURS_MAX values. An integer beyond 64 bits
// reads as a double instead of wrapping. The caller owns the node.
JsonNode *api_json_lire(const char *octets, size_t longueur);

// Whether token may go into an Authorization header.
bool api_jeton_valide(const char *token);

// Transfers still running on workers (they keep libcurl's global state alive).
int api_transferts_en_cours();
// Requests started whose answer has not been delivered yet: a request counts as delivered
// once its callback has returned.
int api_reponses_attendues();
// For the tests only, never called by the program: each worker waits ms milliseconds between
// the end of its transfer and handing its answer to the main loop.
void api_pause_livraison_tests(int ms);
// For the tests only, never called by the program: the time a whole transfer may take, in
// seconds, instead of 90; 0 restores it.
void api_delai_tests(long secondes);
// Whether libcurl's global state is set up: by the first transfer after api_init, until
// api_cleanup (or the last transfer running then) releases it.
bool api_global_actif();

G_DEFINE_AUTOPTR_CLEANUP_FUNC(Response, response_free)
