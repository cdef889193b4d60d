// Test entry: each test process gets its own config and data folders and its own
// session bus, and GLib warnings fail the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

#include "api/api.h"
#include "support/environnement.h"

int main(int argc, char **argv) {
    bool liste = false;
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--gtest_list_tests") == 0) liste = true;
    testing::InitGoogleTest(&argc, argv);
    if (liste) return RUN_ALL_TESTS();

    // Proves that the tests wait for answers rather than for the transfers behind them.
    if (const char *pause = getenv("CORVANE_TEST_DELIVERY_PAUSE_MS"))
        api_pause_livraison_tests(atoi(pause));
    environnement_preparer();
    g_log_set_always_fatal(
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_FATAL_MASK));
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "no display: run the tests under Xvfb\n");
        return 1;
    }
    int rc = RUN_ALL_TESTS();
    environnement_liberer();
    return rc;
}
