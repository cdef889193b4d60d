/*
 * Turns contact details as received into tel: and mailto: addresses, a vCard and a file name. A
 * received text is either made valid UTF-8 by valide or refused, then checked or escaped for the
 * format it goes into. The address functions return nullopt rather than a doubtful address, and
 * vcard uses the same checks to leave out the matching line. Nothing here keeps state or touches a
 * widget.
 */
#include "pages/coordonnees.h"

#include <glib.h>

#include <cstring>

namespace {

// The longest number E.164 allows, and the shortest a person dials (a short service number).
constexpr size_t CHIFFRES_MAX = 15;
constexpr size_t CHIFFRES_MIN = 3;
constexpr size_t EMAIL_MAX = 254;
constexpr size_t LOCAL_MAX = 64;
constexpr size_t ETIQUETTE_MAX = 63;
// Octets of a vCard line, line break excluded; a folded line's leading space counts.
constexpr size_t LIGNE_VCARD = 75;
constexpr long NOM_FICHIER_MAX = 80; // characters

std::string valide(std::string_view s) {
    g_autofree char *v = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    return v;
}

// What people write between the digits of a number, bidirectional marks included.
bool separateur(gunichar c) {
    return g_unichar_isspace(c) || c == '.' || c == '-' || c == '(' || c == ')' || c == '/' ||
           g_unichar_type(c) == G_UNICODE_FORMAT;
}

bool atext(unsigned char c) {
    // strchr also finds the terminating zero, so c is tested first to keep a zero byte out. Bytes
    // from 0x80 up are accepted as parts of non-ASCII characters.
    return g_ascii_isalnum(c) || c >= 0x80 || (c && strchr("!#$%&'*+/=?^_`{|}~-", c));
}

bool partie_locale(std::string_view l) {
    if (l.empty() || l.size() > LOCAL_MAX || l.front() == '.' || l.back() == '.') return false;
    for (size_t i = 0; i < l.size(); i++) {
        if (l[i] == '.') {
            // Reading l[i + 1] stays in range, since the last character is known not to be a dot.
            if (l[i + 1] == '.') return false;
        } else if (!atext(static_cast<unsigned char>(l[i]))) {
            return false;
        }
    }
    return true;
}

bool domaine(std::string_view d) {
    int etiquettes = 0;
    size_t debut = 0;
    // With <=, a final dot yields one more, empty label, which is refused. "a.fr" starts labels at
    // 0 and 2 and stops at 5 with two counted; a name without a dot counts one and fails.
    while (debut <= d.size()) {
        size_t fin = d.find('.', debut);
        if (fin == std::string_view::npos) fin = d.size();
        std::string_view e = d.substr(debut, fin - debut);
        if (e.empty() || e.size() > ETIQUETTE_MAX || e.front() == '-' || e.back() == '-')
            return false;
        for (char c : e)
            if (!g_ascii_isalnum(c) && c != '-' && static_cast<unsigned char>(c) < 0x80)
                return false;
        etiquettes++;
        debut = fin + 1;
    }
    return etiquettes >= 2;
}

std::string echapper_uri(std::string_view s, const char *permis) {
    std::string v = valide(s);
    // FALSE percent-encodes non-ASCII bytes too: "é" becomes "%C3%A9".
    g_autofree char *e = g_uri_escape_string(v.c_str(), permis, FALSE);
    return e;
}

// A vCard text value: "\", "," and ";" escaped, line breaks as "\n", other control
// characters dropped.
std::string echapper_vcard(std::string_view s) {
    std::string v = valide(s), out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        char c = v[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, not two.
            if (c == '\r' && i + 1 < v.size() && v[i + 1] == '\n') i++;
            out += "\\n";
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            out += c;
        }
    }
    return out;
}

// One content line, folded: never inside a UTF-8 sequence, nor between a backslash and what
// it escapes.
void ligne(std::string &out, std::string_view l) {
    // The first piece takes up to 75 bytes and later ones 74 after their space: 200 ASCII bytes
    // give 75, 74 and 51.
    size_t i = 0, max = LIGNE_VCARD;
    while (l.size() - i > max) {
        size_t fin = i + max;
        while (fin > i && (static_cast<unsigned char>(l[fin]) & 0xC0) == 0x80)
            fin--;
        // An odd run of backslashes before the cut means the last one escapes the next byte, so it
        // moves to the next line with it; an even run is made of complete pairs.
        size_t barres = 0;
        while (fin - barres > i && l[fin - 1 - barres] == '\\')
            barres++;
        if (barres % 2) fin--;
        out.append(l.substr(i, fin - i));
        out += "\r\n ";
        i = fin;
        max = LIGNE_VCARD - 1;
    }
    out.append(l.substr(i));
    out += "\r\n";
}

} // namespace

std::optional<std::string> adresse_tel(std::string_view telephone) {
    // "+33 (0)612" gives "tel:+33612", while without the plus the 0 stays a digit. A plus counts
    // only before the first digit, and any other unexpected character refuses the whole text.
    std::string v = valide(telephone), chiffres;
    bool plus = false;
    for (const char *p = v.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (c >= '0' && c <= '9') {
            if (chiffres.size() == CHIFFRES_MAX) return std::nullopt;
            chiffres += static_cast<char>(c);
        } else if (c == '+' && !plus && chiffres.empty()) {
            plus = true;
        } else if (plus && c == '(' && !chiffres.empty() && strncmp(p, "(0)", 3) == 0) {
            // "+33 (0)6 …": the trunk 0 is not dialled after the country code.
            p += 2;
        } else if (!separateur(c)) {
            return std::nullopt;
        }
    }
    if (chiffres.size() < CHIFFRES_MIN) return std::nullopt;
    return std::string("tel:") + (plus ? "+" : "") + chiffres;
}

bool email_plausible(std::string_view email) {
    if (email.size() > EMAIL_MAX || !g_utf8_validate(email.data(), gssize(email.size()), nullptr))
        return false;
    size_t at = email.find('@');
    if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
        return false;
    return partie_locale(email.substr(0, at)) && domaine(email.substr(at + 1));
}

std::optional<std::string> adresse_mailto(std::string_view email, std::string_view sujet) {
    if (!email_plausible(email)) return std::nullopt;
    // Beyond the unreserved characters only "@" is left as it is, so a "?" or "&" in the mailbox
    // cannot begin the subject part.
    std::string uri = "mailto:" + echapper_uri(email, "@");
    if (!sujet.empty()) uri += "?subject=" + echapper_uri(sujet, nullptr);
    return uri;
}

std::string vcard(const Coordonnees &c, std::string_view nom_defaut) {
    std::string out;
    ligne(out, "BEGIN:VCARD");
    ligne(out, "VERSION:4.0");
    ligne(out, "FN:" + echapper_vcard(c.client.empty() ? nom_defaut : c.client));
    if (auto tel = adresse_tel(c.telephone)) ligne(out, "TEL;VALUE=uri;TYPE=voice:" + *tel);
    if (email_plausible(c.email)) ligne(out, "EMAIL:" + echapper_vcard(c.email));
    // An ADR value has seven parts separated by semicolons; the whole text goes into the third,
    // the street, and echapper_vcard escapes its own semicolons so that the count holds.
    if (!c.adresse.empty()) ligne(out, "ADR:;;" + echapper_vcard(c.adresse) + ";;;;");
    std::string note = c.travaux;
    if (!c.montant.empty()) note += (note.empty() ? "" : " — ") + c.montant;
    if (!note.empty()) ligne(out, "NOTE:" + echapper_vcard(note));
    ligne(out, "END:VCARD");
    return out;
}

std::string nom_fichier_vcard(std::string_view client, std::string_view nom_defaut) {
    std::string v = valide(client), nom;
    for (const char *p = v.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_iscntrl(c) || g_unichar_type(c) == G_UNICODE_FORMAT || strchr("/\\:", *p))
            continue;
        nom.append(p, g_utf8_next_char(p) - p);
    }
    // Cut in characters, so no UTF-8 sequence is split; trimming comes after, which also removes a
    // blank left at the cut.
    g_autofree char *court =
        g_utf8_substring(nom.c_str(), 0, MIN(g_utf8_strlen(nom.c_str(), -1), NOM_FICHIER_MAX));
    std::string_view s = court;
    // No hidden file, no blank at either end.
    while (!s.empty() && (s.front() == '.' || s.front() == ' '))
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s.empty() ? nom_defaut : s) + ".vcf";
}
