#include "shell/mise_a_jour.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/lien.h"
#include "shell/toast.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// One "%d" as sscanf reads it (blanks, a sign, digits), saturated instead of overflowing.
bool nombre_lire(const char *&p, long long &n) {
    while (g_ascii_isspace(*p))
        p++;
    bool negatif = *p == '-';
    if (*p == '+' || *p == '-') p++;
    if (!g_ascii_isdigit(*p)) return false;
    long long v = 0;
    for (; g_ascii_isdigit(*p); p++)
        v = std::min<long long>(v * 10 + (*p - '0'), INT_MAX);
    n = negatif ? -v : v;
    return true;
}

// Only web addresses go to the desktop's URI handler, and none that a blank or a control
// character could split into something else on its way there.
bool adresse_web(const char *uri) {
    for (const char *p = uri; *p; p++)
        if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7f) return false;
    g_autofree char *schema = g_uri_parse_scheme(uri);
    return schema &&
           (g_ascii_strcasecmp(schema, "http") == 0 || g_ascii_strcasecmp(schema, "https") == 0) &&
           g_uri_is_valid(uri, G_URI_FLAGS_NONE, nullptr);
}

// Real versions are a few short numbers ("2.1.0", "2.1.0-rc.1"); anything past these
// bounds is no version, so it is never newer and never costs more than a glance.
constexpr size_t VERSION_MAX = 64;
constexpr int VERSION_PARTIES_MAX = 8;

bool version_plausible(const char *texte) {
    size_t n = strnlen(texte, VERSION_MAX + 1);
    return n <= VERSION_MAX && std::count(texte, texte + n, '.') < VERSION_PARTIES_MAX;
}

} // namespace

void version_lire(const char *texte, long long v[3]) {
    v[0] = v[1] = v[2] = 0;
    const char *p = texte ? texte : "";
    for (int i = 0; i < 3; i++) {
        if (i > 0) {
            if (*p != '.') return;
            p++;
        }
        if (!nombre_lire(p, v[i])) return;
    }
}

void version_recue(Resultat<Annonce> *response, gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    const Annonce *a = response->issue == Issue::reussite ? &response->valeur : nullptr;
    const char *version = a ? texte_c(a->version) : nullptr;
    if (!version || !version_plausible(version)) return;

    long long recue[3], locale[3];
    version_lire(version, recue);
    version_lire(CORVANE_VERSION, locale);
    int i = 0;
    while (i < 3 && recue[i] == locale[i])
        i++;
    if (i == 3 || recue[i] < locale[i]) return;

    const char *windows = texte_c(a->windows);
    g_free(f.maj_url);
    f.maj_url = windows && adresse_web(windows) ? g_strdup(windows)
                                                : g_strconcat(SITE_WEB, "/logiciel", nullptr);
    const char *notes = texte_c(a->notes);
    g_free(f.maj_version);
    f.maj_version = g_strdup(version);
    g_free(f.maj_notes);
    f.maj_notes = g_strdup(notes ? notes : "");
    bandeau_remplir(f);
    bandeau_reveler(f);
}

void bandeau_remplir(Fenetre &f) {
    if (!f.bandeau_texte || !f.maj_version) return;
    g_autofree char *version = i18n_suivi(T("Nouvelle version disponible :"), f.maj_version);
    g_autofree char *notes = i18n_isoler(f.maj_notes);
    g_autofree char *texte = g_strdup_printf("%s — %s", version, notes);
    label_texte(f.bandeau_texte, texte);
}

void bandeau_reveler(Fenetre &f) {
    if (!f.bandeau) return;
    gtk_widget_show(gtk_bin_get_child(GTK_BIN(f.bandeau)));
    gtk_revealer_set_reveal_child(GTK_REVEALER(f.bandeau), TRUE);
}

void on_telecharger(GtkWidget *depuis) {
    Fenetre *f = fenetre_de(depuis);
    if (f && f->maj_url) ouvrir_uri(depuis, f->maj_url);
}

void on_fermer_bandeau(GtkWidget *depuis) {
    Fenetre *f = fenetre_de(depuis);
    if (f && f->bandeau) gtk_revealer_set_reveal_child(GTK_REVEALER(f->bandeau), FALSE);
}
