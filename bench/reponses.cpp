/*
 * Builds a page's answer as compact JSON from fixed texts and each element's index, so the same
 * arguments give the same string. reponse_banc opens the object and the array, then has offre,
 * devis or chantier add one object per element to the same builder. The helpers write wherever the
 * builder stands, so each begin needs its end and each member name its value. Remainders of the
 * index vary the optional members, which gives cards of different shapes.
 */
#include "reponses.h"

#include <json-glib/json-glib.h>

namespace {

constexpr const char *TRAVAUX[] = {"Peinture",   "Plomberie", "Électricité",
                                   "Menuiserie", "Carrelage", "Isolation"};
constexpr const char *VILLES[] = {"Lyon 3e (69003)", "Villeurbanne (69100)", "Écully (69130)",
                                  "Caluire-et-Cuire (69300)", "Bron (69500)"};
constexpr const char *DESCRIPTION =
    "Rénovation complète d’un appartement de 68 m² au deuxième étage sans ascenseur : reprise "
    "des murs et plafonds, remplacement des prises et de deux radiateurs, pose d’un parquet "
    "flottant dans les chambres. Logement vide pendant les travaux, accès par digicode.";

// Writes one to three trades, starting at k and wrapping round the table: k = 5 gives three, at
// indexes 5, 0 and 1. The 6 has to match the length of TRAVAUX.
void travaux(JsonBuilder *b, int k) {
    json_builder_set_member_name(b, "travaux");
    json_builder_begin_array(b);
    for (int i = 0; i < 1 + k % 3; i++)
        json_builder_add_string_value(b, TRAVAUX[(k + i) % 6]);
    json_builder_end_array(b);
}

void membre(JsonBuilder *b, const char *nom, const char *valeur) {
    json_builder_set_member_name(b, nom);
    json_builder_add_string_value(b, valeur);
}

void offre(JsonBuilder *b, int k, bool changee) {
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "id");
    json_builder_add_int_value(b, 1000 + k);
    travaux(b, k);
    membre(b, "lieu", changee ? "Vénissieux (69200)" : VILLES[k % 5]);
    // Every fourth offer has an empty deadline, not a missing one.
    membre(b, "delai", k % 4 == 0 ? "" : "Sous 2 semaines");
    membre(b, "recu_le", "12/03/2026 à 09:14");
    if (k % 5 != 4) membre(b, "description", DESCRIPTION);
    // True for k = 3, 10, 17 and so on. Those offers carry a quote object; the others carry an
    // explicit JSON null, which a reader can tell from a missing member.
    bool correction = k % 7 == 3;
    if (correction)
        membre(b, "correction", "Merci de détailler la main-d’œuvre et les fournitures.");
    json_builder_set_member_name(b, "devis");
    if (correction) {
        json_builder_begin_object(b);
        json_builder_set_member_name(b, "id");
        json_builder_add_int_value(b, 500 + k);
        json_builder_end_object(b);
    } else {
        json_builder_add_null_value(b);
    }
    json_builder_end_object(b);
}

void devis(JsonBuilder *b, int k, bool changee) {
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "id");
    json_builder_add_int_value(b, 500 + k);
    travaux(b, k);
    membre(b, "lieu", VILLES[k % 5]);
    membre(b, "montant", "4 850,00 €");
    // Elements 2, 8, 14 and so on are refused and have a reason. A changed element becomes
    // "valide", and a reason would no longer fit it.
    bool refuse = k % 6 == 2;
    membre(b, "statut", changee ? "valide" : refuse ? "refuse" : "en_attente");
    membre(b, "statut_label",
           changee  ? "Validé, présenté au client"
           : refuse ? "Refusé"
                    : "En attente de validation");
    membre(b, "demarrage", "Sous 2 semaines");
    membre(b, "duree", "5 jours");
    if (refuse && !changee) membre(b, "motif", "Le montant ne correspond pas au descriptif.");
    json_builder_end_object(b);
}

void chantier(JsonBuilder *b, int k, bool changee) {
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "id");
    json_builder_add_int_value(b, 200 + k);
    travaux(b, k);
    membre(b, "montant", "12 400,00 €");
    membre(b, "client", "Mme Claire Dubois");
    membre(b, "telephone", changee ? "07 98 76 54 32" : "06 12 34 56 78");
    membre(b, "email", "claire.dubois@example.com");
    membre(b, "adresse", "12 rue Garibaldi, 69003 Lyon");
    membre(b, "signe_le", "02/03/2026");
    json_builder_end_object(b);
}

} // namespace

// page indexes PAGES_BANC, so it must be 0, 1 or 2. With n = 0 the array is empty, and with n
// below 2 changee has no effect, since the element it alters is number 1.
std::string reponse_banc(int page, int n, bool changee) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    if (page == 0) {
        json_builder_set_member_name(b, "valide");
        json_builder_add_boolean_value(b, TRUE);
        membre(b, "statut", "Validé");
    }
    json_builder_set_member_name(b, PAGES_BANC[page]);
    json_builder_begin_array(b);
    for (int k = 0; k < n; k++) {
        bool c = changee && k == 1;
        if (page == 0)
            offre(b, k, c);
        else if (page == 1)
            devis(b, k, c);
        else
            chantier(b, k, c);
    }
    json_builder_end_array(b);
    json_builder_end_object(b);
    g_autoptr(JsonNode) racine = json_builder_get_root(b);
    g_autofree char *texte = json_to_string(racine, FALSE);
    // The returned std::string copies the text before g_autofree releases it.
    return texte;
}
