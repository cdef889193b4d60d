// The demo's content. Every person and company is fictional: e-mail addresses at
// example.com, telephone numbers from the ranges set aside for fiction.
#include "interne.h"

namespace {

// Fills the service's memory with records: seeded accounts whose rows are dated backwards from the
// start time, then job requests and signing clients handed out in rotation while the service runs.
// Seeding replaces the accounts as a whole. The two other entry points take the next row of a
// fixed table, picked by a counter kept in the account, and insert the result at the front, so
// lists stay newest first without sorting. Nothing here takes the lock, so a caller must hold it
// once requests are being served.
constexpr gint64 MINUTE = 60;
constexpr gint64 HEURE = 60 * MINUTE;
constexpr gint64 JOUR = 24 * HEURE;
// Seeded quotes keep their status, so that every pill can always be seen.
constexpr gint64 JAMAIS = G_MAXINT64;

// Newcomers, one every few minutes, in turn.
struct Modele {
    std::vector<std::string> travaux;
    const char *lieu;
    // May be empty but not null, because offre_arrivee builds a std::string straight from it.
    const char *delai;
    const char *description; // null: none
};

const std::vector<Modele> &modeles() {
    // Built on the first call and shared afterwards. The order of the rows is the order in which
    // the job requests arrive.
    static const std::vector<Modele> m = {
        {{"Peinture"},
         "Lyon 6e (69006)",
         "Sous un mois",
         "Cage d’escalier d’un petit immeuble sur quatre niveaux : murs et plafonds, peinture "
         "satinée, protection des marches pendant le chantier."},
        {{"Plomberie", "Chauffage"},
         "Décines-Charpieu (69150)",
         "Dès que possible",
         "Chaudière gaz de 2009 en panne à répétition. La cliente envisage une pompe à chaleur "
         "air-eau et souhaite un avis sur place."},
        {{"Carrelage"}, "Saint-Priest (69800)", "", nullptr},
        {{"Menuiserie", "Parquet"},
         "Lyon 4e (69004)",
         "Après le 15 du mois prochain",
         "Pose de parquet contrecollé chêne sur 45 m², dépose de l’ancienne moquette comprise. "
         "Appartement au 3e étage sans ascenseur."},
        {{"Électricité"},
         "Rillieux-la-Pape (69140)",
         "Sous 2 semaines",
         "Mise aux normes du tableau électrique avant la vente de la maison ; diagnostic "
         "disponible."},
        {{"Façade", "Maçonnerie"},
         "Écully (69130)",
         "Au printemps",
         "Ravalement d’une maison de 120 m² au sol : enduit fissuré à reprendre, deux appuis "
         "de fenêtre abîmés."},
    };
    return m;
}

// The clients who sign the quotes validated during the run, in turn.
struct Signataire {
    // chantier_signe turns these pointers into std::string, so none of them may be null.
    const char *nom;
    const char *telephone;
    const char *email;
    const char *rue; // followed by the job request's place
};
constexpr Signataire SIGNATAIRES[] = {
    {"Julien Marchand", "06 39 98 21 05", "julien.marchand@example.com", "8 rue Sainte-Catherine"},
    {"Nadia Haddad", "06 39 98 63 40", "nadia.haddad@example.com", "21 chemin des Vignes"},
    {"Élise et Thomas Girard", "06 39 98 77 12", "famille.girard@example.com", "5 place du Marché"},
    {"Copropriété Le Clos Fleuri", "04 65 71 48 26", "syndic.closfleuri@example.com",
     "40 avenue des Frères-Lumière"},
};

// The seeded rows are laid out by hand, one record a line or two.
// clang-format off
Compte compte_valide(gint64 t) {
    // acces points into the constant table of sign-ins, which outlives the account. The id becomes
    // part of the names of saved PDFs, so two accounts must not share one.
    Compte c{.acces = &ACCES_DEMO[0], .id = 17, .siret = "912 345 678 00015",
             .telephone = "04 65 71 20 18", .ville = "Lyon",
             .metiers = {"Peinture", "Plâtrerie", "Menuiserie", "Carrelage", "Plomberie",
                         "Électricité", "Isolation"}};

    // Written newest first by hand, since nothing sorts them later. Ids 1045, 1044 and 1046
    // reappear in the quotes below, and that match is what shows a quote under its job request.
    c.offres = {
        // Wider than 32 bits: ids are opaque and clients must keep them whole.
        {4294968345,
         {"Couverture", "Zinguerie"},
         "Sainte-Foy-lès-Lyon (69110)",
         "Avant l’hiver",
         t - 20 * MINUTE,
         "Maison des années 1970 : une dizaine de tuiles cassées après l’orage et une gouttière "
         "en zinc à remplacer sur 12 m. Accès par le jardin.",
         std::nullopt},
        {1041,
         {"Peinture", "Plâtrerie"},
         "Lyon 3e (69003)",
         "Sous 3 semaines",
         t - 2 * HEURE,
         "Appartement de 68 m² : reprise des fissures au plafond du séjour, enduit et peinture "
         "de trois pièces. Logement vide pendant les travaux.",
         std::nullopt},
        {1042,
         {"Plomberie"},
         "Villeurbanne (69100)",
         "Dès que possible",
         t - 5 * HEURE,
         "Remplacement d’un ballon d’eau chaude électrique de 200 L qui fuit, dans un placard "
         "de cuisine. Le client peut être présent le matin.",
         std::nullopt},
        {1043,
         {"Carrelage", "Salle de bain"},
         "Bron (69500)",
         "",
         t - 1 * JOUR - 3 * HEURE,
         std::nullopt,
         std::nullopt},
        {1045,
         {"Électricité"},
         "Caluire-et-Cuire (69300)",
         "Sous 10 jours",
         t - 2 * JOUR,
         "Ajout de six prises et d’un circuit dédié pour une plaque à induction dans une cuisine "
         "en rénovation.",
         std::nullopt},
        {1044,
         {"Menuiserie"},
         "Écully (69130)",
         "En septembre",
         t - 3 * JOUR,
         "Remplacement de trois fenêtres bois simple vitrage par du PVC double vitrage, avec "
         "volets roulants électriques.",
         "Le client souhaite voir séparément la fourniture et la pose des trois fenêtres."},
        {1046,
         {"Isolation", "Plâtrerie"},
         "Tassin-la-Demi-Lune (69160)",
         "Sous 2 mois",
         t - 4 * JOUR,
         std::nullopt,
         std::nullopt},
        {1047,
         {"Maçonnerie", "Terrassement"},
         "Vaulx-en-Velin (69120)",
         "Au printemps prochain",
         t - 6 * JOUR,
         "Création d’une terrasse de 25 m² sur dalle béton avec un muret de soutènement côté "
         "jardin.",
         std::nullopt},
    };

    // With JAMAIS as the review time and the default signature time, no row here ever falls due.
    // The first three can still be replaced when a new quote is sent for their job request, and
    // the replacement gets real times. Rows with id 0 match no job request, because ids read from
    // a request start at 1.
    c.devis = {
        {1045, {"Électricité"}, "Caluire-et-Cuire (69300)", 218000, "en_attente", "Sous 10 jours",
         "2 jours", "Fourniture et pose des prises et du circuit, mise en service comprise.",
         std::nullopt, "", t - 1 * JOUR - 2 * HEURE, JAMAIS},
        {1044, {"Menuiserie"}, "Écully (69130)", 794000, "a_corriger", "Début septembre",
         "3 jours", "Trois fenêtres PVC double vitrage posées, volets roulants compris.",
         "Le client souhaite voir séparément la fourniture et la pose des trois fenêtres.", "",
         t - 2 * JOUR, JAMAIS},
        {1046, {"Isolation", "Plâtrerie"}, "Tassin-la-Demi-Lune (69160)", 1264050, "valide",
         "Dans 6 semaines", "8 jours", "Isolation des combles perdus et doublage de deux murs.",
         std::nullopt, "", t - 3 * JOUR, JAMAIS},
        {0, {"Peinture", "Plâtrerie"}, "Lyon 7e (69007)", 642000, "signe", "Sous 15 jours",
         "6 jours", "", std::nullopt, "", t - 19 * JOUR, JAMAIS},
        {0, {"Salle de bain", "Plomberie"}, "Francheville (69340)", 1189000, "signe",
         "Début du mois prochain", "2 semaines", "", std::nullopt, "", t - 26 * JOUR, JAMAIS},
        {0, {"Menuiserie"}, "Villeurbanne (69100)", 327540, "signe", "Sous 3 semaines", "2 jours",
         "", std::nullopt, "", t - 33 * JOUR, JAMAIS},
        {0, {"Peinture"}, "Oullins (69600)", 1450000, "refuse", "Sous 8 jours", "4 jours", "",
         "Le montant est très éloigné des devis comparables sans détail qui le justifie ; "
         "le conseiller ne l’a pas présenté au client.",
         "", t - 38 * JOUR, JAMAIS},
        {0, {"Carrelage"}, "Lyon 8e (69008)", 385000, "non_retenu", "En mars", "5 jours", "",
         std::nullopt, "", t - 45 * JOUR, JAMAIS},
    };

    // These repeat by hand the three quotes marked "signe" above, with the same work and amounts,
    // because seeded quotes never go through the signing step that would create them. Each
    // signature date falls after its quote was sent: 12 days ago against 19 for the first.
    c.chantiers = {
        {{"Peinture", "Plâtrerie"}, 642000, "Claire Fontaine", "06 39 98 12 34",
         "claire.fontaine@example.com", "14 rue des Tanneurs, 69007 Lyon", t - 12 * JOUR},
        {{"Salle de bain", "Plomberie"}, 1189000, "Marc et Sophie Perrin", "06 39 98 45 67",
         "famille.perrin@example.com", "3 impasse du Moulin, 69340 Francheville",
         t - 20 * JOUR},
        {{"Menuiserie"}, 327540, "SCI Les Acacias — M. Karim Benali", "01 99 00 27 81",
         "gestion.acacias@example.com", "27 avenue Jean-Jaurès, 69100 Villeurbanne",
         t - 29 * JOUR},
    };
    return c;
}

// This account's sign-in is not validated, so the service refuses its quotes; it therefore starts
// with job requests only, and its quotes and signed jobs stay empty. It still receives newcomers
// and may decline them.
Compte compte_en_verification(gint64 t) {
    Compte c{.acces = &ACCES_DEMO[1], .id = 42, .siret = "923 456 789 00021",
             .telephone = "04 65 71 33 90", .ville = "Grenoble",
             .metiers = {"Électricité", "Domotique"}};
    c.offres = {
        {2051,
         {"Électricité"},
         "Grenoble (38000)",
         "Sous 3 semaines",
         t - 3 * HEURE,
         "Rénovation complète de l’électricité d’un T3 de 62 m² avant emménagement.",
         std::nullopt},
        {2052, {"Électricité", "Domotique"}, "Meylan (38240)", "", t - 1 * JOUR, std::nullopt,
         std::nullopt},
        {2053,
         {"Électricité"},
         "Échirolles (38130)",
         "Dès que possible",
         t - 2 * JOUR,
         "Pose de deux radiateurs à inertie et d’un thermostat programmable.",
         std::nullopt},
    };
    return c;
}
// clang-format on

} // namespace

void donnees_initiales(Demo &d, gint64 maintenant) {
    // Sign-in tokens store an index into this vector, so the accounts must keep their order and
    // may not be reseeded while tokens are in use.
    d.comptes.clear();
    d.comptes.push_back(compte_valide(maintenant));
    d.comptes.push_back(compte_en_verification(maintenant));
}

// Inserting at the front moves the other rows, so a pointer or reference to one of the account's
// job requests is no longer valid after this call.
void offre_arrivee(Demo &d, Compte &c, gint64 maintenant) {
    // The counter only grows and the remainder wraps it: with six models, counts 0 to 5 use each
    // once and count 6 starts again at the first.
    const Modele &m = modeles()[c.prochain_modele++ % modeles().size()];
    // Ids come from one counter for the whole service: when two accounts receive a newcomer in the
    // same pass, the first gets 3001 and the second 3002.
    Offre o{d.prochain_id++, m.travaux, m.lieu, m.delai, maintenant, std::nullopt, std::nullopt};
    // Tested first because a std::string cannot be built from a null pointer; without a
    // description the field stays unset and is left out of the JSON.
    if (m.description) o.description = m.description;
    c.offres.insert(c.offres.begin(), std::move(o));
}

// The caller passes the moment the signature fell due, which may be well before the request that
// triggers it, so the job carries the due date.
void chantier_signe(Compte &c, const Devis &v, gint64 signe_le) {
    const Signataire &s = SIGNATAIRES[c.prochain_client++ % std::size(SIGNATAIRES)];
    // The address joins the client's street to the quote's place: "8 rue Sainte-Catherine" and
    // "Lyon 7e (69007)" give "8 rue Sainte-Catherine, Lyon 7e (69007)".
    Chantier ch{.travaux = v.travaux,
                .centimes = v.centimes,
                .client = s.nom,
                .telephone = s.telephone,
                .email = s.email,
                .adresse = std::string(s.rue) + ", " + v.lieu,
                .signe_le = signe_le};
    // The front is the right place only if quotes are signed oldest first, which the service's
    // loop over due quotes ensures.
    c.chantiers.insert(c.chantiers.begin(), std::move(ch));
}
