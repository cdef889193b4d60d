// The "Mes devis" and "Chantiers signés" pages against the test service: cards, fallbacks,
// empty states, badges and the end of a session.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "kit/icones.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"
#include "shell/session.h"

namespace {

// An /offres answer that is well formed but lists no job request, so the tests in this file start
// with a valid session and nothing on the offers page. It must stay an object with an array in
// "offres", since the window loads it alongside the page under test.
const char *const AUCUNE_OFFRE = R"({"valide":true,"offres":[]})";
// The empty-state texts are compared exactly with the labels, so the typographic apostrophe
// matters: a plain ' here would make verifier_vide() fail.
const std::string VIDE_DEVIS = "Aucun devis envoyé pour l’instant.";
const std::string VIDE_DEVIS_TEXTE = "Vos devis et leur statut apparaîtront ici.";
const std::string VIDE_CHANTIERS = "Pas encore de chantier signé";
const std::string VIDE_CHANTIERS_TEXTE =
    "Quand un client signe votre devis, ses coordonnées et l’adresse du chantier apparaissent "
    "ici.";

// One of the two pages: its entry, its path and the array member of its answer.
struct Liste {
    // A reference, not a copy: a Liste is valid as long as the Page it names, and etat_page() is
    // handed that same object.
    const Page &page;
    const char *chemin;
    // Used as the key when corps() builds the answer, so it has to match the name the page reads.
    // A wrong name would still parse, but show the empty state.
    const char *membre;
    const char *icone_vide;
    // The texts in the order textes() meets them, title first. The failure test looks at vide[0]
    // alone.
    std::vector<std::string> vide;
};
// Copies VIDE_DEVIS and VIDE_DEVIS_TEXTE when the program starts. Globals of one source file are
// initialised from top to bottom, so these strings must stay defined above the two Liste objects.
const Liste DEVIS = {
    PAGE_DEVIS, "/devis", "devis", "document-send-symbolic", {VIDE_DEVIS, VIDE_DEVIS_TEXTE}};
const Liste CHANTIERS = {PAGE_CHANTIERS,
                         "/chantiers",
                         "chantiers",
                         "emblem-ok-symbolic",
                         {VIDE_CHANTIERS, VIDE_CHANTIERS_TEXTE}};

// Pastes the elements as they are, with no quoting or check, which lets a test put a null or a
// number where an object belongs. With DEVIS and the elements {} and 42 the result is
// {"devis":[{},42]}; with no element it is {"devis":[]}.
std::string corps(const Liste &p, const std::vector<std::string> &elements) {
    std::string s = std::string("{\"") + p.membre + "\":[";
    for (size_t k = 0; k < elements.size(); k++)
        s += (k ? "," : "") + elements[k];
    return s + "]}";
}

// Scripts the page's answer and presses "Actualiser".
void charger(EcranTest &e, const Liste &p, Reponse r) {
    // The answer has to be in place before the refresh is pressed, because the press is what sends
    // the request. Callers read the widgets as soon as this function returns.
    e.service.repondre("GET", p.chemin, std::move(r));
    e.actualiser();
}

// Unwraps the rows to the widget inside them. The empty state is a row too, so a size of 1 does
// not prove there is a card; verifier_vide() tells the two apart. The pointers belong to the list,
// and a later charger() may replace the rows, so fetch them again after a load.
std::vector<GtkWidget *> cartes(const Liste &p) {
    std::vector<GtkWidget *> out;
    for (GtkWidget *ligne : lignes(etat_page(fen(), p.page).vue.liste))
        out.push_back(gtk_bin_get_child(GTK_BIN(ligne)));
    return out;
}

// Reads the label even while it is hidden: the empty state is expected to hold "0" and be
// invisible, two separate checks.
std::string badge(const Liste &p) {
    return gtk_label_get_text(GTK_LABEL(etat_page(fen(), p.page).vue.compteur));
}
// Asks for the widget's own flag, which does not depend on its parents, so the answer holds even
// when another page is in front.
bool badge_visible(const Liste &p) {
    return gtk_widget_get_visible(etat_page(fen(), p.page).vue.compteur);
}

std::string nom_icone(GtkWidget *img) {
    return icone_nom(img);
}

// The list holds the empty state alone, and the badge is hidden.
void verifier_vide(const Liste &p) {
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), p.page).vue.liste);
    // An ASSERT, because l[0] is read next. It leaves this function but not the calling test,
    // which goes on with its own checks.
    ASSERT_EQ(l.size(), 1u);
    GtkWidget *boite = premier(l[0], [](GtkWidget *w) { return a_classe(w, "vide"); });
    ASSERT_TRUE(boite);
    // Compares the full list of texts of the row, so an extra label, such as an error message,
    // fails as surely as a missing one.
    EXPECT_EQ(textes(l[0]), p.vide);
    // Searches inside the "vide" box and not the whole row, so the icon has to be part of the
    // empty state itself.
    GtkWidget *img = premier(boite, [](GtkWidget *w) { return GTK_IS_IMAGE(w); });
    ASSERT_TRUE(img);
    EXPECT_EQ(nom_icone(img), p.icone_vide);
    EXPECT_EQ(badge(p), "0");
    EXPECT_FALSE(badge_visible(p));
}

// Shows elements on page p and returns its cards, once the rows (inert) and the badge
// agree with them. Signed jobs shown after the first load raise a notification, which the
// suite's notification server takes.
std::vector<GtkWidget *> montrer(EcranTest &e, const Liste &p,
                                 const std::vector<std::string> &elements) {
    // The checks here are EXPECTs because an ASSERT cannot be used in a function that returns a
    // value. A failed load therefore still returns, with the wrong number of cards, and callers
    // must assert the size before they index.
    EXPECT_TRUE(notifications_demarrer());
    e.ouvrir(AUCUNE_OFFRE);
    charger(e, p, json(200, corps(p, elements)));
    std::vector<GtkWidget *> l = lignes(etat_page(fen(), p.page).vue.liste);
    EXPECT_EQ(l.size(), elements.size());
    EXPECT_EQ(badge(p), std::to_string(elements.size()));
    // Requires at least one element: for an empty list the badge is hidden and this line would
    // fail.
    EXPECT_TRUE(badge_visible(p));
    for (GtkWidget *ligne : l) {
        EXPECT_FALSE(gtk_list_box_row_get_activatable(GTK_LIST_BOX_ROW(ligne)));
        EXPECT_FALSE(gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(ligne)));
    }
    return cartes(p);
}

// The colour class of a pill, among those the pages use.
std::string classe_pill(GtkWidget *pill) {
    // Returns the first match in this order, so a pill with two colour classes reports the earlier
    // one. With none of them the result is "", which matches no expected class and fails the
    // comparison.
    for (const char *c : {"pill-ok", "pill-alerte", "pill-neutre", "pill-attente"})
        if (a_classe(pill, c)) return c;
    return "";
}

// The status pill of a quote card (the chips are pills too).
GtkWidget *pill_statut(GtkWidget *carte) {
    // The chips come before the status in a card. Without the second condition a quote for
    // "Plomberie" would return that chip in place of "Validé".
    return premier(carte,
                   [](GtkWidget *w) { return a_classe(w, "pill") && !a_classe(w, "pill-chip"); });
}

// The labels of one contact line: caption and value, in a box that starts with an icon and
// may end with a copy button.
struct LigneContact {
    // The icon is kept by name, while the two labels are borrowed from the card and go away with
    // it.
    std::string icone;
    GtkWidget *legende;
    GtkWidget *valeur;
};

// Recognises a contact line by its shape, since nothing names it: a box of three or four children
// that starts with an image, a label of class "champ" and another label. The lines come back in
// card order, which callers use to index them: client, telephone, email, address. A change of
// layout in the card makes lines vanish from the result, hence the size checks in the tests.
std::vector<LigneContact> contacts(GtkWidget *carte) {
    std::vector<LigneContact> out;
    for (GtkWidget *b : chercher(carte, [](GtkWidget *w) { return GTK_IS_BOX(w); })) {
        // Frees the list but not the widgets in it, on the continue path as well.
        g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(b));
        guint n = g_list_length(enfants);
        // Must come before the reads below: with fewer than three children, enfants or one of its
        // next links is null.
        if (n < 3 || n > 4) continue;
        auto *img = GTK_WIDGET(enfants->data);
        auto *legende = GTK_WIDGET(enfants->next->data);
        auto *valeur = GTK_WIDGET(enfants->next->next->data);
        // The count alone is not enough, because a row of three buttons would pass it too.
        if (GTK_IS_IMAGE(img) && GTK_IS_LABEL(legende) && a_classe(legende, "champ") &&
            GTK_IS_LABEL(valeur))
            out.push_back({nom_icone(img), legende, valeur});
    }
    return out;
}

} // namespace

// The status is matched exactly. Another case or a leading space makes it unknown, and an unknown
// string, even "", gives pill-attente. A status that is absent, null or not a string gives
// pill-neutre.
TEST(Devis, ClasseDuStatut) {
    struct Cas {
        const char *statut; // the member as JSON, or null when absent
        const char *classe;
    };
    const std::vector<Cas> cas = {
        {R"("valide")", "pill-ok"},
        {R"("signe")", "pill-ok"},
        {R"("a_corriger")", "pill-alerte"},
        {R"("refuse")", "pill-alerte"},
        {R"("non_retenu")", "pill-neutre"},
        {R"("Valide")", "pill-attente"},
        {R"("NON_RETENU")", "pill-attente"},
        {R"(" valide")", "pill-attente"},
        {R"("en_attente")", "pill-attente"},
        {R"("")", "pill-attente"},
        {nullptr, "pill-neutre"},
        {"null", "pill-neutre"},
        {"3", "pill-neutre"},
        {"true", "pill-neutre"},
    };
    std::vector<std::string> elements;
    for (size_t k = 0; k < cas.size(); k++) {
        // Each quote carries its own index in its label. Case 0 becomes
        // {"statut_label":"S0","statut":"valide"}, and case 10, the absent one,
        // {"statut_label":"S10"}.
        std::string e = R"({"statut_label":"S)" + std::to_string(k) + "\"";
        if (cas[k].statut) e += std::string(R"(,"statut":)") + cas[k].statut;
        elements.push_back(e + "}");
    }
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    charger(e, DEVIS, json(200, corps(DEVIS, elements)));

    std::vector<GtkWidget *> c = cartes(DEVIS);
    // Guards c[k] below, and shows that an odd status does not drop the quote from the list.
    ASSERT_EQ(c.size(), cas.size());
    for (size_t k = 0; k < cas.size(); k++) {
        SCOPED_TRACE(cas[k].statut ? cas[k].statut : "(absent)");
        GtkWidget *pill = pill_statut(c[k]);
        ASSERT_TRUE(pill);
        EXPECT_EQ(classe_pill(pill), cas[k].classe);
        // The label proves that card k was built from element k, so the class checked above
        // belongs to the right case.
        EXPECT_EQ(texte(pill), "S" + std::to_string(k));
        EXPECT_EQ(gtk_widget_get_halign(pill), GTK_ALIGN_END);
    }
}

TEST(Devis, ContenuEtReplis) {
    struct Cas {
        const char *element;
        // Compared whole and in order, empty labels included. Chips exist just for real entries,
        // so without them the list starts with the place.
        std::vector<std::string> textes; // chips, place, amount, status, start, duration, reason
        // True when "motif" is a string, even an empty one; null, an object or no member at all
        // gives no banner.
        bool banniere;
        const char *classe;
    };
    // A value of the wrong type counts as absent: the amount 4800, sent as a number, shows as ""
    // and not as text. The start and duration fall back to a dash, the other facts to an empty
    // label. An element that is not an object still gets a card with these fallbacks, so the badge
    // counts it. "reference" appears in no label.
    const std::vector<Cas> cas = {
        {R"({"travaux":["Plomberie","Carrelage"],"lieu":"Lyon 3e","montant":"4 800,00 €",
             "statut":"valide","statut_label":"Validé","demarrage":"Sous 15 jours",
             "duree":"3 jours","reference":"D-17"})",
         {"Plomberie", "Carrelage", "Lyon 3e", "4 800,00 €", "Validé", "Démarrage : Sous 15 jours",
          "Durée des travaux : 3 jours"},
         false,
         "pill-ok"},
        {R"({"travaux":["Peinture"],"montant":"1 200 €","statut":"a_corriger",
             "statut_label":"À corriger","motif":"Détaillez la main-d’œuvre, s’il vous plaît"})",
         {"Peinture", "", "1 200 €", "À corriger", "Démarrage : —", "Durée des travaux : —",
          "Détaillez la main-d’œuvre, s’il vous plaît"},
         true,
         "pill-alerte"},
        // Empty strings: the facts fall back, an empty reason still gets its banner.
        {R"({"travaux":[],"lieu":"","montant":"","statut_label":"","demarrage":"","duree":"",
             "motif":""})",
         {"", "", "", "Démarrage : —", "Durée des travaux : —", ""},
         true,
         "pill-neutre"},
        {R"({"travaux":null,"lieu":null,"montant":null,"statut":null,"statut_label":null,
             "demarrage":null,"duree":null,"motif":null})",
         {"", "", "", "Démarrage : —", "Durée des travaux : —"},
         false,
         "pill-neutre"},
        {R"({"travaux":"Plomberie","lieu":12,"montant":4800,"statut_label":7,
             "demarrage":true,"duree":[],"motif":{}})",
         {"", "", "", "Démarrage : —", "Durée des travaux : —"},
         false,
         "pill-neutre"},
        {"{}", {"", "", "", "Démarrage : —", "Durée des travaux : —"}, false, "pill-neutre"},
        {"null", {"", "", "", "Démarrage : —", "Durée des travaux : —"}, false, "pill-neutre"},
        {"42", {"", "", "", "Démarrage : —", "Durée des travaux : —"}, false, "pill-neutre"},
        {R"("devis")",
         {"", "", "", "Démarrage : —", "Durée des travaux : —"},
         false,
         "pill-neutre"},
    };
    std::vector<std::string> elements;
    for (const Cas &c : cas)
        elements.push_back(c.element);
    EcranTest e;
    std::vector<GtkWidget *> c = montrer(e, DEVIS, elements);
    ASSERT_EQ(c.size(), cas.size());
    for (size_t k = 0; k < cas.size(); k++) {
        SCOPED_TRACE(cas[k].element);
        GtkWidget *carte = c[k];
        ASSERT_TRUE(carte && a_classe(carte, "carte"));
        // "carte-signee" marks the cards of signed jobs, which share the class "carte" with the
        // quotes.
        EXPECT_FALSE(a_classe(carte, "carte-signee"));
        EXPECT_EQ(textes(carte), cas[k].textes);
        // Looks for the banner itself, since an empty reason adds just an empty label to the
        // texts.
        EXPECT_EQ(premier(carte, [](GtkWidget *w) { return a_classe(w, "banniere-alerte"); }) !=
                      nullptr,
                  cas[k].banniere);
        // The amount label has to exist even when the amount is missing, as in the "{}" case.
        GtkWidget *montant = premier(carte, [](GtkWidget *w) { return a_classe(w, "montant"); });
        ASSERT_TRUE(montant);
        EXPECT_FALSE(gtk_label_get_selectable(GTK_LABEL(montant)));
        EXPECT_EQ(classe_pill(pill_statut(carte)), cas[k].classe);
    }
}

TEST(Chantiers, ContenuEtReplis) {
    struct Cas {
        const char *element;
        // The button labels count as texts. "Appeler" needs a telephone and "Écrire" an email,
        // while "Exporter le contact" is there in each case, even for an element that is not an
        // object.
        std::vector<std::string> textes; // chips, amount, four contact lines, signing pill,
                                         // the actions
    };
    // Unlike a quote, a missing value here leaves an empty label and no dash, and its caption
    // stays. Without a date the pill reads "Signé le " with its trailing space. A telephone sent
    // as a number is not turned into text, so it brings no "Appeler" button.
    const std::vector<Cas> cas = {
        {R"({"travaux":["Plomberie","Chauffage"],"montant":"6 250 €","client":"Claire Martin",
             "telephone":"06 12 34 56 78","email":"claire.martin@example.org",
             "adresse":"12 rue des Lilas, 69003 Lyon","signe_le":"14/03/2026","id":5})",
         {"Plomberie", "Chauffage", "6 250 €", "Client", "Claire Martin", "Téléphone",
          "06 12 34 56 78", "Email", "claire.martin@example.org", "Adresse du chantier",
          "12 rue des Lilas, 69003 Lyon", "Signé le 14/03/2026", "Appeler", "Écrire",
          "Exporter le contact"}},
        // Without a telephone the line stays, with an empty value.
        {R"({"travaux":["Toiture"],"montant":"900 €","client":"Karim B.","email":"k@b.fr",
             "adresse":"Bron","signe_le":"02/01/2026"})",
         {"Toiture", "900 €", "Client", "Karim B.", "Téléphone", "", "Email", "k@b.fr",
          "Adresse du chantier", "Bron", "Signé le 02/01/2026", "Écrire", "Exporter le contact"}},
        {R"({"travaux":[],"montant":"","client":"","telephone":"","email":"","adresse":"",
             "signe_le":""})",
         {"", "Client", "", "Téléphone", "", "Email", "", "Adresse du chantier", "", "Signé le ",
          "Exporter le contact"}},
        {R"({"travaux":null,"montant":null,"client":null,"telephone":null,"email":null,
             "adresse":null,"signe_le":null})",
         {"", "Client", "", "Téléphone", "", "Email", "", "Adresse du chantier", "", "Signé le ",
          "Exporter le contact"}},
        {R"({"travaux":{},"montant":6250,"client":5,"telephone":612345678,"email":[],
             "adresse":{"ville":"Lyon"},"signe_le":20260314})",
         {"", "Client", "", "Téléphone", "", "Email", "", "Adresse du chantier", "", "Signé le ",
          "Exporter le contact"}},
        {"null",
         {"", "Client", "", "Téléphone", "", "Email", "", "Adresse du chantier", "", "Signé le ",
          "Exporter le contact"}},
        {"7",
         {"", "Client", "", "Téléphone", "", "Email", "", "Adresse du chantier", "", "Signé le ",
          "Exporter le contact"}},
    };
    // In the order of the contact lines: client, telephone, email, address.
    const std::vector<std::string> ICONES = {"avatar-default-symbolic", "call-start-symbolic",
                                             "mail-unread-symbolic", "mark-location-symbolic"};
    std::vector<std::string> elements;
    for (const Cas &c : cas)
        elements.push_back(c.element);
    EcranTest e;
    std::vector<GtkWidget *> c = montrer(e, CHANTIERS, elements);
    ASSERT_EQ(c.size(), cas.size());
    for (size_t k = 0; k < cas.size(); k++) {
        SCOPED_TRACE(cas[k].element);
        GtkWidget *carte = c[k];
        ASSERT_TRUE(carte && a_classe(carte, "carte") && a_classe(carte, "carte-signee"));
        EXPECT_EQ(textes(carte), cas[k].textes);

        std::vector<LigneContact> lc = contacts(carte);
        // Four lines are expected whatever the element holds, so a line without a value must not
        // disappear.
        ASSERT_EQ(lc.size(), ICONES.size());
        for (size_t j = 0; j < lc.size(); j++)
            EXPECT_EQ(lc[j].icone, ICONES[j]);

        GtkWidget *signe = premier(carte, [](GtkWidget *w) { return a_classe(w, "pill-ok"); });
        ASSERT_TRUE(signe);
        EXPECT_TRUE(a_classe(signe, "pill"));
        // The signing pill sits at the start of its line, the status pill of a quote at the end.
        EXPECT_EQ(gtk_widget_get_halign(signe), GTK_ALIGN_START);
        // Finds the expected text by its beginning because its position depends on the chips and
        // the amount: index 11 in the first case, 9 in the third, which has no chips.
        auto date = std::find_if(cas[k].textes.begin(), cas[k].textes.end(),
                                 [](const std::string &t) { return t.starts_with("Signé le"); });
        // The iterator is dereferenced just below, so a case without this text has to stop here.
        ASSERT_NE(date, cas[k].textes.end());
        EXPECT_EQ(texte(signe), *date);
    }
}

// The contact details are there to be copied; captions, amount and date are not.
TEST(Chantiers, CoordonneesSelectionnables) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    // One complete job and one empty object, so the rule is checked on values that are empty as
    // well as on filled ones.
    charger(e, CHANTIERS,
            json(200, corps(CHANTIERS, {R"({"travaux":["Plomberie"],"montant":"6 250 €",
                     "client":"Claire Martin","telephone":"06 12 34 56 78",
                     "email":"claire.martin@example.org","adresse":"12 rue des Lilas",
                     "signe_le":"14/03/2026"})",
                                        "{}"})));
    for (GtkWidget *carte : cartes(CHANTIERS)) {
        std::vector<LigneContact> lc = contacts(carte);
        ASSERT_EQ(lc.size(), 4u);
        for (const LigneContact &c : lc) {
            SCOPED_TRACE(texte(c.legende));
            EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(c.valeur)));
            EXPECT_FALSE(gtk_label_get_selectable(GTK_LABEL(c.legende)));
        }
        for (const char *cl : {"montant", "pill"}) {
            // Takes the first match. In the first card the first pill is the "Plomberie" chip; in
            // the second, which has no chips, it is the signing pill.
            GtkWidget *w = premier(carte, [cl](GtkWidget *d) { return a_classe(d, cl); });
            ASSERT_TRUE(w);
            EXPECT_FALSE(gtk_label_get_selectable(GTK_LABEL(w))) << cl;
        }
    }

    // Index 1 is the telephone, as in the order of contacts().
    GtkWidget *tel = contacts(cartes(CHANTIERS)[0])[1].valeur;
    // The end -1 means the end of the text. The copy signal takes the selection, so without this
    // line there would be nothing to copy.
    gtk_label_select_region(GTK_LABEL(tel), 0, -1);
    g_signal_emit_by_name(tel, "copy-clipboard");
    // Waits for the clipboard in the main loop and returns a string of its own, or null when there
    // is no text.
    g_autofree char *copie =
        gtk_clipboard_wait_for_text(gtk_widget_get_clipboard(tel, GDK_SELECTION_CLIPBOARD));
    ASSERT_TRUE(copie);
    // The number is copied as shown, with its spaces.
    EXPECT_STREQ(copie, "06 12 34 56 78");
}

TEST(Devis, TroisDevisPuisAucun) {
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    verifier_vide(DEVIS);
    charger(e, DEVIS,
            json(200, corps(DEVIS, {R"({"montant":"1 €"})", R"({"montant":"2 €"})",
                                    R"({"montant":"3 €"})"})));
    std::vector<GtkWidget *> c = cartes(DEVIS);
    ASSERT_EQ(c.size(), 3u);
    for (size_t k = 0; k < 3; k++) {
        GtkWidget *m = premier(c[k], [](GtkWidget *w) { return a_classe(w, "montant"); });
        ASSERT_TRUE(m);
        // The cards follow the order of the answer: index 0 shows "1 €", index 2 "3 €".
        EXPECT_EQ(texte(m), std::to_string(k + 1) + " €");
    }
    EXPECT_EQ(badge(DEVIS), "3");
    EXPECT_TRUE(badge_visible(DEVIS));

    // An empty array is a successful answer, so it replaces the three cards; a failure would have
    // kept them.
    charger(e, DEVIS, json(200, corps(DEVIS, {})));
    verifier_vide(DEVIS);
}

TEST(Chantiers, DeuxChantiersPuisAucun) {
    // Needed before the second load, where signed jobs that were not there before raise a
    // notification.
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    verifier_vide(CHANTIERS);
    charger(e, CHANTIERS, json(200, corps(CHANTIERS, {R"({"client":"A"})", R"({"client":"B"})"})));
    ASSERT_EQ(cartes(CHANTIERS).size(), 2u);
    EXPECT_EQ(badge(CHANTIERS), "2");
    EXPECT_TRUE(badge_visible(CHANTIERS));

    charger(e, CHANTIERS, json(200, corps(CHANTIERS, {})));
    verifier_vide(CHANTIERS);
}

// A failure leaves the cards as they were, under the notice; a success without a list
// shows the empty state. Neither shows a message in the list.
TEST(DevisChantiers, UnEchecGardeLesCartesUneReponseSansListeLesVide) {
    // Whole JSON with a list for both pages and status 200: the cut transfer is the one thing that
    // makes it a failure, so the page must not trust the status alone.
    Reponse coupee = json(200, R"({"devis":[{}],"chantiers":[{}]})");
    coupee.couper_corps = true;
    struct Cas {
        const char *nom;
        Reponse reponse;
        // True when the cards must stay, false when the empty state must replace them.
        bool echec;
    };
    // An answer is a failure when its status is an error, its transfer was cut, its text does not
    // parse or its root is not an object. The status wins over the content: a 500 that carries a
    // list still changes nothing. A 200 whose root is an object succeeds, and if the member is
    // absent, null or an object it counts as an empty list.
    const std::vector<Cas> cas = {
        {"500", json(500, R"({"message":"Erreur interne"})"), true},
        {"transfert coupé", coupee, true},
        {"500 avec une liste", json(500, R"({"devis":[{}],"chantiers":[{}]})"), true},
        {"tableau à la racine", json(200, "[{}]"), true},
        {"corps illisible", json(200, "{\"devis\":["), true},
        {"membre absent", json(200, R"({"autre":[{}]})"), false},
        {"membre objet", json(200, R"({"devis":{"0":{}},"chantiers":{"0":{}}})"), false},
        {"membre null", json(200, R"({"devis":null,"chantiers":null})"), false},
    };
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    for (const Liste *p : {&DEVIS, &CHANTIERS})
        for (const Cas &c : cas) {
            SCOPED_TRACE(std::string(p->chemin) + " " + c.nom);
            // Each case starts again from two cards. Otherwise a case that empties the list would
            // leave nothing for the next one to keep.
            charger(e, *p, json(200, corps(*p, {"{}", "{}"})));
            const std::vector<GtkWidget *> avant = lignes(etat_page(fen(), p->page).vue.liste);
            ASSERT_EQ(cartes(*p).size(), 2u);
            charger(e, *p, c.reponse);
            if (c.echec) {
                // Compares the row pointers, so the rows must be the very same widgets; rebuilt
                // rows that look alike would not do.
                EXPECT_EQ(lignes(etat_page(fen(), p->page).vue.liste), avant);
                EXPECT_EQ(badge(*p), "2");
                EXPECT_TRUE(gtk_widget_get_visible(etat_page(fen(), p->page).vue.avis));
                for (const std::string &t : textes(etat_page(fen(), p->page).vue.liste))
                    EXPECT_NE(t, p->vide[0]);
            } else {
                verifier_vide(*p);
                // The notice belongs to failures, so a success must leave it hidden.
                EXPECT_FALSE(gtk_widget_get_visible(etat_page(fen(), p->page).vue.avis));
            }
            EXPECT_EQ(dialogue_ouvert(), nullptr);
            EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
            // Failures other than a 401 leave the session open: no dialog, the main screen in
            // front and the token still in place.
            EXPECT_STREQ(seance_jeton(fen()), "t");
        }
}

// Before any success the page has nothing to keep: a failed first load shows the empty
// state, as it always did.
TEST(DevisChantiers, PremierChargementEnEchecDonneLEtatVide) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    // The failing answers are registered before the session opens, since that first load is the
    // one under test. This is why the start is written out here and e.ouvrir() is not used.
    e.service.repondre("GET", "/devis", json(500, R"({"message":"Erreur interne"})"));
    e.service.repondre("GET", "/chantiers", json(500, R"({"message":"Erreur interne"})"));
    e.service.repondre("GET", "/offres", json(200, AUCUNE_OFFRE));
    // The service address has to be set before the session opens and sends its first requests.
    app_preparer(e.service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    session_ouvrir("t");
    // Waits for the answers. Read earlier, the pages could look empty just because nothing had
    // arrived yet.
    ASSERT_TRUE(attendre_repos());
    for (const Liste *p : {&DEVIS, &CHANTIERS}) {
        SCOPED_TRACE(p->chemin);
        verifier_vide(*p);
        // A later failure shows the notice above kept cards; here there are no cards to keep, so
        // it stays hidden.
        EXPECT_FALSE(gtk_widget_get_visible(etat_page(fen(), p->page).vue.avis));
    }
}

namespace {

// An expired session keeps the rows on show and forgets the token everywhere.
void expirer_sur(const Liste &p) {
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    charger(e, p, json(200, corps(p, {"{}", "{}", "{}"})));
    // Kept to prove that the 401 leaves the same row widgets in the list.
    std::vector<GtkWidget *> avant = lignes(etat_page(fen(), p.page).vue.liste);
    ASSERT_EQ(avant.size(), 3u);
    // Checks that the token was stored to begin with, or finding it gone afterwards would prove
    // nothing.
    ASSERT_EQ(reglage("token"), "t");

    // The 401 is what separates this from the failures tested above: the rows stay in the same
    // way, but the session ends.
    charger(e, p, json(401, R"({"message":"Unauthenticated."})"));
    EXPECT_EQ(lignes(etat_page(fen(), p.page).vue.liste), avant);
    EXPECT_EQ(badge(p), "3");
    EXPECT_TRUE(badge_visible(p));
    verifier_session_expiree();
    EXPECT_EQ(dialogue_ouvert(), nullptr);
}

} // namespace

TEST(Devis, SessionExpireeGardeLesLignes) {
    expirer_sur(DEVIS);
}
TEST(Chantiers, SessionExpireeGardeLesLignes) {
    expirer_sur(CHANTIERS);
}

// The green edge names the physical left side, so it stays there right to left.
TEST(Chantiers, BordVertAGaucheEnArabe) {
    // Set before the page is opened, so that the cards are created with the right-to-left
    // direction.
    i18n_set("ar");
    ASSERT_TRUE(notifications_demarrer());
    EcranTest e;
    e.ouvrir(AUCUNE_OFFRE);
    charger(e, CHANTIERS, json(200, corps(CHANTIERS, {R"({"client":"Claire Martin"})"})));
    std::vector<GtkWidget *> c = cartes(CHANTIERS);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_TRUE(a_classe(c[0], "carte-signee"));
    // The point of the test: were the card still left to right, the border checks below would pass
    // without proving anything.
    EXPECT_EQ(gtk_widget_get_direction(c[0]), GTK_TEXT_DIR_RTL);

    GtkStyleContext *ctx = gtk_widget_get_style_context(c[0]);
    GtkBorder bord{};
    gtk_style_context_get_border(ctx, gtk_style_context_get_state(ctx), &bord);
    // 4 pixels for the coloured edge against 1 for the plain side. Mirrored borders would give 1
    // and 4.
    EXPECT_EQ(bord.left, 4);
    EXPECT_EQ(bord.right, 1);
    GdkRGBA *gauche = nullptr;
    GdkRGBA *droite = nullptr;
    // Hands back newly allocated colours, which are freed at the end of the test. The final null
    // closes the argument list.
    gtk_style_context_get(ctx, gtk_style_context_get_state(ctx), "border-left-color", &gauche,
                          "border-right-color", &droite, nullptr);
    g_autofree char *g = gdk_rgba_to_string(gauche);
    g_autofree char *d = gdk_rgba_to_string(droite);
    // An opaque colour is written as rgb(...); a translucent one would read rgba(...) and fail
    // here.
    EXPECT_STREQ(g, "rgb(21,128,61)");
    EXPECT_STREQ(d, "rgb(226,230,235)");
    gdk_rgba_free(gauche);
    gdk_rgba_free(droite);
}
