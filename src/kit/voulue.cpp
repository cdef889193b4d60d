// What an answer wants a list to show, row by row: keys made of the elements' identities,
// and the state rows.
#include "kit/liste.h"

#include "kit/kit.h"

#include <cstring>
#include <memory>

std::string cle_carte(const std::string &identite, const char *contexte) {
    std::string cle = "carte:";
    cle += contexte;
    cle += ':';
    cle += identite;
    return cle;
}

Voulue voulue_etat(const char *icone, const char *titre, const char *texte) {
    std::string cle = "etat:";
    for (const char *t : {icone, titre, texte}) {
        cle += t ? t : "";
        cle += '\x1f';
    }
    std::string i = icone, ti = titre ? titre : "", te = texte ? texte : "";
    std::string nom = te.empty() ? ti : ti + ". " + te;
    return {std::move(cle),
            [i, ti, te] { return etat_vide_boite(i.c_str(), ti.c_str(), te.c_str()); },
            std::move(nom)};
}
