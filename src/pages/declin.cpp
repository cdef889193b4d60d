#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/erreur.h"
#include "shell/etat.h"
#include "shell/navigation.h"
#include "shell/toast.h"

namespace {

GtkWindow *parent() {
    return A.fenetre ? GTK_WINDOW(A.fenetre) : nullptr;
}

} // namespace

void decliner(GtkButton *, gpointer id) {
    // Only the id, held by value, is used after the nested loop: a refresh may rebuild the
    // card under the confirmation.
    gint64 offre = static_cast<gint64>(reinterpret_cast<gintptr>(id));
    GtkWidget *question =
        gtk_message_dialog_new(parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                               "%s", T("Décliner cet appel d’offres ?"));
    int reponse = gtk_dialog_run(GTK_DIALOG(question));
    gtk_widget_destroy(question);
    if (reponse != GTK_RESPONSE_YES) return;

    g_autofree char *chemin = g_strdup_printf("/offres/%" G_GINT64_FORMAT "/decliner", offre);
    occupe(TRUE);
    api_post_json_async(chemin, "{}", decline, generation_tag());
}

void decline(Response *resp, gpointer tag) {
    // The same first steps as a list answer: busy counter, stale answer, ended session.
    if (!liste_recue(resp, tag)) return;
    if (resp->status == 200) {
        toast(T("Appel d’offres décliné."));
    } else {
        g_autofree char *message = message_erreur(resp);
        GtkWidget *erreur = gtk_message_dialog_new(parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                   GTK_BUTTONS_OK, "%s", T("Action impossible."));
        if (message)
            gtk_message_dialog_format_secondary_text(
                GTK_MESSAGE_DIALOG(erreur), "%s",
                texte_borne(message, TEXTE_MAX, TEXTE_SAUTS, true).c_str());
        gtk_dialog_run(GTK_DIALOG(erreur));
        gtk_widget_destroy(erreur);
    }
    rafraichir();
}
