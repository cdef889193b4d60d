// The program itself, its window closed while a request hangs on a service that never
// answers: it exits at once rather than waiting for the transfer.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <string>

#include "support/environnement.h"
#include "support/service_test.h"

TEST(Fermeture, FenetreFermeePendantUneRequeteSansReponse) {
    ServiceTest service;
    service.repondre("GET", "/version", json(200, R"({"version":"2.0.0"})"));
    Reponse jamais = json(200, R"({"raison_sociale":"Toitures Durand"})");
    jamais.retenir = true;
    service.repondre("GET", "/me", jamais);

    // A stored session, so that the program resumes it with GET "/me" at start.
    const std::string config = dossier_test() + "/programme";
    ASSERT_EQ(g_mkdir_with_parents((config + "/corvane-pro").c_str(), 0700), 0);
    ASSERT_TRUE(g_file_set_contents((config + "/corvane-pro/config.ini").c_str(),
                                    "[compte]\ntoken=jeton\n", -1, nullptr));
    g_auto(GStrv) env = g_get_environ();
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", config.c_str(), TRUE);
    env = g_environ_setenv(env, "CORVANE_API", service.base_url().c_str(), TRUE);
    const char *argv[] = {CORVANE_PROGRAMME, nullptr};
    GPid pid = 0;
    g_autoptr(GError) erreur = nullptr;
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char **>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD,
                              nullptr, nullptr, &pid, &erreur))
        << erreur->message;
    struct Fin {
        bool vue = false;
        int statut = -1;
        gint64 quand = 0;
    } fin;
    g_child_watch_add(
        pid,
        [](GPid p, int statut, gpointer f) {
            auto *fin = static_cast<Fin *>(f);
            *fin = {true, statut, g_get_monotonic_time()};
            g_spawn_close_pid(p);
        },
        &fin);
    ASSERT_TRUE(service.attendre_retenues(1));

    // Ctrl+Q's action, through the application's bus name: it closes the window.
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus);
    const gint64 fermee = g_get_monotonic_time();
    g_autoptr(GVariant) r = g_dbus_connection_call_sync(
        bus, "me.corvane.pro", "/me/corvane/pro", "org.gtk.Actions", "Activate",
        g_variant_new("(s@av@a{sv})", "quitter",
                      g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &erreur);
    ASSERT_TRUE(r) << erreur->message;

    ASSERT_TRUE(attendre([&] { return fin.vue; }));
    EXPECT_TRUE(g_spawn_check_wait_status(fin.statut, nullptr));
    // The answer is still held: the exit did not wait for the transfer (90 s at most).
    EXPECT_EQ(service.retenues(), 1u);
    RecordProperty("sortie_ms", std::to_string((fin.quand - fermee) / 1000));
    service.relacher();
}
