#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/navigation.h"
#include "shell/page.h"

namespace {

struct Contact {
    const char *cle;
    const char *icone;
    const char *legende;
};

constexpr Contact CONTACTS[] = {
    {"client", "avatar-default-symbolic", "Client"},
    {"telephone", "call-start-symbolic", "Téléphone"},
    {"email", "mail-unread-symbolic", "Email"},
    {"adresse", "mark-location-symbolic", "Adresse du chantier"},
};

GtkWidget *carte_chantier(JsonObject *ch) {
    GtkWidget *c = carte(chips(ch), montant(ch, 0.0));
    classe(c, "carte-signee");
    // Every line shows even without its value, so the caption says what is missing.
    for (const Contact &k : CONTACTS)
        pack(c, ligne_contact(k.icone, T(k.legende), api_string(ch, k.cle)));

    const char *date = api_string(ch, "signe_le");
    g_autofree char *texte = i18n_suivi(T("Signé le"), date);
    GtkWidget *signe = pill(texte, "pill-ok");
    gtk_widget_set_halign(signe, GTK_ALIGN_START);
    pack(c, signe);
    return c;
}

char *nom_chantier(JsonObject *ch) {
    return nom_carte({api_string(ch, "client"), api_string(ch, "montant")});
}

} // namespace

void chantiers_recus(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
    liste_remplir(PAGE_CHANTIERS, resp, "chantiers", carte_chantier, nom_chantier,
                  {"emblem-ok-symbolic", "Pas encore de chantier signé",
                   "Quand un client signe votre devis, ses coordonnées et l’adresse du chantier "
                   "apparaissent ici."});
    // A failed answer lists nothing: it must not pass for an empty list.
    if (JsonObject *o = resp->status == 200 ? api_object(resp) : nullptr)
        chantiers_nouveaux(api_member_array(o, "chantiers"));
}
