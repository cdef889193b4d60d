// Sign-in, resume, sign-out and the two screen switches.
#pragma once

#include "api/api.h"
#include "shell/etat.h"
#include <gtk/gtk.h>

void on_connexion();
void connexion_finie(Resultat<Connexion> *resp, gpointer tag);
void reprise_finie(Resultat<std::optional<Profil>> *resp, gpointer tag);
void on_deconnexion();
void montrer_connexion(const char *message);
void montrer_principal(const Profil *profil);

// Ends the current session, then starts one for etape with jeton (may be null).
void seance_commencer(Etape etape, const char *jeton);
// Ends the current session, if any: its transfers are aborted, its answers dropped.
void seance_finir();
// The current session's token; null when there is none or it has none yet.
const char *seance_jeton();
// What a request started now for the current session carries.
Porteur porteur();
// The cursor where the artisan types first on the sign-in screen: the e-mail entry, or the
// password entry once the e-mail is known.
void connexion_curseur();

// A 401 ended the session: forget the token everywhere and say so on the sign-in screen.
void session_expiree();
