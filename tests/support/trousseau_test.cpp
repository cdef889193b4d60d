/*
 * Puts a secret service on the test's session bus in one of two forms: a real gnome-keyring daemon
 * run as a child process, or a bare bus connection that takes the same name and swallows incoming
 * calls. The session bus must be running before either is constructed, and each destructor ends
 * what its constructor started.
 */
#include "support/trousseau_test.h"

#include "support/environnement.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <csignal>

namespace {

constexpr const char *NOM = "org.freedesktop.secrets";

// Runs the main loop until NOM has an owner on the session bus.
bool attendre_nom() {
    // Static because a lambda without captures is what converts to GLib's C callback; reset since
    // the value outlives each call.
    static bool vu;
    vu = false;
    guint veille = g_bus_watch_name(
        G_BUS_TYPE_SESSION, NOM, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection *, const char *, const char *, gpointer) { vu = true; }, nullptr,
        nullptr, nullptr);
    bool ok = attendre([] { return vu; });
    g_bus_unwatch_name(veille);
    return ok;
}

} // namespace

Trousseau::Trousseau() {
    // Its control socket; the keyrings go to the test's data folder.
    std::string run = dossier_test() + "/run";
    g_mkdir_with_parents(run.c_str(), 0700);
    g_autoptr(GSubprocessLauncher) l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_PIPE);
    g_subprocess_launcher_setenv(l, "XDG_RUNTIME_DIR", run.c_str(), TRUE);
    g_autoptr(GError) e = nullptr;
    // --unlock reads the login keyring's password on its input, creating that keyring.
    daemon_ = g_subprocess_launcher_spawn(l, &e, "gnome-keyring-daemon", "--foreground", "--unlock",
                                          "--components=secrets", nullptr);
    if (!daemon_) {
        ADD_FAILURE() << "gnome-keyring-daemon: " << e->message;
        return;
    }
    GOutputStream *entree = g_subprocess_get_stdin_pipe(daemon_);
    g_output_stream_write_all(entree, "mot-de-passe", 12, nullptr, nullptr, nullptr);
    // The end of input finishes the password; the 12 bytes written above leave out the terminating
    // NUL.
    g_output_stream_close(entree, nullptr, nullptr);
    pret_ = attendre_nom();
}

Trousseau::~Trousseau() {
    if (!daemon_) return;
    g_subprocess_send_signal(daemon_, SIGTERM);
    // Waits for the exit, so the daemon no longer runs once the destructor returns.
    g_subprocess_wait(daemon_, nullptr, nullptr);
    g_object_unref(daemon_);
}

std::optional<std::string> Trousseau::jeton() const {
    // Found by its attribute alone, as a keyring manager lists it.
    SecretSchema s{};
    s.name = "me.corvane.pro.Session";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    g_autoptr(GError) e = nullptr;
    char *secret =
        secret_password_lookup_sync(&s, nullptr, &e, "application", "corvane-pro", nullptr);
    // A missing item gives null without an error; the message is only read when the expectation
    // fails, so a null e is not dereferenced.
    EXPECT_FALSE(e) << e->message;
    if (!secret) return std::nullopt;
    std::string r = secret;
    secret_password_free(secret);
    return r;
}

TrousseauMuet::TrousseauMuet() {
    g_autofree char *adresse =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection, not the process's shared one: the filter and the closing touch no
    // other user of the bus.
    connexion_ = g_dbus_connection_new_for_address_sync(
        adresse,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connexion_) return;
    // A call that is dropped gets no answer at all, not even an error.
    g_dbus_connection_add_filter(
        connexion_,
        [](GDBusConnection *, GDBusMessage *m, gboolean entrant, gpointer) -> GDBusMessage * {
            // Replies must pass, or the RequestName call below would never complete. Returning
            // null consumes the message, hence the unref.
            if (entrant && g_dbus_message_get_message_type(m) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
                g_object_unref(m);
                return nullptr;
            }
            return m;
        },
        nullptr, nullptr);
    // Requested after the filter is in place, so no call sent to the name can slip past it.
    g_autoptr(GVariant) r = g_dbus_connection_call_sync(
        connexion_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", NOM, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    // pret() tests this pointer, so a failed request must clear it.
    if (!r) g_clear_object(&connexion_);
}

TrousseauMuet::~TrousseauMuet() {
    if (connexion_) g_dbus_connection_close_sync(connexion_, nullptr, nullptr);
    g_clear_object(&connexion_);
}
