// Languages and the translation of the interface's French texts.
#pragma once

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

inline constexpr int NB_TEXTES = 96;
extern const Texte TEXTES[NB_TEXTES];

const char *T(const char *fr);
void i18n_set(const char *code);
const char *i18n_code();
int i18n_rtl();
const char *i18n_detecter();
