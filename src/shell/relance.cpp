// Invariants: a page shows its notice exactly while its list shows a success on this
// screen and the answer after it failed; the notice is spoken when it appears, not at
// every retry.
#include "shell/relance.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/erreur.h"
#include "shell/actualisation.h"
#include "shell/corvane_window.h"

#include <cstring>

namespace {

void avis_montrer(EtatPage &e, const char *raison) {
    VuePage &v = e.vue;
    if (!v.avis) return;
    g_autofree char *heure = i18n_suivi(T("Dernière mise à jour à"), e.reussite_heure.c_str());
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

void liste_echouee(Fenetre &f, EtatPage &e, const Response *resp) {
    e.echec = true;
    if (e.reussite_montree) {
        g_autofree char *raison = message_erreur(resp);
        avis_montrer(e, raison);
    }
    relance_prevoir(f);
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

const std::shared_ptr<const void> *liste_lire(Fenetre &f, const Page &p, const Response *resp,
                                              std::shared_ptr<const void> lu, bool *garder) {
    EtatPage &e = etat_page(f, p);
    *garder = false;
    if (resp->issue == Issue::reussite) {
        e.echec = false;
        e.reussite_montree = true;
        e.reussite = std::move(lu);
        g_autoptr(GDateTime) maintenant = g_date_time_new_now_local();
        g_autofree char *heure = g_date_time_format(maintenant, "%H:%M");
        e.reussite_heure = heure ? heure : "";
        avis_cacher(e.vue);
        relance_reussie(f);
        return &*e.reussite;
    }
    if (e.reussite_montree) {
        *garder = true;
        liste_echouee(f, e, resp);
        return nullptr;
    }
    // A window rebuilt during the outage shows again what the one before showed.
    if (e.reussite) e.reussite_montree = true;
    liste_echouee(f, e, resp);
    return e.reussite ? &*e.reussite : nullptr;
}

const std::string &liste_heure(Fenetre &f, const Page &p) {
    return etat_page(f, p).reussite_heure;
}
