// The API under /api/v1: sign-in, job requests, quotes, signed jobs and the version.
#include "interne.h"

#include <json-glib/json-glib.h>
#include <glib/gstdio.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <algorithm>
#include <ranges>
#include <cerrno>
#include <cstdio>

namespace {

using httplib::Request;
using httplib::Response;

// 10,485,760 bytes, checked by devis_envoi against the PDF alone. A file of exactly that size
// still passes. Between this and CORPS_MAX the artisan gets a field error beside any others in the
// form; beyond CORPS_MAX the error handler in demo_installer answers instead.
constexpr size_t PDF_MAX = 10 * 1024 * 1024;
// Above this httplib answers 413 itself, before a handler runs.
constexpr size_t CORPS_MAX = 64 * 1024 * 1024;
// New job requests stop arriving at an account that lets this many pile up.
constexpr size_t OFFRES_MAX = 15;

// The service's one notion of now, in Unix seconds: creation dates and due dates are both computed
// from it, so they stay comparable after the clock is moved or stopped. Callers hold d.verrou,
// except demo_nouveau, whose Demo no other thread has yet.
gint64 maintenant(const Demo &d) {
    // Zero means the clock still runs. Stopped at second 1000 and then advanced by 90, it reads
    // 1090, and keeps reading that until the next demo_avancer.
    gint64 reel = d.fige ? d.fige : g_get_real_time() / G_USEC_PER_SEC;
    return reel + d.decalage;
}

// t plus a delay of the command line, which may be as long as it likes.
gint64 plus_tard(gint64 t, gint64 secondes) {
    // Compares before adding, because a signed overflow would be undefined and could put the due
    // date in the past. With t = 1000 and a delay of G_MAXINT64, the result is G_MAXINT64, a date
    // that is not reached. The subtraction itself relies on t not being negative.
    return secondes > G_MAXINT64 - t ? G_MAXINT64 : t + secondes;
}

// ---- Answers

void chaine(JsonBuilder *b, const char *nom, const std::string &valeur) {
    // A member name has to be followed by its value, and both need an open object in b. These
    // small helpers write the pair together so that a route cannot leave a name without its value.
    json_builder_set_member_name(b, nom);
    json_builder_add_string_value(b, valeur.c_str());
}

void entier(JsonBuilder *b, const char *nom, gint64 valeur) {
    json_builder_set_member_name(b, nom);
    json_builder_add_int_value(b, valeur);
}

void booleen(JsonBuilder *b, const char *nom, bool valeur) {
    json_builder_set_member_name(b, nom);
    json_builder_add_boolean_value(b, valeur);
}

// An empty vector gives an empty array, not a missing member, so a client can loop over it without
// a test.
void liste(JsonBuilder *b, const char *nom, const std::vector<std::string> &valeurs) {
    json_builder_set_member_name(b, nom);
    json_builder_begin_array(b);
    for (const std::string &v : valeurs)
        json_builder_add_string_value(b, v.c_str());
    json_builder_end_array(b);
}

// b must hold one finished document, each object and array closed. The root and the generated text
// belong to this function and are released on return; set_content keeps its own copy of the text
// in res.
void repondre(Response &res, int status, JsonBuilder *b) {
    g_autoptr(JsonNode) racine = json_builder_get_root(b);
    g_autoptr(JsonGenerator) g = json_generator_new();
    json_generator_set_root(g, racine);
    g_autofree char *corps = json_generator_to_data(g, nullptr);
    res.status = status;
    res.set_content(corps, "application/json; charset=utf-8");
}

// Field errors, in the order the artisan reads the form.
using Erreurs = std::vector<std::pair<const char *, std::string>>;

// The error envelope shared by the routes and by httplib's own refusals: a message, and an
// "errors" object only when there are field errors. Each field maps to an array holding one text,
// as in {"message": "…", "errors": {"email": ["…"]}}.
void refuser(Response &res, int status, const std::string &message, const Erreurs &erreurs = {}) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    chaine(b, "message", message);
    if (!erreurs.empty()) {
        json_builder_set_member_name(b, "errors");
        json_builder_begin_object(b);
        for (const auto &[champ, texte] : erreurs) {
            json_builder_set_member_name(b, champ);
            json_builder_begin_array(b);
            json_builder_add_string_value(b, texte.c_str());
            json_builder_end_array(b);
        }
        json_builder_end_object(b);
    }
    json_builder_end_object(b);
    repondre(res, status, b);
}

// The first field error doubles as the general message. erreurs must not be empty, as front() on
// an empty vector is undefined; callers test it first or pass a literal entry.
void refuser_champs(Response &res, const Erreurs &erreurs) {
    refuser(res, 422, erreurs.front().second, erreurs);
}

void confirmer(Response &res, const std::string &message) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    chaine(b, "message", message);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

// ---- Formats

// French style: narrow no-break spaces between thousands, a no-break space before €.
std::string montant_texte(gint64 centimes) {
    // The whole euros and the cents are formatted apart, in integers, so no rounding occurs. For
    // 485050 the euros are "4850", three digits remain at i = 1 and a separator goes in there,
    // then ",50" follows: 4 850,50 €. The amounts are expected to be positive, which lire_montant
    // ensures for quotes that are sent in.
    std::string chiffres = std::to_string(centimes / 100);
    std::string r;
    for (size_t i = 0; i < chiffres.size(); i++) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) r += "\u202f";
        r += chiffres[i];
    }
    char decimales[8];
    g_snprintf(decimales, sizeof decimales, ",%02d", static_cast<int>(centimes % 100));
    return r + decimales + "\u00a0€";
}

// Uses the time zone of the machine the service runs on. A second that GLib cannot represent as a
// date gives an empty string, not a failure.
std::string date_texte(gint64 t, const char *format) {
    g_autoptr(GDateTime) dt = g_date_time_new_from_unix_local(t);
    if (!dt) return "";
    g_autofree char *s = g_date_time_format(dt, format);
    return s ? s : "";
}

// "4850", "4 850,50", "4850.50 €": a comma or a dot before at most two decimals,
// any spaces between the thousands.
bool lire_montant(std::string_view saisie, gint64 &centimes) {
    std::string t;
    // Blanks are dropped wherever they stand, without checking that they group digits by three.
    // The no-break spaces are matched as whole UTF-8 sequences, two bytes for U+00A0 and three for
    // U+202F, hence the different steps.
    for (size_t i = 0; i < saisie.size();) {
        std::string_view reste = saisie.substr(i);
        if (reste[0] == ' ' || reste[0] == '\t')
            i += 1;
        else if (reste.starts_with("\u00a0"))
            i += 2;
        else if (reste.starts_with("\u202f"))
            i += 3;
        else
            t += saisie[i++];
    }
    // Done after the blanks are gone, so that "4850 €" and "4850€" both end in the sign here. A
    // sign anywhere else stays in t and fails the digit test.
    if (t.ends_with("€")) t.resize(t.size() - std::string_view("€").size());
    size_t sep = t.find_first_of(",.");
    std::string entiers = t.substr(0, sep);
    std::string decimales = sep == std::string::npos ? "" : t.substr(sep + 1);
    auto chiffres = [](const std::string &s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return g_ascii_isdigit(c); });
    };
    // Nine digits keep the cents well inside 64 bits.
    if (entiers.empty() || entiers.size() > 9 || !chiffres(entiers)) return false;
    // A separator must be followed by one or two digits: "4850," and "4850,505" are refused. So is
    // "4,850.50", since the first separator splits it and "850.50" is not a valid decimal part.
    if (sep != std::string::npos &&
        (decimales.empty() || decimales.size() > 2 || !chiffres(decimales)))
        return false;
    // One decimal means tenths: "12,5" becomes "50" cents and 1250 in all. Without the added zero
    // it would be read as 1205.
    if (decimales.size() == 1) decimales += '0';
    // centimes is written even when the result is then refused for being zero, so a caller may use
    // it only after a true return.
    centimes = std::stoll(entiers) * 100 + (decimales.empty() ? 0 : std::stoll(decimales));
    return centimes > 0;
}

// Surrounding blanks trimmed, and text that is valid UTF-8 whatever came in.
std::string nettoyer(const std::string &s) {
    // g_strstrip trims inside this buffer and returns it, and the returned std::string copies it
    // before g_autofree releases it. Text made only of blanks comes back empty, which the routes
    // treat as a missing field.
    g_autofree char *valide = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    return g_strstrip(valide);
}

std::string statut_label(Langue l, const std::string &statut) {
    // The codes are what the service stores and compares; the French labels are the keys texte
    // looks up. Rewording a label here without changing its row there would leave it untranslated.
    // A code that has no row is shown as it is.
    static constexpr std::pair<std::string_view, std::string_view> LABELS[] = {
        {"en_attente", "En attente de validation"},
        {"valide", "Validé, présenté au client"},
        {"signe", "Signé par le client"},
        {"a_corriger", "À corriger"},
        {"refuse", "Refusé"},
        {"non_retenu", "Non retenu"},
    };
    for (const auto &[code, label] : LABELS)
        if (code == statut) return texte(l, label);
    return statut;
}

std::string jeton_nouveau() {
    unsigned char octets[32];
    if (RAND_bytes(octets, sizeof octets) != 1)
        for (unsigned char &o : octets)
            o = static_cast<unsigned char>(g_random_int_range(0, 256));
    // Two hex digits a byte, leading zero included (5 gives "05"), so a token is 64 characters
    // long.
    std::string r;
    for (unsigned char o : octets) {
        char hex[3];
        g_snprintf(hex, sizeof hex, "%02x", o);
        r += hex;
    }
    return r;
}

// ---- State

Offre *offre(Compte &c, gint64 id) {
    // The pointer aims into c.offres and dies with the next insertion or removal there. Null means
    // the job request was declined, signed or never this account's: the search covers one account,
    // so another's id is simply not found.
    auto it =
        std::find_if(c.offres.begin(), c.offres.end(), [id](const Offre &o) { return o.id == id; });
    return it == c.offres.end() ? nullptr : &*it;
}

// At most one quote answers a job request that is still open, because devis_envoi removes the
// earlier one before it adds the next. The pointer lasts until c.devis changes.
const Devis *devis_de(const Compte &c, gint64 offre_id) {
    auto it = std::find_if(c.devis.begin(), c.devis.end(),
                           [offre_id](const Devis &v) { return v.offre_id == offre_id; });
    return it == c.devis.end() ? nullptr : &*it;
}

// The advisor passes a quote that comes with its detail and sends back one without.
void reviser(Compte &c, Devis &v) {
    // Reached once for a waiting quote, since both outcomes change the status that echeances
    // tests. A quote sent back stays so until devis_envoi replaces it, and its signature date then
    // has no effect.
    if (!v.pdf.empty()) {
        v.statut = "valide";
        v.motif.reset();
        return;
    }
    v.statut = "a_corriger";
    v.motif = MOTIF_SANS_PDF;
    // The reason is kept on the job request as well, because offre_json shows it there. The job
    // request may be gone, hence the test.
    if (Offre *o = offre(c, v.offre_id)) o->correction = MOTIF_SANS_PDF;
}

// The client signs: the job leaves the job requests and its client's details are given.
void signer(Compte &c, Devis &v) {
    // The job is dated from when the signature was due, not from the request that applied it, so a
    // long idle time does not shift the date. The quote itself stays in c.devis as signed; only
    // the job request goes.
    v.statut = "signe";
    chantier_signe(c, v, v.signature_le);
    gint64 id = v.offre_id;
    std::erase_if(c.offres, [id](const Offre &o) { return o.id == id; });
}

// Timed events are applied lazily, when a request comes in.
void echeances(Demo &d) {
    // Read once, so that all the accounts are judged at the same second. The caller holds
    // d.verrou.
    gint64 t = maintenant(d);
    for (Compte &c : d.comptes)
        // Oldest first: the signed jobs then stand newest first, as they were signed.
        for (Devis &v : std::ranges::reverse_view(c.devis)) {
            // Two separate tests in this order, not an else: one call can take a quote through
            // both steps. Sent at 1000 with the default delays, it is reviewed at 1090 and signed
            // at 1270; a first request at 1300 finds it waiting and leaves it signed. Nothing
            // called here may add to or remove from c.devis, which the loop is walking.
            if (v.statut == "en_attente" && v.revue_le <= t) reviser(c, v);
            if (v.statut == "valide" && v.signature_le <= t) signer(c, v);
        }
    // The date moves on even when the accounts are full, so an account that frees a place waits
    // for the next round.
    if (d.options.intervalle_offres > 0 && t >= d.prochaine_offre) {
        for (Compte &c : d.comptes)
            if (c.offres.size() < OFFRES_MAX) offre_arrivee(d, c, t);
        // From now on, not from when it was due: a long idle time brings one, not a flood.
        d.prochaine_offre = t + d.options.intervalle_offres;
    }
}

// The scheme is matched with its exact case and a single space, and the rest of the header must
// equal a known token. Tokens hold an index into d.comptes, so the order of the accounts must not
// change while sessions exist.
Compte *authentifie(Demo &d, const Request &req) {
    constexpr std::string_view PREFIXE = "Bearer ";
    std::string entete = req.get_header_value("Authorization");
    if (!std::string_view(entete).starts_with(PREFIXE)) return nullptr;
    auto it = d.jetons.find(entete.substr(PREFIXE.size()));
    return it == d.jetons.end() ? nullptr : &d.comptes[it->second];
}

bool lire_id(const std::string &texte, gint64 &id) {
    guint64 n = 0;
    // The routes let through any run of digits, so the range is checked here: "0" and numbers
    // above G_MAXINT64 are refused, and the cast below cannot change the value. id is left alone
    // on failure.
    if (!g_ascii_string_to_unsigned(texte.c_str(), 10, 1, G_MAXINT64, &n, nullptr)) return false;
    id = static_cast<gint64>(n);
    return true;
}

// ---- JSON of the records

void profil_json(JsonBuilder *b, const Compte &c, Langue l) {
    // Writes a bare object with no member name, so that it can be the whole answer in moi and the
    // "artisan" member in connexion.
    json_builder_begin_object(b);
    entier(b, "id", c.id);
    chaine(b, "raison_sociale", c.acces->raison_sociale);
    chaine(b, "email", c.acces->email);
    chaine(b, "siret", c.siret);
    chaine(b, "telephone", c.telephone);
    chaine(b, "ville", c.ville);
    liste(b, "metiers", c.metiers);
    booleen(b, "valide", c.acces->valide);
    chaine(b, "statut_label",
           texte(l, c.acces->valide ? "Compte vérifié" : "Vérification en cours"));
    json_builder_end_object(b);
}

void devis_json(JsonBuilder *b, const Devis &v, Langue l) {
    json_builder_begin_object(b);
    // Zero marks a quote whose job request is no longer known; the member is then left out, so a
    // client does not look up job request 0.
    if (v.offre_id) entier(b, "offre_id", v.offre_id);
    liste(b, "travaux", v.travaux);
    chaine(b, "lieu", v.lieu);
    chaine(b, "montant", montant_texte(v.centimes));
    chaine(b, "statut", v.statut);
    chaine(b, "statut_label", statut_label(l, v.statut));
    chaine(b, "demarrage", v.demarrage);
    chaine(b, "duree", v.duree);
    if (v.motif) chaine(b, "motif", texte(l, *v.motif));
    chaine(b, "envoye_le", date_texte(v.envoye_le, "%d/%m/%Y"));
    // Tells only whether a PDF came with the quote. The path on the service's disk stays out of
    // the answer.
    booleen(b, "pdf", !v.pdf.empty());
    json_builder_end_object(b);
}

void offre_json(JsonBuilder *b, const Compte &c, const Offre &o, Langue l) {
    json_builder_begin_object(b);
    entier(b, "id", o.id);
    liste(b, "travaux", o.travaux);
    chaine(b, "lieu", o.lieu);
    chaine(b, "delai", o.delai);
    chaine(b, "recu_le", date_texte(o.recu_le, "%d/%m/%Y %H:%M"));
    if (o.description) chaine(b, "description", *o.description);
    if (o.correction) chaine(b, "correction", texte(l, *o.correction));
    // The member is present in either case, null standing for no quote yet. The name is written
    // before the branch, so both branches must add exactly one value.
    json_builder_set_member_name(b, "devis");
    if (const Devis *v = devis_de(c, o.id))
        devis_json(b, *v, l);
    else
        json_builder_add_null_value(b);
    json_builder_end_object(b);
}

void chantier_json(JsonBuilder *b, const Chantier &ch) {
    json_builder_begin_object(b);
    liste(b, "travaux", ch.travaux);
    chaine(b, "montant", montant_texte(ch.centimes));
    chaine(b, "client", ch.client);
    chaine(b, "telephone", ch.telephone);
    chaine(b, "email", ch.email);
    chaine(b, "adresse", ch.adresse);
    chaine(b, "signe_le", date_texte(ch.signe_le, "%d/%m/%Y"));
    json_builder_end_object(b);
}

// ---- Routes

void version(Demo &d, const Request &, Response &res, Langue) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    chaine(b, "version", d.options.version);
    if (!d.options.url.empty()) chaine(b, "windows", d.options.url);
    if (!d.options.notes.empty()) chaine(b, "notes", d.options.notes);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

std::string membre_chaine(JsonObject *o, const char *nom) {
    // Accepts a null object, which is how connexion passes a body that is not a JSON object. A
    // missing member, or one that is not a string (a number, null, an array), reads as empty and
    // so ends as a missing field.
    JsonNode *n = o ? json_object_get_member(o, nom) : nullptr;
    if (!n || !JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING) return "";
    return json_node_get_string(n);
}

// Checked before json-glib, whose parser recurses: a document nested deeper than any
// client's is no sign-in, and must not take the service's stack.
constexpr int PROFONDEUR_MAX = 64;

bool imbrication_raisonnable(std::string_view s) {
    // Counts open brackets outside strings and leaves the syntax to the parser. Inside a string
    // brackets are plain text, and a backslash skips the next character so that an escaped quote
    // does not end the string: ["[[\"["] has depth 1. The 64th level passes, the 65th stops the
    // scan.
    int profondeur = 0;
    bool chaine = false, echappe = false;
    for (char c : s) {
        if (chaine) {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                chaine = false;
        } else if (c == '"') {
            chaine = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > PROFONDEUR_MAX) return false;
        } else if ((c == ']' || c == '}') && profondeur > 0) {
            profondeur--;
        }
    }
    return true;
}

// A body that is too deep, malformed or not an object leaves corps null and goes through the same
// field checks as an empty form. The client thus gets a 422 naming both fields, not a separate
// parse error.
void connexion(Demo &d, const Request &req, Response &res, Langue l) {
    g_autoptr(JsonParser) p = json_parser_new();
    JsonObject *corps = nullptr;
    if (imbrication_raisonnable(req.body) &&
        json_parser_load_from_data(p, req.body.data(), static_cast<gssize>(req.body.size()),
                                   nullptr)) {
        // racine and corps are borrowed from p, which has to live until the last read of corps.
        JsonNode *racine = json_parser_get_root(p);
        if (racine && JSON_NODE_HOLDS_OBJECT(racine)) corps = json_node_get_object(racine);
    }
    std::string email = nettoyer(membre_chaine(corps, "email"));
    // Unlike the email, the password is not trimmed or repaired: its blanks count in the
    // comparison below.
    std::string mdp = membre_chaine(corps, "password");

    Erreurs erreurs;
    if (email.empty()) erreurs.emplace_back("email", texte(l, "Indiquez votre email."));
    if (mdp.empty()) erreurs.emplace_back("password", texte(l, "Indiquez votre mot de passe."));
    if (!erreurs.empty()) return refuser_champs(res, erreurs);

    for (size_t i = 0; i < d.comptes.size(); i++) {
        const Compte &c = d.comptes[i];
        // The email ignores ASCII case, the password does not. An unknown email and a wrong
        // password both fall through to the same answer at the end.
        if (g_ascii_strcasecmp(email.c_str(), c.acces->email) != 0 || mdp != c.acces->mot_de_passe)
            continue;
        std::string jeton = jeton_nouveau();
        // Added beside the tokens already there, so an account may be signed in from several
        // clients at once, and deconnexion ends one session without touching the others.
        d.jetons[jeton] = i;
        g_autoptr(JsonBuilder) b = json_builder_new();
        json_builder_begin_object(b);
        chaine(b, "token", jeton);
        json_builder_set_member_name(b, "artisan");
        profil_json(b, c, l);
        json_builder_end_object(b);
        return repondre(res, 200, b);
    }
    refuser_champs(res, {{"email", texte(l, "Email ou mot de passe incorrect.")}});
}

void moi(Demo &, Compte &c, const Request &, Response &res, Langue l) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    profil_json(b, c, l);
    repondre(res, 200, b);
}

void deconnexion(Demo &d, Compte &, const Request &req, Response &res, Langue l) {
    // protegee has already matched this header through authentifie, so it is at least as long as
    // the prefix. Without that, substr would throw on a shorter one.
    d.jetons.erase(
        req.get_header_value("Authorization").substr(std::string_view("Bearer ").size()));
    confirmer(res, texte(l, "Vous êtes déconnecté."));
}

// An account still being verified may read its job requests, and the status text tells it why it
// cannot answer them yet: devis_envoi is what refuses it.
void offres(Demo &, Compte &c, const Request &, Response &res, Langue l) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    booleen(b, "valide", c.acces->valide);
    chaine(b, "statut",
           texte(l, c.acces->valide ? "Compte vérifié"
                                    : "Vérification du SIRET et de l’attestation "
                                      "d’assurance en cours"));
    json_builder_set_member_name(b, "offres");
    json_builder_begin_array(b);
    for (const Offre &o : c.offres)
        offre_json(b, c, o, l);
    json_builder_end_array(b);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

void devis_liste(Demo &, Compte &c, const Request &, Response &res, Langue l) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "devis");
    json_builder_begin_array(b);
    // Includes the quotes whose job request has left the other list, such as the signed ones, in
    // the stored order, newest first.
    for (const Devis &v : c.devis)
        devis_json(b, v, l);
    json_builder_end_array(b);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

void chantiers(Demo &, Compte &c, const Request &, Response &res, Langue) {
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "chantiers");
    json_builder_begin_array(b);
    for (const Chantier &ch : c.chantiers)
        chantier_json(b, ch);
    json_builder_end_array(b);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

std::string partie(const Request &req, const char *nom) {
    // A part that is absent reads like one left blank, so both get the same field error.
    return req.has_file(nom) ? req.get_file_value(nom).content : std::string();
}

std::string pdf_chemin(const Demo &d, const Compte &c, gint64 offre_id) {
    // One name for each account and job request, built from numbers alone; the file name sent by
    // the client plays no part. A new quote therefore overwrites the earlier PDF, and one without
    // a PDF knows which file to remove.
    g_autofree char *nom = g_strdup_printf(
        "compte-%" G_GINT64_FORMAT "-offre-%" G_GINT64_FORMAT ".pdf", c.id, offre_id);
    g_autofree char *chemin = g_build_filename(d.options.dossier.c_str(), "devis", nom, nullptr);
    return chemin;
}

void devis_envoi(Demo &d, Compte &c, const Request &req, Response &res, Langue l) {
    gint64 id = 0;
    // matches[1] is the digits captured by the route's pattern. The pointer o is used down to the
    // end, which holds because this function changes c.devis but not c.offres.
    Offre *o = lire_id(req.matches[1], id) ? offre(c, id) : nullptr;
    if (!o)
        return refuser(res, 404,
                       texte(l, "Cet appel d’offres n’existe pas ou n’est plus disponible."));
    if (!c.acces->valide)
        return refuser(res, 403,
                       texte(l, "Votre compte est en cours de vérification : vous pourrez "
                                "envoyer des devis dès sa validation."));

    // The checks add up instead of stopping at the first, so the artisan sees all the fields to
    // mend at once. Nothing is stored before they have all passed.
    Erreurs erreurs;
    std::string saisie = nettoyer(partie(req, "montant_ttc"));
    gint64 centimes = 0;
    if (saisie.empty())
        erreurs.emplace_back("montant_ttc", texte(l, "Indiquez le montant TTC."));
    else if (!lire_montant(saisie, centimes))
        erreurs.emplace_back(
            "montant_ttc", texte(l, "Le montant TTC doit être un nombre positif, par exemple 4850 "
                                    "ou 4 850,50."));
    std::string demarrage = nettoyer(partie(req, "demarrage"));
    if (demarrage.empty())
        erreurs.emplace_back("demarrage", texte(l, "Indiquez quand les travaux peuvent démarrer."));
    std::string duree = nettoyer(partie(req, "duree"));
    if (duree.empty()) erreurs.emplace_back("duree", texte(l, "Indiquez la durée des travaux."));
    std::string pdf;
    if (req.has_file("pdf")) {
        httplib::MultipartFormData f = req.get_file_value("pdf");
        // A form may carry an empty file part when nothing was chosen.
        if (!f.content.empty() || !f.filename.empty()) {
            // Looks at the content, not at the name or declared type. A chosen file of zero bytes
            // has a name, so it reaches this test and is refused as not being a PDF.
            if (!std::string_view(f.content).starts_with("%PDF-"))
                erreurs.emplace_back("pdf", texte(l, "Le fichier joint n’est pas un PDF."));
            else if (f.content.size() > PDF_MAX)
                erreurs.emplace_back("pdf", texte(l, "Le PDF dépasse 10 Mo."));
            else
                pdf = std::move(f.content);
        }
    }
    if (!erreurs.empty()) return refuser_champs(res, erreurs);

    gint64 t = maintenant(d);
    // The values are matched to the fields of Devis by position, so a change in that struct's
    // order has to be repeated here. The last field is set just below, counted from the planned
    // review: sent at 1000, with the default delays, review at 1090 and signature at 1270.
    Devis v{id,           o->travaux, o->lieu, centimes,
            "en_attente", demarrage,  duree,   nettoyer(partie(req, "message")),
            std::nullopt, "",         t,       plus_tard(t, d.options.delai_revue)};
    v.signature_le = plus_tard(v.revue_le, d.options.delai_signature);
    std::string chemin = pdf_chemin(d, c, id);
    if (!pdf.empty()) {
        g_autofree char *dossier = g_path_get_dirname(chemin.c_str());
        g_autoptr(GError) err = nullptr;
        // The file is written before the quote is recorded, so a failure returns with the
        // account's earlier quote still in place.
        if (g_mkdir_with_parents(dossier, 0700) != 0 ||
            !g_file_set_contents(chemin.c_str(), pdf.data(), static_cast<gssize>(pdf.size()),
                                 &err)) {
            g_printerr("corvane-demo-service: cannot save %s: %s\n", chemin.c_str(),
                       err ? err->message : g_strerror(errno));
            // Taking the quote without the PDF it came with would lose it without a word.
            return refuser(res, 500, texte(l, "Erreur du service, réessayez plus tard."));
        }
        v.pdf = chemin;
    } else {
        g_remove(chemin.c_str()); // what an earlier quote for this job request attached
    }

    // A new quote for the same job request replaces the earlier one.
    std::erase_if(c.devis, [id](const Devis &x) { return x.offre_id == id; });
    // At the front, as echeances and the listings count on newest first. v is copied, not moved,
    // since the answer below still reads it.
    c.devis.insert(c.devis.begin(), v);
    // The advice concerned the quote just replaced; the next review sets it again if needed.
    o->correction.reset();

    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    chaine(b, "message",
           texte(l, "Devis reçu. Votre conseiller le vérifie avant de le présenter au client."));
    json_builder_set_member_name(b, "devis");
    devis_json(b, v, l);
    json_builder_end_object(b);
    repondre(res, 200, b);
}

void decliner(Demo &, Compte &c, const Request &req, Response &res, Langue l) {
    gint64 id = 0;
    if (!lire_id(req.matches[1], id) || !offre(c, id))
        return refuser(res, 404,
                       texte(l, "Cet appel d’offres n’existe pas ou n’est plus disponible."));
    // Any quote blocks this, whatever its status, even one sent back for correction.
    if (devis_de(c, id))
        return refuser(res, 422,
                       texte(l, "Un devis a déjà été envoyé pour cet appel d’offres : il ne "
                                "peut plus être décliné."));
    std::erase_if(c.offres, [id](const Offre &o) { return o.id == id; });
    confirmer(res, texte(l, "Appel d’offres décliné."));
}

using Route = void (*)(Demo &, const Request &, Response &, Langue);
using RouteCompte = void (*)(Demo &, Compte &, const Request &, Response &, Langue);

// The lock covers the whole handler, so routes run one at a time and need no locking of their own.
// The mutex is not recursive: a route that called demo_avancer or demo_figer would block on
// itself. d is captured as a bare pointer and must outlive the server.
httplib::Server::Handler ouverte(Demo *d, Route f) {
    return [d, f](const Request &req, Response &res) {
        std::lock_guard<std::mutex> garde(d->verrou);
        echeances(*d);
        f(*d, req, res, langue_de(req.get_header_value("X-Locale")));
    };
}

httplib::Server::Handler protegee(Demo *d, RouteCompte f) {
    return [d, f](const Request &req, Response &res) {
        std::lock_guard<std::mutex> garde(d->verrou);
        // Due events come first, so the route already sees them: a job request signed in the
        // meantime is gone before a quote or a refusal for it is handled.
        echeances(*d);
        Langue l = langue_de(req.get_header_value("X-Locale"));
        Compte *c = authentifie(*d, req);
        if (!c)
            return refuser(res, 401, texte(l, "Session expirée ou invalide, reconnectez-vous."));
        f(*d, *c, req, res, l);
    };
}

} // namespace

Demo *demo_nouveau(const DemoOptions &options) {
    Demo *d = new Demo;
    d->options = options;
    gint64 t = maintenant(*d);
    // The options are in place by now, as the seeding receives the whole Demo. The first newcomer
    // is due one full interval after the start; with an interval of 0, echeances ignores that
    // date.
    donnees_initiales(*d, t);
    d->prochaine_offre = t + options.intervalle_offres;
    return d;
}

void demo_liberer(Demo *d) {
    // No request may still be running, nor any arrive later, since the handlers keep this pointer.
    delete d;
}

void demo_avancer(Demo *d, gint64 secondes) {
    std::lock_guard<std::mutex> garde(d->verrou);
    d->decalage += secondes;
}

void demo_figer(Demo *d) {
    std::lock_guard<std::mutex> garde(d->verrou);
    // A second call changes nothing. Taking the time again would jump the clock forward by the
    // seconds elapsed since the first.
    if (!d->fige) d->fige = g_get_real_time() / G_USEC_PER_SEC;
}

std::string demo_journal(const Request &req, const Response &res) {
    std::string ligne;
    auto ajouter = [&ligne](std::string_view texte) {
        // The bytes are read as unsigned: as signed chars, those of an accented letter would be
        // negative, fall below 0x20 and be escaped. A newline becomes \x0a, and the backslash is
        // escaped too, so a path that literally contains \x0a stays distinct from it in the log.
        for (unsigned char c : texte) {
            if (c < 0x20 || c == 0x7f || c == '\\') {
                char echappe[8];
                g_snprintf(echappe, sizeof echappe, "\\x%02x", c);
                ligne += echappe;
            } else {
                ligne += static_cast<char>(c);
            }
        }
    };
    ajouter(req.method);
    ligne += ' ';
    ajouter(req.path);
    return ligne + " " + std::to_string(res.status);
}

void demo_installer(Demo *d, httplib::Server &serveur) {
    // httplib's default adds SO_REUSEPORT, which would let a second service share the port.
    serveur.set_socket_options([](socket_t s) {
        int oui = 1;
        // Lets the service restart on its port while connections of the previous run are still
        // winding down. httplib calls this when it creates the listening socket, so demo_installer
        // has to run before the server is bound.
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    });
    serveur.set_payload_max_length(CORPS_MAX);

    serveur.Get("/api/v1/version", ouverte(d, version));
    serveur.Post("/api/v1/login", ouverte(d, connexion));
    serveur.Get("/api/v1/me", protegee(d, moi));
    serveur.Post("/api/v1/logout", protegee(d, deconnexion));
    serveur.Get("/api/v1/offres", protegee(d, offres));
    serveur.Get("/api/v1/devis", protegee(d, devis_liste));
    serveur.Get("/api/v1/chantiers", protegee(d, chantiers));
    // The parentheses capture the job request's number, read as matches[1] by the handlers.
    // Letters there match no route and end as a 404 from the error handler.
    serveur.Post(R"(/api/v1/offres/(\d+)/devis)", protegee(d, devis_envoi));
    serveur.Post(R"(/api/v1/offres/(\d+)/decliner)", protegee(d, decliner));

    // Whatever httplib refuses by itself still gets the envelope.
    using Suite = httplib::Server::HandlerResponse;
    serveur.set_error_handler(
        httplib::Server::HandlerWithResponse([](const Request &req, Response &res) {
            // httplib also comes here for the errors the routes answered themselves. Those have a
            // body already and must go out unchanged, or a field error would be replaced by a
            // general one.
            if (!res.body.empty()) return Suite::Unhandled;
            Langue l = langue_de(req.get_header_value("X-Locale"));
            // These cases come from httplib, so no route has run. An oversized quote gets the same
            // "pdf" field error that devis_envoi gives, and the form can show it in the same
            // place. No lock is taken, as no state of the service is read.
            if (res.status == 404)
                refuser(res, 404, texte(l, "Adresse inconnue."));
            else if (res.status == 413 && std::string_view(req.path).ends_with("/devis"))
                refuser(res, 413, texte(l, "Le PDF dépasse 10 Mo."),
                        {{"pdf", texte(l, "Le PDF dépasse 10 Mo.")}});
            else if (res.status == 413)
                refuser(res, 413, texte(l, "Requête trop volumineuse."));
            else
                refuser(res, res.status, texte(l, "Erreur du service, réessayez plus tard."));
            return Suite::Handled;
        }));
    // The client gets the general message; what was thrown is not passed on. The route's lock is
    // released as the exception unwinds, so later requests are not blocked.
    serveur.set_exception_handler([](const Request &req, Response &res, std::exception_ptr) {
        refuser(res, 500,
                texte(langue_de(req.get_header_value("X-Locale")),
                      "Erreur du service, réessayez plus tard."));
    });
}
