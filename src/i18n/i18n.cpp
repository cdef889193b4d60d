/*
 * Looks French texts up in TEXTES, the column being a language's index in LANGUES. T takes that
 * index from g_langue, which i18n_set changes, so texts fetched earlier keep their old language. A
 * text without a row comes back in French.
 */
#include "i18n/i18n.h"

#include <cstring>
#include <glib.h>

const Langue LANGUES[NB_LANGUES] = {
    {"fr", "Français", 0}, {"en", "English", 0}, {"tr", "Türkçe", 0},
    {"es", "Español", 0},  {"ar", "العربية", 1},
};

namespace {
int g_langue;
}

const char *i18n_texte(int langue, const char *fr) {
    if (langue <= 0 || langue >= NB_LANGUES || !fr) return fr;
    for (const Texte &ligne : TEXTES)
        if (strcmp(ligne.t[0], fr) == 0) return ligne.t[langue];
    return fr;
}

std::vector<std::string> i18n_traductions(const char *fr) {
    std::vector<std::string> v;
    for (int l = 0; l < NB_LANGUES; l++)
        v.emplace_back(fr ? i18n_texte(l, fr) : "");
    return v;
}

const char *T(const char *fr) {
    return i18n_texte(g_langue, fr);
}

void i18n_set(const char *code) {
    // A null or unknown code leaves French.
    g_langue = 0;
    if (!code) return;
    for (int i = 0; i < NB_LANGUES; i++)
        if (strcmp(code, LANGUES[i].code) == 0) g_langue = i;
}

const char *i18n_code() {
    return LANGUES[g_langue].code;
}

int i18n_rtl() {
    return LANGUES[g_langue].rtl;
}

const char *i18n_detecter() {
    const char *const *noms = g_get_language_names();
    if (!noms || !noms[0]) return "fr";
    // Names come in order of preference, so the first known one wins; two letters suffice:
    // "en_GB.UTF-8" gives "en".
    for (int n = 0; noms[n]; n++)
        for (const Langue &l : LANGUES)
            if (strncmp(noms[n], l.code, 2) == 0) return l.code;
    return "fr";
}

char *i18n_isoler(const char *texte) {
    return g_strconcat("\u2068", texte ? texte : "", "\u2069", nullptr);
}

char *i18n_legende(const char *legende, const char *valeur) {
    g_autofree char *isole = i18n_isoler(valeur);
    // The format is itself translated: each language's row must keep two %s, caption first.
    return g_strdup_printf(T("%s : %s"), legende ? legende : "", isole);
}

char *i18n_suivi(const char *libelle, const char *valeur) {
    g_autofree char *isole = i18n_isoler(valeur);
    return g_strdup_printf("%s %s", libelle ? libelle : "", isole);
}
