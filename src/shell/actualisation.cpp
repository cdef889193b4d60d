// Invariants: at most one retry is due at a time (Fenetre::relance), and Fenetre::echecs
// counts the failed refreshes since every page last succeeded: it picks the retry's delay,
// and past the table's end the 60-second cycle alone tries again.
#include "shell/actualisation.h"

#include "i18n/i18n.h"
#include "shell/corvane_window.h"
#include "shell/occupation.h"
#include "shell/seance.h"

#include <iterator>

namespace {

constexpr guint DELAIS_S[] = {5, 10, 20, 40};

gboolean relancer(gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    f.relance = 0;
    rafraichir(f);
    return G_SOURCE_REMOVE;
}

bool une_page_en_echec(Fenetre &f) {
    for (const Page &p : PAGES)
        if (etat_page(f, p).echec) return true;
    return false;
}

void on_reseau(GNetworkMonitor *, gboolean disponible, gpointer) {
    Fenetre *f = fenetre_application();
    if (f && disponible && une_page_en_echec(*f)) rafraichir(*f);
}

} // namespace

void rafraichir(Fenetre &f) {
    if (!seance_jeton(f) || !f.connecte) return;
    relance_annuler(f);
    for (const Page &p : PAGES) {
        EtatPage &e = etat_page(f, p);
        // Its answer is on the way: a second request would only race it.
        if (e.en_vol) continue;
        e.en_vol = true;
        occupe(f, TRUE);
        api_get_async(porteur_ecran(f), p.chemin, p.lecture, &f);
    }
}

gboolean tic(gpointer data) {
    rafraichir(*static_cast<Fenetre *>(data));
    return G_SOURCE_CONTINUE;
}

void on_actualiser(GtkWidget *depuis) {
    if (Fenetre *f = fenetre_de(depuis)) rafraichir(*f);
}

void maj_montrer(Fenetre &f, const char *heure) {
    if (!f.maj) return;
    g_autofree char *texte = i18n_suivi(T("Mis à jour à"), heure);
    gtk_label_set_text(GTK_LABEL(f.maj), texte);
}

void relance_prevoir(Fenetre &f) {
    if (f.relance || f.echecs >= static_cast<gint32>(std::size(DELAIS_S))) return;
    f.relance = g_timeout_add(DELAIS_S[f.echecs++] * 1000, relancer, &f);
}

void relance_reussie(Fenetre &f) {
    if (une_page_en_echec(f)) return;
    f.echecs = 0;
    relance_annuler(f);
}

void relance_annuler(Fenetre &f) {
    if (f.relance) g_source_remove(f.relance);
    f.relance = 0;
}

void relance_oublier(Fenetre &f) {
    relance_annuler(f);
    f.echecs = 0;
    for (const Page &p : PAGES)
        etat_page(f, p).echec = false;
}

void reseau_suivre(GNetworkMonitor *moniteur) {
    static GNetworkMonitor *suivi;
    static gulong guet;
    if (suivi) g_signal_handler_disconnect(suivi, guet);
    suivi = moniteur;
    guet = moniteur ? g_signal_connect(moniteur, "network-changed", G_CALLBACK(on_reseau), nullptr)
                    : 0;
}
