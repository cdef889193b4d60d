// Drafts of quotes: what the artisan typed in the quote dialog, kept per account and job
// request until the quote is sent, the artisan signs out or the job request is gone.
//
// Invariants: the drafts in memory are those of one account at a time (its e-mail, compared
// case-folded); the account's file follows them within a second of a change, and at once on
// brouillons_sauver or any removal. A draft whose fields are all empty is no draft. The file
// is named after a digest of the e-mail, so no e-mail can name another path; it lives in
// "corvane-pro" of the user's data folder (0700), mode 0600, replaced whole.
#pragma once

#include "api/devis_saisi.h"

#include <glib.h>

#include <optional>
#include <span>
#include <string>

// A draft is the quote as it was typed.
using Brouillon = DevisSaisi;

// The account whose drafts are used from now on (null or empty: none, nothing is kept on
// disk). The drafts of the account left are written first.
void brouillons_compte(const char *email);

std::optional<Brouillon> brouillon_lire(gint64 offre);
// Kept at once, written within a second; an empty draft removes the draft.
void brouillon_noter(gint64 offre, const Brouillon &b);
void brouillon_effacer(gint64 offre);
// Signing out: every draft of the account goes.
void brouillons_effacer_tout();
// The job requests a list answer still shows: the drafts of the others go.
void brouillons_garder(std::span<const gint64> offres);
// Writes now what is still to be written.
void brouillons_sauver();
// The end of the run: written, then forgotten.
void brouillons_fermer();

// The folder of the last PDF chosen for a quote of this account, or empty.
std::string brouillons_dossier_pdf();
void brouillons_noter_dossier_pdf(const std::string &dossier);

// The account's file, for the tests and whoever must know where drafts go; empty without
// an account.
std::string brouillons_chemin();
