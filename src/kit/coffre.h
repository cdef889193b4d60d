// The user's session secret in the system's protected store: the Secret Service on Linux
// (libsecret), the Credential Manager on Windows. Every call answers exactly once, on the
// main context, in the order the calls were made; none waits on the caller's thread. A store
// that does not answer within a few seconds counts as none; one that has answered may take
// as long as the user's answer to its own prompt.
#pragma once

#include <glib.h>

enum class Coffre {
    fait, // written, removed, or found
    vide, // the store answered: nothing is kept there
    muet, // no store answered, or it refused
};

// secret: what the store holds (lire only), borrowed for the call; null otherwise.
typedef void (*CoffreFini)(Coffre etat, const char *secret, gpointer data);

void coffre_lire(CoffreFini fini, gpointer data);
void coffre_ecrire(const char *secret, CoffreFini fini, gpointer data);
void coffre_effacer(CoffreFini fini, gpointer data);

// Calls the store has not answered yet.
int coffre_en_cours();
