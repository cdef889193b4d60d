#include "pages/pages.h"

#include "shell/page.h"

const Page PAGES[NB_PAGES] = {
    {"offres", "/offres", offres_recues, "mail-unread-symbolic", "Appels d’offres",
     "Projets qualifiés par votre conseiller, dans votre zone."},
    {"devis", "/devis", devis_recus, "document-send-symbolic", "Mes devis",
     "Suivez la validation de vos devis et le choix des clients."},
    {"chantiers", "/chantiers", chantiers_recus, "emblem-ok-symbolic", "Chantiers signés",
     "Les coordonnées du client apparaissent dès la signature."},
};
