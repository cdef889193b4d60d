// Sign-in, resume, sign-out and the two screen switches.
#pragma once

#include "api/api.h"
#include <gtk/gtk.h>

void on_connexion();
void connexion_finie(Response *resp, gpointer tag);
void reprise_finie(Response *resp, gpointer tag);
void on_deconnexion();
void montrer_connexion(const char *message);
void montrer_principal(JsonObject *profil);
// The cursor where the artisan types first on the sign-in screen: the e-mail entry, or the
// password entry once the e-mail is known.
void connexion_curseur();

// A 401 ended the session: forget the token everywhere and say so on the sign-in screen.
void session_expiree();
