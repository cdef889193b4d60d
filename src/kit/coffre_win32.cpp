#include "kit/coffre.h"

#include <gio/gio.h>

// GLib's network headers want winsock2.h before windows.h.
#include <winsock2.h>
#include <windows.h>
#include <wincred.h>

#include <string>

// A generic credential of the user, kept on this machine only (never with a roaming
// profile). The Credential Manager answers locally, but on a worker all the same: one
// thread, so that the calls run in the order made, their answers coming back in that order.

namespace {

constexpr wchar_t CIBLE[] = L"me.corvane.pro";

enum class Genre { lire, ecrire, effacer };

struct Appel {
    Genre genre;
    std::string secret;
    CoffreFini fini;
    gpointer data;
    Coffre etat = Coffre::muet;
};

GThreadPool *g_fil;
int g_en_cours;

Coffre lire(std::string &secret) {
    PCREDENTIALW c = nullptr;
    if (!CredReadW(CIBLE, CRED_TYPE_GENERIC, 0, &c))
        return GetLastError() == ERROR_NOT_FOUND ? Coffre::vide : Coffre::muet;
    secret.assign(reinterpret_cast<const char *>(c->CredentialBlob), c->CredentialBlobSize);
    CredFree(c);
    return Coffre::fait;
}

Coffre ecrire(const std::string &secret) {
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = const_cast<wchar_t *>(CIBLE);
    c.UserName = const_cast<wchar_t *>(L"Corvane.me Pro");
    c.CredentialBlobSize = static_cast<DWORD>(secret.size());
    c.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char *>(secret.data()));
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&c, 0) ? Coffre::fait : Coffre::muet;
}

Coffre effacer() {
    if (CredDeleteW(CIBLE, CRED_TYPE_GENERIC, 0)) return Coffre::fait;
    return GetLastError() == ERROR_NOT_FOUND ? Coffre::vide : Coffre::muet;
}

gboolean repondre(gpointer p) {
    auto *a = static_cast<Appel *>(p);
    g_en_cours--;
    if (a->fini)
        a->fini(a->etat,
                a->etat == Coffre::fait && a->genre == Genre::lire ? a->secret.c_str() : nullptr,
                a->data);
    delete a;
    return G_SOURCE_REMOVE;
}

void executer(gpointer p, gpointer) {
    auto *a = static_cast<Appel *>(p);
    switch (a->genre) {
    case Genre::lire:
        a->etat = lire(a->secret);
        break;
    case Genre::ecrire:
        a->etat = ecrire(a->secret);
        break;
    case Genre::effacer:
        a->etat = effacer();
        break;
    }
    // Idle sources of one priority run in the order they were added.
    g_idle_add(repondre, a);
}

void ajouter(Appel *a) {
    if (!g_fil) g_fil = g_thread_pool_new(executer, nullptr, 1, FALSE, nullptr);
    g_en_cours++;
    g_thread_pool_push(g_fil, a, nullptr);
}

} // namespace

void coffre_lire(CoffreFini fini, gpointer data) {
    ajouter(new Appel{Genre::lire, {}, fini, data});
}

void coffre_ecrire(const char *secret, CoffreFini fini, gpointer data) {
    ajouter(new Appel{Genre::ecrire, secret ? secret : "", fini, data});
}

void coffre_effacer(CoffreFini fini, gpointer data) {
    ajouter(new Appel{Genre::effacer, {}, fini, data});
}

int coffre_en_cours() {
    return g_en_cours;
}
