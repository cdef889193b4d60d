// A quote as the artisan types it: what the dialog reads, the draft keeps and the request
// sends, one value from end to end. A field of the quote is added here first.
#pragma once

#include <string>

struct DevisSaisi {
    std::string montant;
    std::string demarrage;
    std::string duree;
    std::string message;
    std::string pdf; // a path in the file system's encoding; empty for none
    bool operator==(const DevisSaisi &) const = default;
};

struct TexteDevis {
    const char *nom;
    std::string DevisSaisi::*valeur;
};

// The request's text parts, by the service's names, in the order they are sent; the PDF
// goes as a file after them.
inline constexpr TexteDevis PARTIES_DEVIS[] = {{"montant_ttc", &DevisSaisi::montant},
                                               {"demarrage", &DevisSaisi::demarrage},
                                               {"duree", &DevisSaisi::duree},
                                               {"message", &DevisSaisi::message}};
