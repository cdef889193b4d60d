#include "shell/clavier.h"

#include "shell/actualisation.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/navigation.h"
#include "shell/session.h"

#include <cstring>
#include <iterator>

namespace {

// The shortcuts are the application's: they act on its window.
void on_raccourci_actualiser(GSimpleAction *, GVariant *, gpointer) {
    // rafraichir itself does nothing on the sign-in screen.
    if (Fenetre *f = fenetre_application()) rafraichir(*f);
}

void on_raccourci_quitter(GSimpleAction *, GVariant *, gpointer) {
    if (Fenetre *f = fenetre_application()) gtk_window_close(GTK_WINDOW(f->fenetre));
}

void on_raccourci_page(GSimpleAction *, GVariant *parametre, gpointer) {
    Fenetre *f = fenetre_application();
    if (!f || !f->connecte) return;
    const char *page = g_variant_get_string(parametre, nullptr);
    for (const Page &p : PAGES)
        if (strcmp(p.cle, page) == 0) aller_page(*f, p.cle);
}

// The focused widget went away (a card rebuilt, a page switched, a screen changed): give
// the focus to what the user now looks at, rather than to nothing.
gboolean focus_retrouver(gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    f.retour_focus = 0;
    if (!f.pile || gtk_window_get_focus(GTK_WINDOW(f.fenetre))) return G_SOURCE_REMOVE;
    const char *ecran = gtk_stack_get_visible_child_name(GTK_STACK(f.pile));
    if (ecran && strcmp(ecran, "connexion") == 0) {
        connexion_curseur(f);
        return G_SOURCE_REMOVE;
    }
    // The card that took the place of the one that held the focus (the next one, after a
    // decline), else the page's first card; its navigation button while the list is empty.
    for (const Page &p : PAGES) {
        if (!f.page || strcmp(p.cle, f.page) != 0) continue;
        const VuePage &v = etat_page(f, p).vue;
        GtkListBox *liste = v.liste ? GTK_LIST_BOX(v.liste) : nullptr;
        if (liste && f.page_focus == &p) {
            GtkListBoxRow *rang = nullptr;
            for (int k = f.rang_focus; k >= 0 && !rang; k--)
                rang = gtk_list_box_get_row_at_index(liste, k);
            if (rang && gtk_widget_get_can_focus(GTK_WIDGET(rang))) {
                gtk_widget_grab_focus(GTK_WIDGET(rang));
                break;
            }
        }
        if (liste && gtk_widget_child_focus(GTK_WIDGET(liste), GTK_DIR_TAB_FORWARD)) break;
        if (v.nav) gtk_widget_grab_focus(v.nav);
        break;
    }
    return G_SOURCE_REMOVE;
}

void on_focus_change(GtkWindow *, GtkWidget *focus, gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    if (focus) {
        f.page_focus = nullptr;
        f.rang_focus = -1;
        GtkWidget *rang = gtk_widget_get_ancestor(focus, GTK_TYPE_LIST_BOX_ROW);
        for (const Page &p : PAGES)
            if (rang && gtk_widget_get_parent(rang) == etat_page(f, p).vue.liste) {
                f.page_focus = &p;
                f.rang_focus = gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(rang));
            }
        return;
    }
    // Tab wrapping round also passes through no focus; the idle finds it set again.
    if (!f.retour_focus) f.retour_focus = g_idle_add(focus_retrouver, &f);
}

constexpr GActionEntry ACTIONS[] = {
    {"actualiser", on_raccourci_actualiser, nullptr, nullptr, nullptr, {}},
    {"quitter", on_raccourci_quitter, nullptr, nullptr, nullptr, {}},
    {"page", on_raccourci_page, "s", nullptr, nullptr, {}},
};

struct Raccourci {
    const char *action;
    const char *touches[3];
};

constexpr Raccourci RACCOURCIS[] = {
    {"app.actualiser", {"F5", "<Primary>r", nullptr}},
    {"app.quitter", {"<Primary>q", nullptr, nullptr}},
};

} // namespace

void clavier_installer(Fenetre &f) {
    if (application() && !g_action_map_lookup_action(G_ACTION_MAP(application()), "actualiser")) {
        g_action_map_add_action_entries(G_ACTION_MAP(application()), ACTIONS, G_N_ELEMENTS(ACTIONS),
                                        nullptr);
        for (const Raccourci &r : RACCOURCIS)
            gtk_application_set_accels_for_action(application(), r.action, r.touches);
        // Alt and the page's rank, in the navigation's order.
        for (size_t i = 0; i < std::size(PAGES); i++) {
            g_autofree char *action = g_strdup_printf("app.page::%s", PAGES[i].cle);
            g_autofree char *touche = g_strdup_printf("<Alt>%zu", i + 1);
            const char *touches[] = {touche, nullptr};
            gtk_application_set_accels_for_action(application(), action, touches);
        }
    }
    g_signal_connect(f.fenetre, "set-focus", G_CALLBACK(on_focus_change), &f);
}
