// The session token kept between runs: in the system's protected store (kit/coffre.h), and
// in the settings file (mode 0600) only when no store answers. A token found in the file
// while the store answers, left there by an older version or while the store was away, is
// the newest one kept: it moves into the store and leaves the file. The store hears the
// calls in the order made, so the last one decides what is kept. The settings file also
// notes whether the store held a token when it last answered, so that a start with nothing
// kept does not wake the store.
#pragma once

// The kept token, or null, handed to trouve (which owns it) from the main loop. When
// jeton_garder or jeton_oublier is called before the answer, trouve gets null: that call
// decides.
void jeton_charger(void (*trouve)(char *jeton));

// Keeps jeton for the next start.
void jeton_garder(const char *jeton);

// Forgets the kept token: at once from the settings file, then from the store.
void jeton_oublier();

// Runs the main loop until the store has answered every call, for 10 s at most: at the end,
// so that a sign-in or a sign-out just made is kept.
void jeton_attendre();
