/*
 * Plays the notification service inside the test process: it claims the service's bus name,
 * answers its methods through appel and keeps what Notify sends in g_recues. That list only grows,
 * and a notification's place in it gives its id, which notifications_cliquer relies on to send a
 * click back. Calls reach appel through the main loop of the thread that registered it, so a test
 * must run that loop before it looks at the list.
 */
#include <gio/gio.h>

#include "support/environnement.h"
#include "support/notifications_test.h"

namespace {

// GDBus checks incoming calls against this description: a method absent from it, or arguments of
// another signature, get an error before appel runs.
constexpr const char *INTERFACE = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

std::vector<NotificationRecue> g_recues;

void appel(GDBusConnection *, const char *, const char *, const char *, const char *methode,
           GVariant *params, GDBusMethodInvocation *invocation, gpointer) {
    if (g_strcmp0(methode, "Notify") == 0) {
        const char *app, *icone, *titre, *corps;
        guint32 remplace;
        gint32 delai;
        g_autoptr(GVariant) actions = nullptr, indices = nullptr;
        // The & strings point into params and must not be freed, while the two @ values are new
        // references that g_autoptr releases. NotificationRecue copies the strings, since params
        // does not outlive the call.
        g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &remplace, &icone, &titre, &corps,
                      &actions, &indices, &delai);
        NotificationRecue n{app, remplace, titre, corps, {}, {}};
        // Just the array is freed here; its strings still belong to actions.
        g_autofree const char **cles = g_variant_get_strv(actions, nullptr);
        for (const char **a = cles; a && *a; a++)
            n.actions.emplace_back(*a);
        GVariantIter it;
        const char *cle;
        GVariant *valeur;
        g_variant_iter_init(&it, indices);
        // g_variant_iter_next gives a new reference to valeur at each turn, hence the unref below.
        // Hints that are not strings are dropped.
        while (g_variant_iter_next(&it, "{&sv}", &cle, &valeur)) {
            if (g_variant_is_of_type(valeur, G_VARIANT_TYPE_STRING))
                n.indices[cle] = g_variant_get_string(valeur, nullptr);
            g_variant_unref(valeur);
        }
        g_recues.push_back(n);
        // The id is the size after the append: the first notification gets 1, the third gets 3.
        // One that replaces another also gets a new entry and a new id; remplace keeps the id it
        // named.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u)", guint32(g_recues.size())));
    } else if (g_strcmp0(methode, "GetCapabilities") == 0) {
        const char *caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(methode, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "essai", "corvane", "1", "1.2"));
    } else {
        // CloseNotification ends here: a null value sends an empty reply, and the entry stays in
        // g_recues.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// Kept for the whole process: the name goes when the connection does.
GDBusConnection *bus_serveur() {
    static GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

} // namespace

bool notifications_demarrer() {
    static bool demarre = false;
    if (demarre) return true;
    GDBusConnection *bus = bus_serveur();
    if (!bus) return false;
    static GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(INTERFACE, nullptr);
    static const GDBusInterfaceVTable vtable = {appel, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so that it can already answer once
    // the name is owned.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                      &vtable, nullptr, nullptr, nullptr);
    // DO_NOT_QUEUE; 1 means we are the primary owner.
    [[maybe_unused]] g_autoptr(GVariant) r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 statut = 0;
    if (r) g_variant_get(r, "(u)", &statut);
    // A failed request leaves statut at 0 and so counts as a name not owned.
    demarre = statut == 1;
    return demarre;
}

const std::vector<NotificationRecue> &notifications_recues() {
    return g_recues;
}

void notifications_reponses_lues() {
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    // Messages on one connection keep their order: this reply comes after the earlier ones.
    [[maybe_unused]] g_autoptr(GVariant) r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
        nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // The replies have reached the process by now, but their callbacks run from the main loop.
    vider_boucle();
}

// i must be below the size of the list, which is not checked here. The null destination broadcasts
// the signal to its subscribers.
void notifications_cliquer(size_t i) {
    // The ids the server hands out are the notifications' ranks from 1.
    g_dbus_connection_emit_signal(bus_serveur(), nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", guint32(i + 1), "default"), nullptr);
}
