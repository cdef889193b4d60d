// The demo service: a believable stand-in for the marketplace's API, kept in memory.
#pragma once

#include "version_annoncee.h"

#include <glib.h>
#include <httplib.h>

#include <memory>
#include <string>

struct DemoOptions {
    std::string dossier;            // state folder: certificate, received PDFs
    gint64 delai_revue = 90;        // seconds from a quote to the advisor's review
    gint64 intervalle_offres = 120; // seconds between two new job requests; 0: none
    gint64 delai_signature = 180;   // seconds from a quote's validation to the client's signature
    // what GET /version announces; the program's own version unless told otherwise
    std::string version = CORVANE_DEMO_VERSION;
    std::string notes;
    std::string url;
};

// The sign-in of the demo accounts, also printed at start.
struct AccesDemo {
    const char *email;
    const char *mot_de_passe;
    const char *raison_sociale;
    bool valide;
};
inline constexpr AccesDemo ACCES_DEMO[] = {
    {"artisan@example.com", "demo1234", "Atelier Morel Rénovation", true},
    {"verification@example.com", "demo1234", "Durand Électricité", false},
};

struct Demo;

Demo *demo_nouveau(const DemoOptions &options);
void demo_liberer(Demo *demo);
G_DEFINE_AUTOPTR_CLEANUP_FUNC(Demo, demo_liberer)

// The server the routes go on: plain HTTP when certificat is empty, else HTTPS with that
// certificate and key. Each connection gets its own thread, up to a bound, and deadlines
// for its requests, so that slow or idle clients cannot starve the others.
std::unique_ptr<httplib::Server> demo_serveur(const std::string &certificat,
                                              const std::string &cle);

// The log line of one request: method, path and status, with control characters escaped
// so that a path cannot forge lines or drive the terminal; never a header or a body.
std::string demo_journal(const httplib::Request &req, const httplib::Response &res);

// Routes under /api/v1, the error envelope, and sockets that refuse a port already taken.
void demo_installer(Demo *demo, httplib::Server &serveur);

// Moves the service's clock forward: reviews, signatures and new job requests fall due as if
// the time had passed (they are applied at the next request).
void demo_avancer(Demo *demo, gint64 secondes);
// Stops the service's own clock: from then on only demo_avancer moves it, so that what falls
// due at a given second does not also depend on the seconds that pass meanwhile.
void demo_figer(Demo *demo);

// The certificate for 127.0.0.1 and localhost in dossier, made on first use and kept
// afterwards. It is self-signed, so it is also the CA file a client trusts.
bool demo_certificat(const std::string &dossier, std::string &certificat, std::string &cle,
                     std::string &erreur);
