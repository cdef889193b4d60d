#include "shell/toast.h"

#include "kit/kit.h"
#include "shell/etat.h"

void toast(const char *texte) {
    if (!A.toast_revealer) return;
    gtk_label_set_text(GTK_LABEL(A.toast_texte), texte);
    gtk_revealer_set_reveal_child(GTK_REVEALER(A.toast_revealer), TRUE);
    annoncer(A.toast_texte);
    if (A.minuterie_toast) g_source_remove(A.minuterie_toast);
    A.minuterie_toast = g_timeout_add_seconds(4, toast_cacher, nullptr);
}

void annonce(const char *texte) {
    if (!A.annonce) return;
    label_texte(A.annonce, texte);
    annoncer(A.annonce);
}

gboolean toast_cacher(gpointer) {
    if (A.toast_revealer) gtk_revealer_set_reveal_child(GTK_REVEALER(A.toast_revealer), FALSE);
    A.minuterie_toast = 0;
    return G_SOURCE_REMOVE;
}
