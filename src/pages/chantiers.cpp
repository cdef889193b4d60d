#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/navigation.h"
#include "shell/page.h"

namespace {

struct Contact {
    Chaine Chantier::*valeur;
    const char *icone;
    const char *legende;
};

constexpr Contact CONTACTS[] = {
    {&Chantier::client, "avatar-default-symbolic", "Client"},
    {&Chantier::telephone, "call-start-symbolic", "Téléphone"},
    {&Chantier::email, "mail-unread-symbolic", "Email"},
    {&Chantier::adresse, "mark-location-symbolic", "Adresse du chantier"},
};

GtkWidget *carte_chantier(const Chantier &ch) {
    GtkWidget *c = carte(chips(ch.travaux), montant(ch.montant, 0.0));
    classe(c, "carte-signee");
    // Every line shows even without its value, so the caption says what is missing.
    for (const Contact &k : CONTACTS)
        pack(c, ligne_contact(k.icone, T(k.legende), texte_c(ch.*k.valeur)));

    const char *date = texte_c(ch.signe_le);
    g_autofree char *texte = i18n_suivi(T("Signé le"), date);
    GtkWidget *signe = pill(texte, "pill-ok");
    gtk_widget_set_halign(signe, GTK_ALIGN_START);
    pack(c, signe);
    return c;
}

char *nom_chantier(const Chantier &ch) {
    return nom_carte({texte_c(ch.client), texte_c(ch.montant)});
}

} // namespace

void chantiers_recus(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
    // A failed answer lists nothing: it must not pass for an empty list.
    const auto &chantiers = resp->status == 200 && resp->lu.objet ? resp->lu.chantiers : nullptr;
    liste_remplir<Chantier, carte_chantier, nom_chantier>(
        PAGE_CHANTIERS, chantiers,
        {"emblem-ok-symbolic", "Pas encore de chantier signé",
         "Quand un client signe votre devis, ses coordonnées et l’adresse du chantier "
         "apparaissent ici."});
    if (resp->status == 200 && resp->lu.objet) chantiers_nouveaux(chantiers.get());
}
