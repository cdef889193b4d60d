#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/accessible.h"
#include "kit/kit.h"
#include "shell/actualisation.h"
#include "shell/erreur.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/occupation.h"
#include "shell/session.h"
#include "shell/toast.h"

namespace {

constexpr auto MODALE =
    static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// The answer is for the screen it was sent from; the transfer is the session's, so that a
// rebuild never aborts a decline on its way.
struct Declin {
    gint64 offre;
    GCancellable *ecran;
    // Its session ends before the window goes, and the answer with it.
    Fenetre *fenetre;
};

void declin_liberer(Declin *d) {
    d->fenetre->declins.erase(d->offre);
    g_clear_object(&d->ecran);
    delete d;
}

GtkWindow *parent(Fenetre *f) {
    return f ? GTK_WINDOW(f->fenetre) : nullptr;
}

gint64 offre_de(gpointer id) {
    return static_cast<gint64>(reinterpret_cast<gintptr>(id));
}

// The session ended under the request: no answer comes.
void declin_abandonne(gpointer data) {
    declin_liberer(static_cast<Declin *>(data));
}

void declin_recu(Response *resp, gpointer data) {
    auto *d = static_cast<Declin *>(data);
    const bool perime = !d->ecran || g_cancellable_is_cancelled(d->ecran);
    Fenetre &f = *d->fenetre;
    declin_liberer(d);
    if (perime)
        occupe(f, FALSE);
    else
        decline(resp, &f);
}

void decliner_envoyer(Fenetre &f, gint64 offre) {
    g_autofree char *chemin = g_strdup_printf("/offres/%" G_GINT64_FORMAT "/decliner", offre);
    occupe(f, TRUE);
    GCancellable *ecran = ecran_annulation(f);
    auto *d = new Declin{offre, ecran ? G_CANCELLABLE(g_object_ref(ecran)) : nullptr, &f};
    api_post_json_async(porteur(f), chemin, "{}", declin_recu, d, declin_abandonne);
}

} // namespace

void decliner(GtkButton *bouton, gpointer id) {
    const gint64 offre = offre_de(id);
    Fenetre *f = bouton ? fenetre_de(GTK_WIDGET(bouton)) : fenetre_application();
    // Pressed again while its decline is being confirmed or sent, "Décliner" asks and sends
    // nothing more, so a slow network never sends one twice.
    if (!f || !f->declins.insert(offre).second) return;
    // Only the id, held by value, rides with the confirmation: a refresh may rebuild the
    // card under it.
    GtkWidget *question =
        gtk_message_dialog_new(parent(f), MODALE, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s",
                               T("Décliner cet appel d’offres ?"));
    g_autofree char *sujet = offre_sujet(*f, bouton ? GTK_WIDGET(bouton) : nullptr, offre);
    // Which job request the question is about.
    if (sujet) decrire_texte(question, sujet);
    g_signal_connect(question, "response", G_CALLBACK(+[](GtkDialog *d, int reponse, gpointer id) {
                         Fenetre *f = fenetre_de(GTK_WIDGET(d));
                         gtk_widget_destroy(GTK_WIDGET(d));
                         if (!f) return;
                         if (reponse == GTK_RESPONSE_YES)
                             decliner_envoyer(*f, offre_de(id));
                         else
                             f->declins.erase(offre_de(id));
                     }),
                     id);
    gtk_widget_show(question);
}

void decline(Response *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    // The same first steps as a list answer: busy counter, ended session.
    if (!reponse_recue(f, resp)) return;
    if (resp->issue == Issue::reussite) {
        toast(f, T("Appel d’offres décliné."));
        rafraichir(f);
        return;
    }
    g_autofree char *message = message_erreur(resp);
    GtkWidget *erreur = gtk_message_dialog_new(parent(&f), MODALE, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "%s", T("Action impossible."));
    if (message)
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(erreur), "%s",
            texte_borne(message, TEXTE_MAX, TEXTE_SAUTS, true).c_str());
    // The lists are asked again once the artisan has read why.
    g_signal_connect(erreur, "response", G_CALLBACK(+[](GtkDialog *d, int, gpointer) {
                         Fenetre *f = fenetre_de(GTK_WIDGET(d));
                         gtk_widget_destroy(GTK_WIDGET(d));
                         if (f) rafraichir(*f);
                     }),
                     nullptr);
    gtk_widget_show(erreur);
}
