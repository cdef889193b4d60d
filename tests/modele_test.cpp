// The records an answer is read into: what each identity sees, and what it leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api.h"

namespace {

template <typename T>
auto lire(const Point<T> &point, const std::string &element, const char *membre) {
    const std::string corps = std::string(R"({")") + membre + R"(":[)" + element + "]}";
    return api_reponse_lire(point, 200, corps.data(), corps.size());
}

const Devis &devis_de(const std::unique_ptr<Resultat<DevisLus>> &r) {
    return r->valeur->at(0);
}

} // namespace

// One quote through the advisor's review keeps its identity without the review; anything
// else that its card shows gives another quote.
TEST(Modele, UnDevisSansSonAvis) {
    const std::string base =
        R"("lieu":"Lyon","montant":"4 850 €","demarrage":"Sous 2 semaines","duree":"5 jours","travaux":["Peinture"])";
    const std::string avant = "{" + base + R"(,"statut":"en_attente","statut_label":"En attente"})";
    struct Cas {
        const char *nom;
        std::string element;
        bool meme_devis;
    } cas[] = {
        {"validé", "{" + base + R"(,"statut":"valide","statut_label":"Validé"})", true},
        {"à corriger, avec un motif",
         "{" + base + R"(,"statut":"a_corriger","statut_label":"À corriger","motif":"PDF"})", true},
        {"un membre qui n’est pas lu",
         "{" + base + R"(,"statut":"en_attente","statut_label":"En attente","id":3})", true},
        {"autre montant",
         R"({"lieu":"Lyon","montant":"4 900 €","demarrage":"Sous 2 semaines","duree":"5 jours","travaux":["Peinture"],"statut":"en_attente","statut_label":"En attente"})",
         false},
        {"autres travaux",
         R"({"lieu":"Lyon","montant":"4 850 €","demarrage":"Sous 2 semaines","duree":"5 jours","travaux":["Plâtrerie"],"statut":"en_attente","statut_label":"En attente"})",
         false},
        {"durée absente",
         R"({"lieu":"Lyon","montant":"4 850 €","demarrage":"Sous 2 semaines","travaux":["Peinture"],"statut":"en_attente","statut_label":"En attente"})",
         false},
    };
    auto a = lire(POINT_DEVIS, avant, "devis");
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto b = lire(POINT_DEVIS, c.element, "devis");
        EXPECT_EQ(devis_de(a).identite_sans_avis == devis_de(b).identite_sans_avis, c.meme_devis);
        // The whole identity tells every change a card shows, the review included.
        EXPECT_EQ(devis_de(a).identite == devis_de(b).identite,
                  std::string(c.nom) == "un membre qui n’est pas lu");
    }
}

// Absent, null, not a string and empty: what a card shows differs, and so does the identity.
TEST(Modele, UnTexteAbsentOuVide) {
    const char *elements[] = {R"({"id":1})",
                              R"({"id":1,"lieu":null})",
                              R"({"id":1,"lieu":""})",
                              R"({"id":1,"lieu":"a"})",
                              R"({"id":2,"lieu":"a"})",
                              R"({"id":1,"lieu":"a","devis":null})"};
    std::vector<std::string> identites;
    for (const char *e : elements) {
        auto r = lire(POINT_OFFRES, e, "offres");
        ASSERT_EQ(r->valeur->offres.size(), 1u);
        identites.push_back(r->valeur->offres[0].identite);
    }
    // Null and absent read alike: both show nothing.
    EXPECT_EQ(identites[0], identites[1]);
    for (size_t i = 1; i < identites.size(); i++)
        for (size_t j = i + 1; j < identites.size(); j++)
            EXPECT_NE(identites[i], identites[j]) << elements[i] << " / " << elements[j];
}
