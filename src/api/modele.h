// What the service's answers say, read once on the worker into plain records that the GUI
// thread only reads, and shares with the rows that show them. A text is absent when its
// member is missing, null or not a string; it is valid UTF-8 otherwise. Each element
// carries its identity, computed from its fields: the key its row is kept by, and what the
// notifications compare.
#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Chaine = std::optional<std::string>;

// The text, or null when absent.
inline const char *texte_c(const Chaine &t) {
    return t ? t->c_str() : nullptr;
}

struct Profil {
    Chaine raison_sociale;
    Chaine statut_label;
};

// A trade that is not a string is kept, absent, where it stands.
using Travaux = std::vector<Chaine>;

struct Offre {
    // Kept at full width; 0 when absent or null. id_sur is false when it is there but no
    // integer within 64 bits, so that nothing is sent about it.
    gint64 id = 0;
    bool id_sur = true;
    // "Décliner" only while no quote was sent: "devis" is there and null.
    bool sans_devis = false;
    Chaine lieu, delai, recu_le, description, correction;
    Travaux travaux;
    std::string identite;
};

struct Devis {
    Chaine lieu, montant, statut, statut_label, demarrage, duree, motif;
    Travaux travaux;
    std::string identite;
    // The same without the advisor's review (statut, statut_label, motif): one quote
    // through its review.
    std::string identite_sans_avis;
};

struct Chantier {
    Chaine montant, client, telephone, email, adresse, signe_le;
    Travaux travaux;
    std::string identite;
};

struct ListeOffres {
    // "offres" is an array (else offres is empty).
    bool tableau = false;
    bool valide = false;
    Chaine statut;
    std::vector<Offre> offres;
};

struct Annonce {
    Chaine version, windows, notes;
};

// POST "/login": the token and the artisan's profile, when they are there.
struct Connexion {
    Chaine token;
    std::optional<Profil> artisan;
};

// Each list shared as read with the rows that show it. offres is there for every object;
// devis and chantiers are null when their member is not an array.
using OffresLues = std::shared_ptr<const ListeOffres>;
using DevisLus = std::shared_ptr<const std::vector<Devis>>;
using ChantiersLus = std::shared_ptr<const std::vector<Chantier>>;

// The records of a parsed body (null for none), one reader per endpoint. Run on the worker.
typedef struct _JsonNode JsonNode;
Connexion modele_connexion(JsonNode *racine);
// GET "/me": the root itself, absent when it is no object.
std::optional<Profil> modele_profil(JsonNode *racine);
OffresLues modele_offres(JsonNode *racine);
DevisLus modele_devis(JsonNode *racine);
ChantiersLus modele_chantiers(JsonNode *racine);
Annonce modele_annonce(JsonNode *racine);

// What any body says of a failure: whether it is an object, its message and its field.
struct Motif {
    bool objet = false;
    Chaine message;
    bool muet = false;
    std::string champ;
};
Motif modele_motif(JsonNode *racine);
