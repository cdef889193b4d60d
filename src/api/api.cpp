#include "api/api.h"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <gio/gio.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

char *g_base;
char *g_locale;

// Transfers on workers and a global clean-up waiting for them; the last transfer to end
// performs the clean-up that api_cleanup could not do while they ran.
GMutex g_verrou;
int g_en_cours;
bool g_global;
bool g_nettoyage_differe;

// With g_verrou held: libcurl's global state set up.
bool curl_pret() {
    if (!g_global) {
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return false;
        g_global = true;
    }
    return true;
}

// Requests started whose callback has not returned yet. Atomic only because a request may
// be started, and so completed, on another thread's default context.
std::atomic<int> g_attendues;

// Set by the tests only: a worker's wait between the end of its transfer and handing the
// answer over, as on a machine too loaded to run the main loop promptly.
std::atomic<int> g_pause_livraison_ms;
std::atomic<long> g_delai_tests;

void transfert_commence() {
    g_mutex_lock(&g_verrou);
    g_en_cours++;
    g_mutex_unlock(&g_verrou);
}

void transfert_fini() {
    g_mutex_lock(&g_verrou);
    g_en_cours--;
    if (g_en_cours == 0 && g_nettoyage_differe) {
        g_nettoyage_differe = false;
        if (g_global) curl_global_cleanup();
        g_global = false;
    }
    g_mutex_unlock(&g_verrou);
}

void job_free(Job *job) {
    g_free(job->url);
    g_free(job->body);
    delete job->devis;
    g_strfreev(job->headers);
    g_free(job->ca_bundle);
    g_clear_object(&job->annulation);
    g_free(job);
}

Job *job_new(int kind, Porteur porteur, const char *path, Lecture lecture, gpointer user_data) {
    Job *job = g_new0(Job, 1);
    job->kind = kind;
    job->url = g_strconcat(g_base ? g_base : "", path, nullptr);

    g_autoptr(GStrvBuilder) h = g_strv_builder_new();
    g_strv_builder_add(h, "Accept: application/json");
    if (kind == JOB_POST_JSON) g_strv_builder_add(h, "Content-Type: application/json");
    g_autofree char *locale = g_strdup_printf("X-Locale: %s", g_locale ? g_locale : "fr");
    g_strv_builder_add(h, locale);
    if (porteur.jeton && api_jeton_valide(porteur.jeton)) {
        g_autofree char *auth = g_strdup_printf("Authorization: Bearer %s", porteur.jeton);
        g_strv_builder_add(h, auth);
    }
    job->headers = g_strv_builder_end(h);
    job->lecture = lecture;
    job->user_data = user_data;
    if (porteur.annulation) job->annulation = G_CANCELLABLE(g_object_ref(porteur.annulation));

    const char *ca = g_getenv("CORVANE_CA_BUNDLE");
    if (ca && *ca) job->ca_bundle = g_strdup(ca);
    return job;
}

struct Corps {
    GString *octets;
    bool trop_grand;
};

// Past the bound the transfer stops: a body that never ends must not take the memory.
size_t on_data(char *ptr, size_t size, size_t count, void *userdata) {
    auto *corps = static_cast<Corps *>(userdata);
    size_t n = size * count;
    if (n > API_CORPS_MAX - corps->octets->len) {
        corps->trop_grand = true;
        return 0;
    }
    g_string_append_len(corps->octets, ptr, static_cast<gssize>(n));
    return n;
}

// Called by libcurl while the transfer runs, about once a second even when nothing comes:
// an ended session's transfer stops there.
int on_progression(void *annulation, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return annulation && g_cancellable_is_cancelled(static_cast<GCancellable *>(annulation));
}

// Whether the digits of an integer literal (its sign apart) stand outside 64 bits.
bool hors_64_bits(std::string_view chiffres, bool negatif) {
    while (chiffres.size() > 1 && chiffres[0] == '0')
        chiffres.remove_prefix(1);
    std::string_view borne = negatif ? "9223372036854775808" : "9223372036854775807";
    if (chiffres.size() != borne.size()) return chiffres.size() > borne.size();
    return chiffres > borne;
}

bool dans_nombre(char c) {
    return g_ascii_isdigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// One pass over the text, before the parser (which recurses) sees it: false when it nests
// too deep or holds too many values. json-glib wraps integers beyond 64 bits, so they get
// ".0" in reecrit and read as doubles.
bool examiner(std::string_view s, std::string &reecrit) {
    int profondeur = 0;
    size_t valeurs = 0, copie = 0;
    bool chaine = false, echappe = false;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (chaine) {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                chaine = false;
            continue;
        }
        if (c == '-' || g_ascii_isdigit(c)) {
            size_t fin = i;
            while (fin < s.size() && dans_nombre(s[fin]))
                fin++;
            std::string_view nombre = s.substr(i, fin - i);
            bool negatif = nombre[0] == '-';
            std::string_view chiffres = nombre.substr(negatif ? 1 : 0);
            bool entier = !chiffres.empty() &&
                          chiffres.find_first_not_of("0123456789") == std::string_view::npos;
            if (entier && hors_64_bits(chiffres, negatif)) {
                reecrit.append(s.substr(copie, fin - copie));
                reecrit += ".0";
                copie = fin;
            }
            i = fin - 1;
            continue;
        }
        if (c == '"') {
            chaine = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > API_PROFONDEUR_MAX || ++valeurs > API_VALEURS_MAX) return false;
        } else if (c == ',') {
            if (++valeurs > API_VALEURS_MAX) return false;
        } else if ((c == ']' || c == '}') && profondeur > 0) {
            profondeur--;
        }
    }
    if (copie > 0) reecrit.append(s.substr(copie));
    return true;
}

// The quote's PDF, read through GIO during the transfer: GLib's paths are UTF-8 on every
// system, where libcurl's own file reading takes the system's code page on Windows. It is
// never held whole in memory. A failure to read it ends the transfer as libcurl's own file
// reading does, with CURLE_READ_ERROR.
struct Piece {
    GInputStream *flux = nullptr;
    curl_off_t taille = 0;
    curl_off_t lu = 0;
    bool echec = false;
    ~Piece() {
        if (flux) g_object_unref(flux);
    }
};

// A regular file opened for reading, with its size; false when there is none to read.
bool piece_ouvrir(Piece &p, const char *chemin) {
    g_autoptr(GFile) f = g_file_new_for_path(chemin);
    g_autoptr(GFileInfo) info =
        g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    // Neither a folder nor a pipe, which would block the open.
    if (!info || g_file_info_get_file_type(info) != G_FILE_TYPE_REGULAR) return false;
    p.taille = g_file_info_get_size(info);
    p.flux = G_INPUT_STREAM(g_file_read(f, nullptr, nullptr));
    return p.flux != nullptr;
}

// A file that shrinks while it is sent fails; one that grows is sent at its announced size.
size_t piece_lire(char *tampon, size_t taille, size_t nombre, void *arg) {
    auto *p = static_cast<Piece *>(arg);
    curl_off_t reste = p->taille - p->lu;
    if (reste <= 0) return 0;
    gsize voulu = std::min<gsize>(taille * nombre, static_cast<gsize>(reste));
    gssize n = g_input_stream_read(p->flux, tampon, voulu, nullptr, nullptr);
    if (n <= 0) {
        p->echec = true;
        return CURL_READFUNC_ABORT;
    }
    p->lu += n;
    return static_cast<size_t>(n);
}

int piece_placer(void *arg, curl_off_t position, int origine) {
    auto *p = static_cast<Piece *>(arg);
    if (origine != SEEK_SET || !G_IS_SEEKABLE(p->flux) ||
        !g_seekable_seek(G_SEEKABLE(p->flux), position, G_SEEK_SET, nullptr, nullptr))
        return CURL_SEEKFUNC_CANTSEEK;
    p->lu = position;
    return CURL_SEEKFUNC_OK;
}

curl_mime *formulaire_devis(CURL *h, const Job *job, Piece *pdf) {
    curl_mime *form = curl_mime_init(h);
    for (const TexteDevis &t : PARTIES_DEVIS) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, t.nom);
        curl_mime_data(part, (job->devis->*t.valeur).c_str(), CURL_ZERO_TERMINATED);
    }
    if (pdf) {
        curl_mimepart *part = curl_mime_addpart(form);
        curl_mime_name(part, "pdf");
        curl_mime_data_cb(part, pdf->taille, piece_lire, piece_placer, nullptr, pdf);
        g_autofree char *nom = g_path_get_basename(job->devis->pdf.c_str());
        curl_mime_filename(part, nom);
        curl_mime_type(part, "application/pdf");
    }
    return form;
}

// The CA file, read through GLib for the same reason as the PDF; bundles of the whole
// public web stay under a megabyte.
constexpr gsize CA_MAX = 8 * 1024 * 1024;

bool ca_lire(const char *chemin, std::string &octets) {
    g_autoptr(GFile) f = g_file_new_for_path(chemin);
    g_autoptr(GFileInfo) info =
        g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                          G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (!info || g_file_info_get_file_type(info) != G_FILE_TYPE_REGULAR ||
        g_file_info_get_size(info) > static_cast<goffset>(CA_MAX))
        return false;
    g_autofree char *contenu = nullptr;
    gsize longueur = 0;
    if (!g_file_load_contents(f, nullptr, &contenu, &longueur, nullptr, nullptr)) return false;
    octets.assign(contenu, longueur);
    return true;
}

// What releases libcurl's objects.
struct Transfert {
    CURL *h = nullptr;
    curl_mime *form = nullptr;
    curl_slist *entetes = nullptr;
    ~Transfert() {
        if (form) curl_mime_free(form);
        if (h) curl_easy_cleanup(h);
        if (entetes) curl_slist_free_all(entetes);
    }
};

// The answer of a transfer that ended with code.
Response *echec_lire(const Job *job, CURLcode code) {
    return job->lecture.lire(job->lecture.point, 0, nullptr, code);
}

void job_thread(GTask *task, gpointer, gpointer task_data, GCancellable *) {
    auto *job = static_cast<Job *>(task_data);
    Response *r = nullptr;
    {
        g_autoptr(GString) buffer = g_string_new(nullptr);
        Corps corps = {buffer, false};
        g_mutex_lock(&g_verrou);
        bool pret = curl_pret();
        g_mutex_unlock(&g_verrou);
        // Declared before the transfer, which reads it until its handle is cleaned up.
        Piece pdf;
        Transfert t;
        if (pret) t.h = curl_easy_init();
        if (!t.h) {
            // libcurl's own words when it cannot start a transfer.
            r = echec_lire(job, CURLE_FAILED_INIT);
        } else {
            CURL *h = t.h;
            for (char **e = job->headers; e && *e; e++)
                t.entetes = curl_slist_append(t.entetes, *e);
            curl_easy_setopt(h, CURLOPT_URL, job->url);
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.entetes);
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_data);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &corps);
            // Refused at once when the length is announced; on_data stops the others.
            curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(API_CORPS_MAX));
            curl_easy_setopt(h, CURLOPT_USERAGENT, "CorvanePro/" CORVANE_VERSION);
            long delai = g_delai_tests.load(std::memory_order_relaxed);
            curl_easy_setopt(h, CURLOPT_TIMEOUT, delai > 0 ? delai : 90L);
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progression);
            curl_easy_setopt(h, CURLOPT_XFERINFODATA, job->annulation);
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
            if (job->ca_bundle) {
                std::string ca;
                curl_blob blob = {nullptr, 0, CURL_BLOB_COPY};
                if (ca_lire(job->ca_bundle, ca)) blob = {ca.data(), ca.size(), CURL_BLOB_COPY};
                // Unread, libcurl fails on the file as it always has, and only over HTTPS.
                if (!blob.data || curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
                    curl_easy_setopt(h, CURLOPT_CAINFO, job->ca_bundle);
            }
            if (job->kind == JOB_POST_JSON) {
                curl_easy_setopt(h, CURLOPT_POST, 1L);
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, job->body ? job->body : "{}");
            }
            bool joint = job->kind == JOB_POST_DEVIS && !job->devis->pdf.empty();
            bool lisible = !joint || piece_ouvrir(pdf, job->devis->pdf.c_str());
            if (job->kind == JOB_POST_DEVIS && lisible) {
                t.form = formulaire_devis(h, job, joint ? &pdf : nullptr);
                curl_easy_setopt(h, CURLOPT_MIMEPOST, t.form);
            }

            CURLcode rc = CURLE_READ_ERROR;
            if (lisible)
                rc = on_progression(job->annulation, 0, 0, 0, 0) ? CURLE_ABORTED_BY_CALLBACK
                                                                 : curl_easy_perform(h);
            if (corps.trop_grand) rc = CURLE_FILESIZE_EXCEEDED;
            if (pdf.echec) rc = CURLE_READ_ERROR;
            if (rc != CURLE_OK) {
                r = echec_lire(job, rc);
            } else {
                long status = 0;
                curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
                r = api_reponse_lire(job->lecture, status, buffer->str, buffer->len);
            }
        }
    }
    transfert_fini();
    if (int ms = g_pause_livraison_ms.load(std::memory_order_relaxed))
        g_usleep(ms * G_TIME_SPAN_MILLISECOND);
    g_task_return_pointer(task, r, reinterpret_cast<GDestroyNotify>(response_free));
}

void job_done(GObject *, GAsyncResult *result, gpointer data) {
    auto *job = static_cast<Job *>(data);
    auto *r = static_cast<Response *>(g_task_propagate_pointer(G_TASK(result), nullptr));
    if (!r) r = echec_lire(job, CURLE_FAILED_INIT);
    if (job->annulation && g_cancellable_is_cancelled(job->annulation)) {
        if (job->liberer) job->liberer(job->user_data);
    } else {
        api_rendre(job->lecture, r, job->user_data);
    }
    // Delivered only now: whatever the callback started is already counted.
    g_attendues--;
    response_free(r);
    job_free(job);
}

void job_start(Job *job) {
    GTask *task = g_task_new(nullptr, nullptr, job_done, job);
    g_task_set_task_data(task, job, nullptr);
    g_attendues++;
    transfert_commence();
    g_task_run_in_thread(task, job_thread);
    g_object_unref(task);
}

} // namespace

void api_init(const char *base) {
#ifdef SIGPIPE
    // With CURLOPT_NOSIGNAL, a peer that closes while we send would raise SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
#endif
    // libcurl's global state is set up by the first transfer.
    g_mutex_lock(&g_verrou);
    g_nettoyage_differe = false;
    g_mutex_unlock(&g_verrou);
    g_free(g_base);
    g_base = g_strdup(base);
}

void api_cleanup() {
    g_clear_pointer(&g_base, g_free);
    g_clear_pointer(&g_locale, g_free);
    g_mutex_lock(&g_verrou);
    // A transfer still running may yet set it up: the last one to end releases it.
    if (g_en_cours > 0) {
        g_nettoyage_differe = true;
    } else if (g_global) {
        g_global = false;
        curl_global_cleanup();
    }
    g_mutex_unlock(&g_verrou);
}

int api_transferts_en_cours() {
    g_mutex_lock(&g_verrou);
    int n = g_en_cours;
    g_mutex_unlock(&g_verrou);
    return n;
}

int api_reponses_attendues() {
    return g_attendues.load();
}

void api_pause_livraison_tests(int ms) {
    g_pause_livraison_ms.store(ms > 0 ? ms : 0);
}

void api_delai_tests(long secondes) {
    g_delai_tests.store(secondes > 0 ? secondes : 0);
}

bool api_global_actif() {
    g_mutex_lock(&g_verrou);
    bool actif = g_global;
    g_mutex_unlock(&g_verrou);
    return actif;
}

void api_set_locale(const char *code) {
    g_free(g_locale);
    g_locale = g_strdup(code ? code : "fr");
}

Lecture api_lecture(ApiCallback callback) {
    auto lire = [](const void *, long status, JsonNode *racine, int code_curl) {
        auto *r = new Response;
        api_juger(*r, status, racine, code_curl, false, true);
        return r;
    };
    auto rendre = [](GCallback f, Response *r, gpointer user_data) {
        reinterpret_cast<ApiCallback>(f)(r, user_data);
    };
    return {nullptr, lire, rendre, reinterpret_cast<GCallback>(callback)};
}

void api_juger(Response &r, long status, JsonNode *racine, int code_curl, bool objet,
               bool fin_sur_401) {
    r.status = status;
    r.code_curl = code_curl;
    if (code_curl != CURLE_OK) r.error = g_strdup(curl_easy_strerror(CURLcode(code_curl)));
    Motif m = modele_motif(racine);
    r.objet = m.objet;
    r.message = std::move(m.message);
    r.muet = m.muet;
    r.champ = std::move(m.champ);
    if (code_curl != CURLE_OK)
        r.issue = Issue::echec;
    else if (status == 401 && fin_sur_401)
        r.issue = Issue::expiree;
    else if (status == 200 && (!objet || r.objet))
        r.issue = Issue::reussite;
    else
        r.issue = Issue::echec;
}

bool connexion_acceptee(const Connexion &c) {
    return c.token && api_jeton_valide(c.token->c_str());
}

void api_get_async(Porteur porteur, const char *path, Lecture lecture, gpointer user_data) {
    job_start(job_new(JOB_GET, porteur, path, lecture, user_data));
}

void api_post_json_async(Porteur porteur, const char *path, const char *json, Lecture lecture,
                         gpointer user_data, GDestroyNotify liberer) {
    Job *job = job_new(JOB_POST_JSON, porteur, path, lecture, user_data);
    job->liberer = liberer;
    job->body = g_strdup(json ? json : "{}");
    job_start(job);
}

void api_post_devis_async(Porteur porteur, gint64 offre_id, const DevisSaisi &devis,
                          ApiCallback callback, gpointer user_data, GDestroyNotify liberer) {
    g_autofree char *path = g_strdup_printf("/offres/%" G_GINT64_FORMAT "/devis", offre_id);
    Job *job = job_new(JOB_POST_DEVIS, porteur, path, api_lecture(callback), user_data);
    job->liberer = liberer;
    job->devis = new DevisSaisi(devis);
    job_start(job);
}

JsonNode *api_json_lire(const char *octets, size_t longueur) {
    if (!octets || longueur == 0) return nullptr;
    std::string_view texte(octets, longueur);
    std::string reecrit;
    if (!examiner(texte, reecrit)) return nullptr;
    if (!reecrit.empty()) texte = reecrit;
    g_autoptr(JsonParser) parser = json_parser_new();
    if (!json_parser_load_from_data(parser, texte.data(), static_cast<gssize>(texte.size()),
                                    nullptr))
        return nullptr;
    return json_parser_steal_root(parser);
}

bool api_jeton_valide(const char *token) {
    if (!token) return false;
    size_t n = 0;
    for (const char *p = token; *p; p++, n++)
        if (n >= API_JETON_MAX || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return false;
    return true;
}

namespace {

// Escapes such as "\ud800" parse into bytes that are not UTF-8, which GTK refuses to show:
// such strings get the replacement character, as broken bytes of the body do. Walked
// without recursion, whatever the depth.
void textes_reparer(JsonNode *racine) {
    std::vector<JsonNode *> pile = {racine};
    while (!pile.empty()) {
        JsonNode *n = pile.back();
        pile.pop_back();
        if (JSON_NODE_HOLDS_OBJECT(n)) {
            g_autoptr(GList) valeurs = json_object_get_values(json_node_get_object(n));
            for (GList *v = valeurs; v; v = v->next)
                pile.push_back(static_cast<JsonNode *>(v->data));
        } else if (JSON_NODE_HOLDS_ARRAY(n)) {
            JsonArray *a = json_node_get_array(n);
            for (guint i = 0; i < json_array_get_length(a); i++)
                pile.push_back(json_array_get_element(a, i));
        } else if (JSON_NODE_HOLDS_VALUE(n) && json_node_get_value_type(n) == G_TYPE_STRING) {
            const char *texte = json_node_get_string(n);
            if (!g_utf8_validate(texte, -1, nullptr)) {
                g_autofree char *valide = g_utf8_make_valid(texte, -1);
                json_node_set_string(n, valide);
            }
        }
    }
}

} // namespace

JsonNode *api_corps_lire(const char *corps, gsize longueur) {
    if (!corps || longueur == 0) return nullptr;
    // JSON is UTF-8; broken bytes (a NUL too) become the replacement character.
    g_autofree char *repare = nullptr;
    if (!g_utf8_validate_len(corps, longueur, nullptr)) {
        repare = g_utf8_make_valid(corps, static_cast<gssize>(longueur));
        corps = repare;
        longueur = strlen(repare);
    }
    JsonNode *racine = api_json_lire(corps, longueur);
    if (racine) textes_reparer(racine);
    return racine;
}

Response *api_reponse_lire(Lecture lecture, long status, const char *corps, gsize longueur) {
    g_autoptr(JsonNode) racine = api_corps_lire(corps, longueur);
    return lecture.lire(lecture.point, status, racine, CURLE_OK);
}

Response *api_reponse_lire(long status, const char *corps, gsize longueur) {
    return api_reponse_lire(api_lecture(nullptr), status, corps, longueur);
}

void response_free(Response *response) {
    delete response;
}
