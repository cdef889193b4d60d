// The artisan's session: its token, the cancellable its requests carry, and the main
// screen's.
//
// Invariants: an answer belongs to a session and, when it is for the main screen, to one
// showing of it. The screen's cancellable is a child of the session's (cancelled with it),
// cancelled too whenever the screen is shown anew; the request engine delivers no answer
// once its cancellable is cancelled, so nothing else tells a stale answer from a wanted one.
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
    GCancellable *ecran; // the main screen's, a child of annulation
};

struct Fenetre;

// Ends the window's current session, then starts one for etape with jeton (may be null).
void seance_commencer(Fenetre &f, Etape etape, const char *jeton);
// Ends the window's current session, if any: its transfers are aborted, its answers dropped.
void seance_finir(Fenetre &f);
// The current session's token; null when there is none or it has none yet.
const char *seance_jeton(const Fenetre &f);
// What a request started now for the current session carries.
Porteur porteur(const Fenetre &f);
// What a request whose answer is for the main screen as it shows now carries: the session's
// token and the screen's cancellable.
Porteur porteur_ecran(const Fenetre &f);
// The main screen's cancellable; null without a session.
GCancellable *ecran_annulation(const Fenetre &f);
// A new cancellable (the caller's reference) that is cancelled when the window's current
// session ends: for what outlives a screen but not its session, like a dialog and its
// request. Without a session it is cancelled only by its owner.
GCancellable *seance_enfant(const Fenetre &f);
// The main screen is shown anew in this session (a rebuild): the answers of the one before
// are no longer wanted.
void ecran_recommencer(Fenetre &f);
