#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "pages/contact.h"
#include "shell/page.h"
#include "shell/relance.h"
#include "shell/session.h"

#include <iterator>

namespace {

// One contact line: the member pointers tie the field received in Chantier to its place in
// Coordonnees, so the two loops over CONTACTS need no case per field. The order of the entries is
// the order on the card.
struct Contact {
    Chaine Chantier::*valeur;
    std::string Coordonnees::*champ;
    const char *icone;
    const char *legende;
    // The copy button's name and its toast; none for the client's name.
    const char *copier;
    const char *copie;
};

constexpr Contact CONTACTS[] = {
    {&Chantier::client, &Coordonnees::client, "avatar-default-symbolic", "Client", nullptr,
     nullptr},
    {&Chantier::telephone, &Coordonnees::telephone, "call-start-symbolic", "Téléphone",
     "Copier le téléphone", "Téléphone copié."},
    {&Chantier::email, &Coordonnees::email, "mail-unread-symbolic", "Email", "Copier l’email",
     "Email copié."},
    {&Chantier::adresse, &Coordonnees::adresse, "mark-location-symbolic", "Adresse du chantier",
     "Copier l’adresse", "Adresse copiée."},
};

// What a sighted artisan reads first: the client, the amount, the signing date.
char *nom_chantier(const Chantier &ch) {
    const char *date = texte_c(ch.signe_le);
    g_autofree char *signe = date && *date ? i18n_suivi(T("Signé le"), date) : nullptr;
    return nom_carte({texte_c(ch.client), texte_c(ch.montant), signe});
}

// An absent value leaves its field empty, and that emptiness is what makes contact_copie add no
// button.
Coordonnees coordonnees(const Chantier &ch) {
    Coordonnees c;
    for (const Contact &k : CONTACTS)
        if (const Chaine &v = ch.*k.valeur) c.*k.champ = *v;
    g_autofree char *travaux = nom_travaux(ch.travaux);
    if (travaux) c.travaux = travaux;
    if (ch.montant) c.montant = *ch.montant;
    return c;
}

// The parts of a signed job's card that its record fills, on the card.
struct CarteChantier {
    GtkWidget *travaux, *montant, *lignes[std::size(CONTACTS)], *signe, *actions;
};

CarteChantier &parties(GtkWidget *c) {
    return *static_cast<CarteChantier *>(g_object_get_data(G_OBJECT(c), "carte-chantier"));
}

GtkWidget *carte_chantier_creer() {
    auto *p = new CarteChantier{};
    GtkWidget *c = carte(p->travaux = chips({}), p->montant = montant({}, 0.0));
    classe(c, "carte-signee");
    // Every line shows even without its value, so the caption says what is missing.
    for (size_t i = 0; i < std::size(CONTACTS); i++)
        pack(c, p->lignes[i] = ligne_contact(CONTACTS[i].icone, T(CONTACTS[i].legende), nullptr));

    GtkWidget *signe = p->signe = pill(nullptr, "pill-ok");
    gtk_widget_set_halign(signe, GTK_ALIGN_START);
    pack(c, signe);
    pack(c, p->actions = contact_actions({}), 2);
    g_object_set_data_full(G_OBJECT(c), "carte-chantier", p,
                           [](gpointer x) { delete static_cast<CarteChantier *>(x); });
    return c;
}

void carte_chantier_remplir(GtkWidget *c, const Chantier &ch) {
    CarteChantier &p = parties(c);
    chips_remplir(p.travaux, ch.travaux);
    label_texte(p.montant, texte_c(ch.montant));
    Coordonnees coord = coordonnees(ch);
    for (size_t i = 0; i < std::size(CONTACTS); i++) {
        const Contact &k = CONTACTS[i];
        ligne_contact_valeur(p.lignes[i], nullptr, texte_c(ch.*k.valeur));
        if (k.copier) contact_copie(p.lignes[i], coord.*k.champ, T(k.copier), k.copie);
    }

    const char *date = texte_c(ch.signe_le);
    g_autofree char *texte = i18n_suivi(T("Signé le"), date);
    label_texte(p.signe, texte);
    contact_actions_remplir(p.actions, coord);
    g_autofree char *nom = nom_chantier(ch);
    carte_accessible(c, nom, nullptr);
}

constexpr Genre GENRE_CHANTIER{carte_chantier_creer, remplir_de<Chantier, carte_chantier_remplir>};

} // namespace

void chantiers_recus(Resultat<ChantiersLus> *resp, gpointer tag) {
    Fenetre &f = *static_cast<Fenetre *>(tag);
    if (!liste_recue(f, PAGE_CHANTIERS, resp)) return;
    bool garder = false;
    const auto lu = liste_lue(f, PAGE_CHANTIERS, resp, &garder);
    // A failure leaves the client's details shown, under the notice.
    if (garder) return;
    // A failed first load lists nothing: it must not pass for an empty list.
    const ChantiersLus chantiers = lu ? *lu : nullptr;
    liste_remplir<Chantier, GENRE_CHANTIER, nom_chantier>(
        f, PAGE_CHANTIERS, chantiers,
        {"emblem-ok-symbolic", "Pas encore de chantier signé",
         "Quand un client signe votre devis, ses coordonnées et l’adresse du chantier "
         "apparaissent ici."});
    if (lu) chantiers_nouveaux(f, chantiers.get());
}
