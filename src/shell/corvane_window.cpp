/*
 * Ties the lifetime of a Fenetre record to a GTK window: init allocates it, dispose stops what
 * could still call into it, finalize frees it. The widgets are destroyed between the last two,
 * while the record still stands. Other code reaches the record from the window, from a widget or
 * from the application.
 */
#include "shell/corvane_window.h"

#include "shell/application.h"

#include <iterator>

struct _CorvaneWindow {
    GtkApplicationWindow parent;
    // Held by pointer because GObject hands out zeroed memory and runs no C++ constructor, which
    // the optional and the set in Fenetre need.
    Fenetre *f;
};

G_DEFINE_TYPE(CorvaneWindow, corvane_window, GTK_TYPE_APPLICATION_WINDOW)

namespace {

// Zeroing the id matters as GObject may run dispose more than once: a second pass finds 0 and
// removes nothing.
void source_retirer(guint &id) {
    if (id) g_source_remove(id);
    id = 0;
}

// Nothing of the window may run once it has gone: its session and its own requests are
// cancelled (their answers are then never delivered) and its timers removed.
void fenetre_finir(Fenetre &f) {
    seance_finir(f);
    if (f.annulation) g_cancellable_cancel(f.annulation);
    for (guint *id : {&f.minuterie, &f.relance, &f.minuterie_toast, &f.reconstruction,
                      &f.retour_focus, &f.image_attendue})
        source_retirer(*id);
}

void corvane_window_dispose(GObject *o) {
    if (Fenetre *f = CORVANE_WINDOW(o)->f) fenetre_finir(*f);
    G_OBJECT_CLASS(corvane_window_parent_class)->dispose(o);
}

// Freed here and not in dispose: the parent's dispose destroys the widget tree, and
// oublier_widgets then still writes to the record.
void corvane_window_finalize(GObject *o) {
    Fenetre *f = CORVANE_WINDOW(o)->f;
    for (EtatPage &e : f->pages)
        g_clear_pointer(&e.vus, g_hash_table_destroy);
    g_clear_object(&f->annulation);
    for (char **s : {&f->page, &f->maj_url, &f->maj_version, &f->maj_notes})
        g_clear_pointer(s, g_free);
    delete f;
    G_OBJECT_CLASS(corvane_window_parent_class)->finalize(o);
}

} // namespace

static void corvane_window_class_init(CorvaneWindowClass *k) {
    G_OBJECT_CLASS(k)->dispose = corvane_window_dispose;
    G_OBJECT_CLASS(k)->finalize = corvane_window_finalize;
}

static void corvane_window_init(CorvaneWindow *w) {
    w->f = new Fenetre{};
    Fenetre &f = *w->f;
    f.fenetre = GTK_WIDGET(w);
    f.annulation = g_cancellable_new();
    f.rang_focus = -1;
    for (const Page &p : PAGES)
        if (p.vus_creer) etat_page(f, p).vus = p.vus_creer();
}

GtkWidget *corvane_window_new(GtkApplication *app) {
    return GTK_WIDGET(g_object_new(corvane_window_get_type(), "application", app, nullptr));
}

Fenetre &corvane_window_fenetre(CorvaneWindow *w) {
    return *w->f;
}

Fenetre *fenetre_de(GtkWidget *w) {
    GtkWidget *haut = w ? gtk_widget_get_toplevel(w) : nullptr;
    if (GTK_IS_WINDOW(haut) && !CORVANE_IS_WINDOW(haut))
        haut = GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(haut)));
    return CORVANE_IS_WINDOW(haut) ? CORVANE_WINDOW(haut)->f : nullptr;
}

Fenetre *fenetre_application() {
    GtkApplication *app = application();
    for (GList *l = app ? gtk_application_get_windows(app) : nullptr; l; l = l->next)
        if (CORVANE_IS_WINDOW(l->data)) return CORVANE_WINDOW(l->data)->f;
    return nullptr;
}

// The index is p's distance from the start of PAGES, so p must be an element of that array, not a
// copy.
EtatPage &etat_page(Fenetre &f, const Page &p) {
    return f.pages[&p - std::begin(PAGES)];
}
