/*
 * Exports an accessibility status object on the session bus and lets a test switch it. Until the
 * name is obtained a call goes through the setup; after that it only updates the shared flag and
 * signals the change.
 */
#include <gio/gio.h>

#include "support/assistance_test.h"

namespace {

constexpr const char *INTERFACE = R"(<node>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>)";

bool g_lecteur;

GVariant *lire(GDBusConnection *, const char *, const char *, const char *, const char *, GError **,
               gpointer) {
    // The property name is ignored: both properties read the same flag.
    return g_variant_new_boolean(g_lecteur);
}

GDBusConnection *bus_serveur() {
    static GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

} // namespace

bool assistance_annoncer(bool lecteur) {
    static bool demarre = false;
    GDBusConnection *bus = bus_serveur();
    if (!bus) return false;
    if (demarre) {
        // A repeated value emits nothing, so followers hear only real changes.
        if (lecteur == g_lecteur) return true;
        g_lecteur = lecteur;
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&b, "{sv}", "IsEnabled", g_variant_new_boolean(lecteur));
        g_variant_builder_add(&b, "{sv}", "ScreenReaderEnabled", g_variant_new_boolean(lecteur));
        g_dbus_connection_emit_signal(
            bus, nullptr, "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new("(sa{sv}as)", "org.a11y.Status", &b, nullptr), nullptr);
        return true;
    }
    // Set before the object is exported, so the first read already gets the requested value.
    g_lecteur = lecteur;
    static GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(INTERFACE, nullptr);
    static const GDBusInterfaceVTable vtable = {nullptr, lire, nullptr, {}};
    // Exported before the name is requested: a client that reacts to the name appearing finds the
    // object in place.
    g_dbus_connection_register_object(bus, "/org/a11y/bus", info->interfaces[0], &vtable, nullptr,
                                      nullptr, nullptr);
    // DO_NOT_QUEUE; 1 means we are the primary owner.
    [[maybe_unused]] g_autoptr(GVariant) r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.a11y.Bus", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, nullptr);
    guint32 statut = 0;
    if (r) g_variant_get(r, "(u)", &statut);
    // With DO_NOT_QUEUE, a name held by another connection gives 3, so this stays false.
    demarre = statut == 1;
    return demarre;
}
