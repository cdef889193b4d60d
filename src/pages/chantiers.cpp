#include "pages/pages.h"

#include "api/protocole.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "pages/contact.h"
#include "shell/navigation.h"
#include "shell/page.h"

namespace {

struct Contact {
    const char *cle;
    std::string Coordonnees::*champ;
    const char *icone;
    const char *legende;
    // The copy button's name and its toast; none for the client's name.
    const char *copier;
    const char *copie;
};

constexpr Contact CONTACTS[] = {
    {"client", &Coordonnees::client, "avatar-default-symbolic", "Client", nullptr, nullptr},
    {"telephone", &Coordonnees::telephone, "call-start-symbolic", "Téléphone",
     "Copier le téléphone", "Téléphone copié."},
    {"email", &Coordonnees::email, "mail-unread-symbolic", "Email", "Copier l’email",
     "Email copié."},
    {"adresse", &Coordonnees::adresse, "mark-location-symbolic", "Adresse du chantier",
     "Copier l’adresse", "Adresse copiée."},
};

Coordonnees coordonnees(JsonObject *ch) {
    Coordonnees c;
    for (const Contact &k : CONTACTS)
        if (const char *v = api_string(ch, k.cle)) c.*k.champ = v;
    g_autofree char *travaux = nom_travaux(ch);
    if (travaux) c.travaux = travaux;
    if (const char *m = api_string(ch, "montant")) c.montant = m;
    return c;
}

GtkWidget *carte_chantier(JsonObject *ch) {
    GtkWidget *c = carte(chips(ch), montant(ch, 0.0));
    classe(c, "carte-signee");
    Coordonnees coord = coordonnees(ch);
    // Every line shows even without its value, so the caption says what is missing.
    for (const Contact &k : CONTACTS) {
        GtkWidget *ligne = ligne_contact(k.icone, T(k.legende), api_string(ch, k.cle));
        if (k.copier) contact_copie(ligne, coord.*k.champ, T(k.copier), k.copie);
        pack(c, ligne);
    }

    const char *date = api_string(ch, "signe_le");
    g_autofree char *texte = i18n_suivi(T("Signé le"), date);
    GtkWidget *signe = pill(texte, "pill-ok");
    gtk_widget_set_halign(signe, GTK_ALIGN_START);
    pack(c, signe);
    pack(c, contact_actions(coord), 2);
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
