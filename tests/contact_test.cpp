// The client one click away on a signed job's card: call, write, copy and export, against
// the test service, the recording browser and the real clipboard.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/navigateur_test.h"
#include "support/notifications_test.h"

namespace {

// One entry of the "chantiers" array, which carte() wraps into the service's answer. The URIs,
// clipboard texts and vCard lines expected below are derived from these values, so a change here
// has to be carried into them.
const char *const MARTIN = R"({"travaux":["Plomberie","Chauffage"],"montant":"6 250 €",
    "client":"Claire Martin","telephone":"06 12 34 56 78","email":"claire.martin@example.org",
    "adresse":"12 rue des Lilas, 69003 Lyon","signe_le":"14/03/2026"})";
// Accents, an international number, commas and a semicolon where vCard separates values.
const char *const GIRARD = R"({"travaux":["Peinture","Plâtrerie"],"montant":"12 480,00 €",
    "client":"Élise Girard-Müller","telephone":"+33 6 39 98 12 34",
    "email":"élise.girard@exemple.fr",
    "adresse":"Résidence Les Érables; bât. C, 5 place du Marché, 69006 Lyon",
    "signe_le":"02/01/2026"})";
// The two kinds of unusable contact differ: the phone is text without a number, which can still be
// copied, while the email is empty and leaves nothing to copy.
const char *const SANS_MOYEN = R"({"travaux":["Toiture"],"montant":"900 €","client":"M. Roux",
    "telephone":"sur demande","email":"","adresse":"Bron","signe_le":"02/01/2026"})";

struct Contact : testing::Test {
    EcranTest e;

    // A fatal failure here makes googletest skip the test body, so no test runs without its
    // notifications.
    void SetUp() override {
        navigateur_installer();
        ASSERT_TRUE(notifications_demarrer());
    }

    // The card of the only signed job listed.
    GtkWidget *carte(const char *chantier) {
        e.ouvrir(R"({"valide":true,"offres":[]})");
        e.service.repondre("GET", "/chantiers",
                           json(200, std::string(R"({"chantiers":[)") + chantier + "]}"));
        e.actualiser();
        std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGE_CHANTIERS).vue.liste);
        return l.size() == 1 ? gtk_bin_get_child(GTK_BIN(l[0])) : nullptr;
    }
};

// A missing accessible name becomes an empty string, because a std::string must not be built from
// a null pointer.
std::string nom(GtkWidget *w) {
    const char *n = atk_object_get_name(gtk_widget_get_accessible(w));
    return n ? n : "";
}

// Among the buttons shown: a card hides the parts its record lacks.
GtkWidget *bouton_nomme(GtkWidget *carte, const std::string &n) {
    return premier(carte, [&n](GtkWidget *w) {
        return GTK_IS_BUTTON(w) && gtk_widget_get_visible(w) && nom(w) == n;
    });
}

// GTK runs the main loop until the clipboard owner answers, then hands over a string to free.
// "(nothing)" keeps a clipboard without text distinct from one holding an empty text.
std::string presse_papiers() {
    g_autofree char *t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    return t ? t : "(nothing)";
}

// Reachable by Tab and said by a screen reader.
void verifier_accessible(GtkWidget *b, const std::string &n) {
    ASSERT_TRUE(b) << n;
    EXPECT_TRUE(gtk_widget_get_can_focus(b)) << n;
    EXPECT_TRUE(gtk_widget_is_visible(b)) << n;
    EXPECT_TRUE(gtk_widget_is_sensitive(b)) << n;
    EXPECT_EQ(lisible(nom(b)), n);
}

// The actions, which show their short text and say whom they reach.
struct Action {
    const char *texte;
    const char *nom;
};
constexpr Action ACTIONS[] = {
    {"Appeler", "Appeler %s"},
    {"Écrire", "Écrire à %s"},
    {"Exporter le contact", "Exporter le contact de %s"},
};

std::string avec_client(const Action &a, const char *client) {
    g_autofree char *n = g_strdup_printf(T(a.nom), client);
    return n;
}

// Exports the card's contact through the save dialog into the test folder; its text.
std::string exporter(GtkWidget *carte, const std::string &nom_attendu) {
    gtk_button_clicked(GTK_BUTTON(bouton_texte(carte, T("Exporter le contact"))));
    GtkWidget *d = dialogue_ouvert();
    EXPECT_TRUE(d && GTK_IS_FILE_CHOOSER(d));
    if (!d || !GTK_IS_FILE_CHOOSER(d)) return "";
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d)), GTK_FILE_CHOOSER_ACTION_SAVE);
    g_autofree char *propose = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d));
    EXPECT_EQ(std::string(propose ? propose : ""), nom_attendu);
    std::string chemin = dossier_test() + "/" + nom_attendu;
    // As the user does: the folder first, which the dialog loads, then the name kept.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), dossier_test().c_str());
    EXPECT_TRUE(attendre([d, &chemin] {
        g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
        return f && chemin == f;
    })) << chemin;
    // The dialog first looks whether the file is there, to ask before replacing it.
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
    EXPECT_EQ(texte(fen().toast_texte), T("Contact exporté."));
    g_autofree char *contenu = nullptr;
    gsize n = 0;
    EXPECT_TRUE(g_file_get_contents(chemin.c_str(), &contenu, &n, nullptr)) << chemin;
    return contenu ? std::string(contenu, n) : "";
}

TEST_F(Contact, AppelerEcrireCopierEtExporterUnContactOrdinaire) {
    GtkWidget *c = carte(MARTIN);
    ASSERT_TRUE(c);
    for (const Action &a : ACTIONS)
        verifier_accessible(bouton_texte(c, T(a.texte)), avec_client(a, "Claire Martin"));

    gtk_button_clicked(GTK_BUTTON(bouton_texte(c, T("Appeler"))));
    ASSERT_TRUE(attendre_uris(1));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(c, T("Écrire"))));
    ASSERT_TRUE(attendre_uris(2));
    EXPECT_EQ(uris_ouvertes(),
              (std::vector<std::string>{"tel:0612345678",
                                        "mailto:claire.martin@example.org?subject=Votre%20chantier"
                                        "%20%3A%20Plomberie%2C%20Chauffage"}));

    const struct {
        const char *bouton;
        const char *copie;
        const char *toast;
    } copies[] = {
        {"Copier le téléphone", "06 12 34 56 78", "Téléphone copié."},
        {"Copier l’email", "claire.martin@example.org", "Email copié."},
        {"Copier l’adresse", "12 rue des Lilas, 69003 Lyon", "Adresse copiée."},
    };
    for (const auto &k : copies) {
        SCOPED_TRACE(k.bouton);
        GtkWidget *b = bouton_nomme(c, k.bouton);
        verifier_accessible(b, k.bouton);
        gtk_button_clicked(GTK_BUTTON(b));
        EXPECT_EQ(presse_papiers(), k.copie);
        EXPECT_EQ(texte(fen().toast_texte), k.toast);
        EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer)));
    }
    // The client's name is there to read: no copy button on its line.
    EXPECT_EQ(chercher(c, [](GtkWidget *w) { return GTK_IS_BUTTON(w); }).size(), 6u);

    EXPECT_EQ(exporter(c, "Claire Martin.vcf"), "BEGIN:VCARD\r\n"
                                                "VERSION:4.0\r\n"
                                                "FN:Claire Martin\r\n"
                                                "TEL;VALUE=uri;TYPE=voice:tel:0612345678\r\n"
                                                "EMAIL:claire.martin@example.org\r\n"
                                                "ADR:;;12 rue des Lilas\\, 69003 Lyon;;;;\r\n"
                                                "NOTE:Plomberie\\, Chauffage — 6 250 €\r\n"
                                                "END:VCARD\r\n");
}

// In Arabic: the actions are named in the language; the addresses and the card are the
// client's own, whatever the language.
TEST_F(Contact, UnContactMalcommodeEnArabe) {
    i18n_set("ar");
    GtkWidget *c = carte(GIRARD);
    ASSERT_TRUE(c);
    for (const Action &a : ACTIONS)
        verifier_accessible(bouton_texte(c, T(a.texte)), avec_client(a, "Élise Girard-Müller"));
    for (const char *n : {"Copier le téléphone", "Copier l’email", "Copier l’adresse"})
        verifier_accessible(bouton_nomme(c, T(n)), T(n));

    gtk_button_clicked(GTK_BUTTON(bouton_texte(c, T("Appeler"))));
    ASSERT_TRUE(attendre_uris(1));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(c, T("Écrire"))));
    ASSERT_TRUE(attendre_uris(2));
    EXPECT_EQ(uris_ouvertes(),
              (std::vector<std::string>{"tel:+33639981234",
                                        "mailto:%C3%A9lise.girard@exemple.fr?subject=Votre%"
                                        "20chantier%20%3A%20Peinture%2C%20Pl%C3%A2trerie"}));

    gtk_button_clicked(GTK_BUTTON(bouton_nomme(c, T("Copier l’adresse"))));
    EXPECT_EQ(presse_papiers(), "Résidence Les Érables; bât. C, 5 place du Marché, 69006 Lyon");
    EXPECT_EQ(texte(fen().toast_texte), T("Adresse copiée."));

    EXPECT_EQ(exporter(c, "Élise Girard-Müller.vcf"),
              "BEGIN:VCARD\r\n"
              "VERSION:4.0\r\n"
              "FN:Élise Girard-Müller\r\n"
              "TEL;VALUE=uri;TYPE=voice:tel:+33639981234\r\n"
              "EMAIL:élise.girard@exemple.fr\r\n"
              // Folded at 75 octets, between whole characters.
              "ADR:;;Résidence Les Érables\\; bât. C\\, 5 place du Marché\\, 69006 Lyon;;\r\n"
              " ;;\r\n"
              "NOTE:Peinture\\, Plâtrerie — 12 480\\,00 €\r\n"
              "END:VCARD\r\n");
}

// No number to dial, no mailbox: their actions are not offered; the number's text can still
// be copied.
TEST_F(Contact, SansNumeroNiEmailPlausibles) {
    GtkWidget *c = carte(SANS_MOYEN);
    ASSERT_TRUE(c);
    EXPECT_EQ(bouton_montre(c, T("Appeler")), nullptr);
    EXPECT_EQ(bouton_montre(c, T("Écrire")), nullptr);
    EXPECT_EQ(bouton_nomme(c, T("Copier l’email")), nullptr);
    verifier_accessible(bouton_nomme(c, T("Copier le téléphone")), T("Copier le téléphone"));
    verifier_accessible(bouton_texte(c, T("Exporter le contact")),
                        avec_client(ACTIONS[2], "M. Roux"));
    EXPECT_EQ(exporter(c, "M. Roux.vcf"), "BEGIN:VCARD\r\n"
                                          "VERSION:4.0\r\n"
                                          "FN:M. Roux\r\n"
                                          "ADR:;;Bron;;;;\r\n"
                                          "NOTE:Toiture — 900 €\r\n"
                                          "END:VCARD\r\n");
}

} // namespace
