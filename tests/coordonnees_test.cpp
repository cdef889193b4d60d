// A signed job's client as tel: and mailto: addresses and as a vCard.
#include "pages/coordonnees.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace {

// An empty optional means the text gives no number to dial, which is distinct from an address with
// an empty number.
struct CasTel {
    const char *telephone;
    std::optional<std::string> uri;
};

// Spaces, dots, hyphens and parentheses are dropped, and a + counts only once and in front.
// Anything else refuses the whole text instead of dialling its beginning: "poste 12" must not
// leave a call to the main number. Two digits are too few and sixteen too many, while the four of
// 3949 pass.
TEST(Coordonnees, AdresseTel) {
    const CasTel cas[] = {
        {"06 39 98 12 34", "tel:0639981234"},
        {"+33 6 39 98 12 34", "tel:+33639981234"},
        {"+33 (0)6 39 98 12 34", "tel:+33639981234"},
        {"06.39.98.12.34", "tel:0639981234"},
        {"06-39-98-12-34", "tel:0639981234"},
        {"(04) 78 00 00 00", "tel:0478000000"},
        // No-break and narrow no-break spaces, and the isolates an Arabic text puts around it.
        {"06\u00a039\u202f98 12 34", "tel:0639981234"},
        {"\u206606 39 98 12 34\u2069", "tel:0639981234"},
        {"3949", "tel:3949"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12", std::nullopt},
        {"06 39 98 12 34 poste 12", std::nullopt},
        {"06 39 98 12 34;phone-context=x", std::nullopt},
        {"0639981234,1", std::nullopt},
        {"33+639981234", std::nullopt},
        {"++33639981234", std::nullopt},
        {"1234567890123456", std::nullopt},
        // Digits of another script dial nothing a phone knows.
        {"٠٦٣٩٩٨١٢٣٤", std::nullopt},
        {"06 39 98 12 34\n", "tel:0639981234"},
        {"\xff\xfe", std::nullopt},
    };
    for (const CasTel &c : cas)
        EXPECT_EQ(adresse_tel(c.telephone), c.uri) << c.telephone;
}

// Each text goes through both functions, which have to agree: an email is plausible exactly when a
// mailto: address comes out of it.
TEST(Coordonnees, EmailPlausibleEtMailto) {
    // Percent signs are encoded as well, so "a%0A" becomes "a%250A" and decodes back to the typed
    // text, not to a line break. The domain needs a dot, no empty label, no underscore and no
    // leading hyphen.
    const struct {
        const char *email;
        std::optional<std::string> uri;
    } cas[] = {
        {"claire.martin@example.org", "mailto:claire.martin@example.org?subject=Sujet"},
        {"élise.girard@exemple.fr", "mailto:%C3%A9lise.girard@exemple.fr?subject=Sujet"},
        // What RFC 6068 reserves is encoded: no text can add a header or a recipient.
        {"a+b@x.fr", "mailto:a%2Bb@x.fr?subject=Sujet"},
        {"a?cc=b@x.fr", "mailto:a%3Fcc%3Db@x.fr?subject=Sujet"},
        {"a&body=x@x.fr", "mailto:a%26body%3Dx@x.fr?subject=Sujet"},
        {"a%0A@x.fr", "mailto:a%250A@x.fr?subject=Sujet"},
        {"", std::nullopt},
        {"claire", std::nullopt},
        {"@example.org", std::nullopt},
        {"claire@", std::nullopt},
        {"claire@localhost", std::nullopt},
        {"claire@@example.org", std::nullopt},
        {"a@b@example.org", std::nullopt},
        {"claire martin@example.org", std::nullopt},
        {"claire@example.org, b@x.fr", std::nullopt},
        {"claire@example.org\r\nBcc: b@x.fr", std::nullopt},
        {"<claire@example.org>", std::nullopt},
        {".claire@example.org", std::nullopt},
        {"cl..aire@example.org", std::nullopt},
        {"claire@-example.org", std::nullopt},
        {"claire@example..org", std::nullopt},
        {"claire@exa_mple.org", std::nullopt},
        {"\xff@example.org", std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(email_plausible(c.email), c.uri.has_value());
        EXPECT_EQ(adresse_mailto(c.email, "Sujet"), c.uri);
    }
    // 250 letters plus the five characters of "@x.fr" make 255. Nothing but the length can be at
    // fault in this address.
    EXPECT_EQ(adresse_mailto(std::string(250, 'a') + "@x.fr", "Sujet"), std::nullopt);
    // An empty subject leaves out the whole "?subject=" part.
    EXPECT_EQ(adresse_mailto("a@x.fr", ""), "mailto:a@x.fr");
    // The subject is encoded whole: blanks, accents, and what would start another header.
    EXPECT_EQ(adresse_mailto("a@x.fr", "Votre chantier : Peinture, Plâtrerie & co?cc=x"),
              "mailto:a@x.fr?subject=Votre%20chantier%20%3A%20Peinture%2C%20Pl%C3%A2trerie%20%26%"
              "20co%3Fcc%3Dx");
}

// Every line of a vCard, unfolded: each folded line ends before 76 octets and starts again
// with one space.
std::vector<std::string> lignes_vcard(const std::string &v) {
    std::vector<std::string> out;
    size_t debut = 0;
    while (debut < v.size()) {
        size_t fin = v.find("\r\n", debut);
        EXPECT_NE(fin, std::string::npos) << "no CRLF at the end";
        // Without this break, npos + 2 would wrap round to 1 and the scan would start again near
        // the beginning.
        if (fin == std::string::npos) break;
        std::string l = v.substr(debut, fin - debut);
        // The limit of 75 counts octets, not characters, and leaves out the CRLF.
        EXPECT_LE(l.size(), 75u) << l;
        // The text was split at CRLF pairs, so a CR or LF still inside a piece is a stray line
        // break, which a reader might take for the end of the property.
        EXPECT_EQ(l.find('\n'), std::string::npos);
        EXPECT_EQ(l.find('\r'), std::string::npos);
        // Only the first space belongs to the fold. A continuation " ;;" adds ";;" to the previous
        // line, and a second space would be part of the value.
        if (!l.empty() && l[0] == ' ') {
            EXPECT_FALSE(out.empty());
            if (!out.empty()) out.back() += l.substr(1);
        } else {
            out.push_back(l);
        }
        debut = fin + 2;
    }
    return out;
}

// The fields are given in order: name, phone, email, address, trades, amount. "Client" is the
// fallback name and must not show here, since a name is given.
TEST(Coordonnees, VcardOrdinaire) {
    Coordonnees c{"Claire Martin",    "06 12 34 56 78", "claire.martin@example.org",
                  "12 rue des Lilas", "Plomberie",      "6 250 €"};
    EXPECT_EQ(vcard(c, "Client"), "BEGIN:VCARD\r\n"
                                  "VERSION:4.0\r\n"
                                  "FN:Claire Martin\r\n"
                                  "TEL;VALUE=uri;TYPE=voice:tel:0612345678\r\n"
                                  "EMAIL:claire.martin@example.org\r\n"
                                  "ADR:;;12 rue des Lilas;;;;\r\n"
                                  "NOTE:Plomberie — 6 250 €\r\n"
                                  "END:VCARD\r\n");
}

// The values hold each character that needs escaping: backslash, semicolon, comma and line break.
// The CRLF inside the address becomes a single \n escape, and a literal backslash is doubled.
TEST(Coordonnees, VcardMalcommode) {
    Coordonnees c{"Élise Girard; née Müller, \\ « Lili »",
                  "+33 6 39 98 12 34",
                  "élise.girard@exemple.fr",
                  "Résidence Les Érables, bâtiment C; escalier 2\r\n5 place du Marché, 69006 Lyon",
                  "Peinture, Plâtrerie, Isolation des combles, Ravalement de façade",
                  "12 480,00 €"};
    std::string v = vcard(c, "Client");
    // Unfolding first lets the contents be compared without fixing where the folds fall; the loop
    // further down examines the folds themselves on the raw text.
    std::vector<std::string> l = lignes_vcard(v);
    std::vector<std::string> attendu = {
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Élise Girard\\; née Müller\\, \\\\ « Lili »",
        "TEL;VALUE=uri;TYPE=voice:tel:+33639981234",
        "EMAIL:élise.girard@exemple.fr",
        "ADR:;;Résidence Les Érables\\, bâtiment C\\; escalier 2\\n5 place du Marché\\, 69006 "
        "Lyon;;;;",
        "NOTE:Peinture\\, Plâtrerie\\, Isolation des combles\\, Ravalement de façade — 12 "
        "480\\,00 €",
        "END:VCARD"};
    EXPECT_EQ(l, attendu);
    // Folded between whole characters, and never between a backslash and what it escapes.
    size_t debut = 0;
    while (debut < v.size()) {
        size_t fin = v.find("\r\n", debut);
        std::string morceau = v.substr(debut, fin - debut);
        // A fold inside a two-octet letter would leave half of it at the end of one piece, and
        // that piece would no longer be valid UTF-8.
        EXPECT_TRUE(g_utf8_validate(morceau.data(), gssize(morceau.size()), nullptr)) << morceau;
        // Counts the backslashes that end the piece. An even count is made of complete escaped
        // pairs; an odd one means that the last backslash was cut off from its character, as when
        // "\," is split after the backslash.
        size_t barres = 0;
        while (barres < morceau.size() && morceau[morceau.size() - 1 - barres] == '\\')
            barres++;
        EXPECT_EQ(barres % 2, 0u) << morceau;
        debut = fin + 2;
    }
    // Every physical line ends with one newline, and there are eight unfolded lines. More than
    // eight newlines prove that something was folded, without which the checks above would show
    // nothing.
    EXPECT_GT(std::count(v.begin(), v.end(), '\n'), static_cast<long>(attendu.size()));
}

// A vCard must have an FN, so an empty name takes the fallback "Client". Each other property is
// left out when its value is empty or implausible.
TEST(Coordonnees, VcardSansCoordonneesPlausibles) {
    Coordonnees c{"", "sur demande", "pas d’email", "", "", ""};
    EXPECT_EQ(vcard(c, "Client"), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Client\r\nEND:VCARD\r\n");
    // Control characters go; nothing starts a property of its own.
    Coordonnees d{"A\x01\x1b[0mB\nEND:VCARD\nBEGIN:VCARD", "", "", "", "", "900 €"};
    // The escape octet goes but the "[0m" after it stays as ordinary text. The line breaks become
    // \n escapes, so END:VCARD remains inside the name. An amount without trades gets no dash in
    // front.
    EXPECT_EQ(vcard(d, "Client"), "BEGIN:VCARD\r\nVERSION:4.0\r\n"
                                  "FN:A[0mB\\nEND:VCARD\\nBEGIN:VCARD\r\n"
                                  "NOTE:900 €\r\nEND:VCARD\r\n");
}

// Separators, control characters and leading dots go, so that the name stays a plain, visible file
// in the chosen folder. If nothing remains, the fallback "contact" is used.
TEST(Coordonnees, NomDeFichier) {
    const struct {
        const char *client;
        const char *nom;
    } cas[] = {
        {"Claire Martin", "Claire Martin.vcf"},
        {"Élise Girard", "Élise Girard.vcf"},
        {"../../.bashrc", "bashrc.vcf"},
        {"a/b\\c:d", "abcd.vcf"},
        {"  ", "contact.vcf"},
        {"", "contact.vcf"},
        {"x\ny\u2068", "xy.vcf"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(nom_fichier_vcard(c.client, "contact"), c.nom) << c.client;
    // The cut applies to the name before the extension: 300 letters become 80, and ".vcf" is added
    // whole.
    EXPECT_EQ(nom_fichier_vcard(std::string(300, 'e'), "contact"), std::string(80, 'e') + ".vcf");
}

} // namespace
