#include "pages/contact.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/corvane_window.h"
#include "shell/lien.h"
#include "shell/toast.h"

namespace {

// Written to the client, who reads French whatever the artisan's language (the quote is
// written in French for the same reason).
constexpr const char *SUJET = "Votre chantier";
constexpr const char *SUJET_TRAVAUX = "Votre chantier : %s";

// Owned by the copy button's signal closure. valeur is a copy, while confirmation is a borrowed
// pointer to an untranslated text that must outlive the button.
struct Copie {
    std::string valeur;
    const char *confirmation;
};

// Owned by the row of buttons and shared by their click handlers; tel or mailto is empty when no
// address could be made.
struct Actions {
    Coordonnees c;
    std::string tel;
    std::string mailto;
};

void on_copier(GtkButton *b, Copie *k) {
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(b), GDK_SELECTION_CLIPBOARD),
                           k->valeur.c_str(), static_cast<gint>(k->valeur.size()));
    if (Fenetre *f = fenetre_de(GTK_WIDGET(b))) toast(*f, T(k->confirmation));
}

void on_appeler(GtkButton *b, Actions *a) {
    ouvrir_uri(GTK_WIDGET(b), a->tel.c_str());
}

void on_ecrire(GtkButton *b, Actions *a) {
    ouvrir_uri(GTK_WIDGET(b), a->mailto.c_str());
}

// The window a card's button is in, for the dialogs it opens.
GtkWindow *fenetre_de_bouton(GtkWidget *w) {
    GtkWidget *haut = w ? gtk_widget_get_toplevel(w) : nullptr;
    return GTK_IS_WINDOW(haut) ? GTK_WINDOW(haut) : nullptr;
}

void export_reponse(GtkDialog *dialogue, int reponse, std::string *carte) {
    g_autofree char *chemin = reponse == GTK_RESPONSE_ACCEPT
                                  ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogue))
                                  : nullptr;
    GtkWindow *parent = gtk_window_get_transient_for(GTK_WINDOW(dialogue));
    Fenetre *f = fenetre_de(GTK_WIDGET(dialogue));
    gtk_widget_destroy(GTK_WIDGET(dialogue));
    if (!chemin) return;
    if (g_file_set_contents(chemin, carte->data(), static_cast<gssize>(carte->size()), nullptr)) {
        if (f) toast(*f, T("Contact exporté."));
        return;
    }
    GtkWidget *erreur =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
                               T("Le contact n’a pas pu être enregistré."));
    g_signal_connect(erreur, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(erreur);
}

void on_exporter(GtkButton *b, Actions *a) {
    GtkWidget *d = gtk_file_chooser_dialog_new(
        T("Exporter le contact"), fenetre_de_bouton(GTK_WIDGET(b)), GTK_FILE_CHOOSER_ACTION_SAVE,
        T("Annuler"), GTK_RESPONSE_CANCEL, T("Enregistrer"), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
    GtkFileFilter *filtre = gtk_file_filter_new();
    gtk_file_filter_set_name(filtre, "vCard");
    gtk_file_filter_add_pattern(filtre, "*.vcf");
    gtk_file_filter_add_pattern(filtre, "*.VCF");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), filtre);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d),
                                      nom_fichier_vcard(a->c.client, "contact").c_str());
    // The dialog keeps the card's text: the signed job's card may be rebuilt meanwhile.
    auto *carte = new std::string(vcard(a->c, T("Client")));
    g_signal_connect_data(
        d, "response", G_CALLBACK(export_reponse), carte,
        [](gpointer p, GClosure *) { delete static_cast<std::string *>(p); }, GConnectFlags(0));
    gtk_widget_show(d);
}

GtkWidget *action(GtkWidget *rangee, const char *texte, const char *nom_icone, GCallback rappel,
                  Actions *a) {
    GtkWidget *b = bouton(texte, nom_icone, "btn-secondaire");
    g_signal_connect(b, "clicked", rappel, a);
    pack(rangee, b);
    return b;
}

// The action under cle named with the client's name, qui holding one %s, or by texte, what
// the button shows, when there is no name.
void nommer_action(GtkWidget *rangee, const char *cle, const char *texte, const char *qui,
                   const Coordonnees &c) {
    auto *b = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(rangee), cle));
    if (!b) return;
    if (c.client.empty()) {
        nommer(b, texte);
        return;
    }
    g_autofree char *client =
        i18n_isoler(texte_borne(c.client.c_str(), LIGNE_MAX, LIGNE_SAUTS, false).c_str());
    g_autofree char *nom = g_strdup_printf(qui, client);
    nommer(b, nom);
}

// The action under cle of the row, at place, shown when voulue. Made the first time it is
// wanted, then only hidden: a row filled again for another client shows it again.
void facultative(GtkWidget *rangee, const char *cle, bool voulue, int &place, const char *texte,
                 const char *nom_icone, GCallback rappel, Actions *a) {
    auto *b = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(rangee), cle));
    if (voulue && !b) {
        b = action(rangee, texte, nom_icone, rappel, a);
        gtk_widget_show_all(b);
        gtk_box_reorder_child(GTK_BOX(rangee), b, place);
        g_object_set_data(G_OBJECT(rangee), cle, b);
    }
    if (!b) return;
    gtk_widget_set_visible(b, voulue);
    place++;
}

} // namespace

void contact_copie(GtkWidget *ligne, const std::string &valeur, const char *nom,
                   const char *confirmation) {
    auto *b = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(ligne), "copie"));
    // Made the first time there is a value, then only hidden without one: a line filled
    // again for another client shows it again.
    if (b) {
        static_cast<Copie *>(g_object_get_data(G_OBJECT(b), "copie"))->valeur = valeur;
        gtk_widget_set_visible(b, !valeur.empty());
        return;
    }
    if (valeur.empty()) return;
    b = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(b), icone("edit-copy-symbolic", 16));
    // GTK's own frameless icon button.
    classe(b, "flat");
    classe(b, "image-button");
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_tooltip_text(b, nom);
    nommer(b, nom);
    auto *copie = new Copie{valeur, confirmation};
    g_object_set_data(G_OBJECT(b), "copie", copie);
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(on_copier), copie,
        [](gpointer p, GClosure *) { delete static_cast<Copie *>(p); }, GConnectFlags(0));
    gtk_widget_show_all(b);
    pack_end(ligne, b);
    g_object_set_data(G_OBJECT(ligne), "copie", b);
}

GtkWidget *contact_actions(const Coordonnees &c) {
    GtkWidget *rangee = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    auto *a = new Actions{};
    g_object_set_data_full(G_OBJECT(rangee), "coordonnees", a,
                           [](gpointer p) { delete static_cast<Actions *>(p); });
    g_object_set_data(G_OBJECT(rangee), "exporter",
                      action(rangee, T("Exporter le contact"), "contact-new-symbolic",
                             G_CALLBACK(on_exporter), a));
    contact_actions_remplir(rangee, c);
    return rangee;
}

void contact_actions_remplir(GtkWidget *rangee, const Coordonnees &c) {
    auto *a = static_cast<Actions *>(g_object_get_data(G_OBJECT(rangee), "coordonnees"));
    a->c = c;
    a->tel = adresse_tel(c.telephone).value_or("");
    g_autofree char *sujet =
        c.travaux.empty() ? g_strdup(SUJET) : g_strdup_printf(SUJET_TRAVAUX, c.travaux.c_str());
    a->mailto = adresse_mailto(c.email, sujet).value_or("");
    int place = 0;
    facultative(rangee, "appeler", !a->tel.empty(), place, T("Appeler"), "call-start-symbolic",
                G_CALLBACK(on_appeler), a);
    facultative(rangee, "ecrire", !a->mailto.empty(), place, T("Écrire"), "mail-send-symbolic",
                G_CALLBACK(on_ecrire), a);
    // A refilled row may serve another client: the names follow.
    nommer_action(rangee, "appeler", T("Appeler"), T("Appeler %s"), a->c);
    nommer_action(rangee, "ecrire", T("Écrire"), T("Écrire à %s"), a->c);
    nommer_action(rangee, "exporter", T("Exporter le contact"), T("Exporter le contact de %s"),
                  a->c);
}
