// How an answer ended, decided once here for every endpoint, on the worker: a success, the
// session's end (a 401) or a failure, whose reason api_message and api_echec give. A typed
// request also hands its callback its endpoint's record, read on the worker and only read on
// the GUI thread.
#pragma once

#include "api/modele.h"

#include <glib.h>

#include <string>

enum class Issue { reussite, expiree, echec };

// What every answer says of itself, whatever its endpoint.
struct Response {
    Issue issue = Issue::echec;
    long status = 0;       // 0 when the transfer failed
    char *error = nullptr; // libcurl's text when the transfer failed
    int code_curl = 0;     // libcurl's CURLcode when the transfer failed, else CURLE_OK (0)
    // The body is a JSON object: otherwise none of the texts below is there.
    bool objet = false;
    // The text a failed answer gives: the first of "errors", else "message"; muet when
    // "message" is there but no string.
    Chaine message;
    bool muet = false;
    // The member of "errors" that message comes from: the field it is about; empty for none.
    std::string champ;
    Response() = default;
    Response(const Response &) = delete;
    Response &operator=(const Response &) = delete;
    virtual ~Response() { g_free(error); }
};

// The answer of an endpoint that has a record: valeur is read on a success only.
template <typename T> struct Resultat : Response { T valeur{}; };

// What makes an answer of an endpoint a success: a 200, whose body is an object when objet
// says so and whose record accepte takes (null: any). A 401 ends the session unless the
// endpoint is the sign-in's own, where it says the password is wrong.
template <typename T> struct Point {
    T (*lire)(JsonNode *racine);
    bool objet = false;
    bool (*accepte)(const T &) = nullptr;
    bool fin_sur_401 = true;
};

bool connexion_acceptee(const Connexion &c);

inline constexpr Point<Connexion> POINT_CONNEXION{modele_connexion, false, connexion_acceptee,
                                                  false};
inline constexpr Point<std::optional<Profil>> POINT_PROFIL{modele_profil};
inline constexpr Point<OffresLues> POINT_OFFRES{modele_offres, true};
inline constexpr Point<DevisLus> POINT_DEVIS{modele_devis, true};
inline constexpr Point<ChantiersLus> POINT_CHANTIERS{modele_chantiers, true};
inline constexpr Point<Annonce> POINT_VERSION{modele_annonce};
