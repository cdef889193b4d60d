#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/accessible.h"
#include "kit/kit.h"
#include "shell/actualisation.h"
#include "shell/brouillon.h"
#include "shell/erreur.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/occupation.h"
#include "shell/page.h"
#include "shell/seance.h"
#include "shell/session.h"
#include "shell/toast.h"

#include <initializer_list>
#include <optional>

namespace {

// One open quote dialog, freed with it in devis_detruit only. The dialog owns its
// cancellable, a child of the session's, and its upload carries it: whatever takes the
// dialog away (Cancel, Escape, the close box, the main window, a sent quote) cancels it, so
// an upload on its way is aborted and no answer ever comes to a record gone. The session's
// end cancels it too, and the dialog then goes. The typing is in the drafts whatever ends it.
struct DialogueDevis {
    GtkWidget *dialogue;
    GtkWidget *champ_montant;
    GtkWidget *champ_demarrage;
    GtkWidget *champ_duree;
    GtkWidget *zone_message;
    GtkWidget *choix_pdf;
    GtkWidget *label_erreur;
    GtkWidget *spinner_envoi;
    GtkWidget *btn_envoyer;
    // The main window's record: its session carries the upload and ends before it goes.
    Fenetre *fenetre;
    // Kept at full width: the service's ids are 64-bit.
    gint64 offre_id;
    GCancellable *annulation;
    gulong fin_seance; // its "cancelled" handler
    // From the send to its answer: the busy counter is raised and the send button insensitive.
    bool en_vol;
    // While the draft is put back, its fields' changes are no typing.
    bool remplissage;
};

// A field the quote cannot go without.
GtkWidget *entree(const char *exemple) {
    GtkWidget *e = entree_saisie();
    gtk_entry_set_placeholder_text(GTK_ENTRY(e), exemple);
    saisie_requise(e, true);
    return e;
}

// The field a refusal is about, by the service's name for it (empty: the three required
// fields left empty, the first of them first); it takes the focus and is marked invalid,
// described by the message. The others are valid again.
void erreur_sur(DialogueDevis *d, const std::string &champ) {
    const struct {
        const char *nom;
        GtkWidget *champ;
    } champs[] = {{"montant_ttc", d->champ_montant},
                  {"demarrage", d->champ_demarrage},
                  {"duree", d->champ_duree},
                  {"pdf", d->choix_pdf}};
    GtkWidget *premier = nullptr;
    for (const auto &c : champs) {
        bool en_faute = champ.empty()
                            ? GTK_IS_ENTRY(c.champ) && !*gtk_entry_get_text(GTK_ENTRY(c.champ))
                            : champ == c.nom;
        GtkWidget *message = en_faute ? d->label_erreur : nullptr;
        if (GTK_IS_ENTRY(c.champ)) {
            saisie_invalide(c.champ, message);
        } else if (GtkWidget *b = choix_fichier_bouton(c.champ)) {
            // The file chooser's own button is what takes the focus.
            decrire(b, message);
            if (en_faute && !premier) premier = b;
        }
        if (en_faute && !premier) premier = c.champ;
    }
    if (premier) gtk_widget_grab_focus(premier);
}

// A field filled in is no longer in error.
void champ_rempli(GtkEntry *e) {
    if (*gtk_entry_get_text(e)) saisie_invalide(GTK_WIDGET(e), nullptr);
}

// Every field as it stands now: the draft of the job request, and the quote sent.
DevisSaisi saisie(const DialogueDevis *d) {
    DevisSaisi b;
    b.montant = gtk_entry_get_text(GTK_ENTRY(d->champ_montant));
    b.demarrage = gtk_entry_get_text(GTK_ENTRY(d->champ_demarrage));
    b.duree = gtk_entry_get_text(GTK_ENTRY(d->champ_duree));
    GtkTextBuffer *tampon = gtk_text_view_get_buffer(GTK_TEXT_VIEW(d->zone_message));
    GtkTextIter debut, fin;
    gtk_text_buffer_get_bounds(tampon, &debut, &fin);
    g_autofree char *message = gtk_text_buffer_get_text(tampon, &debut, &fin, FALSE);
    b.message = message;
    g_autofree char *pdf = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d->choix_pdf));
    if (pdf) b.pdf = pdf;
    return b;
}

void saisie_changee(DialogueDevis *d) {
    if (d->dialogue && !d->remplissage) brouillon_noter(d->offre_id, saisie(d));
}

void pdf_choisi(DialogueDevis *d) {
    g_autofree char *pdf = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d->choix_pdf));
    if (pdf) {
        g_autofree char *dossier = g_path_get_dirname(pdf);
        brouillons_noter_dossier_pdf(dossier);
    }
    saisie_changee(d);
}

// The draft back in its fields; a PDF no longer where it was is said, and dropped.
void remplir(DialogueDevis *d) {
    std::optional<Brouillon> b = brouillon_lire(d->offre_id);
    std::string dossier = brouillons_dossier_pdf();
    d->remplissage = true;
    if (b) {
        gtk_entry_set_text(GTK_ENTRY(d->champ_montant), b->montant.c_str());
        gtk_entry_set_text(GTK_ENTRY(d->champ_demarrage), b->demarrage.c_str());
        gtk_entry_set_text(GTK_ENTRY(d->champ_duree), b->duree.c_str());
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(d->zone_message)),
                                 b->message.c_str(), static_cast<gint>(b->message.size()));
    }
    bool pdf_la = b && !b->pdf.empty() && g_file_test(b->pdf.c_str(), G_FILE_TEST_IS_REGULAR);
    if (pdf_la)
        gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(d->choix_pdf), b->pdf.c_str());
    else if (!dossier.empty() && g_file_test(dossier.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d->choix_pdf), dossier.c_str());
    d->remplissage = false;
    if (b && !b->pdf.empty() && !pdf_la) {
        g_autofree char *nom = g_filename_display_basename(b->pdf.c_str());
        g_autofree char *isole = i18n_isoler(texte_borne(nom, LIGNE_MAX, 0, false).c_str());
        g_autofree char *texte =
            g_strdup_printf(T("Le fichier %s n’est plus là : choisissez-le à nouveau."), isole);
        label_texte(d->label_erreur, texte);
        saisie_changee(d);
    }
}

// The one place the record goes, whatever took the dialog away.
void devis_detruit(GtkWidget *, DialogueDevis *d) {
    // The typing is on disk before anything else.
    brouillons_sauver();
    if (d->fenetre->devis_ouvert == d->dialogue) d->fenetre->devis_ouvert = nullptr;
    // The fields outlive the record by a moment.
    g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(d->zone_message)),
                                         d);
    for (GtkWidget *w : {d->champ_montant, d->champ_demarrage, d->champ_duree, d->choix_pdf})
        g_signal_handlers_disconnect_by_data(w, d);
    // An upload on its way is aborted: no answer comes to lower the counter.
    if (d->en_vol) occupe(*d->fenetre, FALSE);
    g_signal_handler_disconnect(d->annulation, d->fin_seance);
    g_cancellable_cancel(d->annulation);
    g_object_unref(d->annulation);
    delete d;
}

// The session ended: the dialog goes with it.
void seance_finie(GCancellable *, DialogueDevis *d) {
    gtk_widget_destroy(d->dialogue);
}

void devis_envoye(Response *resp, gpointer data) {
    auto *d = static_cast<DialogueDevis *>(data);
    Fenetre &f = *d->fenetre;
    occupe(f, FALSE);
    d->en_vol = false;
    if (resp->issue == Issue::reussite) {
        brouillon_effacer(d->offre_id);
        gtk_widget_destroy(d->dialogue);
        toast(f, T("Devis envoyé. Votre conseiller le vérifie avant de le présenter au client."));
        rafraichir(f);
        return;
    }
    if (resp->issue == Issue::expiree) {
        gtk_widget_destroy(d->dialogue);
        session_expiree(f);
        return;
    }
    // Refused: everything typed stays, ready to be corrected and sent again.
    gtk_spinner_stop(GTK_SPINNER(d->spinner_envoi));
    gtk_widget_set_sensitive(d->btn_envoyer, TRUE);
    g_autofree char *message = message_erreur(resp);
    label_texte(d->label_erreur, message);
    if (message && *message) {
        annoncer(d->label_erreur);
        erreur_sur(d, resp->champ);
    }
}

void devis_reponse(GtkDialog *, int reponse, DialogueDevis *d) {
    // Also while sending: the upload goes with the dialog.
    if (reponse != GTK_RESPONSE_OK) {
        gtk_widget_destroy(d->dialogue);
        return;
    }
    if (d->en_vol) return;
    const DevisSaisi devis = saisie(d);
    if (devis.montant.empty() || devis.demarrage.empty() || devis.duree.empty()) {
        gtk_label_set_text(GTK_LABEL(d->label_erreur),
                           T("Indiquez le montant, le démarrage et la durée."));
        annoncer(d->label_erreur);
        erreur_sur(d, "");
        return;
    }
    gtk_label_set_text(GTK_LABEL(d->label_erreur), "");
    // Nothing is in error while the quote is on its way.
    erreur_sur(d, "");
    gtk_widget_set_sensitive(d->btn_envoyer, FALSE);
    gtk_spinner_start(GTK_SPINNER(d->spinner_envoi));
    d->en_vol = true;
    occupe(*d->fenetre, TRUE);
    api_post_devis_async({seance_jeton(*d->fenetre), d->annulation}, d->offre_id, devis,
                         devis_envoye, d);
}

GtkWidget *formulaire(DialogueDevis *d) {
    GtkWidget *grille = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grille), 6);

    d->champ_montant = entree("4850");
    sens_valeur(d->champ_montant);
    champ(GTK_GRID(grille), 0, T("Montant TTC (€)"), d->champ_montant);
    d->champ_demarrage = entree(T("Ex. : sous 2 semaines"));
    champ(GTK_GRID(grille), 1, T("Démarrage possible"), d->champ_demarrage);
    d->champ_duree = entree(T("Ex. : 5 jours"));
    champ(GTK_GRID(grille), 2, T("Durée des travaux"), d->champ_duree);

    GtkWidget *defilement = gtk_scrolled_window_new(nullptr, nullptr);
    classe(defilement, "zone-texte");
    gtk_widget_set_size_request(defilement, -1, 110);
    d->zone_message = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(d->zone_message), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(d->zone_message), 8);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(d->zone_message), 6);
    // Tab goes on to the next field, as everywhere else in the form.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(d->zone_message), FALSE);
    gtk_container_add(GTK_CONTAINER(defilement), d->zone_message);
    champ(GTK_GRID(grille), 3, T("Message au client (ce qui est inclus, matériaux, visite…)"),
          defilement);

    d->choix_pdf =
        gtk_file_chooser_button_new(T("Choisir le devis PDF"), GTK_FILE_CHOOSER_ACTION_OPEN);
    GtkFileFilter *filtre = gtk_file_filter_new();
    gtk_file_filter_set_name(filtre, "PDF");
    gtk_file_filter_add_pattern(filtre, "*.pdf");
    gtk_file_filter_add_pattern(filtre, "*.PDF");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d->choix_pdf), filtre);
    champ(GTK_GRID(grille), 4, T("Devis détaillé (PDF, 10 Mo max)"), d->choix_pdf,
          T("aucun fichier"));
    return grille;
}

} // namespace

void ouvrir_devis(GtkButton *bouton, gpointer id) {
    Fenetre *f = bouton ? fenetre_de(GTK_WIDGET(bouton)) : fenetre_application();
    if (!f) return;
    auto *d = new DialogueDevis{};
    d->fenetre = f;
    d->offre_id = static_cast<gint64>(reinterpret_cast<gintptr>(id));
    d->annulation = seance_enfant(*f);
    g_autofree char *sujet = offre_sujet(*f, bouton ? GTK_WIDGET(bouton) : nullptr, d->offre_id);

    d->dialogue = gtk_dialog_new_with_buttons(
        T("Envoyer mon devis"), GTK_WINDOW(f->fenetre),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        T("Annuler"), GTK_RESPONSE_CANCEL, nullptr);
    d->btn_envoyer = gtk_dialog_add_button(GTK_DIALOG(d->dialogue), T("Envoyer pour validation"),
                                           GTK_RESPONSE_OK);
    classe(d->btn_envoyer, "btn-primaire");
    gtk_window_set_default_size(GTK_WINDOW(d->dialogue), 540, -1);

    GtkWidget *zone = gtk_dialog_get_content_area(GTK_DIALOG(d->dialogue));
    gtk_container_set_border_width(GTK_CONTAINER(zone), 20);
    gtk_box_set_spacing(GTK_BOX(zone), 12);

    pack(zone, label(T("Envoyer mon devis"), "titre-dialogue", FALSE));
    pack_expand(zone, formulaire(d));

    GtkWidget *statut = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    d->spinner_envoi = gtk_spinner_new();
    pack(statut, d->spinner_envoi);
    d->label_erreur = label("", "erreur", TRUE);
    pack_expand(statut, d->label_erreur);
    pack(zone, statut);
    pack(zone, label(T("Votre devis est vérifié par un conseiller avant d’être présenté au "
                       "client. Rédigez-le de préférence en français."),
                     "discret", TRUE));

    // Said with the dialog: which job request the quote answers.
    if (sujet) decrire_texte(d->dialogue, sujet);
    remplir(d);
    for (GtkWidget *e : {d->champ_montant, d->champ_demarrage, d->champ_duree}) {
        g_signal_connect_swapped(e, "changed", G_CALLBACK(saisie_changee), d);
        g_signal_connect(e, "changed", G_CALLBACK(champ_rempli), nullptr);
    }
    g_signal_connect_swapped(gtk_text_view_get_buffer(GTK_TEXT_VIEW(d->zone_message)), "changed",
                             G_CALLBACK(saisie_changee), d);
    g_signal_connect_swapped(d->choix_pdf, "file-set", G_CALLBACK(pdf_choisi), d);
    g_signal_connect(d->dialogue, "response", G_CALLBACK(devis_reponse), d);
    f->devis_ouvert = d->dialogue;
    g_signal_connect(d->dialogue, "destroy", G_CALLBACK(devis_detruit), d);
    d->fin_seance = g_signal_connect(d->annulation, "cancelled", G_CALLBACK(seance_finie), d);
    gtk_widget_show_all(d->dialogue);
}

bool devis_dialogue_ouvert(const Fenetre &f) {
    return f.devis_ouvert != nullptr;
}
