/*
 * Generates server answers for tests, from plausible JSON to damaged bytes, together with status
 * codes. Tables of Membre describe the objects of each Forme; reponse_generee picks the kind of
 * body, Ecrivain walks the tables and appends text to one string, and muter may then damage it.
 * The choices are drawn from a single Hasard, so within one build the same starting etat, form and
 * bounds give the same body again. Adding, removing or reordering a draw therefore changes what
 * follows it for a known starting state.
 */
#include "support/reponses_sauvages.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

// A SplitMix64 step: etat advances by a fixed odd constant and a mixed copy of it is returned.
// Unsigned arithmetic wraps on overflow, so a starting state of 0 works like the others.
uint64_t Hasard::suivant() {
    uint64_t z = (etat += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Gives a value from 0 to n - 1. For n = 0 it returns 0 without advancing etat, which also avoids
// a modulo by zero.
size_t Hasard::sous(size_t n) {
    return n ? static_cast<size_t>(suivant() % n) : 0;
}

// True about pourcent times in a hundred: pile(30) holds for draws 0 to 29. 0 never holds and 100
// always does.
bool Hasard::pile(int pourcent) {
    return static_cast<int>(sous(100)) < pourcent;
}

namespace {

// The kind of value a member normally carries; attendu has one case for each. NulOuQuoi is null
// more often than not, and otherwise arbitrary JSON.
enum class Type { Booleen, Chaine, Entier, Chaines, Objets, Objet, NulOuQuoi, Erreurs };

// One row of a form's table. nom is copied between quotes as it stands, so it must need no JSON
// escaping.
struct Membre {
    const char *nom;
    Type type;
    Forme sous_forme = Forme::Quelconque; // for Objets and Objet
    // Strings this member meets in real answers, tried before generic ones.
    std::span<const char *const> exemples = {};
};

// Beside plain statuses stand near misses: other capitals, an accent, an empty string.
constexpr const char *STATUTS[] = {"valide",     "signe",  "a_corriger", "refuse", "non_retenu",
                                   "en_attente", "VALIDE", "",           "signé"};
// Mixes ordinary versions with missing, empty, signed, prefixed and extra parts, and with numbers
// too large for 64 bits.
constexpr const char *VERSIONS[] = {"2.0.0",
                                    "2.0.1",
                                    "1.9.9",
                                    "10.0.0",
                                    "3",
                                    "2.1",
                                    "a1.2.3",
                                    "",
                                    "2..1",
                                    "-3.0.0",
                                    " 2.0.1",
                                    "2.0.1-rc1",
                                    "99999999999999999999.0.0",
                                    "2.0.99999999999999999999",
                                    "0x3.0.0",
                                    "3.0.0.0.0"};
// These hold real control characters, which chaine_de escapes so that they arrive inside the
// decoded string.
constexpr const char *ADRESSES[] = {"https://corvane.test/telecharger/pro-2.1.0.exe",
                                    "http://corvane.test/x",
                                    "HTTPS://CORVANE.TEST/",
                                    "javascript:alert(1)",
                                    "file:///etc/passwd",
                                    "https://corvane.test/a\r\nX-Forge: 1",
                                    "https://corvane.test/a b",
                                    "https://",
                                    "https://corvane.test/\t",
                                    "ftp://corvane.test/x",
                                    "",
                                    "//corvane.test/x"};

// Root tables and element tables go in pairs: the Objets member of a root names the form whose
// element table describes its items. The nesting ends there, since no element table refers to a
// further form; a table that led back to itself would make objet recurse.
const Membre OFFRES[] = {
    {"valide", Type::Booleen}, {"statut", Type::Chaine}, {"offres", Type::Objets, Forme::Offres}};
const Membre OFFRE[] = {{"id", Type::Entier},         {"travaux", Type::Chaines},
                        {"lieu", Type::Chaine},       {"delai", Type::Chaine},
                        {"recu_le", Type::Chaine},    {"description", Type::Chaine},
                        {"correction", Type::Chaine}, {"devis", Type::NulOuQuoi}};
const Membre DEVIS[] = {{"devis", Type::Objets, Forme::Devis}};
const Membre UN_DEVIS[] = {{"travaux", Type::Chaines},     {"lieu", Type::Chaine},
                           {"montant", Type::Chaine},      {"statut", Type::Chaine, {}, STATUTS},
                           {"statut_label", Type::Chaine}, {"demarrage", Type::Chaine},
                           {"duree", Type::Chaine},        {"motif", Type::Chaine}};
const Membre CHANTIERS[] = {{"chantiers", Type::Objets, Forme::Chantiers}};
const Membre CHANTIER[] = {{"travaux", Type::Chaines}, {"montant", Type::Chaine},
                           {"client", Type::Chaine},   {"telephone", Type::Chaine},
                           {"email", Type::Chaine},    {"adresse", Type::Chaine},
                           {"signe_le", Type::Chaine}};
const Membre CONNEXION[] = {{"token", Type::Chaine}, {"artisan", Type::Objet, Forme::Profil}};
const Membre PROFIL[] = {{"raison_sociale", Type::Chaine}, {"statut_label", Type::Chaine}};
const Membre VERSION[] = {{"version", Type::Chaine, {}, VERSIONS},
                          {"windows", Type::Chaine, {}, ADRESSES},
                          {"notes", Type::Chaine}};
const Membre ERREUR[] = {{"errors", Type::Erreurs}, {"message", Type::Chaine}};

// The members of a form's root object, or (second) of one element of its list.
std::span<const Membre> membres(Forme f, bool element) {
    // Forms without a list give the same table whatever element says, which lets attendu ask for
    // Profil as a nested object. In the ternaries, one arm is converted explicitly because arrays
    // of different lengths have no common type.
    switch (f) {
    case Forme::Offres:
        return element ? std::span<const Membre>(OFFRE) : OFFRES;
    case Forme::Devis:
        return element ? std::span<const Membre>(UN_DEVIS) : DEVIS;
    case Forme::Chantiers:
        return element ? std::span<const Membre>(CHANTIER) : CHANTIERS;
    case Forme::Connexion:
        return CONNEXION;
    case Forme::Profil:
        return PROFIL;
    case Forme::Version:
        return VERSION;
    case Forme::Erreur:
        return ERREUR;
    case Forme::Quelconque:
        break;
    }
    // With no members to write, objet produces {} or an object holding one stray key.
    return {};
}

// Kept as text because several fit no C++ number type: values at and just past the signed and
// unsigned limits of 32 and 64 bits, and exponents such as 1e400 that overflow a double.
constexpr const char *NOMBRES[] = {"0",
                                   "-1",
                                   "42",
                                   "7",
                                   "2147483647",
                                   "2147483648",
                                   "-2147483649",
                                   "4294967296",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "18446744073709551615",
                                   "18446744073709551616",
                                   "123456789012345678901234567890123456789",
                                   "1e400",
                                   "-1e400",
                                   "1e-400",
                                   "1.5",
                                   "-0",
                                   "0.0",
                                   "1E2",
                                   "4850.50"};

// Texts as written inside a JSON string: escapes, markup, other scripts, broken bytes.
constexpr std::string_view MOTS[] = {"Plomberie",
                                     "Lyon 3e",
                                     "Électricité",
                                     "4 850,00 €",
                                     "",
                                     " ",
                                     "<b>gras</b> &amp; <span foreground='red'>x</span>",
                                     "%s%n%d%%",
                                     "مرحبا بالعالم",
                                     "İstanbul’da",
                                     "\\u202eRTL",
                                     "🔧🏠",
                                     "ligne\\nligne\\r\\n\\tfin",
                                     "nul\\u0000après",
                                     "\\ud800seul",
                                     "\\udfff",
                                     "\\\\\\\"",
                                     "\x1b[31mrouge",
                                     "\xff\xfe invalide",
                                     "\xc0\x80",
                                     "\xed\xa0\x80",
                                     "coupé \xe2\x82",
                                     std::string_view("nul\0brut", 8),
                                     "javascript:alert(1)"};

// Builds one document in s. h and b are references, so the generator and the bounds must outlive
// the writer, and a new document needs a new writer for rare_servi to start at false.
struct Ecrivain {
    Hasard &h;
    const Bornes &b;
    std::string s;

    // Set once a rare length has been drawn, so that large sizes cannot multiply, for instance a
    // huge list of huge strings.
    bool rare_servi = false;

    // Mostly courante; rarely, and once a document at most, anything up to max.
    size_t longueur_rare(size_t courante, size_t max) {
        // The common length is also capped: with courante 200 and max 50, the result is 50. Once
        // rare_servi is set, no draw is spent here.
        if (rare_servi || h.pile(97)) return std::min(courante, max);
        rare_servi = true;
        return h.sous(max + 1);
    }

    // Appends a quoted string: about 4 times in 100 one long run, otherwise one to three entries
    // of MOTS end to end. The entries are already in their written form, so they are not escaped
    // again; those with raw control or broken bytes leave the document invalid on purpose.
    void chaine() {
        s += '"';
        if (h.pile(4)) {
            // A long text, with or without places to break a line.
            size_t n = longueur_rare(200, b.texte_max);
            // With spaces, every seventh character is one, as in "xxxxxx xxxxxx ". n counts
            // characters, so a run of é takes up to twice as many bytes.
            bool espaces = h.pile(50);
            const char *motif = h.pile(50) ? "x" : "é";
            for (size_t i = 0; i < n; i++)
                s += espaces && i % 7 == 6 ? " " : motif;
        } else {
            int n = 1 + static_cast<int>(h.sous(3));
            for (int i = 0; i < n; i++)
                s += MOTS[h.sous(std::size(MOTS))];
        }
        s += '"';
    }

    // Escapes carriage return, line feed and tab alone, so the examples must contain no quote or
    // backslash. About 30 times in 100, or when there are no examples, a generic string is written
    // instead.
    void chaine_de(std::span<const char *const> exemples) {
        if (!exemples.empty() && h.pile(70)) {
            s += '"';
            for (const char *p = exemples[h.sous(exemples.size())]; *p; p++) {
                if (*p == '\r')
                    s += "\\r";
                else if (*p == '\n')
                    s += "\\n";
                else if (*p == '\t')
                    s += "\\t";
                else
                    s += *p;
            }
            s += '"';
        } else {
            chaine();
        }
    }

    void nombre() { s += NOMBRES[h.sous(std::size(NOMBRES))]; }

    // Depth 2 gives [[v]] or {"a":{"a":v}}, and depth 0 just v. Loops open and close the levels,
    // so a great depth costs text and no call stack; quelconque(0) cannot nest further.
    void imbrique(size_t profondeur) {
        bool tableau = h.pile(60);
        for (size_t i = 0; i < profondeur; i++)
            s += tableau ? "[" : "{\"a\":";
        quelconque(0);
        for (size_t i = 0; i < profondeur; i++)
            s += tableau ? "]" : "}";
    }

    // Any JSON value, nested up to niveau more levels.
    void quelconque(int niveau) {
        // At level 0 the draw stops at 4, which leaves null, booleans, numbers and strings. Above
        // it, 5 and 6 open a container whose items get one level less, so the recursion ends, and
        // 7 goes to imbrique.
        switch (h.sous(niveau > 0 ? 8 : 5)) {
        case 0:
            s += "null";
            break;
        case 1:
            s += h.pile(50) ? "true" : "false";
            break;
        case 2:
            nombre();
            break;
        case 3:
        case 4:
            chaine();
            break;
        case 5:
        case 6: {
            bool tableau = h.pile(50);
            s += tableau ? '[' : '{';
            // Zero to three items. Object keys are random strings too, and may be empty, repeated
            // or malformed.
            size_t n = h.sous(4);
            for (size_t i = 0; i < n; i++) {
                if (i) s += ',';
                if (!tableau) {
                    chaine();
                    s += ':';
                }
                quelconque(niveau - 1);
            }
            s += tableau ? ']' : '}';
            break;
        }
        default:
            // Deep nesting is rare and mostly moderate.
            imbrique(h.pile(90) ? h.sous(64) : longueur_rare(500, b.profondeur_max));
        }
    }

    // Writes an object of zero to two fields, whose key may come twice as it is drawn from two
    // names. The value is usually a list of up to two messages, sometimes with a non-string among
    // them, and otherwise arbitrary JSON.
    void erreurs() {
        s += '{';
        size_t n = h.sous(3);
        for (size_t i = 0; i < n; i++) {
            if (i) s += ',';
            s += h.pile(50) ? "\"montant_ttc\":" : "\"pdf\":";
            if (h.pile(75)) {
                s += '[';
                size_t k = h.sous(3);
                for (size_t j = 0; j < k; j++) {
                    if (j) s += ',';
                    if (h.pile(80))
                        chaine();
                    else
                        quelconque(1);
                }
                s += ']';
            } else {
                quelconque(1);
            }
        }
        s += '}';
    }

    // Writes a value of the member's own kind, though not always a well-behaved one: lists may
    // contain items of another type, and integers come from NOMBRES, which includes fractions and
    // huge values.
    void attendu(const Membre &m) {
        switch (m.type) {
        case Type::Booleen:
            s += h.pile(70) ? "true" : "false";
            break;
        case Type::Chaine:
            chaine_de(m.exemples);
            break;
        case Type::Entier:
            nombre();
            break;
        case Type::Chaines: {
            s += '[';
            // Normally zero to three items, and rarely up to tableau_max.
            size_t n = longueur_rare(h.sous(4), b.tableau_max);
            for (size_t i = 0; i < n; i++) {
                if (i) s += ',';
                if (h.pile(85))
                    chaine();
                else
                    quelconque(1);
            }
            s += ']';
            break;
        }
        case Type::Objets: {
            s += '[';
            // One list in ten is empty outright; the others normally have one to five items,
            // capped by tableau_max.
            size_t n = h.pile(10) ? 0 : longueur_rare(1 + h.sous(5), b.tableau_max);
            for (size_t i = 0; i < n; i++) {
                if (i) s += ',';
                if (h.pile(88))
                    objet(membres(m.sous_forme, true));
                else
                    quelconque(1);
            }
            s += ']';
            break;
        }
        case Type::Objet:
            objet(membres(m.sous_forme, false));
            break;
        case Type::NulOuQuoi:
            if (h.pile(60))
                s += "null";
            else
                quelconque(1);
            break;
        case Type::Erreurs:
            erreurs();
            break;
        }
    }

    // Writes an object from its table. Members may be shuffled, left out, doubled or given the
    // wrong type, so a reader cannot count on order, presence or type.
    void objet(std::span<const Membre> liste) {
        std::vector<const Membre *> ordre;
        for (const Membre &m : liste)
            ordre.push_back(&m);
        // A Fisher-Yates shuffle of the pointers, which leaves the constant tables untouched.
        if (h.pile(20))
            for (size_t i = ordre.size(); i > 1; i--)
                std::swap(ordre[i - 1], ordre[h.sous(i)]);
        s += '{';
        bool premier = true;
        // The comma depends on what has been written and not on the index, since the first members
        // may be skipped.
        auto virgule = [&] {
            if (!premier) s += ',';
            premier = false;
        };
        for (const Membre *m : ordre) {
            if (h.pile(10)) continue;
            int fois = h.pile(5) ? 2 : 1; // a duplicate key: the last one wins in json-glib
            for (int k = 0; k < fois; k++) {
                virgule();
                s += '"';
                s += m->nom;
                s += "\":";
                // Out of 100 draws, 0 to 61 give the expected kind, 62 to 69 null, and the other
                // 30 arbitrary JSON. A doubled key draws again for its second value.
                int tirage = static_cast<int>(h.sous(100));
                if (tirage < 62)
                    attendu(*m);
                else if (tirage < 70)
                    s += "null";
                else
                    quelconque(2);
            }
        }
        // Now and then an unknown member with a random key closes the object.
        if (h.pile(8)) {
            virgule();
            chaine();
            s += ':';
            quelconque(2);
        }
        s += '}';
    }

    // Applies one to three changes to the bytes, without regard for JSON or UTF-8 limits, so a
    // character may be split. The loop stops once s is empty, as s[i] needs a valid index.
    void muter() {
        int n = 1 + static_cast<int>(h.sous(3));
        for (int k = 0; k < n && !s.empty(); k++) {
            size_t i = h.sous(s.size());
            switch (h.sous(7)) {
            case 0:
                // i may be 0, which empties the text and ends the loop.
                s.resize(i);
                break; // cut off
            case 1:
                // Flips a single bit of one byte.
                s[i] = static_cast<char>(s[i] ^ (1 << h.sous(8)));
                break;
            case 2: {
                constexpr char OCTETS[] = {'\0', '\xff', '{',  '[',    '"',
                                           ',',  ':',    '\\', '\xc3', '}'};
                s.insert(i, 1, OCTETS[h.sous(std::size(OCTETS))]);
                break;
            }
            case 3:
                // Removes up to 15 bytes, or fewer near the end, where erase stops.
                s.erase(i, h.sous(16));
                break;
            case 4:
                // Repeats up to 63 bytes in place; substr makes a copy first, so s is not read
                // while it changes.
                s.insert(i, s.substr(i, h.sous(64)));
                break;
            case 5:
                // Inserts 1 to 40 copies of one digit, which inside a number can push it past the
                // integer limits.
                s.insert(i, std::string(1 + h.sous(40), static_cast<char>('0' + h.sous(10))));
                break;
            default:
                // Up to 199 opening brackets or braces with nothing to close them.
                s.insert(i, std::string(h.sous(200), h.pile(50) ? '[' : '{'));
                break;
            }
        }
    }
};

} // namespace

std::string reponse_generee(Hasard &h, Forme forme, const Bornes &bornes) {
    Ecrivain e{h, bornes, {}};
    // Per thousand draws: 15 empty bodies, 10 HTML pages, 10 deeply nested values, 45 arbitrary
    // values, 50 error objects, and the requested form for the remaining 870. Quelconque has no
    // table, so from 35 upward it takes the arbitrary value.
    int tirage = static_cast<int>(h.sous(1000));
    if (tirage < 15) return {};
    if (tirage < 25) return "<html><body><h1>502 Bad Gateway</h1></body></html>";
    if (tirage < 35)
        e.imbrique(e.longueur_rare(1000, bornes.profondeur_max));
    else if (tirage < 80 || forme == Forme::Quelconque)
        e.quelconque(3);
    else if (tirage < 130)
        e.objet(ERREUR);
    else
        e.objet(membres(forme, false));
    // Roughly three bodies in ten are damaged; the empty and HTML ones have already been returned
    // as they are.
    if (h.pile(30)) e.muter();
    // e.s is a member, not a local variable, so without std::move the return would copy it.
    return std::move(e.s);
}

// Drawn apart from the body, so an error status may come with a valid form and 200 with an error
// object. Of 100 draws, 72 give 200, 8 give 401 and 20 lead to a second draw among AUTRES.
long statut_genere(Hasard &h) {
    constexpr long AUTRES[] = {0, 201, 204, 302, 400, 403, 404, 409, 422, 500, 502, 503, 999};
    int tirage = static_cast<int>(h.sous(100));
    if (tirage < 72) return 200;
    if (tirage < 80) return 401;
    return AUTRES[h.sous(std::size(AUTRES))];
}
