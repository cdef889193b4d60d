// The shared vocabulary of docs/glossaire.md, read by the program's and the demo service's
// translation tests alike.
#pragma once

#include <glib.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// One row: the forms of a term in fr, en, tr, es, ar.
struct Terme {
    std::array<std::vector<std::string>, 5> formes;
};

// Case-folded and composed; Turkish İ folds to i and a combining dot, which goes.
inline std::string replier(std::string_view texte) {
    g_autofree char *plie = g_utf8_casefold(texte.data(), static_cast<gssize>(texte.size()));
    g_autofree char *nfc = g_utf8_normalize(plie, -1, G_NORMALIZE_NFC);
    std::string s = nfc ? nfc : "";
    for (size_t p; (p = s.find("\xcc\x87")) != std::string::npos;)
        s.erase(p, 2);
    return s;
}

inline std::string rogner(std::string_view s) {
    size_t debut = s.find_first_not_of(' '), fin = s.find_last_not_of(' ');
    return debut == std::string_view::npos ? "" : std::string(s.substr(debut, fin - debut + 1));
}

inline std::vector<std::string> decouper(std::string_view ligne, std::string_view sep) {
    std::vector<std::string> v;
    for (size_t debut = 0;;) {
        size_t fin = ligne.find(sep, debut);
        if (fin == std::string_view::npos) {
            v.push_back(rogner(ligne.substr(debut)));
            return v;
        }
        v.push_back(rogner(ligne.substr(debut, fin - debut)));
        debut = fin + sep.size();
    }
}

// The rows of the file's table, folded; an unreadable file or a malformed row gives a row
// with an empty cell, which the caller's check reports.
inline std::vector<Terme> glossaire_lire(const char *chemin) {
    std::vector<Terme> termes;
    std::ifstream f(chemin);
    bool entete = true;
    for (std::string ligne; std::getline(f, ligne);) {
        if (!ligne.starts_with('|')) continue;
        if (entete || ligne.find("---") != std::string::npos) {
            entete = false;
            continue;
        }
        std::vector<std::string> cellules = decouper(std::string_view(ligne).substr(1), "|");
        if (!cellules.empty() && cellules.back().empty()) cellules.pop_back();
        Terme t;
        for (size_t l = 0; l < t.formes.size() && l < cellules.size(); l++)
            for (const std::string &forme : decouper(cellules[l], " / "))
                if (!forme.empty()) t.formes[l].push_back(replier(forme));
        termes.push_back(std::move(t));
    }
    return termes;
}

// For one text in its five languages: each term that its French holds, and a language
// whose text holds none of that term's forms, as "ar: «…» lacks طلب العروض".
inline std::vector<std::string> hors_glossaire(const std::vector<Terme> &glossaire,
                                               const std::array<std::string_view, 5> &textes) {
    static constexpr const char *CODES[] = {"fr", "en", "tr", "es", "ar"};
    std::array<std::string, 5> plies;
    for (size_t l = 0; l < plies.size(); l++)
        plies[l] = replier(textes[l]);
    auto contient = [](const std::string &texte, const std::vector<std::string> &formes) {
        for (const std::string &f : formes)
            if (texte.find(f) != std::string::npos) return true;
        return false;
    };
    std::vector<std::string> fautes;
    for (const Terme &t : glossaire) {
        if (!contient(plies[0], t.formes[0])) continue;
        for (size_t l = 1; l < plies.size(); l++)
            if (!contient(plies[l], t.formes[l]))
                fautes.push_back(std::string(CODES[l]) + ": «" + std::string(textes[l]) +
                                 "» lacks " + (t.formes[l].empty() ? "?" : t.formes[l][0]));
    }
    return fautes;
}
