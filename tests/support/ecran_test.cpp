#include "support/ecran_test.h"

#include "shell/config.h"
#include "shell/etat.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

void EcranTest::ouvrir(const std::string &offres) {
    service.repondre("GET", "/offres", json(200, offres));
    service.repondre("GET", "/devis", json(200, R"({"devis":[]})"));
    service.repondre("GET", "/chantiers", json(200, R"({"chantiers":[]})"));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    session_ouvrir("t");
    attendre_repos();
}

void EcranTest::actualiser() {
    gtk_button_clicked(GTK_BUTTON(bouton_texte(A.fenetre, "Actualiser")));
    attendre_repos();
}

size_t EcranTest::compter(const std::string &methode, const std::string &chemin) const {
    size_t n = 0;
    for (const Requete &r : service.requetes())
        if (r.methode == methode && r.chemin == chemin) n++;
    return n;
}

std::vector<GtkWidget *> lignes_offres() {
    return lignes(A.listes[0]);
}

bool attendre_repos() {
    return attendre([] { return A.occupations == 0; });
}
