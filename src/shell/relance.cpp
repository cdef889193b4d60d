// Invariants: a page shows its notice exactly while its list shows a success on this
// screen and the answer after it failed; the notice is spoken when it appears, not at
// every retry. At most one retry is due at a time (A.relance), and A.echecs counts the
// failed refreshes since every page last succeeded: it picks the retry's delay, and past the
// table's end the 60-second cycle alone tries again.
#include "shell/actualisation.h"
#include "shell/relance.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/session.h"

#include <cstring>
#include <iterator>

namespace {

constexpr guint DELAIS_S[] = {5, 10, 20, 40};

gboolean relancer(gpointer) {
    A.relance = 0;
    rafraichir();
    return G_SOURCE_REMOVE;
}

void relance_prevoir() {
    if (A.relance || A.echecs >= static_cast<gint32>(std::size(DELAIS_S))) return;
    A.relance = g_timeout_add(DELAIS_S[A.echecs++] * 1000, relancer, nullptr);
}

void avis_montrer(const Page &p, const char *raison) {
    VuePage &v = p.etat->vue;
    if (!v.avis) return;
    g_autofree char *heure =
        i18n_suivi(T("Dernière mise à jour à"), p.etat->reussite_heure.c_str());
    std::string texte = raison && *raison ? texte_borne(raison, TEXTE_MAX, TEXTE_SAUTS, true) : "";
    label_texte(v.avis_texte, texte.c_str());
    gtk_widget_set_visible(v.avis_texte, !texte.empty());
    label_texte(v.avis_heure, heure);
    // A reason that ends its own sentence takes no second full stop.
    const bool fini = !texte.empty() && strchr(".!?", texte.back());
    g_autofree char *detail =
        texte.empty() ? g_strdup(heure)
                      : g_strdup_printf(fini ? "%s %s" : "%s. %s", texte.c_str(), heure);
    nommer_etat(v.avis, T("Connexion impossible"), detail);
    if (gtk_widget_get_visible(v.avis)) return;
    gtk_widget_show(v.avis);
    annoncer(v.avis);
}

// Back to a plain panel: shown again, it would otherwise be spoken twice, by GTK as it
// maps a notification and by annoncer.
void avis_cacher(VuePage &v) {
    if (!v.avis || !gtk_widget_get_visible(v.avis)) return;
    gtk_widget_hide(v.avis);
    atk_object_set_role(gtk_widget_get_accessible(v.avis), ATK_ROLE_PANEL);
}

bool une_page_en_echec() {
    for (const Page &p : PAGES)
        if (p.etat->echec) return true;
    return false;
}

void on_reseau(GNetworkMonitor *, gboolean disponible, gpointer) {
    if (disponible && une_page_en_echec()) rafraichir();
}

bool liste_montree(const Page &p) {
    return p.etat->reussite_montree;
}

void liste_echouee(const Page &p, const Response *resp) {
    p.etat->echec = true;
    if (liste_montree(p)) {
        g_autofree char *raison = message_erreur(resp);
        avis_montrer(p, raison);
    }
    relance_prevoir();
}

} // namespace

GtkWidget *avis_construire(VuePage &v) {
    v.avis = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    classe(v.avis, "banniere-alerte");
    gtk_widget_set_margin_start(v.avis, 30);
    gtk_widget_set_margin_end(v.avis, 30);
    gtk_widget_set_margin_bottom(v.avis, 8);
    GtkWidget *img = icone("dialog-warning-symbolic", 16);
    gtk_widget_set_valign(img, GTK_ALIGN_START);
    pack(v.avis, img);
    GtkWidget *textes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget *titre = label(T("Connexion impossible"), "champ", TRUE);
    pack(textes, titre);
    v.avis_texte = label("", nullptr, TRUE);
    pack(textes, v.avis_texte);
    v.avis_heure = label("", "discret", FALSE);
    pack(textes, v.avis_heure);
    pack_expand(v.avis, textes);
    gtk_widget_show_all(v.avis);
    // Shown by a failure only: the window's show_all leaves it as it is.
    gtk_widget_set_no_show_all(v.avis, TRUE);
    gtk_widget_hide(v.avis);
    return v.avis;
}

const std::shared_ptr<const void> *liste_lire(const Page &p, const Response *resp,
                                              std::shared_ptr<const void> lu, bool *garder) {
    EtatPage &e = *p.etat;
    *garder = false;
    if (resp->issue == Issue::reussite) {
        e.echec = false;
        e.reussite_montree = true;
        e.reussite = std::move(lu);
        g_autoptr(GDateTime) maintenant = g_date_time_new_now_local();
        g_autofree char *heure = g_date_time_format(maintenant, "%H:%M");
        e.reussite_heure = heure ? heure : "";
        avis_cacher(e.vue);
        if (!une_page_en_echec()) {
            A.echecs = 0;
            relance_annuler();
        }
        return &*e.reussite;
    }
    if (liste_montree(p)) {
        *garder = true;
        liste_echouee(p, resp);
        return nullptr;
    }
    // A window rebuilt during the outage shows again what the one before showed.
    if (e.reussite) e.reussite_montree = true;
    liste_echouee(p, resp);
    return e.reussite ? &*e.reussite : nullptr;
}

const std::string &liste_heure(const Page &p) {
    return p.etat->reussite_heure;
}

void relance_annuler() {
    if (A.relance) g_source_remove(A.relance);
    A.relance = 0;
}

void relance_oublier() {
    relance_annuler();
    A.echecs = 0;
    for (const Page &p : PAGES)
        p.etat->echec = false;
}

void reseau_suivre(GNetworkMonitor *moniteur) {
    static GNetworkMonitor *suivi;
    static gulong guet;
    if (suivi) g_signal_handler_disconnect(suivi, guet);
    suivi = moniteur;
    guet = moniteur ? g_signal_connect(moniteur, "network-changed", G_CALLBACK(on_reseau), nullptr)
                    : 0;
}
