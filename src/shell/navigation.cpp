/*
 * Switches the main screen between the entries of PAGES. The current key is kept in f.page, and
 * the stack, the navigation buttons' "actif" class and the header's titles are all set from it.
 * Clicks arrive through on_nav; the other functions bring the window forward and clear its urgency
 * hint on focus.
 */
#include "shell/navigation.h"

#include "i18n/i18n.h"
#include "shell/corvane_window.h"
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

void aller_page(Fenetre &f, const char *page) {
    // A page left for another, not the first one shown.
    const bool autre = f.page && strcmp(f.page, page) != 0;
    // Compares pointers, not text: a caller may pass f.page itself, and freeing it here would
    // leave page dangling before the copy.
    if (page != f.page) {
        g_free(f.page);
        f.page = g_strdup(page);
    }
    // The key is already stored, so a call made without a stack still changes f.page.
    if (!f.pile_pages) return;
    gtk_stack_set_visible_child_name(GTK_STACK(f.pile_pages), f.page);
    for (const Page &q : PAGES) {
        GtkWidget *nav = etat_page(f, q).vue.nav;
        if (!nav) continue;
        GtkStyleContext *ctx = gtk_widget_get_style_context(nav);
        if (strcmp(q.cle, f.page) == 0)
            gtk_style_context_add_class(ctx, "actif");
        else
            gtk_style_context_remove_class(ctx, "actif");
    }
    const Page &p = page_de(f.page);
    if (f.titre_page) gtk_label_set_text(GTK_LABEL(f.titre_page), T(p.titre));
    if (f.sous_titre) gtk_label_set_text(GTK_LABEL(f.sous_titre), T(p.sous_titre));
    // Said where the page shows: a screen reader hears which page it is on.
    if (autre) annonce(f, T(p.titre));
}

Fenetre *fenetre_montrer() {
    Fenetre *f = fenetre_application();
    if (f) gtk_window_present(GTK_WINDOW(f->fenetre));
    return f;
}

void on_nav(GtkButton *button, gpointer data) {
    if (Fenetre *f = fenetre_de(GTK_WIDGET(button)))
        aller_page(*f, static_cast<const char *>(data));
}

gboolean on_focus(GtkWidget *window, GdkEvent *, gpointer) {
    gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
    return FALSE;
}
