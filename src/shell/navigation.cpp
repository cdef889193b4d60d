#include "shell/navigation.h"

#include "api/api.h"
#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/pages.h"
#include "shell/etat.h"
#include "shell/session.h"

#include <cstring>

namespace {

struct Titres {
    const char *page;
    const char *titre;
    const char *sous_titre;
};

constexpr Titres TITRES[] = {
    {"offres", "Appels d’offres", "Projets qualifiés par votre conseiller, dans votre zone."},
    {"devis", "Mes devis", "Suivez la validation de vos devis et le choix des clients."},
    {nullptr, "Chantiers signés", "Les coordonnées du client apparaissent dès la signature."},
};

constexpr const char *CHEMINS[3] = {"/offres", "/devis", "/chantiers"};
constexpr ApiCallback RAPPELS[3] = {offres_recues, devis_recus, chantiers_recus};

} // namespace

void aller_page(const char *page) {
    if (page != A.page) {
        g_free(A.page);
        A.page = g_strdup(page);
    }
    if (!A.pile_pages) return;
    gtk_stack_set_visible_child_name(GTK_STACK(A.pile_pages), A.page);
    for (int i = 0; i < 3; i++) {
        if (!A.nav[i]) continue;
        GtkStyleContext *ctx = gtk_widget_get_style_context(A.nav[i]);
        if (strcmp(PAGES[i], A.page) == 0)
            gtk_style_context_add_class(ctx, "actif");
        else
            gtk_style_context_remove_class(ctx, "actif");
    }
    const Titres *t = &TITRES[2];
    for (const Titres &c : TITRES)
        if (c.page && strcmp(c.page, A.page) == 0) {
            t = &c;
            break;
        }
    if (A.titre_page) gtk_label_set_text(GTK_LABEL(A.titre_page), T(t->titre));
    if (A.sous_titre) gtk_label_set_text(GTK_LABEL(A.sous_titre), T(t->sous_titre));
}

void on_nav(GtkButton *, gpointer data) {
    aller_page(static_cast<const char *>(data));
}

void rafraichir() {
    if (!api_get_token() || !A.connecte) return;
    gpointer tag = generation_tag();
    for (int i = 0; i < 3; i++) {
        occupe(TRUE);
        api_get_async(CHEMINS[i], RAPPELS[i], tag);
    }
}

gboolean tic(gpointer) {
    rafraichir();
    return G_SOURCE_CONTINUE;
}

void on_actualiser() {
    rafraichir();
}

gboolean on_focus(GtkWidget *window, GdkEvent *, gpointer) {
    gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
    return FALSE;
}

void occupe(gboolean on) {
    A.occupations += on ? 1 : -1;
    if (A.occupations < 0) A.occupations = 0;
    if (!A.spinner) return;
    if (A.occupations > 0)
        gtk_spinner_start(GTK_SPINNER(A.spinner));
    else
        gtk_spinner_stop(GTK_SPINNER(A.spinner));
    gtk_widget_set_visible(A.spinner, A.occupations > 0);
}

gpointer generation_tag() {
    return GINT_TO_POINTER(A.generation);
}

bool reponse_perimee(gpointer tag) {
    return static_cast<gint32>(GPOINTER_TO_INT(tag)) != A.generation;
}

bool liste_recue(Response *resp, gpointer tag) {
    occupe(FALSE);
    if (reponse_perimee(tag)) return false;
    if (resp->status == 401) {
        session_expiree();
        return false;
    }
    return true;
}
