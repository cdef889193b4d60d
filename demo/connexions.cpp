// The demo's server: a thread for each connection up to a bound, and deadlines, so that
// slow or silent clients cannot keep the others from an answer.
#include "demo.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using Horloge = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Connections served at once; the others wait, the newest first.
constexpr size_t CONNEXIONS_MAX = 256;
// A client sends its request, or its TLS hello, as soon as it has connected; one that says
// nothing gives its thread back quickly.
constexpr auto PREMIER_OCTET = 1s;
// A connection that waited this long for a thread is closed unread: its client gave up.
constexpr auto ATTENTE_MAX = 10s;
// Silence tolerated while a request or an answer is on its way.
constexpr auto SILENCE_MAX = 5s;
// A whole request, head and body (a 10 MB PDF included), arrives within this.
constexpr auto REQUETE_MAX = 60s;
// An idle connection waits this long for its next request.
constexpr auto ATTENTE_SUIVANTE = 5s;
constexpr int REQUETES_PAR_CONNEXION = 100;

thread_local bool t_trop_attendu;
// Set once the server stops: the connections still open end at their next wait.
thread_local const std::atomic<bool> *t_arret;

class FileConnexions final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override {
        std::lock_guard l(verrou);
        attente.push_back({std::move(fn), Horloge::now()});
        if (libres == 0 && fils.size() < CONNEXIONS_MAX)
            fils.emplace_back([this] { travailler(); });
        else
            reveil.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard l(verrou);
            arret = true;
            arret_flux = true;
        }
        reveil.notify_all();
        for (std::thread &f : fils)
            f.join();
    }

  private:
    struct Tache {
        std::function<void()> fn;
        Horloge::time_point depuis;
    };

    void travailler() {
        std::unique_lock l(verrou);
        for (;;) {
            libres++;
            reveil.wait(l, [this] { return arret || !attente.empty(); });
            libres--;
            if (attente.empty()) return; // stopping, and nothing left to close
            // Those that waited too long go first, closed at once; then the newest.
            bool perimee = Horloge::now() - attente.front().depuis > ATTENTE_MAX;
            Tache t = std::move(perimee ? attente.front() : attente.back());
            if (perimee)
                attente.pop_front();
            else
                attente.pop_back();
            l.unlock();
            t_trop_attendu = perimee;
            t_arret = &arret_flux;
            t.fn();
            l.lock();
        }
    }

    std::mutex verrou;
    std::condition_variable reveil;
    std::deque<Tache> attente;
    std::vector<std::thread> fils;
    size_t libres = 0;
    bool arret = false;
    std::atomic<bool> arret_flux = false;
};

int millisecondes(Horloge::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// A plain or TLS socket whose reads and writes stop at a deadline.
struct Flux final : httplib::Stream {
    Flux(int fd, SSL *ssl) : fd(fd), ssl(ssl) {}

    int fd;
    SSL *ssl;
    Horloge::time_point echeance = Horloge::now() + REQUETE_MAX;

    bool pret(short evenement, Horloge::duration silence) const {
        const auto fin = std::min(echeance, Horloge::now() + silence);
        for (;;) {
            if (t_arret && *t_arret) return false;
            auto reste = std::min<Horloge::duration>(fin - Horloge::now(), 100ms);
            if (reste <= Horloge::duration::zero()) return false;
            pollfd p{fd, evenement, 0};
            int n = poll(&p, 1, std::max(1, millisecondes(reste)));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }
    bool lisible(Horloge::duration silence) const {
        return (ssl && SSL_pending(ssl) > 0) || pret(POLLIN, silence);
    }

    bool is_readable() const override { return lisible(SILENCE_MAX); }
    bool is_writable() const override { return pret(POLLOUT, SILENCE_MAX); }

    ssize_t read(char *p, size_t n) override {
        if (!is_readable()) return -1;
        return ssl ? SSL_read(ssl, p, static_cast<int>(std::min<size_t>(n, INT32_MAX)))
                   : recv(fd, p, n, 0);
    }
    ssize_t write(const char *p, size_t n) override {
        if (!is_writable()) return -1;
        return ssl ? SSL_write(ssl, p, static_cast<int>(std::min<size_t>(n, INT32_MAX)))
                   : send(fd, p, n, MSG_NOSIGNAL);
    }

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

using Traiter = std::function<bool(httplib::Stream &, bool derniere, bool &fermee)>;

bool servir(int fd, SSL_CTX *tls, const Traiter &traiter) {
    Flux flux(fd, nullptr);
    bool ok = !t_trop_attendu && flux.pret(POLLIN, PREMIER_OCTET);
    SSL *ssl = nullptr;
    if (ok && tls) {
        // The handshake's reads wait no longer than a request's.
        timeval tv{static_cast<time_t>(SILENCE_MAX / 1s), 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        ssl = SSL_new(tls);
        ok = ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1;
    }
    if (ok) {
        flux.ssl = ssl;
        for (int n = 0; n < REQUETES_PAR_CONNEXION; n++) {
            if (n > 0 && !flux.lisible(ATTENTE_SUIVANTE)) break;
            flux.echeance = Horloge::now() + REQUETE_MAX;
            bool fermee = false;
            ok = traiter(flux, n + 1 == REQUETES_PAR_CONNEXION, fermee);
            if (!ok || fermee) break;
        }
        if (ssl) SSL_shutdown(ssl);
    }
    if (ssl) SSL_free(ssl);
    close(fd);
    return ok;
}

template <class Base> class ServeurBorne final : public Base {
  public:
    using Base::Base;

  private:
    bool process_and_close_socket(socket_t sock) override {
        SSL_CTX *tls = nullptr;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) tls = this->ssl_context();
        return servir(sock, tls, [this](httplib::Stream &flux, bool derniere, bool &fermee) {
            return this->process_request(flux, derniere, fermee, [](httplib::Request &) {});
        });
    }
};

// The listening socket, which httplib keeps to itself.
struct Acces : httplib::Server {
    static socket_t prise(httplib::Server &s) { return s.*(&Acces::svr_sock_); }
};

template <class S> std::unique_ptr<httplib::Server> preparer(std::unique_ptr<S> s) {
    // Called once bound, before the first accept: httplib listens with a backlog of 5, and a
    // burst of connections beyond it waits for the client's SYN retries, seconds each.
    httplib::Server *serveur = s.get();
    s->new_task_queue = [serveur] {
        listen(Acces::prise(*serveur), SOMAXCONN);
        return new FileConnexions;
    };
    return s;
}

} // namespace

std::unique_ptr<httplib::Server> demo_serveur(const std::string &certificat,
                                              const std::string &cle) {
    if (certificat.empty()) return preparer(std::make_unique<ServeurBorne<httplib::Server>>());
    return preparer(
        std::make_unique<ServeurBorne<httplib::SSLServer>>(certificat.c_str(), cle.c_str()));
}
