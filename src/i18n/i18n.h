// Languages and the translation of the interface's French texts.
//
// Every text shown is written in French where it is used and passes through T. A value or a
// name put into a translated text goes through i18n_isoler, so that neither the window's
// direction nor its neighbours reorder it; a caption and its value are joined by the
// language's own separator, a text of the table.
#pragma once

#include <string>
#include <vector>

struct Langue {
    const char *code;
    const char *nom;
    int rtl;
};

inline constexpr int NB_LANGUES = 5;
extern const Langue LANGUES[NB_LANGUES];

// One row of the translation table: fr (the key), en, tr, es, ar.
struct Texte {
    const char *t[NB_LANGUES];
};

inline constexpr int NB_TEXTES = 109;
extern const Texte TEXTES[NB_TEXTES];

const char *T(const char *fr);
// fr in the language of index langue (0 to NB_LANGUES - 1), whatever the current one.
const char *i18n_texte(int langue, const char *fr);
// fr in each language, in the order of LANGUES: for what must fit all of them.
std::vector<std::string> i18n_traductions(const char *fr);
void i18n_set(const char *code);
const char *i18n_code();
int i18n_rtl();
const char *i18n_detecter();

// texte (null reads as empty) between U+2068 and U+2069: its own first letter chooses its
// direction, digits and signs alone read left to right (a telephone, an amount, a date),
// and nothing around it moves. The caller frees the result.
char *i18n_isoler(const char *texte);
// A caption and its value, "%s : %s" in French and what the language writes, the value
// isolated. legende is already translated; the caller frees the result.
char *i18n_legende(const char *legende, const char *valeur);
// A label that runs on into its value ("Reçu le", "Mis à jour à", "Correction demandée :"),
// one space, then the value isolated: the languages that end such a label with a colon have
// it in the label's own text.
char *i18n_suivi(const char *libelle, const char *valeur);
