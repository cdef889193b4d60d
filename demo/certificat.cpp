// The demo's TLS certificate: self-signed for 127.0.0.1 and localhost, made once per
// state folder so that a client keeps trusting the same CA file across restarts.
#include "demo.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

// These let g_autoptr release the OpenSSL objects and files on every return path, early failures
// included.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(EVP_PKEY, EVP_PKEY_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(X509, X509_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(X509_EXTENSION, X509_EXTENSION_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(BIGNUM, BN_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(FILE, fclose)

namespace {

constexpr long DUREE = 10L * 365 * 24 * 3600; // ten years

// Takes the oldest error off OpenSSL's queue for this thread; when the queue is empty, the message
// is quoi alone.
std::string erreur_openssl(const char *quoi) {
    char detail[256] = "";
    if (unsigned long e = ERR_get_error()) ERR_error_string_n(e, detail, sizeof detail);
    return std::string(quoi) + (detail[0] ? std::string(": ") + detail : "");
}

// A pair that still works for 127.0.0.1 is kept; anything else is made again.
bool utilisable(const std::string &certificat, const std::string &cle) {
    g_autoptr(FILE) fc = g_fopen(certificat.c_str(), "r");
    g_autoptr(FILE) fk = g_fopen(cle.c_str(), "r");
    if (!fc || !fk) return false;
    g_autoptr(X509) x = PEM_read_X509(fc, nullptr, nullptr, nullptr);
    g_autoptr(EVP_PKEY) k = PEM_read_PrivateKey(fk, nullptr, nullptr, nullptr);
    // The key must match the certificate, the end date must lie ahead, and both names must be
    // covered. A date that can't be read compares as 0 and so counts as unusable.
    bool ok = x && k && X509_check_private_key(x, k) == 1 &&
              X509_cmp_current_time(X509_get0_notAfter(x)) > 0 &&
              X509_check_ip_asc(x, "127.0.0.1", 0) == 1 &&
              X509_check_host(x, "localhost", 0, 0, nullptr) == 1;
    // Failed reads and checks leave entries in the queue, which erreur_openssl would later report
    // in place of the real cause.
    ERR_clear_error();
    return ok;
}

// The certificate is given as both issuer and subject, because it signs itself. X509_add_ext
// stores a copy, so ext is still released here.
bool ajouter_extension(X509 *x, int nid, const char *valeur) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    g_autoptr(X509_EXTENSION) ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valeur);
    return ext && X509_add_ext(x, ext, -1) == 1;
}

// Written beside the target and renamed over it, so a reader never sees half a file.
bool ecrire(const std::string &chemin, int mode, bool (*remplir)(FILE *, void *), void *quoi,
            std::string &erreur) {
    std::string provisoire = chemin + ".new";
    int fd = g_open(provisoire.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) {
        erreur = "cannot write " + provisoire + ": " + g_strerror(errno);
        return false;
    }
    FILE *f = fdopen(fd, "w");
    bool ok = f && remplir(f, quoi);
    // fclose is called first, so the file is closed even after a failed write, and its result
    // counts because buffered data may reach the disk only then. If fdopen failed, the descriptor
    // is still ours to close.
    if (f)
        ok = fclose(f) == 0 && ok;
    else
        close(fd);
    if (!ok || g_rename(provisoire.c_str(), chemin.c_str()) != 0) {
        erreur = erreur_openssl(("cannot write " + chemin).c_str());
        g_remove(provisoire.c_str());
        return false;
    }
    return true;
}

} // namespace

// Both paths are filled in before anything can fail; erreur is set only when the result is false.
bool demo_certificat(const std::string &dossier, std::string &certificat, std::string &cle,
                     std::string &erreur) {
    g_autofree char *c = g_build_filename(dossier.c_str(), "demo-ca.pem", nullptr);
    g_autofree char *k = g_build_filename(dossier.c_str(), "demo-key.pem", nullptr);
    certificat = c;
    cle = k;
    if (utilisable(certificat, cle)) return true;
    if (g_mkdir_with_parents(dossier.c_str(), 0700) != 0) {
        erreur = "cannot create " + dossier + ": " + g_strerror(errno);
        return false;
    }

    g_autoptr(EVP_PKEY) pkey = EVP_EC_gen("P-256");
    g_autoptr(X509) x = X509_new();
    g_autoptr(BIGNUM) serie = BN_new();
    if (!pkey || !x || !serie) {
        erreur = erreur_openssl("cannot make a key");
        return false;
    }
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    // A random serial number tells a new certificate from the one it replaces, which has the same
    // issuer name.
    BN_rand(serie, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serie, X509_get_serialNumber(x));
    // Starts an hour in the past, so a client whose clock is slightly behind doesn't reject it as
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), DUREE);
    // Has to precede the extensions, since the "hash" key identifier is computed from this public
    // key.
    X509_set_pubkey(x, pkey);
    // Points inside x and is not to be freed. The issuer is set from it once both entries are in,
    // so the two names are identical.
    X509_NAME *nom = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nom, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("Corvane demo service"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, nom);
    // It is its own CA: clients are handed this very file to trust.
    bool ok = ajouter_extension(x, NID_basic_constraints, "critical,CA:TRUE") &&
              ajouter_extension(x, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
              ajouter_extension(x, NID_ext_key_usage, "serverAuth") &&
              ajouter_extension(x, NID_subject_key_identifier, "hash") &&
              ajouter_extension(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
              X509_sign(x, pkey, EVP_sha256()) > 0;
    if (!ok) {
        erreur = erreur_openssl("cannot make the certificate");
        return false;
    }

    // Neither lambda captures anything, which lets them convert to the function pointer that
    // ecrire takes.
    auto cle_pem = [](FILE *f, void *p) {
        return PEM_write_PrivateKey(f, static_cast<EVP_PKEY *>(p), nullptr, nullptr, 0, nullptr,
                                    nullptr) == 1;
    };
    auto cert_pem = [](FILE *f, void *p) { return PEM_write_X509(f, static_cast<X509 *>(p)) == 1; };
    // The certificate is written only if the key was. Should the second write fail, the new key no
    // longer matches an old certificate, and utilisable has the pair made again at the next start.
    return ecrire(cle, 0600, cle_pem, pkey, erreur) &&
           ecrire(certificat, 0644, cert_pem, x, erreur);
}
