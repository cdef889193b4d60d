/*
 * Answers a test's HTTP or HTTPS client on the loopback address with scripted replies and keeps
 * what the client sent. A listening thread hands each connection to httplib through a stream that
 * saves the raw bytes. Once the head is in, it is parsed again from those bytes and the reply is
 * picked; the handler then adds the body, records the request, and answers, stalls or breaks off
 * as the reply asks. Connection threads and the test's thread share the scripts, records and held
 * answers under one mutex, and a condition variable wakes the stalled threads on release or
 * shutdown.
 */
#include "support/service_test.h"

#include "support/environnement.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The sizes are compared first because the length-limited comparison alone would accept a name
// that merely begins with the other.
bool meme_nom(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The request line and the headers of a raw request head.
Requete lire_tete(std::string_view tete) {
    // For "GET /a?b=1 HTTP/1.1" the first space is at 3 and the last at 10, so the path is the 6
    // characters from 4.
    Requete r;
    size_t fin = tete.find("\r\n");
    std::string_view ligne = tete.substr(0, fin);
    size_t a = ligne.find(' '), b = ligne.rfind(' ');
    r.methode = ligne.substr(0, a);
    if (a != ligne.npos && b > a) r.chemin = ligne.substr(a + 1, b - a - 1);
    // fin is the line break that ends the previous line, so each turn reads the line after it. The
    // blank line closing the head has no colon and is skipped.
    while (fin != tete.npos) {
        size_t debut = fin + 2;
        fin = tete.find("\r\n", debut);
        std::string_view l = tete.substr(debut, fin == tete.npos ? tete.npos : fin - debut);
        size_t deux_points = l.find(':');
        if (deux_points == l.npos) continue;
        std::string_view valeur = l.substr(deux_points + 1);
        // Blanks at the end of a value are kept.
        while (!valeur.empty() && (valeur[0] == ' ' || valeur[0] == '\t'))
            valeur.remove_prefix(1);
        r.entetes.emplace_back(l.substr(0, deux_points), valeur);
    }
    return r;
}

// A quoted parameter of a Content-Disposition value, such as name="pdf".
std::string parametre(std::string_view valeur, std::string_view nom) {
    // The leading "; " keeps a search for name from matching the end of filename, whichever of the
    // two comes first.
    std::string cle = "; " + std::string(nom) + "=\"";
    size_t i = valeur.find(cle);
    if (i == valeur.npos) return {};
    i += cle.size();
    // Without a closing quote the length is huge and substr stops at the end of the value. Escapes
    // are not decoded.
    return std::string(valeur.substr(i, valeur.find('"', i) - i));
}

// Parsed by hand rather than by httplib, which files the parts by name and loses their order.
std::vector<Partie> lire_parties(const Requete &r) {
    const char *type = header(r, "Content-Type");
    const char *limite = type ? strstr(type, "boundary=") : nullptr;
    if (!type || !g_str_has_prefix(type, "multipart/form-data") || !limite) return {};
    // All that follows "boundary=" is taken as the boundary, so it must be the header's last
    // parameter and unquoted.
    const std::string delimiteur = std::string("--") + (limite + strlen("boundary="));
    const std::string_view corps = r.corps;

    std::vector<Partie> parties;
    size_t pos = corps.find(delimiteur);
    while (pos != corps.npos) {
        size_t debut = pos + delimiteur.size();
        if (corps.substr(debut, 2) != "\r\n") break; // "--" closes the body
        debut += 2;
        // The line break before a delimiter belongs to the delimiter, not to the content.
        // Searching for both together leaves the content's own last bytes intact.
        size_t suite = corps.find("\r\n" + delimiteur, debut);
        if (suite == corps.npos) break; // cut off
        std::string_view bloc = corps.substr(debut, suite - debut);
        size_t fin_tete = bloc.find("\r\n\r\n");
        if (fin_tete == bloc.npos) break;

        // lire_tete expects a request line first; the added line break gives it an empty one, so
        // that the part's first header is read as a header.
        Requete tete = lire_tete("\r\n" + std::string(bloc.substr(0, fin_tete)));
        Partie p;
        if (const char *v = header(tete, "Content-Disposition")) {
            p.nom = parametre(v, "name");
            p.fichier = parametre(v, "filename");
        }
        if (const char *v = header(tete, "Content-Type")) p.type = v;
        p.contenu = bloc.substr(fin_tete + 4);
        parties.push_back(std::move(p));
        // Steps over the line break only, leaving pos on the delimiter that opens the next part or
        // closes the body.
        pos = suite + 2;
    }
    return parties;
}

// Serves one request per connection (the client never reuses one) on its own stream.
class Serveur final : public httplib::Server {
  public:
    explicit Serveur(ServiceTest::Impl &service) : service(service) {}

  private:
    bool process_and_close_socket(socket_t sock) override;
    ServiceTest::Impl &service;
};

} // namespace

// The mutex guards scripts, defaut, recues, retenues and abandonnees. https, certificat, tls and
// port are set before the listening thread starts and are then only read.
struct ServiceTest::Impl {
    bool https = false;
    std::string certificat;
    SSL_CTX *tls = nullptr;
    Serveur serveur{*this};
    int port = -1;
    std::thread fil;

    mutable std::mutex verrou;
    // Waited on by held and delayed answers; notified by relacher() and by the destructor.
    std::condition_variable reveil;
    // Atomic because the polling loop and the endless stream read it without the mutex.
    std::atomic<bool> arret = false;
    std::map<std::string, std::deque<Reponse>> scripts; // by "METHOD path"
    Reponse defaut = json(404, R"({"message":"Not found"})");
    std::vector<Requete> recues;
    // The answers held now, oldest first.
    struct Retenue {
        std::string chemin;
        bool relachee = false;
    };
    // A list, because each holding thread keeps an iterator to its own entry while others add and
    // remove theirs.
    std::list<Retenue> retenues;
    // Held answers whose client hung up before they were let go.
    size_t abandonnees = 0;

    void preparer_tls();
    void traiter(httplib::Response &res);

    // Picks the answer and uses it up, except the last: a script of 200 then 500 gives 200 once
    // and 500 from then on. It returns a copy, since the test may replace the script at any
    // moment. An empty script counts as none.
    Reponse prochaine(const Requete &r) {
        std::string cle = r.methode + " " + r.chemin.substr(0, r.chemin.find('?'));
        std::lock_guard l(verrou);
        auto it = scripts.find(cle);
        if (it == scripts.end() || it->second.empty()) return defaut;
        Reponse reponse = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
        return reponse;
    }

    void enregistrer(Requete r) {
        {
            std::lock_guard l(verrou);
            recues.push_back(std::move(r));
        }
        // The test's main thread may be blocked in attendre().
        g_main_context_wakeup(nullptr);
    }

    // Records r and holds its answer until the test lets it go (or the service stops),
    // watching its connection fd meanwhile: a client that hangs up is counted once.
    // Recorded and held under one lock, so that a relacher() the test calls once it sees
    // the request always reaches it.
    void enregistrer_et_retenir(Requete r, int fd) {
        std::unique_lock l(verrou);
        auto place = retenues.insert(retenues.end(), {r.chemin.substr(0, r.chemin.find('?'))});
        recues.push_back(std::move(r));
        g_main_context_wakeup(nullptr);
        bool raccroche = false;
        auto libre = [&] { return place->relachee || arret.load(); };
        while (!libre()) {
            // The wait gives up the mutex, so that other requests and the test can proceed. It is
            // cut into 20 ms slices because a client's hang-up notifies nobody and has to be
            // polled for.
            reveil.wait_for(l, std::chrono::milliseconds(20), libre);
            pollfd p{fd, POLLRDHUP, 0};
            if (!raccroche && poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                raccroche = true;
                abandonnees++;
                g_main_context_wakeup(nullptr);
            }
        }
        // The entry leaves the list only here, so a released answer can stay listed until its
        // thread wakes.
        retenues.erase(place);
    }

    // Lets go the n oldest held answers on chemin (on any path when chemin is null).
    void relacher(const std::string *chemin, size_t n) {
        {
            std::lock_guard l(verrou);
            for (Retenue &r : retenues) {
                if (n == 0) break;
                // An answer already let go may still be listed and must not use up the count: with
                // three held, relacher(2) then relacher(1) frees all three even if no thread has
                // woken between.
                if (r.relachee || (chemin && r.chemin != *chemin)) continue;
                r.relachee = true;
                n--;
            }
        }
        reveil.notify_all();
    }

    // Sleeps ms milliseconds, or less when the service stops.
    void patienter(int ms) {
        std::unique_lock l(verrou);
        // A relacher() also wakes this wait, but the condition looks at arret alone, so the delay
        // goes on.
        reveil.wait_for(l, std::chrono::milliseconds(ms), [this] { return arret.load(); });
    }
};

namespace {

// The stream that httplib reads the request from and writes the answer to: a plain or TLS
// socket that keeps every byte it reads, so that the head is seen exactly as sent.
struct Connexion final : httplib::Stream {
    Connexion(ServiceTest::Impl &service, int fd) : service(service), fd(fd) {}

    ServiceTest::Impl &service;
    int fd;
    // Null on a plain connection, which is how the reads and writes choose their calls.
    SSL *ssl = nullptr;
    std::string brut;
    size_t fin_tete = 0; // where the body starts in brut, once the head is read
    Requete requete;
    Reponse reponse;
    bool enregistree = false;
    bool coupee = false;

    // Must run when the head has been read and none of the body, since the size of brut at that
    // moment becomes the body's start. The answer is picked here rather than in the handler
    // because couper_envoi acts while the body is still being read.
    void tete_lue() {
        fin_tete = brut.size();
        requete = lire_tete(brut);
        reponse = service.prochaine(requete);
    }

    void completer() {
        requete.corps = brut.substr(fin_tete);
        requete.parties = lire_parties(requete);
    }

    // Short polls, so that stopping the service never waits long on a silent client.
    bool pret(short evenement) const {
        // Gives up after 50 polls of 100 ms, about 5 seconds. A poll interrupted by a signal uses
        // up one turn.
        for (int i = 0; i < 50 && !service.arret; i++) {
            pollfd p{fd, evenement, 0};
            int n = poll(&p, 1, 100);
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
        return false;
    }

    // Bytes that OpenSSL has already decrypted no longer show on the socket, so polling alone
    // could wait for data that is already here.
    bool is_readable() const override { return (ssl && SSL_pending(ssl) > 0) || pret(POLLIN); }
    bool is_writable() const override { return !coupee && pret(POLLOUT); }

    ssize_t read(char *p, size_t n) override {
        // By now the client is busy sending the rest of its body.
        if (reponse.couper_envoi && fin_tete && brut.size() - fin_tete >= 256 * 1024) coupee = true;
        // Once coupee is set, reads and writes both fail, which makes httplib abandon the request.
        if (coupee || !is_readable()) return -1;
        ssize_t lu = ssl ? SSL_read(ssl, p, static_cast<int>(n)) : recv(fd, p, n, 0);
        if (lu > 0) brut.append(p, static_cast<size_t>(lu));
        return lu;
    }

    ssize_t write(const char *p, size_t n) override {
        if (coupee || !is_writable()) return -1;
        // MSG_NOSIGNAL covers plain sockets only; SSL_write has no such flag and relies on the
        // SIGPIPE mask set in the listening thread.
        return ssl ? SSL_write(ssl, p, static_cast<int>(n)) : send(fd, p, n, MSG_NOSIGNAL);
    }

    // Leaves ip and port untouched when the socket call fails. IPv4 is enough, as the service
    // binds to 127.0.0.1.
    static void adresse(int fd, bool distante, std::string &ip, int &port) {
        sockaddr_in a{};
        socklen_t l = sizeof a;
        auto *sa = reinterpret_cast<sockaddr *>(&a);
        if ((distante ? getpeername(fd, sa, &l) : getsockname(fd, sa, &l)) != 0) return;
        char texte[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &a.sin_addr, texte, sizeof texte);
        ip = texte;
        port = ntohs(a.sin_port);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        adresse(fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override {
        adresse(fd, false, ip, port);
    }
    socket_t socket() const override { return fd; }
};

// The handler runs on the thread of its connection.
thread_local Connexion *t_connexion;

// Owns the socket: every path, a failed TLS handshake included, ends by closing it.
bool Serveur::process_and_close_socket(socket_t sock) {
    Connexion c(service, sock);
    bool ok = true;
    if (service.tls) {
        c.ssl = SSL_new(service.tls);
        SSL_set_fd(c.ssl, sock);
        ok = SSL_accept(c.ssl) == 1;
    }
    if (ok) {
        t_connexion = &c;
        bool fermee = false;
        // The true asks httplib to close after this one request; the callback runs between the
        // head and the body.
        ok = process_request(c, true, fermee, [&c](httplib::Request &) { c.tete_lue(); });
        // c dies with this call while the thread may go on to serve another connection.
        t_connexion = nullptr;
        // A request cut off never reaches the handler.
        if (c.fin_tete && !c.enregistree) {
            // The body is whatever arrived before the cut. Such a request is recorded but never
            // held, even when its answer has retenir.
            c.completer();
            service.enregistrer(c.requete);
        }
        // A connection cut on purpose gets no TLS goodbye, so the client sees it break off.
        if (c.ssl && !c.coupee) SSL_shutdown(c.ssl);
    }
    if (c.ssl) SSL_free(c.ssl);
    // With unread data still queued, closing resets the connection.
    close(sock);
    return ok;
}

} // namespace

// Records the request before any delay or failure, so that a test can see it while its answer is
// still pending.
void ServiceTest::Impl::traiter(httplib::Response &res) {
    Connexion &c = *t_connexion;
    c.completer();
    const Reponse &r = c.reponse;
    if (r.retenir)
        enregistrer_et_retenir(c.requete, c.fd);
    else
        enregistrer(c.requete);
    // Keeps process_and_close_socket() from recording the same request again.
    c.enregistree = true;
    // Nothing written: httplib's answer fails and the connection closes.
    if (r.raccrocher) {
        c.coupee = true;
        return;
    }

    if (r.delai_ms > 0) patienter(r.delai_ms);
    res.status = r.status;
    std::string type;
    for (const auto &[nom, valeur] : r.entetes) {
        // The type is set apart because httplib adds that header itself along with the content;
        // copying it too would send it twice.
        if (meme_nom(nom, "Content-Type"))
            type = valeur;
        else
            res.set_header(nom, valeur);
    }
    if (r.couper_corps) {
        // The full size is announced and half is written: for a body of 10 bytes the client gets
        // 5. The body is copied into the callback, which runs after this handler has returned.
        res.set_content_provider(r.corps.size(), type,
                                 [corps = r.corps](size_t, size_t, httplib::DataSink &sink) {
                                     sink.write(corps.data(), corps.size() / 2);
                                     return false; // httplib then drops the connection
                                 });
    } else if (r.sans_fin) {
        res.set_chunked_content_provider(
            type, [this, corps = r.corps](size_t, httplib::DataSink &sink) {
                // Ends when the service stops or a write fails, the latter being how a client's
                // hang-up shows.
                return !arret && sink.write(corps.data(), corps.size());
            });
    } else if (!type.empty()) {
        res.set_content(r.corps, type);
    } else {
        // Set directly, because set_content() would add a Content-Type that the script did not ask
        // for.
        res.body = r.corps;
    }
}

void ServiceTest::Impl::preparer_tls() {
    g_autofree char *dossier = g_build_filename(dossier_test().c_str(), "tls-XXXXXX", nullptr);
    // g_mkdtemp replaces the X's in dossier itself, so the paths below can be built only after it.
    bool ok = g_mkdtemp(dossier) != nullptr;
    certificat = std::string(dossier) + "/certificat.pem";
    const std::string cle = std::string(dossier) + "/cle.pem";
    // The key is left unencrypted so that it loads without a passphrase. The address is given as a
    // subjectAltName because clients check an IP address against that field.
    const char *argv[] = {"openssl",
                          "req",
                          "-x509",
                          "-newkey",
                          "ec",
                          "-pkeyopt",
                          "ec_paramgen_curve:prime256v1",
                          "-nodes",
                          "-days",
                          "1",
                          "-subj",
                          "/CN=127.0.0.1",
                          "-addext",
                          "subjectAltName=IP:127.0.0.1",
                          "-keyout",
                          cle.c_str(),
                          "-out",
                          certificat.c_str(),
                          nullptr};
    int statut = 0;
    // Each step runs only if the ones before it succeeded, and a non-zero exit of openssl counts
    // as a failure.
    ok = ok &&
         g_spawn_sync(nullptr, const_cast<char **>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &statut, nullptr) &&
         g_spawn_check_wait_status(statut, nullptr);
    tls = SSL_CTX_new(TLS_server_method());
    ok = ok && tls && SSL_CTX_use_certificate_chain_file(tls, certificat.c_str()) == 1 &&
         SSL_CTX_use_PrivateKey_file(tls, cle.c_str(), SSL_FILETYPE_PEM) == 1;
    if (!ok) ADD_FAILURE() << "no test certificate in " << dossier;
}

Reponse json(int status, std::string corps) {
    return {.status = status,
            .corps = std::move(corps),
            .entetes = {{"Content-Type", "application/json"}}};
}

// GoogleTest finds this by name when a comparison fails; it gives the content's size only, as a
// part may hold a whole binary file.
void PrintTo(const Partie &p, std::ostream *os) {
    *os << "{" << p.nom << ", file \"" << p.fichier << "\", type \"" << p.type << "\", "
        << p.contenu.size() << " bytes}";
}

// The pointer leads into requete and is good only while that object lives unchanged.
const char *header(const Requete &requete, std::string_view nom) {
    for (const auto &[n, v] : requete.entetes)
        if (meme_nom(n, nom)) return v.c_str();
    return nullptr;
}

ServiceTest::ServiceTest(bool https) : d(std::make_unique<Impl>()) {
    d->https = https;
    // Must precede the listening thread, whose connections read tls without the mutex.
    if (https) d->preparer_tls();
    auto traiter = [this](const httplib::Request &, httplib::Response &res) { d->traiter(res); };
    d->serveur.Get(".*", traiter);
    d->serveur.Post(".*", traiter);
    d->serveur.Put(".*", traiter);
    d->serveur.Patch(".*", traiter);
    d->serveur.Delete(".*", traiter);
    d->serveur.Options(".*", traiter);
    d->port = d->serveur.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) {
        ADD_FAILURE() << "the test service found no free port";
        // fil stays unstarted here, which the destructor allows for.
        return;
    }
    d->fil = std::thread([s = &d->serveur] {
        // A write to a client that has gone fails here instead of raising SIGPIPE, so that
        // the tests see whether the client itself survives SIGPIPE. The workers inherit it.
        sigset_t masque;
        sigemptyset(&masque);
        sigaddset(&masque, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &masque, nullptr);
        s->listen_after_bind();
    });
    // stop() is ignored until the accept loop runs.
    while (!d->serveur.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServiceTest::~ServiceTest() {
    {
        // Setting the flag under the mutex keeps a waiting thread from checking it just before the
        // change and then sleeping through the notification.
        std::lock_guard l(d->verrou);
        d->arret = true;
    }
    d->reveil.notify_all();
    d->serveur.stop();
    // Joined before the TLS context is freed, since connections still in progress use it.
    if (d->fil.joinable()) d->fil.join();
    if (d->tls) SSL_CTX_free(d->tls);
}

void ServiceTest::repondre(const std::string &methode, const std::string &chemin,
                           std::vector<Reponse> reponses) {
    std::lock_guard l(d->verrou);
    // Replaces the whole queue, including what was left of an earlier script.
    d->scripts[methode + " " + chemin] = std::deque<Reponse>(reponses.begin(), reponses.end());
}

void ServiceTest::repondre(const std::string &methode, const std::string &chemin, Reponse reponse) {
    repondre(methode, chemin, std::vector<Reponse>{std::move(reponse)});
}

void ServiceTest::par_defaut(Reponse reponse) {
    std::lock_guard l(d->verrou);
    d->defaut = std::move(reponse);
}

std::string ServiceTest::base_url() const {
    return std::string(d->https ? "https" : "http") + "://127.0.0.1:" + std::to_string(d->port);
}

std::string ServiceTest::ca() const {
    return d->certificat;
}

std::vector<Requete> ServiceTest::requetes() const {
    std::lock_guard l(d->verrou);
    return d->recues;
}

void ServiceTest::oublier_requetes() {
    std::lock_guard l(d->verrou);
    d->recues.clear();
}

std::optional<Requete> ServiceTest::requete(std::string_view chemin) const {
    std::lock_guard l(d->verrou);
    // Compares the query too, unlike the scripts: a request for /a?b=1 is not found under /a.
    for (const Requete &r : d->recues)
        if (r.chemin == chemin) return r;
    return std::nullopt;
}

bool ServiceTest::attendre_requetes(size_t n, int secondes) const {
    return attendre(
        [this, n] {
            // Taken anew for each check and given up in between, so that connection threads can
            // record meanwhile.
            std::lock_guard l(d->verrou);
            return d->recues.size() >= n;
        },
        secondes);
}

size_t ServiceTest::retenues() const {
    std::lock_guard l(d->verrou);
    size_t n = 0;
    for (const Impl::Retenue &r : d->retenues)
        n += !r.relachee;
    return n;
}

bool ServiceTest::attendre_retenues(size_t n, int secondes) const {
    // The condition must not hold the mutex itself: retenues() locks it, and it is not recursive.
    return attendre([this, n] { return retenues() >= n; }, secondes);
}

size_t ServiceTest::abandonnees() const {
    std::lock_guard l(d->verrou);
    return d->abandonnees;
}

bool ServiceTest::attendre_abandonnees(size_t n, int secondes) const {
    return attendre([this, n] { return abandonnees() >= n; }, secondes);
}

void ServiceTest::relacher(size_t n) {
    d->relacher(nullptr, n);
}

void ServiceTest::relacher(const std::string &chemin) {
    // SIZE_MAX sets no limit in practice, so every answer held on that path goes.
    d->relacher(&chemin, SIZE_MAX);
}
