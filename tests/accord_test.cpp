// The keys on show and the keys wanted, in: the rows kept, added, moved and destroyed, out.
#include "kit/accord.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::vector<std::string_view> cles(const std::string &s, std::vector<std::string> &tenues) {
    std::istringstream in(s);
    for (std::string c; in >> c;)
        tenues.push_back(c == "_" ? "" : c);
    return {tenues.begin(), tenues.end()};
}

// Each wanted row's kept row by index, "+" for a row to add.
std::string gardees(const Accord &a) {
    std::string s;
    for (const auto &g : a.gardees) {
        if (!s.empty()) s += ' ';
        s += g ? std::to_string(*g) : "+";
    }
    return s;
}

std::string detruites(const Accord &a) {
    std::string s;
    for (size_t i : a.detruites) {
        if (!s.empty()) s += ' ';
        s += std::to_string(i);
    }
    return s;
}

struct Cas {
    const char *nom;
    const char *presentes;
    const char *voulues;
    const char *gardees;
    const char *detruites;
    bool deplacees;
};

// "_" stands for an empty key (a row without one, as a placeholder emptied a moment ago).
constexpr Cas CAS[] = {
    {"vide vers vide", "", "", "", "", false},
    {"premier chargement", "", "a b c", "+ + +", "", false},
    {"tout part", "a b c", "", "", "0 1 2", false},
    {"la même réponse", "a b c", "a b c", "0 1 2", "", false},
    {"un ajout au milieu", "a c", "a b c", "0 + 1", "", false},
    {"une disparition au milieu", "a b c", "a c", "0 2", "1", false},
    {"tout change", "a b", "c d", "+ +", "0 1", false},
    {"l’ordre inversé", "a b c", "c b a", "2 1 0", "", true},
    {"un seul déplacé", "a b c d", "a c b d", "0 2 1 3", "", true},
    {"le dernier en tête", "a b c", "c a b", "2 0 1", "", true},
    {"ajouts et départs sans déplacement", "a x b y c", "a b z c", "0 2 + 4", "1 3", false},
    {"des clés égales prises dans l’ordre", "e a e", "e e", "0 2", "1", false},
    {"plus de clés égales voulues que montrées", "e", "e e e", "0 + +", "", false},
    {"moins de clés égales voulues que montrées", "e e e", "e", "0", "1 2", false},
    {"égales de part et d’autre d’un déplacé", "e a e", "a e e", "1 0 2", "", true},
    {"une clé vide", "_ a", "a", "1", "0", false},
};

TEST(Accord, ClesMontreesEtVoulues) {
    for (const Cas &c : CAS) {
        std::vector<std::string> tenues_p, tenues_v;
        tenues_p.reserve(16);
        tenues_v.reserve(16);
        const auto p = cles(c.presentes, tenues_p);
        const auto v = cles(c.voulues, tenues_v);
        const Accord a = accorder(p, v);
        EXPECT_EQ(gardees(a), c.gardees) << c.nom;
        EXPECT_EQ(detruites(a), c.detruites) << c.nom;
        EXPECT_EQ(a.deplacees, c.deplacees) << c.nom;
    }
}

// A long answer that keeps every row: each is found once, wherever it went.
TEST(Accord, MilleClesMelangees) {
    std::vector<std::string> p, v;
    for (int i = 0; i < 1000; i++)
        p.push_back("k" + std::to_string(i));
    for (int i = 0; i < 1000; i++)
        v.push_back(p[size_t(i * 7 % 1000)]);
    const Accord a = accorder({p.begin(), p.end()}, {v.begin(), v.end()});
    ASSERT_EQ(a.gardees.size(), 1000u);
    for (size_t j = 0; j < 1000; j++)
        EXPECT_EQ(a.gardees[j], std::optional<size_t>(j * 7 % 1000)) << j;
    EXPECT_TRUE(a.detruites.empty());
    EXPECT_TRUE(a.deplacees);
}

} // namespace
