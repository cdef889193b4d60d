#include "shell/jeton.h"

#include "kit/coffre.h"
#include "shell/config.h"

#include <glib.h>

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

void garde(Coffre etat, const char *, gpointer data) {
    g_autofree char *jeton = static_cast<char *>(data);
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
    coffre_lire(charge, new Chargement{trouve, g_appels});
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
    coffre_effacer(nullptr, nullptr);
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
