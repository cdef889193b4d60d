/*
 * Shows a text for four seconds and has it spoken, or has it spoken only.
 */
#include "shell/toast.h"

#include "kit/kit.h"
#include "shell/corvane_window.h"

void toast(Fenetre &f, const char *texte) {
    if (!f.toast_revealer) return;
    gtk_label_set_text(GTK_LABEL(f.toast_texte), texte);
    gtk_revealer_set_reveal_child(GTK_REVEALER(f.toast_revealer), TRUE);
    annoncer(f.toast_texte);
    // A second toast gets its full four seconds: the first one's timer would cut it short.
    if (f.minuterie_toast) g_source_remove(f.minuterie_toast);
    f.minuterie_toast = g_timeout_add_seconds(4, toast_cacher, &f);
}

void annonce(Fenetre &f, const char *texte) {
    if (!f.annonce) return;
    label_texte(f.annonce, texte);
    annoncer(f.annonce);
}

gboolean toast_cacher(gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    if (f.toast_revealer) gtk_revealer_set_reveal_child(GTK_REVEALER(f.toast_revealer), FALSE);
    // The source ends here; toast must not remove its id again.
    f.minuterie_toast = 0;
    return G_SOURCE_REMOVE;
}
