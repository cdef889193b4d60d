#include "kit/coffre.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <deque>
#include <string>

// One call at a time reaches the Secret Service: libsecret's calls take several round trips
// each, and a removal overtaking the write before it would leave the secret behind. Before
// its first call the service must answer (open a session) within DELAI_S, or the store
// counts as mute for that call: none on the bus answers at once, one that hangs within that
// time. Once it has answered, a call waits as long as it takes, since it may be waiting for
// the user: a prompt to unlock the keyring or to create one.

namespace {

constexpr guint DELAI_S = 3;

enum class Genre { lire, ecrire, effacer };

struct Appel {
    Genre genre;
    std::string secret;
    CoffreFini fini;
    gpointer data;
};

std::deque<Appel> g_file;
bool g_actif;
GCancellable *g_annulation;
guint g_delai;
SecretService *g_service;

const SecretSchema *schema() {
    static const SecretSchema s = [] {
        SecretSchema s{};
        s.name = "me.corvane.pro.Session";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &s;
}

constexpr const char *ATTRIBUT = "application";
constexpr const char *VALEUR = "corvane-pro";

void commencer();

void finir(Coffre etat, const char *secret) {
    if (g_delai) g_source_remove(g_delai);
    g_delai = 0;
    g_clear_object(&g_annulation);
    Appel a = std::move(g_file.front());
    g_file.pop_front();
    g_actif = false;
    if (a.fini) a.fini(etat, secret, a.data);
    commencer();
}

void lu(GObject *, GAsyncResult *res, gpointer) {
    g_autoptr(GError) e = nullptr;
    char *secret = secret_password_lookup_finish(res, &e);
    finir(e ? Coffre::muet : secret ? Coffre::fait : Coffre::vide, secret);
    secret_password_free(secret);
}

void ecrit(GObject *, GAsyncResult *res, gpointer) {
    g_autoptr(GError) e = nullptr;
    finir(secret_password_store_finish(res, &e) ? Coffre::fait : Coffre::muet, nullptr);
}

void efface(GObject *, GAsyncResult *res, gpointer) {
    g_autoptr(GError) e = nullptr;
    // False without an error: there was nothing to remove.
    bool retire = secret_password_clear_finish(res, &e);
    finir(e ? Coffre::muet : retire ? Coffre::fait : Coffre::vide, nullptr);
}

void executer() {
    const Appel &a = g_file.front();
    switch (a.genre) {
    case Genre::lire:
        secret_password_lookup(schema(), g_annulation, lu, nullptr, ATTRIBUT, VALEUR, nullptr);
        break;
    case Genre::ecrire:
        secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, "Corvane.me Pro",
                              a.secret.c_str(), g_annulation, ecrit, nullptr, ATTRIBUT, VALEUR,
                              nullptr);
        break;
    case Genre::effacer:
        secret_password_clear(schema(), g_annulation, efface, nullptr, ATTRIBUT, VALEUR, nullptr);
        break;
    }
}

void service_obtenu(GObject *, GAsyncResult *res, gpointer) {
    if (g_delai) g_source_remove(g_delai);
    g_delai = 0;
    g_autoptr(GError) e = nullptr;
    g_service = secret_service_get_finish(res, &e);
    if (!g_service) {
        finir(Coffre::muet, nullptr);
        return;
    }
    executer();
}

void commencer() {
    if (g_actif || g_file.empty()) return;
    g_actif = true;
    g_annulation = g_cancellable_new();
    if (g_service) {
        executer();
        return;
    }
    g_delai = g_timeout_add_seconds(
        DELAI_S,
        [](gpointer) -> gboolean {
            g_delai = 0;
            g_cancellable_cancel(g_annulation);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, g_annulation, service_obtenu, nullptr);
}

void ajouter(Appel a) {
    g_file.push_back(std::move(a));
    commencer();
}

} // namespace

void coffre_lire(CoffreFini fini, gpointer data) {
    ajouter({Genre::lire, {}, fini, data});
}

void coffre_ecrire(const char *secret, CoffreFini fini, gpointer data) {
    ajouter({Genre::ecrire, secret ? secret : "", fini, data});
}

void coffre_effacer(CoffreFini fini, gpointer data) {
    ajouter({Genre::effacer, {}, fini, data});
}

int coffre_en_cours() {
    return static_cast<int>(g_file.size());
}
