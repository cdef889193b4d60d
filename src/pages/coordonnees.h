// A signed job's client as addresses and a contact card: pure functions over plain texts.
//
// Invariants: every text given may be anything a service sends (empty, invalid UTF-8, control
// characters, separators of the formats built here); what comes out is always well formed.
// A tel: address holds only a leading + and digits; a mailto: address percent-encodes all
// but letters, digits, "-._~" and its one "@", so no text can add a header or a recipient; a
// vCard line never holds a raw line break of a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Coordonnees {
    std::string client;
    std::string telephone;
    std::string email;
    std::string adresse;
    std::string travaux; // the trades, joined by ", "
    std::string montant;
};

// "tel:" and the number's digits, with its leading + if any; none when the text is no
// plausible number (a letter, a + elsewhere, too few or too many digits).
std::optional<std::string> adresse_tel(std::string_view telephone);

// Whether the text looks like one mailbox (local@domain.tld), nothing around it.
bool email_plausible(std::string_view email);
// "mailto:" the mailbox with the subject; none when the e-mail is not plausible.
std::optional<std::string> adresse_mailto(std::string_view email, std::string_view sujet);

// The vCard 4.0 of the client (CRLF lines folded at 75 octets): FN (nom_defaut when the
// client has no name), TEL and EMAIL when plausible, ADR with the whole address as its
// street, NOTE with the trades and the amount.
std::string vcard(const Coordonnees &c, std::string_view nom_defaut);

// A file name for the vCard: the client's name without what a file name cannot hold.
std::string nom_fichier_vcard(std::string_view client, std::string_view nom_defaut);
