// The demo service's records, shared by its data, texts and routes.
#pragma once

#include "demo.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Offre {
    gint64 id;
    std::vector<std::string> travaux;
    std::string lieu;
    std::string delai;
    gint64 recu_le; // Unix seconds
    std::optional<std::string> description;
    std::optional<std::string> correction; // French; translated when it is one of ours
};

struct Devis {
    gint64 offre_id; // 0 when the job request is long gone
    std::vector<std::string> travaux;
    std::string lieu;
    gint64 centimes;
    std::string statut;
    std::string demarrage;
    std::string duree;
    std::string message;
    std::optional<std::string> motif;
    std::string pdf; // path of the saved PDF, empty when none was sent
    gint64 envoye_le;
    gint64 revue_le;                  // when a waiting quote is reviewed
    gint64 signature_le = G_MAXINT64; // when a validated quote is signed by the client
};

struct Chantier {
    std::vector<std::string> travaux;
    gint64 centimes;
    std::string client;
    std::string telephone;
    std::string email;
    std::string adresse;
    gint64 signe_le;
};

struct Compte {
    const AccesDemo *acces;
    gint64 id;
    std::string siret;
    std::string telephone;
    std::string ville;
    std::vector<std::string> metiers;
    std::vector<Offre> offres = {}; // newest first
    std::vector<Devis> devis = {};  // newest first
    std::vector<Chantier> chantiers = {};
    size_t prochain_modele = 0; // next new job request to arrive
    size_t prochain_client = 0; // next client to sign a quote
};

struct Demo {
    DemoOptions options;
    std::mutex verrou; // the server answers on a pool of threads
    std::vector<Compte> comptes;
    std::map<std::string, size_t> jetons; // token → index in comptes
    gint64 decalage = 0;                  // seconds added by demo_avancer
    gint64 fige = 0;                      // the second demo_figer stopped the clock at
    gint64 prochaine_offre = 0;           // when the next job request arrives
    gint64 prochain_id = 3001;
};

// Seeded accounts, job requests, quotes and signed jobs, dated around maintenant.
void donnees_initiales(Demo &d, gint64 maintenant);
// One more job request for c, from the rotating set of newcomers.
void offre_arrivee(Demo &d, Compte &c, gint64 maintenant);
// The signed job of the quote v, for the next client of a rotating set, on the job's site.
void chantier_signe(Compte &c, const Devis &v, gint64 signe_le);

// Languages of X-Locale, in the client's order; anything else is French.
enum Langue { FR, EN, TR, ES, AR };
Langue langue_de(std::string_view code);
// A text the service words itself, in langue; unknown texts come back unchanged.
std::string texte(Langue langue, std::string_view francais);
// Every row of those texts, in the order of Langue.
std::span<const std::array<std::string_view, 5>> textes_du_service();

inline constexpr std::string_view MOTIF_SANS_PDF =
    "Joignez le devis détaillé en PDF : le client veut voir le détail de la fourniture et "
    "de la pose.";
