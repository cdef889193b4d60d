#include "i18n/choix_langue.h"

#include "api/api.h"
#include "i18n/catalogue_gtk.h"
#include "i18n/i18n.h"
#include "shell/config.h"
#include "shell/fenetre.h"

#include <cstring>

GtkWidget *choix_langue() {
    GtkWidget *combo = gtk_combo_box_text_new();
    for (const Langue &l : LANGUES)
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), l.code, l.nom);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), i18n_code());
    atk_object_set_name(gtk_widget_get_accessible(combo), T("Langue"));
    // Connected last, so that selecting the current language above fires nothing.
    g_signal_connect(combo, "changed", G_CALLBACK(on_langue), nullptr);
    return combo;
}

void on_langue(GtkComboBox *combo) {
    const char *id = gtk_combo_box_get_active_id(combo);
    if (!id || strcmp(id, i18n_code()) == 0) return;
    i18n_set(id);
    i18n_catalogue_gtk(id);
    api_set_locale(id);
    config_ecrire("langue", id);
    // The combo that emitted "changed" is destroyed by the rebuild: wait until it returns.
    g_idle_add(reconstruire, nullptr);
}
