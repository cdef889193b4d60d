/*
 * Turns a failed response into text for the user: api_echec gives the kind of failure, a table
 * gives its sentence, translated by T, and a kind without a row falls back to api_message.
 */
#include "shell/erreur.h"

#include "api/protocole.h"
#include "i18n/i18n.h"

namespace {

struct Dit {
    Echec echec;
    const char *texte;
};

constexpr Dit DITS[] = {
    {Echec::nom, "Le service est introuvable : vérifiez votre connexion à Internet."},
    {Echec::refus, "Le service refuse la connexion. Réessayez dans quelques instants."},
    {Echec::coupure, "La connexion au service a été coupée. Réessayez."},
    {Echec::delai, "Le service n’a pas répondu à temps. Réessayez dans quelques instants."},
    {Echec::tls, "La connexion sécurisée au service a échoué."},
    {Echec::trop_grand, "La réponse du service dépasse la taille admise."},
    {Echec::reponse, "La réponse du service n’a pas pu être lue."},
    {Echec::fichier, "Le fichier joint n’a pas pu être lu."},
};

} // namespace

char *message_erreur(const Response *response) {
    Echec e = api_echec(response);
    // The sentence is duplicated because the caller frees the result.
    for (const Dit &d : DITS)
        if (d.echec == e) return g_strdup(T(d.texte));
    return api_message(response);
}
