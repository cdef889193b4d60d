// GTK's own texts (the stock buttons of the message dialogs, the file chooser button) follow
// the language chosen in the program, not the system's.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "i18n/catalogue_gtk.h"
#include "i18n/i18n.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

namespace {

const std::string DECLIN = "/offres/7/decliner";
const std::string OFFRE = R"({"valide":true,"offres":[{"id":7,"devis":null}]})";

// A French system: fr_FR.UTF-8 compiled into this process's folder (the machine need not
// have generated it), then every category set from LANG as a French session has it.
bool systeme_francais() {
    std::string dossier = dossier_test() + "/locales";
    std::string cible = dossier + "/fr_FR.UTF-8";
    g_mkdir_with_parents(dossier.c_str(), 0700);
    const char *argv[] = {"localedef", "-i", "fr_FR", "-f", "UTF-8", cible.c_str(), nullptr};
    // localedef may exit non-zero for mere warnings; whether setlocale takes it is what counts.
    g_spawn_sync(nullptr, const_cast<char **>(argv), nullptr,
                 static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                          G_SPAWN_STDERR_TO_DEV_NULL),
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_setenv("LOCPATH", dossier.c_str(), TRUE);
    g_setenv("LANG", "fr_FR.UTF-8", TRUE);
    for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        g_unsetenv(v);
    const char *l = setlocale(LC_ALL, "");
    return l && std::string(setlocale(LC_MESSAGES, nullptr)) == "fr_FR.UTF-8";
}

std::string libelle(GtkWidget *dialogue, int reponse) {
    GtkWidget *b = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialogue), reponse);
    const char *l = b ? gtk_button_get_label(GTK_BUTTON(b)) : nullptr;
    return l ? l : "(none)";
}

// GTK's words in one language, as its own catalogue gives them.
struct Mots {
    const char *code;
    const char *oui, *non, *ok, *aucun;
};

constexpr Mots EN{"en", "_Yes", "_No", "_OK", "(None)"};
constexpr Mots AR{"ar", "_نعم", "_لا", "_نعم", "(لا شيء)"};
constexpr Mots FR{"fr", "_Oui", "_Non", "_Valider", "(Aucun)"};

// Answers the decline's two message dialogs (the question: Yes; the error: OK), noting the
// labels of their stock buttons.
struct Temoin {
    std::vector<std::string> vus;
    guint signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    gulong crochet = g_signal_add_emission_hook(signal, 0, vu, this, nullptr);
    ~Temoin() { g_signal_remove_emission_hook(signal, crochet); }

    static gboolean vu(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
        if (!GTK_IS_MESSAGE_DIALOG(o)) return TRUE;
        auto *t = static_cast<Temoin *>(p);
        GtkWidget *d = GTK_WIDGET(o);
        bool question = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
        t->vus.push_back(question ? libelle(d, GTK_RESPONSE_YES) + " " + libelle(d, GTK_RESPONSE_NO)
                                  : libelle(d, GTK_RESPONSE_OK));
        g_idle_add(
            [](gpointer q) -> gboolean {
                GtkDialog *d = GTK_DIALOG(q);
                gtk_dialog_response(d, gtk_dialog_get_widget_for_response(d, GTK_RESPONSE_YES)
                                           ? GTK_RESPONSE_YES
                                           : GTK_RESPONSE_OK);
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(d));
        return TRUE;
    }
};

// Declines the card (the service refuses) and opens the quote dialog: what GTK wrote on them.
void verifier_mots(const Mots &m) {
    SCOPED_TRACE(m.code);
    {
        Temoin t;
        std::vector<GtkWidget *> l = lignes_offres();
        ASSERT_EQ(l.size(), 1u);
        GtkWidget *decliner = bouton_texte(l[0], T("Décliner"));
        ASSERT_TRUE(decliner);
        gtk_button_clicked(GTK_BUTTON(decliner));
        ASSERT_TRUE(attendre([&] { return t.vus.size() == 2 && !dialogue_ouvert(); }));
        EXPECT_EQ(t.vus[0], std::string(m.oui) + " " + m.non);
        EXPECT_EQ(t.vus[1], m.ok);
        ASSERT_TRUE(attendre_repos());
    }
    std::vector<GtkWidget *> l = lignes_offres();
    ASSERT_EQ(l.size(), 1u);
    gtk_button_clicked(GTK_BUTTON(bouton_texte(l[0], T("Envoyer mon devis"))));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    GtkWidget *pdf = premier(d, [](GtkWidget *w) { return GTK_IS_FILE_CHOOSER_BUTTON(w); });
    ASSERT_TRUE(pdf);
    std::vector<std::string> vus = textes(pdf);
    EXPECT_NE(std::find(vus.begin(), vus.end(), m.aucun), vus.end()) << testing::PrintToString(vus);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
}

TEST(TextesGtk, SystemeFrancaisProgrammeAnglaisPuisArabePuisFrancais) {
    ASSERT_TRUE(systeme_francais()) << "fr_FR.UTF-8 could not be built (package locales)";
    // Before the program has a say, GTK speaks the system's language.
    EXPECT_STREQ(g_dgettext("gtk30", "_Yes"), "_Oui");

    EcranTest e;
    e.service.repondre("POST", DECLIN, json(500, R"({"message":"Indisponible"})"));
    // As start-up does with a stored "en".
    i18n_set("en");
    i18n_catalogue_gtk(i18n_code());
    e.ouvrir(OFFRE);
    verifier_mots(EN);

    ASSERT_TRUE(langue_choisir("principal", "ar"));
    ASSERT_TRUE(attendre_repos());
    verifier_mots(AR);

    ASSERT_TRUE(langue_choisir("principal", "fr"));
    ASSERT_TRUE(attendre_repos());
    verifier_mots(FR);
}

// Under C or POSIX glibc ignores the language list; the program's language still shows.
TEST(TextesGtk, SystemeCProgrammeEnArabe) {
    for (const char *systeme : {"C", "POSIX"}) {
        SCOPED_TRACE(systeme);
        g_setenv("LC_ALL", systeme, TRUE);
        g_unsetenv("LANGUAGE");
        ASSERT_TRUE(setlocale(LC_ALL, ""));
        EXPECT_STREQ(g_dgettext("gtk30", "_Yes"), "_Yes");

        i18n_set("ar");
        i18n_catalogue_gtk(i18n_code());
        GtkWidget *q = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                              GTK_BUTTONS_YES_NO, "%s", "?");
        EXPECT_EQ(libelle(q, GTK_RESPONSE_YES), AR.oui);
        EXPECT_EQ(libelle(q, GTK_RESPONSE_NO), AR.non);
        gtk_widget_destroy(q);
    }
}

} // namespace
