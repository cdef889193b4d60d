// The busy counter: the header's spinner turns while a request of the session is unanswered.
#pragma once

#include <glib.h>

struct Fenetre;

// A request started (on) or answered (off); the counter never goes below zero.
void occupe(Fenetre &f, gboolean on);
// The session ended: nothing of it will come back to lower the counter.
void occupations_oublier(Fenetre &f);
