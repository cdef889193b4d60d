// corvane-demo-service: the demo API on 127.0.0.1, HTTPS by default.
#include "demo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#ifndef CORVANE_DEMO_ETAT
// Turns the command line into a running service on the loopback address: options are checked, the
// state folder and certificate prepared, the routes installed, the port bound, and only then is
// the banner printed and the server run. Main blocks in the server while a second thread waits for
// a termination signal. The exit status is 2 for a wrong command line, 1 when setup fails or the
// server ends by itself, and 0 when a signal asked for the end.
#define CORVANE_DEMO_ETAT "demo-state"
#endif

namespace {

// Why 127.0.0.1:port cannot be had, asked again of the system since httplib doesn't say.
std::string raison_port(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return g_strerror(errno);
    int oui = 1;
    // The same option as on the server's own sockets, so that this trial bind meets the same
    // conditions as the one that failed.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int r = bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    // Saved before close, which may overwrite errno.
    int e = errno;
    close(s);
    // The trial succeeded, so the system has no error left to report and only a general message
    // fits.
    if (r == 0) return "it could not be opened";
    if (e == EADDRINUSE) return "it is already in use (is another demo service running?)";
    return g_strerror(e);
}

} // namespace

int main(int argc, char **argv) {
    gboolean http = FALSE;
    // -1 stands for "not given", because 0 is a real request for any free port and the default
    // depends on --http, known only after parsing.
    gint port = -1;
    g_autofree char *dossier = nullptr;
    gint64 delai_revue = 90;
    gint64 intervalle = 120;
    gint64 delai_signature = 180;
    g_autofree char *version = nullptr;
    g_autofree char *notes = nullptr;
    g_autofree char *url = nullptr;
    // GLib writes through these pointers during parsing and allocates the strings, which the
    // g_autofree variables release. The empty last entry ends the table.
    GOptionEntry entrees[] = {
        {"http", 0, 0, G_OPTION_ARG_NONE, &http, "Serve plain HTTP instead of HTTPS", nullptr},
        {"port", 0, 0, G_OPTION_ARG_INT, &port,
         "Port on 127.0.0.1, 0 for any free one (default 8443, 8080 with --http)", "N"},
        {"state-dir", 0, 0, G_OPTION_ARG_FILENAME, &dossier,
         "Folder for the certificate and the received PDFs (default " CORVANE_DEMO_ETAT ")", "DIR"},
        {"review-delay", 0, 0, G_OPTION_ARG_INT64, &delai_revue,
         "Seconds before the advisor reviews a sent quote (default 90)", "SECONDS"},
        {"sign-delay", 0, 0, G_OPTION_ARG_INT64, &delai_signature,
         "Seconds from a quote's validation to the client's signature (default 180)", "SECONDS"},
        {"new-offer-interval", 0, 0, G_OPTION_ARG_INT64, &intervalle,
         "Seconds between two new job requests, 0 for none (default 120)", "SECONDS"},
        {"announce-version", 0, 0, G_OPTION_ARG_STRING, &version,
         "Announce this version on /version instead of " CORVANE_DEMO_VERSION, "VERSION"},
        {"announce-notes", 0, 0, G_OPTION_ARG_STRING, &notes,
         "Release notes of the announced version", "TEXT"},
        {"announce-url", 0, 0, G_OPTION_ARG_STRING, &url,
         "Download address of the announced version", "URL"},
        {},
    };
    g_autoptr(GOptionContext) contexte = g_option_context_new("- the Corvane demo service");
    g_option_context_set_summary(
        contexte, "Serves the client's API under /api/v1 on 127.0.0.1 with fictional "
                  "data kept in memory.");
    g_option_context_add_main_entries(contexte, entrees, nullptr);
    g_autoptr(GError) err = nullptr;
    if (!g_option_context_parse(contexte, &argc, &argv, &err)) {
        g_printerr("corvane-demo-service: %s\n", err->message);
        return 2;
    }
    // Parsing removes the options it recognises from argv, so anything left after the program name
    // is a stray argument.
    if (argc > 1) {
        g_printerr("corvane-demo-service: unexpected argument %s (see --help)\n", argv[1]);
        return 2;
    }
    if (port == -1) port = http ? 8080 : 8443;
    // A delay of 0 is allowed: the quote is then due at once and is reviewed at the next request.
    if (port < 0 || port > 65535 || delai_revue < 0 || intervalle < 0 || delai_signature < 0) {
        g_printerr("corvane-demo-service: the port must be 0 to 65535 and the delays 0 or more\n");
        return 2;
    }

    DemoOptions options;
    // Made absolute against the current folder, so the paths printed and stored later are
    // complete.
    g_autofree char *absolu =
        g_canonicalize_filename(dossier ? dossier : CORVANE_DEMO_ETAT, nullptr);
    options.dossier = absolu;
    options.delai_revue = delai_revue;
    options.intervalle_offres = intervalle;
    options.delai_signature = delai_signature;
    // Notes and address describe an announced version, so they are taken only along with one;
    // otherwise they stay empty and the version answer omits them.
    if (version) {
        options.version = version;
        options.notes = notes ? notes : "";
        options.url = url ? url : "";
    }
    if (g_mkdir_with_parents(absolu, 0700) != 0) {
        g_printerr("corvane-demo-service: cannot create %s: %s\n", absolu, g_strerror(errno));
        return 1;
    }

    std::unique_ptr<httplib::Server> serveur;
    std::string certificat, cle;
    if (http) {
        serveur = demo_serveur("", "");
    } else {
        std::string erreur;
        if (!demo_certificat(options.dossier, certificat, cle, erreur)) {
            g_printerr("corvane-demo-service: %s\n", erreur.c_str());
            return 1;
        }
        serveur = demo_serveur(certificat, cle);
        if (!serveur->is_valid()) {
            g_printerr("corvane-demo-service: cannot use the certificate %s\n", certificat.c_str());
            return 1;
        }
    }

    // The routes keep this raw pointer, so the service must live until the server has stopped; it
    // is released only when main returns.
    g_autoptr(Demo) demo = demo_nouveau(options);
    demo_installer(demo, *serveur);
    // One line per request; never a header or a body, so no token or password.
    serveur->set_logger([](const httplib::Request &req, const httplib::Response &res) {
        printf("%s\n", demo_journal(req, res).c_str());
        fflush(stdout);
    });

    // Port 0: the system picks one, and the banner tells which.
    int voulu = port;
    if (voulu == 0)
        port = serveur->bind_to_any_port("127.0.0.1");
    else if (!serveur->bind_to_port("127.0.0.1", voulu))
        port = -1;
    // A failed bind leaves a negative number here, hence the message uses voulu, the port that was
    // asked for.
    if (port <= 0) {
        g_printerr("corvane-demo-service: cannot listen on 127.0.0.1:%d: %s\n", voulu,
                   raison_port(voulu).c_str());
        return 1;
    }

    // SIGINT and SIGTERM end the service cleanly: a thread waits for them and stops the server.
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    // Blocked before any thread starts, because new threads inherit the mask. Otherwise a signal
    // could reach another thread and kill the process instead of waking sigwait.
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    std::atomic<bool> arrete = false;
    std::thread veilleur([&] {
        int sig = 0;
        sigwait(&signaux, &sig);
        // Set before the server stops, so that main finds it true when the server returns.
        arrete = true;
        serveur->stop();
    });

    const char *schema = http ? "http" : "https";
    printf("Corvane demo service — fictional data, kept in memory until it stops.\n");
    printf("Demo accounts (e-mail / password):\n");
    for (const AccesDemo &a : ACCES_DEMO)
        printf("  %s / %s — %s (%s)\n", a.email, a.mot_de_passe, a.raison_sociale,
               a.valide ? "validated account" : "account being verified");
    printf("A sent quote is reviewed after %" G_GINT64_FORMAT " s, a validated one signed by the "
           "client %" G_GINT64_FORMAT " s later; ",
           delai_revue, delai_signature);
    if (intervalle > 0)
        printf("a new job request arrives every %" G_GINT64_FORMAT " s.\n", intervalle);
    else
        printf("no new job requests arrive.\n");
    if (!http) printf("CA file: %s\n", certificat.c_str());
    printf("Listening on %s://127.0.0.1:%d/api/v1\n", schema, port);
    // Flushed before the blocking call, so a program reading the output through a pipe learns the
    // port at once.
    fflush(stdout);

    serveur->listen_after_bind();
    // Copied now, because the signal sent below makes the waiting thread set the flag too, and the
    // exit status would wrongly say 0.
    bool demande = arrete;
    // The server stopped on its own: wake the waiting thread.
    if (!demande) kill(getpid(), SIGTERM);
    veilleur.join();
    return demande ? 0 : 1;
}
