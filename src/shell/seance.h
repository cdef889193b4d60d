// The artisan's session: its token and the cancellable its requests carry.
#pragma once

#include "api/api.h"

#include <gio/gio.h>

// What the artisan's session is doing.
enum class Etape { Reprise, Connexion, Ouverte };

// A session: resuming the stored one, signing in, or signed in. It owns its token and the
// cancellable that every request started for it carries: ending it aborts their transfers,
// and none of their answers is delivered after that.
struct Seance {
    Etape etape;
    char *jeton; // null while signing in
    GCancellable *annulation;
};

// Ends the current session, then starts one for etape with jeton (may be null).
void seance_commencer(Etape etape, const char *jeton);
// Ends the current session, if any: its transfers are aborted, its answers dropped.
void seance_finir();
// The current session's token; null when there is none or it has none yet.
const char *seance_jeton();
// What a request started now for the current session carries.
Porteur porteur();
