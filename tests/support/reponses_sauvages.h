// Answers from the wild: seeded documents shaped like the service's answers, with every
// member of every JSON type, deep nesting, huge values, broken bytes and cut-off texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A small deterministic generator (splitmix64): the same seed gives the same answers.
struct Hasard {
    uint64_t etat;
    uint64_t suivant();
    // A number in [0, n).
    size_t sous(size_t n);
    // True pourcent times in a hundred.
    bool pile(int pourcent);
};

// The answers the program reads, each with its members.
enum class Forme { Offres, Devis, Chantiers, Connexion, Profil, Version, Erreur, Quelconque };

struct Bornes {
    // Longest generated string; huge ones are rare.
    size_t texte_max = 4096;
    // Longest generated array; long ones are rare.
    size_t tableau_max = 40;
    // Deepest nesting inside a member or at the root; deep ones are rare.
    size_t profondeur_max = 2000;
};

// One body: a document of that form, often with members of another type, absent,
// duplicated or nested deep, and sometimes mutated as bytes (cut, flipped, spliced).
std::string reponse_generee(Hasard &h, Forme forme, const Bornes &bornes = {});

// A status as the engine reports it: mostly 200, then 401, errors, odd ones.
long statut_genere(Hasard &h);
