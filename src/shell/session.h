// Sign-in, resume, sign-out and the two screen switches.
#pragma once

#include "api/api.h"
#include "shell/etat.h"
#include "shell/seance.h"
#include <gtk/gtk.h>

void on_connexion();
void connexion_finie(Resultat<Connexion> *resp, gpointer tag);
void reprise_finie(Resultat<std::optional<Profil>> *resp, gpointer tag);
void on_deconnexion();
void montrer_connexion(const char *message);
void montrer_principal(const Profil *profil);

// The cursor where the artisan types first on the sign-in screen: the e-mail entry, or the
// password entry once the e-mail is known.
void connexion_curseur();

// A 401 ended the session: forget the token everywhere and say so on the sign-in screen.
void session_expiree();

struct Page;
// The first steps of every answer for the main screen (a stale one is never delivered):
// lowers the busy counter and ends the session on 401. True when the caller should handle
// the answer.
bool reponse_recue(Response *resp);
// The same for the answer of p's list, which is then no longer in flight.
bool liste_recue(const Page &p, Response *resp);
