// A real HTTP (or HTTPS) service on 127.0.0.1 for the tests: each test scripts its answers
// and reads back every request exactly as it came over the wire.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Entetes = std::vector<std::pair<std::string, std::string>>;

// One scripted answer.
struct Reponse {
    int status = 200;
    std::string corps = {};
    Entetes entetes = {};      // a "Content-Type" here types the body
    int delai_ms = 0;          // wait before answering (the request is recorded at once), for
                               // tests of time itself: to keep a request in flight, retenir
    bool retenir = false;      // hold the answer until the test calls relacher()
    bool couper_corps = false; // announce the whole body, send half of it, close
    bool couper_envoi = false; // read the head and a little of the body, then reset the
                               // connection while the client is still sending
    bool sans_fin = false;     // after corps, stream it again and again, chunked, until the
                               // client hangs up
    bool raccrocher = false;   // read the request, then close the connection without a word
};

// An answer with a JSON body.
Reponse json(int status, std::string corps);

// One part of a multipart/form-data body.
struct Partie {
    std::string nom;
    std::string fichier; // the part's file name, empty when it has none
    std::string type;    // the part's own Content-Type, empty when it has none
    std::string contenu;
    bool operator==(const Partie &) const = default;
};
void PrintTo(const Partie &p, std::ostream *os);

// One request as received.
struct Requete {
    std::string methode;
    std::string chemin;          // the request target: path and query, undecoded
    Entetes entetes;             // in the order received; values as sent, leading blanks removed
    std::string corps;           // the raw body (only what arrived, for a request cut off)
    std::vector<Partie> parties; // parts of a multipart/form-data body, in order
};

// The first value of the header nom (any case), or null when the request has none.
const char *header(const Requete &requete, std::string_view nom);

class ServiceTest {
  public:
    // An HTTPS service gets a key and a self-signed certificate for 127.0.0.1 in a fresh
    // folder below dossier_test().
    explicit ServiceTest(bool https = false);
    ~ServiceTest();
    ServiceTest(const ServiceTest &) = delete;
    ServiceTest &operator=(const ServiceTest &) = delete;

    // Answers to methode on chemin (without query): the first request gets the first answer,
    // the next the next, and the last one repeats. Replaces an earlier script for the same.
    void repondre(const std::string &methode, const std::string &chemin,
                  std::vector<Reponse> reponses);
    void repondre(const std::string &methode, const std::string &chemin, Reponse reponse);
    // The answer to anything unscripted; at first a 404 with a JSON "message".
    void par_defaut(Reponse reponse);

    std::string base_url() const; // "http://127.0.0.1:PORT" or "https://..."
    std::string ca() const;       // the certificate to trust (HTTPS only)

    std::vector<Requete> requetes() const;
    // Forgets the requests recorded so far (a long run would otherwise keep them all).
    void oublier_requetes();
    // The first request recorded on chemin (path and query as sent).
    std::optional<Requete> requete(std::string_view chemin) const;
    // Runs the main loop until n requests have been recorded; false on timeout.
    bool attendre_requetes(size_t n, int secondes = 20) const;

    // Answers scripted with retenir that are being held now (their requests are recorded).
    size_t retenues() const;
    // Runs the main loop until n answers are being held; false on timeout.
    bool attendre_retenues(size_t n, int secondes = 20) const;
    // Held answers whose client hung up (an aborted transfer) while they were held, since
    // the service started; they stay held until let go.
    size_t abandonnees() const;
    // Runs the main loop until n held answers were hung up on; false on timeout.
    bool attendre_abandonnees(size_t n, int secondes = 20) const;
    // Lets the n answers held longest go (all of them by default), in the order they came.
    void relacher(size_t n = SIZE_MAX);
    // Lets go the answers held on chemin (without query).
    void relacher(const std::string &chemin);

    struct Impl;

  private:
    std::unique_ptr<Impl> d;
};
