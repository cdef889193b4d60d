// corvane-fenetre-nue: the floor of the start-up figures, a GTK application whose window has
// the program's title and default size and nothing in it.
#include <gtk/gtk.h>

namespace {

void activer(GtkApplication *app) {
    GtkWidget *f = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(f), "Corvane.me Pro");
    gtk_window_set_default_size(GTK_WINDOW(f), 1120, 740);
    gtk_widget_show_all(f);
}

} // namespace

int main(int argc, char **argv) {
    g_autoptr(GtkApplication) app =
        gtk_application_new("me.corvane.banc.nue", G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app, "activate", G_CALLBACK(activer), nullptr);
    return g_application_run(G_APPLICATION(app), argc, argv);
}
