// Start-up as the program runs it: the service address and the language are settled before
// the window exists, and what A owns is released once the window has closed.
#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/environnement.h"
#include "support/service_test.h"
#include "shell/session.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace {

struct Depart {
    const char *nom;
    const char *langue_stockee; // null: no settings file at all
    const char *language;       // the environment's preferred languages
    const char *attendu;        // the interface's language, also sent as X-Locale
    const char *oui;            // GTK's Yes button in that language
};
void PrintTo(const Depart &d, std::ostream *os) {
    *os << d.nom;
}

// What the running program looked like once its first request had been answered.
struct Vu {
    const ServiceTest *service = nullptr;
    bool active = false;
    std::string code;
    GtkTextDirection direction = GTK_TEXT_DIR_NONE;
    std::string oui;               // GTK's own Yes button
    bool action_chantiers = false; // what a notification's click activates
    std::optional<Requete> version;
    // The program's window, null once it has gone.
    GtkWidget *fenetre = nullptr;
};

gboolean observer_puis_fermer(gpointer p) {
    auto *vu = static_cast<Vu *>(p);
    Fenetre *f = fenetre_application();
    if (!f) return G_SOURCE_CONTINUE; // not activated yet
    vu->active = true;
    vu->fenetre = f->fenetre;
    g_object_add_weak_pointer(G_OBJECT(vu->fenetre), reinterpret_cast<gpointer *>(&vu->fenetre));
    vu->code = i18n_code();
    vu->direction = gtk_widget_get_default_direction();
    GtkWidget *q = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_YES_NO, "%s", "?");
    GtkWidget *b = gtk_dialog_get_widget_for_response(GTK_DIALOG(q), GTK_RESPONSE_YES);
    vu->oui = b ? gtk_button_get_label(GTK_BUTTON(b)) : "";
    gtk_widget_destroy(q);
    vu->action_chantiers = g_action_group_has_action(G_ACTION_GROUP(application()), "chantiers");
    if (vu->service->attendre_requetes(1) && attendre([] { return api_reponses_attendues() == 0; }))
        vu->version = vu->service->requete("/version");
    vider_boucle();
    gtk_widget_destroy(f->fenetre);
    return G_SOURCE_REMOVE;
}

class Demarrage : public testing::TestWithParam<Depart> {};

TEST_P(Demarrage, ReglesAvantLaFenetreEtLibereALaFin) {
    const Depart &cas = GetParam();
    ServiceTest service;
    g_setenv("CORVANE_API", service.base_url().c_str(), TRUE);
    g_setenv("LANGUAGE", cas.language, TRUE);
    g_autofree char *dossier = g_build_filename(g_get_user_config_dir(), "corvane-pro", nullptr);
    g_autofree char *fichier = g_build_filename(dossier, "config.ini", nullptr);
    g_unlink(fichier);
    if (cas.langue_stockee) {
        g_mkdir_with_parents(dossier, 0700);
        g_autofree char *texte = g_strdup_printf("[compte]\nlangue=%s\n", cas.langue_stockee);
        ASSERT_TRUE(g_file_set_contents(fichier, texte, -1, nullptr));
    }

    Vu vu;
    vu.service = &service;
    g_idle_add(observer_puis_fermer, &vu);
    // Should the window never come, the application is stopped rather than left running.
    guint garde = g_timeout_add_seconds(
        30,
        [](gpointer) -> gboolean {
            if (application()) g_application_quit(G_APPLICATION(application()));
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    char nom[] = "corvane-pro";
    char *argv[] = {nom, nullptr};
    int status = corvane_main(1, argv);
    g_source_remove(garde);
    g_idle_remove_by_data(&vu);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(vu.active);
    EXPECT_EQ(vu.code, cas.attendu);
    EXPECT_EQ(vu.oui, cas.oui);
    EXPECT_EQ(vu.direction, std::string(cas.attendu) == "ar" ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    EXPECT_TRUE(vu.action_chantiers);
    ASSERT_TRUE(vu.version);
    EXPECT_STREQ(header(*vu.version, "X-Locale"), cas.attendu);
    EXPECT_EQ(header(*vu.version, "Authorization"), nullptr);
    EXPECT_EQ(service.requetes().size(), 1u);

    EXPECT_EQ(application(), nullptr);
    // The window has gone, and its record with it (the sanitizer sees what it held).
    EXPECT_EQ(vu.fenetre, nullptr);
    // The settings file is no longer the program's.
    g_autofree char *langue = config_lire("langue");
    EXPECT_EQ(langue, nullptr);
    EXPECT_FALSE(api_global_actif());
    // Start-up only reads the settings: a detected language is not written back.
    EXPECT_EQ(g_file_test(fichier, G_FILE_TEST_EXISTS), cas.langue_stockee != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Reglages, Demarrage,
    testing::Values(Depart{"Stockee", "tr", "de_DE:es_ES:C", "tr", "_Evet"},
                    Depart{"StockeeArabe", "ar", "en_GB", "ar", "_نعم"},
                    // An unknown stored code means French, not the environment's language.
                    Depart{"StockeeInconnue", "xx", "es_ES", "fr", "_Oui"},
                    Depart{"Detectee", nullptr, "de_DE:es_ES:C", "es", "_Sí"},
                    Depart{"Aucune", nullptr, "C", "fr", "_Oui"}),
    [](const testing::TestParamInfo<Depart> &i) { return i.param.nom; });

} // namespace
