#include "i18n/choix_langue.h"

#include "i18n/i18n.h"

namespace {

// The button among the list's own children, wherever GTK puts it.
void nommer_bouton(GtkWidget *w) {
    if (GTK_IS_BUTTON(w)) {
        atk_object_set_name(gtk_widget_get_accessible(w), T("Langue"));
        return;
    }
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(
            GTK_CONTAINER(w), [](GtkWidget *e, gpointer) { nommer_bouton(e); }, nullptr);
}

} // namespace

GtkWidget *choix_langue(GCallback on_change) {
    GtkWidget *combo = gtk_combo_box_text_new();
    for (const Langue &l : LANGUES)
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), l.code, l.nom);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), i18n_code());
    atk_object_set_name(gtk_widget_get_accessible(combo), T("Langue"));
    // The list's own button is what takes the focus: it says what the list is for.
    nommer_bouton(combo);
    // Connected last, so that selecting the current language above fires nothing.
    g_signal_connect(combo, "changed", on_change, nullptr);
    return combo;
}
