/*
 * Keeps one yes-or-no answer, read from two properties of a D-Bus proxy, and passes its changes on
 * to registered listeners. The first registration starts the asynchronous creation of the proxy;
 * its arrival and each later property change lead to the same rereading.
 */
#include "kit/assistance.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

namespace {

GDBusProxy *g_statut;
bool g_active;
struct Suivant {
    unsigned id;
    void (*f)(bool, void *);
    void *data;
};
std::vector<Suivant> g_suivants;
unsigned g_dernier;

bool vrai(const char *propriete) {
    // Null when the proxy has no cached value, which counts as false; the type is checked because
    // g_variant_get_boolean accepts booleans only.
    g_autoptr(GVariant) v = g_dbus_proxy_get_cached_property(g_statut, propriete);
    return v && g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v);
}

void relire() {
    bool active = g_statut && (vrai("IsEnabled") || vrai("ScreenReaderEnabled"));
    if (active == g_active) return;
    g_active = active;
    // A listener may stop listening, or another start, as it hears.
    const std::vector<Suivant> suivants = g_suivants;
    for (const Suivant &s : suivants)
        if (std::any_of(g_suivants.begin(), g_suivants.end(),
                        [&](const Suivant &x) { return x.id == s.id; }))
            s.f(active, s.data);
}

void on_proprietes(GDBusProxy *, GVariant *, GStrv, gpointer) {
    relire();
}

void on_pret(GObject *, GAsyncResult *res, gpointer) {
    g_statut = g_dbus_proxy_new_for_bus_finish(res, nullptr);
    if (!g_statut) return;
    g_signal_connect(g_statut, "g-properties-changed", G_CALLBACK(on_proprietes), nullptr);
    // Properties loaded with the proxy emit no change signal, so the first answer must be read
    // here.
    relire();
}

} // namespace

bool assistance_active() {
    return g_active;
}

void assistance_oublier(unsigned suivi) {
    std::erase_if(g_suivants, [suivi](const Suivant &s) { return s.id == suivi; });
}

unsigned assistance_suivre(void (*f)(bool active, void *data), void *data) {
    static bool demande;
    const unsigned id = ++g_dernier;
    g_suivants.push_back({id, f, data});
    // A later listener is not told the current state: it hears the next change only, and reads
    // assistance_active for the present.
    if (demande) return id;
    demande = true;
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr,
                             "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", nullptr, on_pret,
                             nullptr);
    return id;
}
