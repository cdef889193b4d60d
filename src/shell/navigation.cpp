#include "shell/navigation.h"

#include "i18n/i18n.h"
#include "shell/etat.h"
#include "shell/toast.h"

#include <cstring>
#include <iterator>

namespace {

const Page &page_de(const char *cle) {
    for (const Page &p : PAGES)
        if (strcmp(p.cle, cle) == 0) return p;
    return PAGES[std::size(PAGES) - 1];
}

} // namespace

void aller_page(const char *page) {
    // A page left for another, not the first one shown.
    const bool autre = A.page && strcmp(A.page, page) != 0;
    if (page != A.page) {
        g_free(A.page);
        A.page = g_strdup(page);
    }
    if (!A.pile_pages) return;
    gtk_stack_set_visible_child_name(GTK_STACK(A.pile_pages), A.page);
    for (const Page &q : PAGES) {
        if (!q.etat->vue.nav) continue;
        GtkStyleContext *ctx = gtk_widget_get_style_context(q.etat->vue.nav);
        if (strcmp(q.cle, A.page) == 0)
            gtk_style_context_add_class(ctx, "actif");
        else
            gtk_style_context_remove_class(ctx, "actif");
    }
    const Page &p = page_de(A.page);
    if (A.titre_page) gtk_label_set_text(GTK_LABEL(A.titre_page), T(p.titre));
    if (A.sous_titre) gtk_label_set_text(GTK_LABEL(A.sous_titre), T(p.sous_titre));
    // Said where the page shows: a screen reader hears which page it is on.
    if (autre) annonce(T(p.titre));
}

void on_nav(GtkButton *, gpointer data) {
    aller_page(static_cast<const char *>(data));
}

gboolean on_focus(GtkWidget *window, GdkEvent *, gpointer) {
    gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
    return FALSE;
}
