// The service words its own texts with the program's vocabulary.
#include "interne.h"
#include "support/glossaire.h"

#include <gtest/gtest.h>

TEST(Glossaire, TextesDuService) {
    std::vector<Terme> glossaire = glossaire_lire(CORVANE_GLOSSAIRE);
    ASSERT_FALSE(glossaire.empty()) << CORVANE_GLOSSAIRE;
    for (const std::array<std::string_view, 5> &ligne : textes_du_service())
        for (const std::string &faute : hors_glossaire(glossaire, ligne))
            ADD_FAILURE() << ligne[0] << "\n  " << faute;
}
