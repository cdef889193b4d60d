/*
 * Keeps one account's drafts in a map and mirrors them to a key file. brouillons_compte chooses
 * the account and loads its file; the calls that change the drafts or the PDF folder then go
 * through plus_tard for a delayed write or maintenant for an immediate one, and both end in
 * ecrire, which rebuilds the file from memory. The state is in unlocked globals and the delay runs
 * on GLib's default main loop, so callers belong on that thread. Without an account, drafts live
 * in memory alone.
 */
#include "shell/brouillon.h"

#include "kit/fichier.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Far above what anyone types into a few dialogs; a bigger file is no file of ours.
constexpr size_t FICHIER_MAX = 4 * 1024 * 1024;
constexpr guint DELAI_MS = 1000;
constexpr const char *GROUPE_CHOIX = "choix";
constexpr const char *PREFIXE_OFFRE = "offre ";

// Ties a key of the file to the member it fills. charger and ecrire walk the same table, so a text
// field given a row in CHAMPS is both read and written.
struct Champ {
    const char *cle;
    std::string Brouillon::*valeur;
};
// The PDF's path is kept as a file URI: a path need not be UTF-8, a key file's text must.
constexpr Champ CHAMPS[] = {
    {"montant", &Brouillon::montant},
    {"demarrage", &Brouillon::demarrage},
    {"duree", &Brouillon::duree},
    {"message", &Brouillon::message},
};

std::string g_compte; // case-folded e-mail; empty: none
std::string g_chemin; // its file
std::map<gint64, Brouillon> g_brouillons;
std::string g_dossier_pdf;
// True while memory holds a change that ecrire has not yet handled.
bool g_a_ecrire;
// Source id of the pending delayed write; 0 when none is waiting.
guint g_minuterie;

// The comparison covers pdf as well, so a draft with nothing but a PDF is kept.
bool vide(const Brouillon &b) {
    return b == Brouillon{};
}

// Memory is emptied before any early return, so a missing or unreadable file can't leave the
// previous account's drafts in place.
void charger() {
    g_brouillons.clear();
    g_dossier_pdf.clear();
    if (g_chemin.empty()) return;
    std::optional<std::string> texte = fichier_lire(g_chemin.c_str(), FICHIER_MAX);
    if (!texte) return;
    g_autoptr(GKeyFile) kf = g_key_file_new();
    if (!g_key_file_load_from_data(kf, texte->data(), texte->size(), G_KEY_FILE_NONE, nullptr))
        return;
    g_autofree char *dossier = g_key_file_get_string(kf, GROUPE_CHOIX, "dossier_pdf", nullptr);
    if (dossier) {
        g_autofree char *local = g_filename_from_uri(dossier, nullptr, nullptr);
        if (local) g_dossier_pdf = local;
    }
    g_auto(GStrv) groupes = g_key_file_get_groups(kf, nullptr);
    for (char **g = groupes; g && *g; g++) {
        if (!g_str_has_prefix(*g, PREFIXE_OFFRE)) continue;
        const char *nombre = *g + strlen(PREFIXE_OFFRE);
        gint64 id = 0;
        // The whole remainder must be a decimal number: "offre 42" gives 42, while "offre 42x" is
        // skipped.
        if (!g_ascii_string_to_signed(nombre, 10, G_MININT64, G_MAXINT64, &id, nullptr)) continue;
        Brouillon b;
        for (const Champ &c : CHAMPS) {
            g_autofree char *v = g_key_file_get_string(kf, *g, c.cle, nullptr);
            if (v) b.*c.valeur = v;
        }
        g_autofree char *pdf = g_key_file_get_string(kf, *g, "pdf", nullptr);
        if (pdf) {
            g_autofree char *local = g_filename_from_uri(pdf, nullptr, nullptr);
            if (local) b.pdf = local;
        }
        if (!vide(b)) g_brouillons[id] = std::move(b);
    }
}

void ecrire() {
    g_a_ecrire = false;
    if (g_chemin.empty()) return;
    // With nothing left to keep, the file is removed rather than written empty, provided
    // fichier_remplacable accepts what stands there.
    if (g_brouillons.empty() && g_dossier_pdf.empty()) {
        if (fichier_remplacable(g_chemin.c_str())) g_unlink(g_chemin.c_str());
        return;
    }
    g_autoptr(GKeyFile) kf = g_key_file_new();
    if (!g_dossier_pdf.empty())
        if (g_autofree char *uri = g_filename_to_uri(g_dossier_pdf.c_str(), nullptr, nullptr))
            g_key_file_set_string(kf, GROUPE_CHOIX, "dossier_pdf", uri);
    for (const auto &[id, b] : g_brouillons) {
        std::string groupe = PREFIXE_OFFRE + std::to_string(id);
        for (const Champ &c : CHAMPS)
            g_key_file_set_string(kf, groupe.c_str(), c.cle, (b.*c.valeur).c_str());
        if (!b.pdf.empty())
            if (g_autofree char *uri = g_filename_to_uri(b.pdf.c_str(), nullptr, nullptr))
                g_key_file_set_string(kf, groupe.c_str(), "pdf", uri);
    }
    g_autofree char *dossier = g_path_get_dirname(g_chemin.c_str());
    g_mkdir_with_parents(dossier, 0700);
    gsize longueur = 0;
    g_autofree char *texte = g_key_file_to_data(kf, &longueur, nullptr);
    fichier_remplacer(g_chemin.c_str(), {texte, longueur});
}

void arreter_minuterie() {
    if (g_minuterie) g_source_remove(g_minuterie);
    g_minuterie = 0;
}

// The id is zeroed because the source ends on return: a stale id would make plus_tard believe a
// write is still coming.
gboolean echeance(gpointer) {
    g_minuterie = 0;
    ecrire();
    return G_SOURCE_REMOVE;
}

// Typing writes at most once a second: the first change starts the wait, the next ones
// join it.
void plus_tard() {
    g_a_ecrire = true;
    if (!g_minuterie) g_minuterie = g_timeout_add(DELAI_MS, echeance, nullptr);
}

// Cancels the wait first, so the same state is not written a second time when the delay runs out.
void maintenant() {
    arreter_minuterie();
    ecrire();
}

} // namespace

void brouillons_compte(const char *email) {
    std::string compte;
    if (email && *email) {
        g_autofree char *net = g_strstrip(g_strdup(email));
        g_autofree char *plie = g_utf8_casefold(net, -1);
        compte = plie;
    }
    if (compte == g_compte) return;
    // Must come before g_chemin changes: ecrire writes to the current path, so later the old
    // drafts would land in the new account's file.
    brouillons_sauver();
    g_compte = compte;
    g_chemin.clear();
    if (!compte.empty()) {
        g_autofree char *empreinte =
            g_compute_checksum_for_string(G_CHECKSUM_SHA256, compte.c_str(), -1);
        g_autofree char *nom = g_strdup_printf("brouillons-%s.ini", empreinte);
        g_autofree char *chemin =
            g_build_filename(g_get_user_data_dir(), "corvane-pro", nom, nullptr);
        g_chemin = chemin;
    }
    charger();
}

// Hands out a copy: edits to it reach the map only through brouillon_noter.
std::optional<Brouillon> brouillon_lire(gint64 offre) {
    auto it = g_brouillons.find(offre);
    if (it == g_brouillons.end()) return std::nullopt;
    return it->second;
}

void brouillon_noter(gint64 offre, const Brouillon &b) {
    auto it = g_brouillons.find(offre);
    if (vide(b)) {
        if (it == g_brouillons.end()) return;
        g_brouillons.erase(it);
    } else {
        // An unchanged draft returns here and starts no write.
        if (it != g_brouillons.end() && it->second == b) return;
        g_brouillons[offre] = b;
    }
    plus_tard();
}

void brouillon_effacer(gint64 offre) {
    if (g_brouillons.erase(offre)) maintenant();
}

// The PDF folder survives; if one is set, the file is rewritten with it alone.
void brouillons_effacer_tout() {
    if (g_brouillons.empty()) return;
    g_brouillons.clear();
    maintenant();
}

void brouillons_garder(std::span<const gint64> offres) {
    size_t avant = g_brouillons.size();
    // A sorted copy serves the binary search. With drafts 3, 7 and 9 and offres {9, 3}, draft 7
    // goes; an empty span drops them all.
    std::vector<gint64> listees(offres.begin(), offres.end());
    std::sort(listees.begin(), listees.end());
    std::erase_if(g_brouillons, [&listees](const auto &e) {
        return !std::binary_search(listees.begin(), listees.end(), e.first);
    });
    if (g_brouillons.size() != avant) maintenant();
}

void brouillons_sauver() {
    if (g_a_ecrire) maintenant();
    arreter_minuterie();
}

void brouillons_fermer() {
    // Saved while the path and the map are still filled; after the clearing below there would be
    // nothing to write.
    brouillons_sauver();
    g_brouillons.clear();
    g_dossier_pdf.clear();
    g_compte.clear();
    g_chemin.clear();
}

std::string brouillons_dossier_pdf() {
    return g_dossier_pdf;
}

void brouillons_noter_dossier_pdf(const std::string &dossier) {
    if (dossier == g_dossier_pdf) return;
    g_dossier_pdf = dossier;
    plus_tard();
}

std::string brouillons_chemin() {
    return g_chemin;
}
