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

const char *T(const char *fr) {
    if (g_langue == 0 || !fr) return fr;
    for (const Texte &ligne : TEXTES)
        if (strcmp(ligne.t[0], fr) == 0) return ligne.t[g_langue];
    return fr;
}

void i18n_set(const char *code) {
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
    for (int n = 0; noms[n]; n++)
        for (const Langue &l : LANGUES)
            if (strncmp(noms[n], l.code, 2) == 0) return l.code;
    return "fr";
}
