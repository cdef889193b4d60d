// Sign-in, resume, sign-out and the two screen switches.
#pragma once

#include "api/api.h"
#include "shell/seance.h"
#include <gtk/gtk.h>

struct Fenetre;
struct Page;

// "clicked" of "Se connecter" and "activate" of the password entry.
void on_connexion(GtkWidget *depuis);
// The answers of /login and of /me on resume (tag: the window's record).
void connexion_finie(Resultat<Connexion> *resp, gpointer tag);
void reprise_finie(Resultat<std::optional<Profil>> *resp, gpointer tag);
// "clicked" of "Déconnexion".
void on_deconnexion(GtkWidget *depuis);
void montrer_connexion(Fenetre &f, const char *message);
void montrer_principal(Fenetre &f, const Profil *profil);

// The cursor where the artisan types first on the sign-in screen: the e-mail entry, or the
// password entry once the e-mail is known.
void connexion_curseur(Fenetre &f);

// A 401 ended the session: forget the token everywhere and say so on the sign-in screen.
void session_expiree(Fenetre &f);

// The first steps of every answer for the main screen (a stale one is never delivered):
// lowers the busy counter and ends the session on 401. True when the caller should handle
// the answer.
bool reponse_recue(Fenetre &f, Response *resp);
// The same for the answer of p's list, which is then no longer in flight.
bool liste_recue(Fenetre &f, const Page &p, Response *resp);
