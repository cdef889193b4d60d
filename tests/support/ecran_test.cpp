/*
 * Brings the signed-in main screen up against a scripted service, then lets a test refresh it,
 * count its requests and wait for it to settle. ouvrir scripts the lists before signing in,
 * because the main screen asks for them as soon as it is shown. Counts come from the service's own
 * record, while the waits run the main loop on the request engine's pending count.
 */
#include "support/ecran_test.h"

#include <gtest/gtest.h>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "shell/session.h"

void EcranTest::ouvrir(const std::string &offres) {
    ouvrir(json(200, offres));
}

void EcranTest::ouvrir(Reponse offres) {
    listes_vides(service);
    // listes_vides has just scripted an empty /offres as well, so the caller's answer has to come
    // after it.
    service.repondre("GET", "/offres", std::move(offres));
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    session_ouvrir("t");
    attendre_repos();
}

void EcranTest::actualiser() {
    GtkWidget *bouton = bouton_texte(fen().fenetre, T("Actualiser"));
    // A failed ASSERT_TRUE leaves only this function, without a click or a wait; the calling test
    // carries on.
    ASSERT_TRUE(bouton);
    gtk_button_clicked(GTK_BUTTON(bouton));
    EXPECT_TRUE(attendre_repos());
}

size_t EcranTest::compter(const std::string &methode, const std::string &chemin) const {
    return requetes_sur(service, methode, chemin).size();
}

void listes_vides(ServiceTest &s, bool retenir) {
    const std::pair<const char *, const char *> listes[] = {
        {"/offres", R"({"valide":true,"offres":[]})"},
        {"/devis", R"({"devis":[]})"},
        {"/chantiers", R"({"chantiers":[]})"}};
    for (const auto &[chemin, corps] : listes) {
        Reponse r = json(200, corps);
        r.retenir = retenir;
        s.repondre("GET", chemin, r);
    }
}

std::vector<Requete> requetes_sur(const ServiceTest &s, const std::string &methode,
                                  const std::string &chemin) {
    // Both strings must match whole: a request sent as /offres?page=2 is not found under /offres.
    std::vector<Requete> out;
    for (const Requete &r : s.requetes())
        if (r.methode == methode && r.chemin == chemin) out.push_back(r);
    return out;
}

std::vector<GtkWidget *> lignes_offres() {
    return lignes(etat_page(fen(), PAGE_OFFRES).vue.liste);
}

bool attendre_repos() {
    // The busy counter alone is no proof: a rebuild resets it and stale answers lower it
    // while the new requests are still out.
    return attendre([] { return api_reponses_attendues() == 0 && fen().occupations == 0; });
}

bool attendre_fin_requetes(int secondes) {
    // Taken before the loop is drained, so the result tells whether the deadline held, whatever
    // the drained callbacks start.
    bool ok = attendre([] { return api_reponses_attendues() == 0; }, secondes);
    // What the last callbacks queued (a rebuild, a toast) runs before the test looks.
    vider_boucle();
    return ok;
}

void verifier_session_expiree() {
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_EQ(texte(fen().erreur_connexion), "Votre session a expiré, reconnectez-vous.");
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
}
