// What a screen reader finds, read through GTK's accessibility objects: names, the captions
// that label the fields, and what is spoken when it appears.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "shell/etat.h"
#include "shell/session.h"
#include "shell/toast.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"

namespace {

AtkObject *acc(GtkWidget *w) {
    return gtk_widget_get_accessible(w);
}

// A missing widget and an unnamed one both read "(none)", so a failed comparison prints something
// instead of dereferencing null.
std::string nom(GtkWidget *w) {
    const char *n = w ? atk_object_get_name(acc(w)) : nullptr;
    return n ? n : "(none)";
}

// The widget whose accessible is labelled by the label reading legende, both ways.
GtkWidget *etiquete_par(GtkWidget *racine, const std::string &legende) {
    GtkWidget *l =
        premier(racine, [&](GtkWidget *w) { return GTK_IS_LABEL(w) && texte(w) == legende; });
    if (!l) return nullptr;
    // relations holds the reference; pour and cibles are borrowed from it and must not outlive it.
    g_autoptr(AtkRelationSet) relations = atk_object_ref_relation_set(acc(l));
    AtkRelation *pour = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABEL_FOR);
    GPtrArray *cibles = pour ? atk_relation_get_target(pour) : nullptr;
    // A caption that labels nothing, or more than one object, gives null, which fails the caller's
    // check.
    if (!cibles || cibles->len != 1) return nullptr;
    auto *cible = ATK_OBJECT(g_ptr_array_index(cibles, 0));
    // The link is read again from the field's side, since a LABEL_FOR without its LABELLED_BY
    // would leave the field itself unlabelled.
    g_autoptr(AtkRelationSet) inverses = atk_object_ref_relation_set(cible);
    if (!atk_relation_set_contains_target(inverses, ATK_RELATION_LABELLED_BY, acc(l)))
        return nullptr;
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(cible));
}

// What a screen reader is told to speak: the name of each notification that says it shows.
struct Annonces {
    // The members are initialised in this order: crochet needs signal, and from then on the hook
    // appends to dites. The hook keeps the address of this object, so an Annonces must stay where
    // it was built until its destructor removes the hook.
    std::vector<std::string> dites;
    guint signal = g_signal_lookup("state-change", ATK_TYPE_OBJECT);
    gulong crochet = g_signal_add_emission_hook(signal, 0, change, this, nullptr);
    ~Annonces() { g_signal_remove_emission_hook(signal, crochet); }

    // Called for the state changes of every AtkObject in the process. params holds the object, the
    // state's name and whether it was set, so a notification that hides ("showing", false) is not
    // recorded.
    static gboolean change(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        auto *a = ATK_OBJECT(g_value_get_object(&params[0]));
        if (g_value_get_boolean(&params[2]) &&
            g_strcmp0(g_value_get_string(&params[1]), "showing") == 0 &&
            atk_object_get_role(a) == ATK_ROLE_NOTIFICATION) {
            const char *n = atk_object_get_name(a);
            static_cast<Annonces *>(p)->dites.emplace_back(n ? n : "");
        }
        // TRUE keeps the hook installed for the next emission.
        return TRUE;
    }
};

// The first offer carries a start and a received date, which give its row two more icons; the
// second leaves both out.
const std::string OFFRES = R"({"valide":true,"offres":[
    {"id":1,"travaux":["Plomberie","Chauffage"],"lieu":"Lyon 3e","delai":"Sous 1 mois",
     "recu_le":"12/05","devis":null},
    {"id":2,"travaux":["Toiture"],"lieu":"Bron","devis":null}]})";
const std::string DEVIS =
    R"({"devis":[{"travaux":["Peinture"],"lieu":"Villeurbanne","montant":"4 850 €",
                  "statut":"attente","statut_label":"En attente de validation"}]})";
const std::string CHANTIERS =
    R"({"chantiers":[{"travaux":["Maçonnerie"],"client":"Mme Martin","montant":"12 000 €"}]})";

class Accessibilite : public testing::TestWithParam<const char *> {
  protected:
    // Set before the window is built, so its captions and the expected T() texts are in the same
    // language.
    void SetUp() override { i18n_set(GetParam()); }
};

TEST_P(Accessibilite, ConnexionChampsNommesParLeursLegendesEtErreurDite) {
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    GtkWidget *carte = ecran("connexion");

    EXPECT_EQ(etiquete_par(carte, T("Email professionnel")), A.champ_email);
    EXPECT_EQ(etiquete_par(carte, T("Mot de passe")), A.champ_mdp);
    EXPECT_EQ(nom(A.champ_email), T("Email professionnel"));
    EXPECT_EQ(nom(A.champ_mdp), T("Mot de passe"));
    EXPECT_EQ(nom(A.btn_connexion), T("Se connecter"));
    EXPECT_EQ(nom(choix_langue_de("connexion")), T("Langue"));

    // Created once the window stands, so that only the message raised by on_connexion is recorded.
    // That call stops at the empty fields and posts nothing.
    Annonces a;
    on_connexion(); // both fields empty
    EXPECT_EQ(a.dites, std::vector<std::string>{T("Indiquez votre email et votre mot de passe.")});
}

TEST_P(Accessibilite, BarreLateraleCartesEtDialogue) {
    // The refresh lists a new signed job, so a desktop notification goes out: with no server
    // GLib warns when the refusal comes back, whenever the loop next runs.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES);

    GtkWidget *logo = premier(ecran("principal"), [](GtkWidget *w) { return GTK_IS_IMAGE(w); });
    EXPECT_EQ(nom(logo), "Corvane.me Pro");
    const std::string appels = T("Appels d’offres"), devis = T("Mes devis"),
                      signes = T("Chantiers signés");
    EXPECT_EQ(nom(PAGES[0].etat->vue.nav), appels + ", 2");
    // No badge, no count; the names follow the badges.
    EXPECT_EQ(nom(PAGES[1].etat->vue.nav), devis);
    EXPECT_EQ(nom(PAGES[2].etat->vue.nav), signes);
    // One quote and one job: after the reload the two names gain ", 1".
    e.service.repondre("GET", "/devis", json(200, DEVIS));
    e.service.repondre("GET", "/chantiers", json(200, CHANTIERS));
    e.actualiser();
    EXPECT_EQ(nom(PAGES[1].etat->vue.nav), devis + ", 1");
    EXPECT_EQ(nom(PAGES[2].etat->vue.nav), signes + ", 1");
    EXPECT_EQ(nom(choix_langue_de("principal")), T("Langue"));

    std::vector<GtkWidget *> offres = lignes(PAGES[0].etat->vue.liste);
    ASSERT_EQ(offres.size(), 2u);
    // The name joins the trades, then the place; the start and the received date are left out.
    EXPECT_EQ(nom(offres[0]), "Plomberie, Chauffage, Lyon 3e");
    EXPECT_EQ(nom(offres[1]), "Toiture, Bron");
    std::vector<std::string> icones;
    for (GtkWidget *img : chercher(offres[0], [](GtkWidget *w) { return GTK_IS_IMAGE(w); }))
        icones.push_back(atk_object_get_role(acc(img)) == ATK_ROLE_REDUNDANT_OBJECT ? "(decoration)"
                                                                                    : nom(img));
    // The place says its caption, which its text lacks; the start and the date received
    // show theirs beside the icon. The send button's icon is its label's.
    std::vector<std::string> attendu{T("Lieu"), "(decoration)", "(decoration)"};
    // Drops the send button's icon, which comes fourth; with fewer than three icons the padding of
    // empty strings makes the comparison fail.
    icones.resize(3);
    EXPECT_EQ(icones, attendu);
    EXPECT_EQ(nom(bouton_texte(offres[0], T("Décliner"))), T("Décliner"));

    std::vector<GtkWidget *> quotes = lignes(PAGES[1].etat->vue.liste);
    ASSERT_EQ(quotes.size(), 1u);
    // The trade ("Peinture") is not part of a quote's name, nor is "Maçonnerie" part of the job's
    // name below.
    EXPECT_EQ(nom(quotes[0]), "Villeurbanne, 4 850 €, En attente de validation");
    std::vector<GtkWidget *> signes_l = lignes(PAGES[2].etat->vue.liste);
    ASSERT_EQ(signes_l.size(), 1u);
    EXPECT_EQ(nom(signes_l[0]), "Mme Martin, 12 000 €");
    GtkWidget *client = etiquete_par(signes_l[0], T("Client"));
    ASSERT_TRUE(client);
    EXPECT_EQ(texte(client), "Mme Martin");

    // Listens from here to the end of the test, so it also hears the dialog's error further down.
    Annonces a;
    toast(T("Appel d’offres décliné."));
    EXPECT_EQ(a.dites, std::vector<std::string>{T("Appel d’offres décliné.")});

    gtk_button_clicked(GTK_BUTTON(bouton_texte(offres[0], T("Envoyer mon devis"))));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    const struct {
        const char *legende;
        GType type;
    } champs[] = {
        {"Montant TTC (€)", GTK_TYPE_ENTRY},
        {"Démarrage possible", GTK_TYPE_ENTRY},
        {"Durée des travaux", GTK_TYPE_ENTRY},
        {"Message au client (ce qui est inclus, matériaux, visite…)", GTK_TYPE_TEXT_VIEW},
        {"Devis détaillé (PDF, 10 Mo max)", GTK_TYPE_FILE_CHOOSER_BUTTON},
    };
    for (const auto &c : champs) {
        SCOPED_TRACE(c.legende);
        GtkWidget *w = etiquete_par(d, T(c.legende));
        ASSERT_TRUE(w);
        // The file chooser button is labelled where it takes the focus, and keeps its name
        // (the file chosen).
        if (c.type == GTK_TYPE_FILE_CHOOSER_BUTTON) {
            GtkWidget *pdf = premier(d, [](GtkWidget *x) { return GTK_IS_FILE_CHOOSER_BUTTON(x); });
            EXPECT_TRUE(w == pdf || gtk_widget_is_ancestor(w, pdf));
        } else {
            EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(w, c.type));
            EXPECT_EQ(nom(w), T(c.legende));
        }
    }
    GtkWidget *erreur = premier(d, [](GtkWidget *w) { return a_classe(w, "erreur"); });
    ASSERT_TRUE(erreur);
    // The refused OK must leave the dialog open: the CANCEL below is sent to the same widget.
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK); // nothing filled in
    // back(), because the toast's text is already the first entry.
    EXPECT_EQ(a.dites.back(), T("Indiquez le montant, le démarrage et la durée."));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
}

TEST_P(Accessibilite, ConnexionImpossibleDite) {
    EcranTest e;
    // Hooked before the screen opens, since the failure is announced while it loads.
    Annonces a;
    e.ouvrir(json(503, R"({"message":"Toujours en maintenance"})"));
    std::vector<GtkWidget *> l = lignes(PAGES[0].etat->vue.liste);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(nom(l[0]), std::string(T("Connexion impossible")) + ". Toujours en maintenance");
    // Comparing with a one-element vector also rules out a second announcement of the same
    // failure.
    EXPECT_EQ(a.dites, std::vector<std::string>{std::string(T("Connexion impossible")) +
                                                ". Toujours en maintenance"});
}

// Runs every test above in French and in Arabic; the texts taken from the JSON answers are the
// same in both.
INSTANTIATE_TEST_SUITE_P(Langues, Accessibilite, testing::Values("fr", "ar"));

} // namespace
