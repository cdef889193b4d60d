// What a screen reader finds, read through GTK's accessibility objects: names, the captions
// that label the fields, and what is spoken when it appears.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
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

// A missing widget or name reads "(none)", so the comparison fails with a message instead of
// building a string from null.
std::string nom(GtkWidget *w) {
    const char *n = w ? atk_object_get_name(acc(w)) : nullptr;
    return n ? n : "(none)";
}

// The widget whose accessible is labelled by the label reading legende, both ways.
GtkWidget *etiquete_par(GtkWidget *racine, const std::string &legende) {
    // The label's whole text has to equal legende; a caption that merely contains it does not
    // count.
    GtkWidget *l =
        premier(racine, [&](GtkWidget *w) { return GTK_IS_LABEL(w) && texte(w) == legende; });
    if (!l) return nullptr;
    // The set is a new reference, while the relation and its target array are borrowed from it: it
    // has to live until the target has been read.
    g_autoptr(AtkRelationSet) relations = atk_object_ref_relation_set(acc(l));
    AtkRelation *pour = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABEL_FOR);
    GPtrArray *cibles = pour ? atk_relation_get_target(pour) : nullptr;
    // A caption that labels no field, or several, gives null: the tests want one field for each
    // caption.
    if (!cibles || cibles->len != 1) return nullptr;
    auto *cible = ATK_OBJECT(g_ptr_array_index(cibles, 0));
    g_autoptr(AtkRelationSet) inverses = atk_object_ref_relation_set(cible);
    // LABEL_FOR on the caption is not enough: the field must point back with LABELLED_BY, which is
    // the side a reader follows from the focused field.
    if (!atk_relation_set_contains_target(inverses, ATK_RELATION_LABELLED_BY, acc(l)))
        return nullptr;
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(cible));
}

// A caption and its value, or a label running on into it, as the language writes them.
std::string legende(const char *fr, const char *valeur) {
    // Built with the same translation calls for each language, so the expected text follows the
    // language of the run instead of being written out twice.
    g_autofree char *t = i18n_legende(T(fr), valeur);
    return lisible(t);
}
std::string suivi(const char *fr, const char *valeur) {
    g_autofree char *t = i18n_suivi(T(fr), valeur);
    return lisible(t);
}

// No description and an empty one both read "", unlike nom, which tells a missing name apart.
std::string description(GtkWidget *w) {
    const char *d = atk_object_get_description(acc(w));
    return lisible(d ? d : "");
}

// The state set is a new reference, computed at the call: a later change needs another call.
bool a_etat(GtkWidget *w, AtkStateType etat) {
    g_autoptr(AtkStateSet) etats = atk_object_ref_state_set(acc(w));
    return atk_state_set_contains_state(etats, etat);
}

// The widgets w's accessible is related to by type, and whether each holds the inverse.
std::vector<GtkWidget *> relies(GtkWidget *w, AtkRelationType type, AtkRelationType inverse) {
    std::vector<GtkWidget *> r;
    // As in etiquete_par, the set must outlive the target array borrowed from it.
    g_autoptr(AtkRelationSet) relations = atk_object_ref_relation_set(acc(w));
    AtkRelation *rel = atk_relation_set_get_relation_by_type(relations, type);
    GPtrArray *cibles = rel ? atk_relation_get_target(rel) : nullptr;
    // Without a relation of this type cibles is null and the result stays empty.
    for (guint i = 0; cibles && i < cibles->len; i++) {
        auto *c = ATK_OBJECT(g_ptr_array_index(cibles, i));
        g_autoptr(AtkRelationSet) inverses = atk_object_ref_relation_set(c);
        // A target that does not point back is left out, so a relation set on one side only shows
        // as a shorter result.
        if (!atk_relation_set_contains_target(inverses, inverse, acc(w))) continue;
        r.push_back(gtk_accessible_get_widget(GTK_ACCESSIBLE(c)));
    }
    return r;
}

std::vector<GtkWidget *> decrit_par(GtkWidget *w) {
    return relies(w, ATK_RELATION_DESCRIBED_BY, ATK_RELATION_DESCRIPTION_FOR);
}

// What a screen reader is told to speak: the name of each notification that says it shows.
struct Annonces {
    std::vector<std::string> dites;
    // Declared before crochet, whose initializer uses it: members are initialized in the order
    // they are declared.
    guint signal = g_signal_lookup("state-change", ATK_TYPE_OBJECT);
    // An emission hook sees the signal from every accessible object, so no widget has to be known
    // beforehand; detail 0 takes all state names. It keeps the address of this object, which
    // therefore must not be copied or moved while listening.
    gulong crochet = g_signal_add_emission_hook(signal, 0, change, this, nullptr);
    // Without this the hook would go on writing to a destroyed object in the tests that follow.
    ~Annonces() { g_signal_remove_emission_hook(signal, crochet); }

    // params holds the emitter, then the state's name, then its new value.
    static gboolean change(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        auto *a = ATK_OBJECT(g_value_get_object(&params[0]));
        // Only a state that becomes true counts: the same signal with false comes when a
        // notification is hidden. The role is read at that moment, so a widget that becomes a
        // notification after it shows is not recorded.
        if (g_value_get_boolean(&params[2]) &&
            g_strcmp0(g_value_get_string(&params[1]), "showing") == 0 &&
            atk_object_get_role(a) == ATK_ROLE_NOTIFICATION) {
            const char *n = atk_object_get_name(a);
            static_cast<Annonces *>(p)->dites.emplace_back(n ? n : "");
        }
        // TRUE keeps the hook installed; FALSE would remove it after the first signal.
        return TRUE;
    }
};

// The second request has neither a start nor a date received, for the wording used when they are
// missing.
const std::string OFFRES = R"({"valide":true,"offres":[
    {"id":1,"travaux":["Plomberie","Chauffage"],"lieu":"Lyon 3e","delai":"Sous 1 mois",
     "recu_le":"12/05","devis":null},
    {"id":2,"travaux":["Toiture"],"lieu":"Bron","devis":null}]})";
// The row's name is to end with statut_label, the text for people, and not with the code in
// statut.
const std::string DEVIS =
    R"({"devis":[{"travaux":["Peinture"],"lieu":"Villeurbanne","montant":"4 850 €",
                  "statut":"attente","statut_label":"En attente de validation"}]})";
// No signing date here: the row's name stops at the amount. SIGNE has one and covers the longer
// name.
const std::string CHANTIERS =
    R"({"chantiers":[{"travaux":["Maçonnerie"],"client":"Mme Martin","montant":"12 000 €"}]})";

// The parameter is a language code. It is set before the test's body builds a widget, so the T()
// of the expected texts and that of the screens give the same language.
class Accessibilite : public testing::TestWithParam<const char *> {
  protected:
    void SetUp() override { i18n_set(GetParam()); }
};

// The relation and the name are checked apart, since one can be right without the other. The error
// is expected once, spoken by the check that on_connexion makes before it sends anything.
TEST_P(Accessibilite, ConnexionChampsNommesParLeursLegendesEtErreurDite) {
    ServiceTest service;
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    GtkWidget *carte = ecran("connexion");

    EXPECT_EQ(etiquete_par(carte, T("Email professionnel")), fen().champ_email);
    EXPECT_EQ(etiquete_par(carte, T("Mot de passe")), fen().champ_mdp);
    EXPECT_EQ(nom(fen().champ_email), T("Email professionnel"));
    EXPECT_EQ(nom(fen().champ_mdp), T("Mot de passe"));
    EXPECT_EQ(nom(fen().btn_connexion), T("Se connecter"));
    EXPECT_EQ(nom(choix_langue_de("connexion")), T("Langue"));

    Annonces a;
    // Any widget of the window will do as the source, as on_connexion only uses it to find the
    // window's record.
    on_connexion(fen().fenetre); // both fields empty
    EXPECT_EQ(a.dites, std::vector<std::string>{T("Indiquez votre email et votre mot de passe.")});
}

// Goes through the main screen in one session: the side bar with and without counts, a card of
// each list, a toast, then the quote dialog. The steps share their state, so their order matters:
// the counts are checked before and after the second refresh, and the cards are read once it is
// done.
TEST_P(Accessibilite, BarreLateraleCartesEtDialogue) {
    // The refresh lists a new signed job, so a desktop notification goes out: with no server
    // GLib warns when the refusal comes back, whenever the loop next runs.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES);

    // Takes the logo to be the first image of the main screen.
    GtkWidget *logo = premier(ecran("principal"), [](GtkWidget *w) { return GTK_IS_IMAGE(w); });
    EXPECT_EQ(nom(logo), "Corvane.me Pro");
    const std::string appels = T("Appels d’offres"), devis = T("Mes devis"),
                      signes = T("Chantiers signés");
    // OFFRES holds two requests, hence ", 2" after the page's title.
    EXPECT_EQ(nom(etat_page(fen(), PAGES[0]).vue.nav), appels + ", 2");
    // No badge, no count; the names follow the badges.
    EXPECT_EQ(nom(etat_page(fen(), PAGES[1]).vue.nav), devis);
    EXPECT_EQ(nom(etat_page(fen(), PAGES[2]).vue.nav), signes);
    // These two lists had nothing to count until now; one entry in each turns the names into "…,
    // 1" at the next refresh.
    e.service.repondre("GET", "/devis", json(200, DEVIS));
    e.service.repondre("GET", "/chantiers", json(200, CHANTIERS));
    e.actualiser();
    EXPECT_EQ(nom(etat_page(fen(), PAGES[1]).vue.nav), devis + ", 1");
    EXPECT_EQ(nom(etat_page(fen(), PAGES[2]).vue.nav), signes + ", 1");
    EXPECT_EQ(nom(choix_langue_de("principal")), T("Langue"));

    // Looked up after the refresh, which may have replaced the rows; the last step still clicks a
    // button of the first one.
    std::vector<GtkWidget *> offres = lignes(etat_page(fen(), PAGES[0]).vue.liste);
    ASSERT_EQ(offres.size(), 2u);
    EXPECT_EQ(lisible(nom(offres[0])), "Plomberie, Chauffage, Lyon 3e, " +
                                           legende("Démarrage", "Sous 1 mois") + ", " +
                                           suivi("Reçu le", "12/05"));
    // No date received: nothing is said of it.
    EXPECT_EQ(lisible(nom(offres[1])), "Toiture, Bron, " + legende("Démarrage", T("non précisé")));
    // An image with the redundant role is one that readers skip, so it is listed as decoration
    // whatever its name.
    std::vector<std::string> icones;
    for (GtkWidget *img : chercher(offres[0], [](GtkWidget *w) { return GTK_IS_IMAGE(w); }))
        icones.push_back(atk_object_get_role(acc(img)) == ATK_ROLE_REDUNDANT_OBJECT ? "(decoration)"
                                                                                    : nom(img));
    // The place says its caption, which its text lacks; the start and the date received
    // show theirs beside the icon. The send button's icon is its label's.
    std::vector<std::string> attendu{T("Lieu"), "(decoration)", "(decoration)"};
    // Keeps the first three images and leaves out those of the buttons. With fewer than three,
    // resize adds empty strings, and the comparison fails as it should.
    icones.resize(3);
    EXPECT_EQ(icones, attendu);
    EXPECT_EQ(nom(bouton_texte(offres[0], T("Décliner"))), T("Décliner"));

    std::vector<GtkWidget *> quotes = lignes(etat_page(fen(), PAGES[1]).vue.liste);
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(nom(quotes[0]), "Villeurbanne, 4 850 €, En attente de validation");
    std::vector<GtkWidget *> signes_l = lignes(etat_page(fen(), PAGES[2]).vue.liste);
    ASSERT_EQ(signes_l.size(), 1u);
    EXPECT_EQ(nom(signes_l[0]), "Mme Martin, 12 000 €");
    // The value is reached from its caption, which proves that the two are tied and not just side
    // by side.
    GtkWidget *client = etiquete_par(signes_l[0], T("Client"));
    ASSERT_TRUE(client);
    EXPECT_EQ(texte(client), "Mme Martin");

    // Created only now, so that what the refreshes above had spoken is not counted.
    Annonces a;
    toast(fen(), T("Appel d’offres décliné."));
    EXPECT_EQ(a.dites, std::vector<std::string>{T("Appel d’offres décliné.")});

    gtk_button_clicked(GTK_BUTTON(bouton_texte(offres[0], T("Envoyer mon devis"))));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    // The captions are the French keys given to T(), each with the kind of widget it must label.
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
            // The labelled widget may be the chooser itself or one inside it: the second call asks
            // whether pdf is an ancestor of w.
            EXPECT_TRUE(w == pdf || gtk_widget_is_ancestor(w, pdf));
        } else {
            EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(w, c.type));
            EXPECT_EQ(nom(w), T(c.legende));
        }
    }
    GtkWidget *erreur = premier(d, [](GtkWidget *w) { return a_classe(w, "erreur"); });
    ASSERT_TRUE(erreur);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK); // nothing filled in
    // Only the last text is compared, because the toast's is still in the list; that also means
    // back() never meets an empty vector.
    EXPECT_EQ(a.dites.back(), T("Indiquez le montant, le démarrage et la durée."));
    // The refused send left the dialog open: it has to be closed before the test ends.
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
}

// With no earlier success to keep, the failure takes the place of the cards: one row, named after
// the title and the service's reason and spoken once.
TEST_P(Accessibilite, ConnexionImpossibleDite) {
    EcranTest e;
    // Listening starts before ouvrir, as the failure is spoken while the first load ends.
    Annonces a;
    e.ouvrir(json(503, R"({"message":"Toujours en maintenance"})"));
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGES[0]).vue.liste);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(nom(l[0]), std::string(T("Connexion impossible")) + ". Toujours en maintenance");
    EXPECT_EQ(a.dites, std::vector<std::string>{std::string(T("Connexion impossible")) +
                                                ". Toujours en maintenance"});
}

// A card whose quote the advisor asks to correct, and one that can still be declined.
const std::string A_CORRIGER = R"J({"valide":true,"offres":[
    {"id":5,"travaux":["Menuiserie"],"lieu":"Écully (69130)","delai":"En septembre",
     "recu_le":"01/01/2027","description":"Trois fenêtres à remplacer.",
     "correction":"Séparez la fourniture et la pose.","devis":{"id":9}},
    {"id":6,"travaux":["Toiture","Zinguerie"],"lieu":"Bron","devis":null}]})J";
// A signed job with every contact field.
const std::string SIGNE = R"({"chantiers":[{"travaux":["Plomberie"],"client":"Claire Fontaine",
    "telephone":"06 39 98 12 34","email":"claire.fontaine@example.com",
    "adresse":"14 rue des Tanneurs, 69007 Lyon","signe_le":"23/12/2026","montant":"6 420,00 €"}]})";

// The correction is said with its card and with the button that corrects it; the rows, in
// lists named after their pages, are not offered for a selection.
TEST_P(Accessibilite, CorrectionDecriteEtListesSansSelection) {
    EcranTest e;
    e.ouvrir(A_CORRIGER);
    GtkWidget *liste = etat_page(fen(), PAGE_OFFRES).vue.liste;
    EXPECT_EQ(nom(liste), T("Appels d’offres"));
    EXPECT_EQ(nom(etat_page(fen(), PAGE_DEVIS).vue.liste), T("Mes devis"));
    EXPECT_EQ(nom(etat_page(fen(), PAGE_CHANTIERS).vue.liste), T("Chantiers signés"));
    // GTK's own accessible for a list box offers a selection, so this holds only if the list has
    // another one; the role below must still be that of a list box.
    EXPECT_FALSE(ATK_IS_SELECTION(acc(liste)));
    EXPECT_EQ(atk_object_get_role(acc(liste)), ATK_ROLE_LIST_BOX);

    std::vector<GtkWidget *> l = lignes(liste);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(lisible(nom(l[0])), "Menuiserie, Écully (69130), " +
                                      legende("Démarrage", "En septembre") + ", " +
                                      suivi("Reçu le", "01/01/2027"));
    // An accessible of its own must still give its rows to the reader, one for each of the two
    // requests.
    EXPECT_EQ(atk_object_get_n_accessible_children(acc(liste)), 2);
    const std::string correction =
        suivi("Correction demandée :", "Séparez la fourniture et la pose.");
    GtkWidget *corriger = bouton_texte(l[0], T("Corriger mon devis"));
    ASSERT_TRUE(corriger);
    // The card and its button are both described by one label, so the correction is heard from
    // either.
    for (GtkWidget *w : {l[0], corriger}) {
        SCOPED_TRACE(nom(w));
        // Relation and description are separate in ATK: a reader may use one or the other, so both
        // must give the same text.
        std::vector<GtkWidget *> par = decrit_par(w);
        ASSERT_EQ(par.size(), 1u);
        EXPECT_EQ(texte(par[0]), correction);
        EXPECT_EQ(description(w), correction);
        EXPECT_FALSE(a_etat(w, ATK_STATE_SELECTABLE));
        EXPECT_FALSE(a_etat(w, ATK_STATE_SELECTED));
    }
    // Nothing to correct, nothing said beyond the name.
    EXPECT_TRUE(decrit_par(l[1]).empty());
    EXPECT_EQ(description(l[1]), "");

    // A text the keyboard reaches is not selected whole, which a reader would say.
    GtkWidget *texte_projet = premier(l[0], [](GtkWidget *w) {
        return GTK_IS_LABEL(w) && gtk_label_get_selectable(GTK_LABEL(w));
    });
    ASSERT_TRUE(texte_projet);
    // By default GTK selects the whole of a selectable label that takes the focus this way; the
    // card has to prevent it.
    gtk_widget_grab_focus(texte_projet);
    int debut = 0, fin = 0;
    // False means that nothing is selected; the two bounds are only there because the call takes
    // them.
    EXPECT_FALSE(gtk_label_get_selection_bounds(GTK_LABEL(texte_projet), &debut, &fin));
}

// Every value of a signed job is labelled by its caption, and its actions say whom.
TEST_P(Accessibilite, ChantierSigneLuAvecSesLegendesEtSesActionsDisentQui) {
    EcranTest e;
    // No job request, so the signed job is the only card to look at.
    e.ouvrir(R"({"valide":true,"offres":[]})");
    e.service.repondre("GET", "/chantiers", json(200, SIGNE));
    e.actualiser();
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGE_CHANTIERS).vue.liste);
    ASSERT_EQ(l.size(), 1u);
    // The name gives the client, the amount and the date; phone, e-mail and address are left to
    // the captions checked next.
    EXPECT_EQ(lisible(nom(l[0])),
              "Claire Fontaine, 6 420,00 €, " + suivi("Signé le", "23/12/2026"));
    const std::pair<const char *, const char *> valeurs[] = {
        {"Client", "Claire Fontaine"},
        {"Téléphone", "06 39 98 12 34"},
        {"Email", "claire.fontaine@example.com"},
        {"Adresse du chantier", "14 rue des Tanneurs, 69007 Lyon"},
    };
    for (const auto &[legende_fr, valeur] : valeurs) {
        SCOPED_TRACE(legende_fr);
        GtkWidget *v = etiquete_par(l[0], T(legende_fr));
        ASSERT_TRUE(v);
        EXPECT_EQ(texte(v), valeur);
    }
    // What the button shows, then what it says: "Appeler" is named "Appeler Claire Fontaine",
    // which tells it from the same button on another card.
    const std::pair<const char *, const char *> actions[] = {
        {"Appeler", "Appeler %s"},
        {"Écrire", "Écrire à %s"},
        {"Exporter le contact", "Exporter le contact de %s"},
    };
    for (const auto &[montre, dit] : actions) {
        SCOPED_TRACE(montre);
        GtkWidget *b = bouton_texte(l[0], T(montre));
        ASSERT_TRUE(b);
        // The translation is used as the format, so in every language it must keep exactly one %s.
        g_autofree char *attendu = g_strdup_printf(T(dit), "Claire Fontaine");
        EXPECT_EQ(lisible(nom(b)), attendu);
    }
}

// The quote dialog says which job request it answers; its required fields say so; a
// refused send puts the focus on the first field in error, which says why.
TEST_P(Accessibilite, DialogueDeDevisChampsRequisEtChampEnErreur) {
    EcranTest e;
    e.ouvrir(A_CORRIGER);
    // The first row is request 5, the one to correct; its id is in the path of the answer set
    // further down.
    gtk_button_clicked(GTK_BUTTON(
        bouton_texte(lignes(etat_page(fen(), PAGE_OFFRES).vue.liste)[0], T("Corriger mon devis"))));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    // The trades and the place, as on the card, tell which request the dialog is about.
    EXPECT_EQ(description(d), "Menuiserie, Écully (69130)");
    auto champ = [d](const char *legende_fr) { return etiquete_par(d, T(legende_fr)); };
    GtkWidget *montant = champ("Montant TTC (€)"), *demarrage = champ("Démarrage possible"),
              *duree = champ("Durée des travaux"),
              *message = champ("Message au client (ce qui est inclus, matériaux, visite…)"),
              *pdf = champ("Devis détaillé (PDF, 10 Mo max)");
    ASSERT_TRUE(montant && demarrage && duree && message && pdf);
    for (GtkWidget *w : {montant, demarrage, duree}) {
        // Required from the start, but not in error before a first try to send.
        EXPECT_TRUE(a_etat(w, ATK_STATE_REQUIRED)) << nom(w);
        EXPECT_FALSE(a_etat(w, ATK_STATE_INVALID_ENTRY)) << nom(w);
    }
    // The message is optional and must not be announced as required.
    EXPECT_FALSE(a_etat(message, ATK_STATE_REQUIRED));
    // The chooser's button, which takes the focus, names the file chosen.
    EXPECT_TRUE(gtk_widget_get_can_focus(pdf));
    EXPECT_EQ(nom(pdf), T("aucun fichier"));
    g_autofree char *fichier =
        g_build_filename(dossier_test().c_str(), "devis-fenetres.pdf", nullptr);
    ASSERT_TRUE(g_file_set_contents(fichier, "%PDF-1.4\n", -1, nullptr));
    // pdf is the button inside the chooser, so the chooser is found by going up from it.
    gtk_file_chooser_set_filename(
        GTK_FILE_CHOOSER(gtk_widget_get_ancestor(pdf, GTK_TYPE_FILE_CHOOSER_BUTTON)), fichier);
    // The chooser takes the file in asynchronously: its name changes only after the main loop has
    // run.
    EXPECT_TRUE(attendre([pdf] { return nom(pdf) == "devis-fenetres.pdf"; })) << nom(pdf);

    GtkWidget *erreur = premier(d, [](GtkWidget *w) { return a_classe(w, "erreur"); });
    // Only the start is filled in, which leaves the amount and the duration missing, with the
    // amount first.
    gtk_entry_set_text(GTK_ENTRY(demarrage), "Sous 2 semaines");
    // The focus is put on the send button first, so finding it on the amount afterwards proves
    // that the dialog moved it.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    const std::string manque = T("Indiquez le montant, le démarrage et la durée.");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), montant);
    for (GtkWidget *w : {montant, duree}) {
        SCOPED_TRACE(nom(w));
        EXPECT_TRUE(a_etat(w, ATK_STATE_INVALID_ENTRY));
        EXPECT_EQ(description(w), manque);
        // The description comes from the dialog's error label, the same for both fields.
        EXPECT_EQ(decrit_par(w), std::vector<GtkWidget *>{erreur});
    }
    EXPECT_FALSE(a_etat(demarrage, ATK_STATE_INVALID_ENTRY));
    EXPECT_EQ(description(demarrage), "");
    // Filled in, a field is no longer in error.
    gtk_entry_set_text(GTK_ENTRY(montant), "abc");
    EXPECT_FALSE(a_etat(montant, ATK_STATE_INVALID_ENTRY));
    EXPECT_TRUE(decrit_par(montant).empty());

    // The service's refusal names its field: the duration is the one in error now.
    e.service.repondre("POST", "/offres/5/devis", json(422, R"({"message":"Données invalides",
                                     "errors":{"duree":["Indiquez la durée des travaux."]}})"));
    // A space is enough to get past the dialog's own check for missing fields, so the refusal
    // comes from the service this time.
    gtk_entry_set_text(GTK_ENTRY(duree), " ");
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    // Relies on the label having been emptied since the first refusal: with the old text still
    // there the wait would end at once.
    ASSERT_TRUE(attendre([erreur] { return !texte(erreur).empty(); }));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), duree);
    EXPECT_TRUE(a_etat(duree, ATK_STATE_INVALID_ENTRY));
    EXPECT_EQ(description(duree), "Indiquez la durée des travaux.");
    // The amount was in error before and the start never was; neither may be marked by a refusal
    // that names the duration.
    for (GtkWidget *w : {montant, demarrage})
        EXPECT_FALSE(a_etat(w, ATK_STATE_INVALID_ENTRY));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    g_unlink(fichier);
}

// Uses the second request, the one without a quote, whose card can still be declined. Both its
// trades are expected before the place.
TEST_P(Accessibilite, LaQuestionDuDeclinNommeLAppelDOffres) {
    EcranTest e;
    e.ouvrir(A_CORRIGER);
    gtk_button_clicked(GTK_BUTTON(
        bouton_texte(lignes(etat_page(fen(), PAGE_OFFRES).vue.liste)[1], T("Décliner"))));
    GtkWidget *q = dialogue_ouvert();
    ASSERT_TRUE(q);
    EXPECT_EQ(description(q), "Toiture, Zinguerie, Bron");
    // Answers no, which closes the question without declining.
    gtk_dialog_response(GTK_DIALOG(q), GTK_RESPONSE_NO);
}

// A page switch says the page; job requests and signed jobs that arrive are said once, with
// their count, as their desktop notifications are.
TEST_P(Accessibilite, PageEtArriveesDites) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(OFFRES);
    {
        // In a block of its own, so this listener is gone before the next one starts and the
        // page's name stays out of the arrivals.
        Annonces a;
        gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[1]).vue.nav));
        // The page is already shown, so this click must add nothing: one text is expected for two
        // clicks.
        gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[1]).vue.nav)); // already there
        EXPECT_EQ(a.dites, std::vector<std::string>{T("Mes devis")});
    }
    Annonces a;
    // Requests 1 and 2 were in OFFRES and are known; 3 and 4 are new, hence the count of 2 in the
    // expected text.
    e.service.repondre("GET", "/offres", json(200, R"({"valide":true,"offres":[
        {"id":1,"devis":null},{"id":2,"devis":null},{"id":3,"devis":null},{"id":4,"devis":null}]})"));
    e.service.repondre("GET", "/chantiers", json(200, SIGNE));
    e.actualiser();
    // The translation is the format here too, and must keep its %d.
    g_autofree char *deux =
        g_strdup_printf(T("%d nouveaux projets correspondent à votre activité."), 2);
    g_autofree char *signe = g_strdup_printf(T("%s a signé votre devis — %s"), "Claire Fontaine",
                                             "14 rue des Tanneurs, 69007 Lyon");
    std::vector<std::string> dites;
    for (const std::string &d : a.dites)
        dites.push_back(lisible(d));
    // The two lists are asked for separately and may be answered in either order, so both sides
    // are sorted before they are compared.
    std::sort(dites.begin(), dites.end());
    std::vector<std::string> attendu{std::string(T("Nouvel appel d’offres")) + ". " + deux,
                                     std::string(T("Devis signé")) + ". " + lisible(signe)};
    std::sort(attendu.begin(), attendu.end());
    EXPECT_EQ(dites, attendu);
    // Nothing new the next time.
    a.dites.clear();
    // The service gives the same answers again; what was already announced must stay silent.
    e.actualiser();
    EXPECT_TRUE(a.dites.empty());
}

// The language list says what it is, and keeps the focus across the switch it makes.
TEST_P(Accessibilite, LaListeDesLanguesGardeLeFocus) {
    ServiceTest service;
    // Empty lists let the main screen load without a failure or an arrival.
    listes_vides(service);
    app_preparer(service.base_url().c_str());
    fenetre_construire();
    // Looks the list up at each call, as a language switch puts a new one in its place. The button
    // inside it is what takes the focus.
    auto bouton_de_liste = [](const char *ecran_) {
        GtkWidget *combo = choix_langue_de(ecran_);
        GtkWidget *b =
            combo ? premier(combo, [](GtkWidget *w) { return GTK_IS_BUTTON(w); }) : nullptr;
        return b;
    };
    // A language other than the test's: "en" for "fr", and "fr" for "ar". The parameter is a char
    // pointer, so it is made a string to compare the text and not the address.
    const char *autre = std::string(GetParam()) == "fr" ? "en" : "fr";
    // The sign-in screen comes first because the window starts without a session; the second pass
    // opens one.
    for (const char *ecran_ : {"connexion", "principal"}) {
        SCOPED_TRACE(ecran_);
        if (std::string(ecran_) == "principal") {
            config_ecrire("token", "t");
            session_ouvrir("t");
            // Waits until the first load is over, so that no answer changes the screen during the
            // switch.
            ASSERT_TRUE(attendre_repos());
        }
        i18n_set(GetParam());
        GtkWidget *b = bouton_de_liste(ecran_);
        ASSERT_TRUE(b);
        EXPECT_EQ(nom(b), T("Langue"));
        gtk_widget_grab_focus(b);
        // b belongs to the list of before and is not used past this point.
        ASSERT_TRUE(langue_choisir(ecran_, autre));
        GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(fen().fenetre));
        GtkWidget *nouvelle = choix_langue_de(ecran_);
        ASSERT_TRUE(focus && nouvelle);
        // The focus may be on the list itself or on a widget inside it, such as its button.
        EXPECT_TRUE(focus == nouvelle || gtk_widget_is_ancestor(focus, nouvelle));
        // T() now gives the new language, so the name must have been translated with the switch.
        EXPECT_EQ(nom(focus), T("Langue"));
        // Back to the language of the test, through the new list.
        ASSERT_TRUE(langue_choisir(ecran_, GetParam()));
    }
}

// Runs each test above twice. The JSON texts stay French in both runs; only what goes through the
// translations changes.
INSTANTIATE_TEST_SUITE_P(Langues, Accessibilite, testing::Values("fr", "ar"));

} // namespace
