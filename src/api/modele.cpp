// Reading an answer's tree into records, on the worker that parsed it. Nothing here keeps a
// node: the tree is freed where it was read.
#include "api/modele.h"

#include <json-glib/json-glib.h>

#include <cstring>

namespace {

// A number, a boolean, a null or a missing member all give null: an amount sent as 1200 reads as
// absent, not as "1200". The text returned still belongs to the node, so callers copy it.
const char *chaine(JsonNode *n) {
    if (!n || !JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING)
        return nullptr;
    return json_node_get_string(n);
}

Chaine texte(JsonObject *o, const char *nom) {
    const char *t = o ? chaine(json_object_get_member(o, nom)) : nullptr;
    return t ? Chaine(t) : std::nullopt;
}

JsonObject *objet(JsonNode *n) {
    return n && JSON_NODE_HOLDS_OBJECT(n) ? json_node_get_object(n) : nullptr;
}

JsonArray *tableau(JsonObject *o, const char *nom) {
    JsonNode *n = o ? json_object_get_member(o, nom) : nullptr;
    return n && JSON_NODE_HOLDS_ARRAY(n) ? json_node_get_array(n) : nullptr;
}

Travaux travaux(JsonObject *o) {
    Travaux t;
    JsonArray *a = tableau(o, "travaux");
    guint n = a ? json_array_get_length(a) : 0;
    t.reserve(n);
    for (guint i = 0; i < n; i++) {
        const char *s = chaine(json_array_get_element(a, i));
        // An entry that is no string keeps its place: ["a", 3, "b"] gives a, absent, b.
        t.push_back(s ? Chaine(s) : std::nullopt);
    }
    return t;
}

// Two 64-bit sums over the fields, eight bytes at a step, with the lengths and whether each
// text is there: no two elements that differ in anything a card shows share an identity,
// and nothing is written out as text.
struct Empreinte {
    // The sums start apart and mix each value differently, so two records match only when both
    // sums agree.
    guint64 a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;

    void nombre(guint64 v) {
        a = (a ^ v) * 0x100000001b3ULL;
        // Multiplying carries only towards the high bits; the shift folds them back, so that they
        // weigh on the low ones too.
        a ^= a >> 32;
        b = (b + v) * 0x9e3779b97f4a7c15ULL;
        b ^= b >> 29;
    }
    void octets(const void *p, size_t n) {
        const auto *o = static_cast<const guint8 *>(p);
        for (; n >= 8; n -= 8, o += 8) {
            guint64 v;
            memcpy(&v, o, 8);
            nombre(v);
        }
        // The tail goes into a zeroed word, summed even when n is down to 0: 11 bytes make one
        // full step, then one of 3 bytes and 5 zeros. The padding hides where the text ended,
        // which is why texte sums the length first.
        guint64 reste = 0;
        memcpy(&reste, o, n);
        nombre(reste);
    }
    void texte(const Chaine &t) {
        if (!t) return nombre(0);
        // The + 1 keeps an empty text apart from an absent one: absent sums 0, "" sums 1 then a
        // zero word, "abc" sums 4 then its bytes.
        nombre(t->size() + 1);
        octets(t->data(), t->size());
    }
    void travaux(const Travaux &t) {
        // The count fixes where the trades end, so that a last trade cannot pass for the text
        // summed after it.
        nombre(t.size());
        for (const Chaine &x : t)
            texte(x);
    }
    std::string ecrite() const {
        // The x after each modifier is the conversion, not a separator: twice 16 hexadecimal
        // digits and the final null make 33.
        char somme[33];
        snprintf(somme, sizeof somme, "%016" G_GINT64_MODIFIER "x%016" G_GINT64_MODIFIER "x", a, b);
        return somme;
    }
};

// A record's texts: the member each is read from, in the order its identity takes them.
template <typename T> struct Membre {
    const char *nom;
    Chaine T::*champ;
};

constexpr Membre<Offre> TEXTES_OFFRE[] = {{"lieu", &Offre::lieu},
                                          {"delai", &Offre::delai},
                                          {"recu_le", &Offre::recu_le},
                                          {"description", &Offre::description},
                                          {"correction", &Offre::correction}};
// The advisor's review last: the identity without it is taken on the way.
constexpr Membre<Devis> TEXTES_DEVIS[] = {
    {"lieu", &Devis::lieu},   {"montant", &Devis::montant}, {"demarrage", &Devis::demarrage},
    {"duree", &Devis::duree}, {"statut", &Devis::statut},   {"statut_label", &Devis::statut_label},
    {"motif", &Devis::motif}};
// Counts the rows ahead of statut, indexes 0 to 3. A row added among them must raise it, or the
// last of them drops out of identite_sans_avis.
constexpr size_t DEVIS_SANS_AVIS = 4;
constexpr Membre<Chantier> TEXTES_CHANTIER[] = {
    {"montant", &Chantier::montant},     {"client", &Chantier::client},
    {"telephone", &Chantier::telephone}, {"email", &Chantier::email},
    {"adresse", &Chantier::adresse},     {"signe_le", &Chantier::signe_le}};

// Reads the texts and the trades of o into r, and sums them into p; after (when given)
// runs once the first avant texts are summed.
template <typename T, size_t N>
void lire_textes(JsonObject *o, T &r, const Membre<T> (&membres)[N], Empreinte &p, size_t avant = N,
                 std::string *apres = nullptr) {
    r.travaux = travaux(o);
    p.travaux(r.travaux);
    for (size_t i = 0; i < N; i++) {
        // Tested before row avant is summed: at 4, the copy holds the trades and rows 0 to 3. When
        // avant equals N the loop ends first and apres is left untouched.
        if (i == avant && apres) *apres = p.ecrite();
        r.*membres[i].champ = texte(o, membres[i].nom);
        p.texte(r.*membres[i].champ);
    }
}

Offre offre(JsonNode *e) {
    JsonObject *o = objet(e);
    Offre r;
    JsonNode *id = o ? json_object_get_member(o, "id") : nullptr;
    if (id && !JSON_NODE_HOLDS_NULL(id)) {
        // The type is checked before the read, since json_node_get_int would cut 3.5 down to 3. An
        // id of 3.5 or "12" leaves 0 with id_sur false; a missing or null one leaves 0 with id_sur
        // true.
        r.id_sur = JSON_NODE_HOLDS_VALUE(id) && json_node_get_value_type(id) == G_TYPE_INT64;
        if (r.id_sur) r.id = json_node_get_int(id);
    }
    JsonNode *devis = o ? json_object_get_member(o, "devis") : nullptr;
    r.sans_devis = devis && JSON_NODE_HOLDS_NULL(devis);
    Empreinte p;
    p.nombre(static_cast<guint64>(r.id));
    // Packs both flags into 0 to 3, so that an absent id and an unreadable one, both 0, give
    // different identities.
    p.nombre(r.id_sur + 2 * r.sans_devis);
    lire_textes(o, r, TEXTES_OFFRE, p);
    r.identite = p.ecrite();
    return r;
}

Devis devis(JsonNode *e) {
    Devis r;
    Empreinte p;
    lire_textes(objet(e), r, TEXTES_DEVIS, p, DEVIS_SANS_AVIS, &r.identite_sans_avis);
    r.identite = p.ecrite();
    return r;
}

Chantier chantier(JsonNode *e) {
    Chantier r;
    Empreinte p;
    lire_textes(objet(e), r, TEXTES_CHANTIER, p);
    r.identite = p.ecrite();
    return r;
}

// An element that is no object still gives a record, its texts absent, so the vector is as long as
// the array. A null array gives an empty vector.
template <typename T, T (*lire)(JsonNode *)> std::vector<T> elements(JsonArray *a) {
    std::vector<T> v;
    guint n = a ? json_array_get_length(a) : 0;
    v.reserve(n);
    for (guint i = 0; i < n; i++)
        v.push_back(lire(json_array_get_element(a, i)));
    return v;
}

template <typename T, T (*lire)(JsonNode *)>
std::shared_ptr<const std::vector<T>> liste(JsonArray *a) {
    // Keeps a missing list (null) apart from an empty one.
    if (!a) return nullptr;
    return std::make_shared<const std::vector<T>>(elements<T, lire>(a));
}

Profil profil(JsonObject *o) {
    return {texte(o, "raison_sociale"), texte(o, "statut_label")};
}

// The first string of the first member of "errors", or null; that member's name in champ.
const char *premiere_erreur(JsonObject *o, std::string &champ) {
    // o must not be null here: modele_motif returns earlier when the root is no object.
    JsonObject *champs = objet(json_object_get_member(o, "errors"));
    if (!champs) return nullptr;
    g_autoptr(GList) noms = json_object_get_members(champs);
    if (!noms) return nullptr;
    const char *nom = static_cast<const char *>(noms->data);
    JsonNode *premier = json_object_get_member(champs, nom);
    // Only the first member is tried: {"duree": [], "montant": ["x"]} gives null, and modele_motif
    // falls back on "message".
    if (!premier || !JSON_NODE_HOLDS_ARRAY(premier)) return nullptr;
    JsonArray *textes = json_node_get_array(premier);
    if (json_array_get_length(textes) == 0) return nullptr;
    const char *texte = chaine(json_array_get_element(textes, 0));
    if (texte) champ = nom;
    return texte;
}

} // namespace

Motif modele_motif(JsonNode *racine) {
    Motif m;
    JsonObject *o = objet(racine);
    if (!o) return m;
    m.objet = true;
    // "errors" wins over "message", and champ is filled only along with a text from it.
    if (const char *e = premiere_erreur(o, m.champ)) {
        m.message = e;
    } else if (json_object_has_member(o, "message")) {
        m.message = texte(o, "message");
        m.muet = !m.message;
    }
    return m;
}

Connexion modele_connexion(JsonNode *racine) {
    JsonObject *o = objet(racine);
    Connexion c;
    c.token = texte(o, "token");
    if (JsonObject *a = o ? objet(json_object_get_member(o, "artisan")) : nullptr)
        c.artisan = profil(a);
    return c;
}

std::optional<Profil> modele_profil(JsonNode *racine) {
    JsonObject *o = objet(racine);
    if (!o) return std::nullopt;
    return profil(o);
}

OffresLues modele_offres(JsonNode *racine) {
    JsonObject *o = objet(racine);
    auto offres = std::make_shared<ListeOffres>();
    JsonNode *valide = o ? json_object_get_member(o, "valide") : nullptr;
    // Only a JSON true counts: 1 or "true" reads as false.
    offres->valide = valide && JSON_NODE_HOLDS_VALUE(valide) &&
                     json_node_get_value_type(valide) == G_TYPE_BOOLEAN &&
                     json_node_get_boolean(valide);
    offres->statut = texte(o, "statut");
    JsonArray *liste_offres = tableau(o, "offres");
    offres->tableau = liste_offres != nullptr;
    offres->offres = elements<Offre, offre>(liste_offres);
    return offres;
}

DevisLus modele_devis(JsonNode *racine) {
    return liste<Devis, devis>(tableau(objet(racine), "devis"));
}

ChantiersLus modele_chantiers(JsonNode *racine) {
    return liste<Chantier, chantier>(tableau(objet(racine), "chantiers"));
}

Annonce modele_annonce(JsonNode *racine) {
    JsonObject *o = objet(racine);
    return {texte(o, "version"), texte(o, "windows"), texte(o, "notes")};
}
