// libFuzzer target over every reader of an answer, with the real window (run by `make fuzz`).
// An input is one answer: its first byte picks the reader, its second the status, the rest
// is the body, which goes through the engine's own parse. GLib warnings abort, as do the
// sanitizers and the checks below.
#include <gtk/gtk.h>
#include <json-glib/json-glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/protocole.h"
#include "pages/pages.h"
#include "shell/config.h"
#include "shell/actualisation.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/mise_a_jour.h"
#include "shell/occupation.h"
#include "shell/relance.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"
#include "support/reponses_sauvages.h"

namespace {

// Signs in once, saves the settings file as the reference state, then feeds each input to one
// answer handler of the application and aborts when a rule is broken. The window and the state A
// live on from one input to the next, so remettre has to bring settings and session back after
// each of them. The checks compare the busy counter, the badges and the settings file with what
// they were before the handler ran. On request, start-up also writes a set of generated inputs to
// begin from.
constexpr long STATUTS[] = {200, 200, 200, 200, 401, 0, 201, 204, 302, 404, 422, 500, 502, 999};

// OFFRES, DEVIS and CHANTIERS must stay together and in this order, because lecteur - OFFRES
// indexes both LISTES and PAGES. NB is the number of readers and stays last; FORMES follows the
// same order.
enum Lecteur { PROTOCOLE, OFFRES, DEVIS, CHANTIERS, CONNEXION, REPRISE, VERSION, DECLIN, NB };

std::string g_depart;

void exiger(bool condition, const char *quoi) {
    if (condition) return;
    fprintf(stderr, "broken invariant: %s\n", quoi);
    abort();
}

std::string fichier_reglages() {
    g_autofree char *texte = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(chemin_reglages().c_str(), &texte, &n, nullptr)) return {};
    return std::string(texte, n);
}

void remettre() {
    // A sign-in's token reaches the store, or the file when none answers, after its answer:
    // done before the file is put back, or it lands in the next input's settings.
    attendre_coffre();
    if (fichier_reglages() != g_depart)
        g_file_set_contents(chemin_reglages().c_str(), g_depart.data(), gssize(g_depart.size()),
                            nullptr);
    seance_commencer(fen(), Etape::Ouverte, "t");
    // Signed in again: back out, and the refresh that started answers stale.
    if (fen().connecte) {
        montrer_connexion(fen(), nullptr);
        attendre_repos();
    }
}

// Each error dialog of a decline is dismissed as soon as it shows.
gboolean dialogue_vu(GSignalInvocationHint *, guint, const GValue *params, gpointer) {
    GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
    // The response is put off to an idle call because the dialog is still in the middle of its
    // "map" signal here. The added reference keeps it alive until then and is released after the
    // response.
    if (GTK_IS_MESSAGE_DIALOG(o))
        g_idle_add(
            [](gpointer d) -> gboolean {
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(o));
    // TRUE keeps the hook in place for the next dialog; FALSE would remove it after the first
    // widget shown.
    return TRUE;
}

void graines_ecrire(const char *dossier) {
    // One shape of body for each reader, indexed by Lecteur.
    constexpr Forme FORMES[NB] = {Forme::Quelconque, Forme::Offres,    Forme::Devis,
                                  Forme::Chantiers,  Forme::Connexion, Forme::Profil,
                                  Forme::Version,    Forme::Erreur};
    // A fixed start value, so each run writes the same files. The 2000 inputs go round the 8
    // readers, 250 each: number 10 has first byte 2, DEVIS, and lands in graine-0010.
    Hasard h{0xC0DE00F0};
    for (int i = 0; i < 2000; i++) {
        int lecteur = i % NB;
        std::string entree(1, char(lecteur));
        entree += char(h.sous(std::size(STATUTS)));
        entree += reponse_generee(h, FORMES[lecteur], Bornes{.texte_max = 300});
        g_autofree char *nom = g_strdup_printf("%s/graine-%04d", dossier, i);
        g_file_set_contents(nom, entree.data(), gssize(entree.size()), nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    environnement_preparer();
    g_log_set_always_fatal(
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_FATAL_MASK));
    if (!gtk_init_check(argc, argv)) {
        fprintf(stderr, "no display: run under Xvfb\n");
        exit(1);
    }
    if (const char *dossier = g_getenv("CORVANE_FUZZ_GRAINES")) graines_ecrire(dossier);
    notifications_demarrer();
    app_preparer(adresse_refusee().c_str());
    fenetre_construire();
    config_ecrire("langue", "fr");
    config_ecrire("email", "artisan@example.com");
    config_ecrire("token", "t");
    session_ouvrir("t");
    if (fen().minuterie) {
        g_source_remove(fen().minuterie);
        fen().minuterie = 0;
    }
    attendre_repos();
    attendre_fin_requetes();
    g_depart = fichier_reglages();
    // The lists stay filled; signed out, an action's refresh sends nothing.
    montrer_connexion(fen(), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, dialogue_vu, nullptr,
                               nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *octets, size_t taille) {
    if (taille < 2) return 0;
    const int lecteur = octets[0] % NB;
    const long statut = STATUTS[octets[1] % std::size(STATUTS)];
    const char *corps = reinterpret_cast<const char *>(octets + 2);
    const Lecture lectures[NB] = {api_lecture(nullptr),
                                  PAGE_OFFRES.lecture,
                                  PAGE_DEVIS.lecture,
                                  PAGE_CHANTIERS.lecture,
                                  api_lecture(POINT_CONNEXION, connexion_finie),
                                  api_lecture(POINT_PROFIL, reprise_finie),
                                  api_lecture(POINT_VERSION, version_recue),
                                  api_lecture(decline)};
    const Lecture &l = lectures[lecteur];
    // A failed transfer as the engine hands it over, else the worker's parse of the body.
    g_autoptr(Response) r = statut ? api_reponse_lire(l, statut, corps, taille - 2)
                                   : l.lire(l.point, 0, nullptr, CURLE_COULDNT_CONNECT);

    static unsigned n;
    const int occupe_avant = fen().occupations;
    const std::string badges[3] = {
        gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[0]).vue.compteur)),
        gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[1]).vue.compteur)),
        gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[2]).vue.compteur))};
    switch (lecteur) {
    case PROTOCOLE: {
        g_autofree char *message = api_message(r);
        exiger(message || r->objet, "only an object answer may have no message");
        break;
    }
    case OFFRES:
    case DEVIS:
    case CHANTIERS: {
        int i = lecteur - OFFRES;
        occupe(fen(), TRUE);
        // Whether the page shows a success of this session, which a failure leaves as it is.
        const bool montree = !liste_heure(fen(), PAGES[i]).empty();
        api_rendre(l, r, &fen());
        // Nothing answers here: no retry.
        relance_annuler(fen());
        exiger(fen().occupations == occupe_avant, "a list answer lowers the busy counter once");
        size_t longueur = 0;
        const bool lisible = statut == 200 && r->objet;
        if (lisible && i == 0) {
            longueur = static_cast<const Resultat<OffresLues> *>(r)->valeur->offres.size();
        } else if (lisible && i == 1) {
            const DevisLus &devis = static_cast<const Resultat<DevisLus> *>(r)->valeur;
            longueur = devis ? devis->size() : 0;
        } else if (lisible) {
            const ChantiersLus &chantiers = static_cast<const Resultat<ChantiersLus> *>(r)->valeur;
            longueur = chantiers ? chantiers->size() : 0;
        }
        std::string attendu = std::to_string(longueur);
        if (statut == 401 || (!lisible && montree))
            exiger(gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[i]).vue.compteur)) ==
                       badges[i],
                   "a 401 or a failure after a success leaves the badge");
        else if (i > 0 || lisible)
            exiger(gtk_label_get_text(GTK_LABEL(etat_page(fen(), PAGES[i]).vue.compteur)) ==
                       attendu,
                   "the badge counts the list");
        break;
    }
    case CONNEXION:
        seance_finir(fen());
        api_rendre(l, r, &fen());
        if (!fen().connecte)
            exiger(seance_jeton(fen()) == nullptr, "a refused sign-in keeps no token");
        break;
    case REPRISE:
        api_rendre(l, r, &fen());
        if (statut != 200 && statut != 401)
            exiger(fichier_reglages() == g_depart, "a failed resume keeps the settings");
        break;
    case VERSION:
        api_rendre(l, r, &fen());
        for (const char *p = fen().maj_url ? fen().maj_url : ""; *p; p++)
            exiger(static_cast<unsigned char>(*p) > 0x20, "a download address without blanks");
        break;
    case DECLIN:
        occupe(fen(), TRUE);
        api_rendre(l, r, &fen());
        exiger(fen().occupations == occupe_avant,
               "a decline's answer lowers the busy counter once");
        break;
    }
    if (lecteur != CONNEXION && lecteur != REPRISE && statut != 401)
        exiger(fichier_reglages() == g_depart, "only a 401 or a sign-in writes the settings");
    remettre();
    if (++n % 64 == 0) vider_boucle();
    return 0;
}
