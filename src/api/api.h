// The request engine: each request runs on a GIO worker, its answer comes back on the
// thread that started it.
#pragma once

#include <curl/curl.h>
#include <gio/gio.h>
#include <glib.h>

#include <memory>

#include "api/devis_saisi.h"
#include "api/resultat.h"

enum { JOB_GET = 0, JOB_POST_JSON = 1, JOB_POST_DEVIS = 2 };

// What a callback receives, on the GUI thread: nothing in it is shared with a worker.
typedef void (*ApiCallback)(Response *response, gpointer user_data);
template <typename T> using Rappel = void (*)(Resultat<T> *resultat, gpointer user_data);

// How a request's answer is read on its worker, whatever its endpoint: into a new Response
// (of the endpoint's Resultat for a typed request) from the transfer's status, body and
// CURLcode.
struct Lecture {
    const void *point;
    Response *(*lire)(const void *point, long status, JsonNode *racine, int code_curl);
    // Calls the callback with the result lire made.
    void (*rendre)(GCallback rappel, Response *r, gpointer user_data);
    GCallback rappel;
};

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
    char **headers;    // "Name: value" lines, made into libcurl's list on the worker
    DevisSaisi *devis; // JOB_POST_DEVIS only
    Lecture lecture;
    gpointer user_data;
    GDestroyNotify liberer;
    GCancellable *annulation;
    // Read from the environment on the starting thread, never on the worker.
    char *ca_bundle;
};

void api_init(const char *base);
void api_cleanup();
void api_set_locale(const char *code);

// The common part of r and its issue, for an answer of status with the body racine (null
// for none) whose transfer ended with code_curl, by the rules of a Point.
void api_juger(Response &r, long status, JsonNode *racine, int code_curl, bool objet,
               bool fin_sur_401);

// The Lecture of an endpoint's answer: its record is read on a success only, and one its
// endpoint does not accept makes a failure.
template <typename T> Lecture api_lecture(const Point<T> &point, Rappel<T> rappel) {
    auto lire = [](const void *p, long status, JsonNode *racine, int code_curl) -> Response * {
        const auto &pt = *static_cast<const Point<T> *>(p);
        auto *r = new Resultat<T>;
        api_juger(*r, status, racine, code_curl, pt.objet, pt.fin_sur_401);
        if (r->issue == Issue::reussite) {
            r->valeur = pt.lire(racine);
            if (pt.accepte && !pt.accepte(r->valeur)) r->issue = Issue::echec;
        }
        return r;
    };
    auto rendre = [](GCallback f, Response *r, gpointer user_data) {
        reinterpret_cast<Rappel<T>>(f)(static_cast<Resultat<T> *>(r), user_data);
    };
    return {&point, lire, rendre, reinterpret_cast<GCallback>(rappel)};
}
// The Lecture of an answer read for what every answer says only; callback may be null.
Lecture api_lecture(ApiCallback callback);

// The requests, typed by their endpoint's Point or plain.
void api_get_async(Porteur porteur, const char *path, Lecture lecture, gpointer user_data);
void api_post_json_async(Porteur porteur, const char *path, const char *json, Lecture lecture,
                         gpointer user_data, GDestroyNotify liberer = nullptr);
inline void api_get_async(Porteur porteur, const char *path, ApiCallback callback,
                          gpointer user_data) {
    api_get_async(porteur, path, api_lecture(callback), user_data);
}
inline void api_post_json_async(Porteur porteur, const char *path, const char *json,
                                ApiCallback callback, gpointer user_data,
                                GDestroyNotify liberer = nullptr) {
    api_post_json_async(porteur, path, json, api_lecture(callback), user_data, liberer);
}
// offre_id keeps the service's id at full width.
void api_post_devis_async(Porteur porteur, gint64 offre_id, const DevisSaisi &devis,
                          ApiCallback callback, gpointer user_data,
                          GDestroyNotify liberer = nullptr);

// A body as the workers parse it: JSON, its broken UTF-8 repaired; null when it is empty
// or not JSON. Any bytes are safe. The caller owns the node.
JsonNode *api_corps_lire(const char *corps, gsize longueur);

// The Response of a transfer that ended with status and body, read as lecture reads it, or
// for what every answer says. Workers use it on every answer; any bytes are safe.
Response *api_reponse_lire(Lecture lecture, long status, const char *corps, gsize longueur);
Response *api_reponse_lire(long status, const char *corps, gsize longueur);
template <typename T>
std::unique_ptr<Resultat<T>> api_reponse_lire(const Point<T> &point, long status, const char *corps,
                                              gsize longueur) {
    return std::unique_ptr<Resultat<T>>(static_cast<Resultat<T> *>(
        api_reponse_lire(api_lecture<T>(point, nullptr), status, corps, longueur)));
}
// Hands r to lecture's callback, if it has one.
inline void api_rendre(const Lecture &lecture, Response *r, gpointer user_data) {
    if (lecture.rappel) lecture.rendre(lecture.rappel, r, user_data);
}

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
