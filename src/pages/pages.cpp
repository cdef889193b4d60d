#include "pages/pages.h"

#include "shell/page.h"

namespace {

// A job request is known by its id.
GHashTable *ids_vus() {
    return g_hash_table_new(g_direct_hash, g_direct_equal);
}

// A signed job carries no id: it is known by its identity (owned strings).
GHashTable *identites_vues() {
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}

} // namespace

const Page PAGES[NB_PAGES] = {
    {"offres", "/offres", api_lecture(POINT_OFFRES, offres_recues), "mail-unread-symbolic",
     "Appels d’offres", "Projets qualifiés par votre conseiller, dans votre zone.", ids_vus},
    {"devis", "/devis", api_lecture(POINT_DEVIS, devis_recus), "document-send-symbolic",
     "Mes devis", "Suivez la validation de vos devis et le choix des clients.", nullptr},
    {"chantiers", "/chantiers", api_lecture(POINT_CHANTIERS, chantiers_recus), "emblem-ok-symbolic",
     "Chantiers signés", "Les coordonnées du client apparaissent dès la signature.",
     identites_vues},
};

const Page &PAGE_OFFRES = PAGES[0];
const Page &PAGE_DEVIS = PAGES[1];
const Page &PAGE_CHANTIERS = PAGES[2];
