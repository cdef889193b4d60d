#include "shell/jeton.h"

#include "kit/coffre.h"
#include "shell/config.h"

#include <glib.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr guint ATTENTE_MAX_S = 10;

// What the latest call wants kept, and how many calls were made: an answer that a later
// call has overtaken changes nothing.
std::optional<std::string> g_voulu;
unsigned g_appels;

void fichier_sans_jeton() {
    g_autofree char *dans_fichier = config_lire("token");
    if (dans_fichier) config_ecrire("token", nullptr);
}

// Whether the store held a token when it last answered: "1" or "0", absent from the files of
// older versions. A store that said nothing leaves it as it was.
constexpr const char *CLE_COFFRE = "coffre";

void coffre_noter(Coffre etat, bool plein) {
    if (etat == Coffre::muet) return;
    const char *valeur = plein ? "1" : "0";
    g_autofree char *note = config_lire(CLE_COFFRE);
    if (!note || strcmp(note, valeur) != 0) config_ecrire(CLE_COFFRE, valeur);
}

// The store is asked only when it may hold a token. Every sign-in writes the settings file
// (the e-mail at least): a file with neither the note, an e-mail nor a token was never signed
// in from, and a token in the file is to move into the store.
bool coffre_a_demander() {
    g_autofree char *fichier = config_lire("token");
    if (fichier) return true;
    g_autofree char *note = config_lire(CLE_COFFRE);
    if (note) return strcmp(note, "0") != 0;
    g_autofree char *email = config_lire("email");
    return email != nullptr;
}

void efface(Coffre etat, const char *, gpointer) {
    coffre_noter(etat, false);
}

void garde(Coffre etat, const char *, gpointer data) {
    g_autofree char *jeton = static_cast<char *>(data);
    if (etat == Coffre::fait) coffre_noter(etat, true);
    if (g_voulu != jeton) return;
    if (etat == Coffre::fait)
        fichier_sans_jeton();
    else
        config_ecrire("token", jeton);
}

struct Chargement {
    void (*trouve)(char *);
    unsigned appels;
};

void charge(Coffre etat, const char *secret, gpointer data) {
    auto *c = static_cast<Chargement *>(data);
    void (*trouve)(char *) = c->trouve;
    bool devance = c->appels != g_appels;
    delete c;
    coffre_noter(etat, etat == Coffre::fait);
    if (devance) {
        trouve(nullptr);
        return;
    }
    char *fichier = config_lire("token");
    if (etat == Coffre::muet) {
        trouve(fichier);
        return;
    }
    if (fichier) {
        jeton_garder(fichier);
        trouve(fichier);
        return;
    }
    trouve(g_strdup(secret));
}

} // namespace

void jeton_charger(void (*trouve)(char *jeton)) {
    auto *c = new Chargement{trouve, g_appels};
    if (!coffre_a_demander()) {
        g_idle_add_once(
            [](gpointer data) {
                auto *c = static_cast<Chargement *>(data);
                c->trouve(nullptr);
                delete c;
            },
            c);
        return;
    }
    coffre_lire(charge, c);
}

void jeton_garder(const char *jeton) {
    g_appels++;
    g_voulu = jeton;
    coffre_ecrire(jeton, garde, g_strdup(jeton));
}

void jeton_oublier() {
    g_appels++;
    g_voulu.reset();
    fichier_sans_jeton();
    coffre_effacer(efface, nullptr);
}

void jeton_attendre() {
    // A prompt of the store may still wait for the user: it goes with the program.
    static bool expire;
    expire = false;
    guint id = g_timeout_add_seconds(
        ATTENTE_MAX_S,
        [](gpointer) -> gboolean {
            expire = true;
            return G_SOURCE_REMOVE;
        },
        nullptr);
    while (coffre_en_cours() > 0 && !expire)
        g_main_context_iteration(nullptr, TRUE);
    if (!expire) g_source_remove(id);
}
