// corvane-fenetre-nue: the floors of the start-up figures, a GTK application whose window has
// the program's title and default size and
//   (no option)   nothing in it;
//   --texte       one line of text in the program's font, in its regular and bold faces.
// corvane-fenetre-requete, built from this file with libcurl linked: the line of text, and
// one GET of the URL given through libcurl on a worker thread, after libcurl's global set-up
// as the program does it. What the program pays beyond that is its own.
#ifdef FENETRE_REQUETE
#include <curl/curl.h>
#endif
#include <gtk/gtk.h>

#include <cstring>

namespace {

bool g_texte;

#ifdef FENETRE_REQUETE
const char *g_url;

size_t jeter(char *, size_t taille, size_t n, void *) {
    return taille * n;
}

void requete(GTask *task, gpointer, gpointer, GCancellable *) {
    CURL *h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, g_url);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, jeter);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    g_task_return_boolean(task, TRUE);
}
#endif

void activer(GtkApplication *app) {
    GtkWidget *f = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(f), "Corvane.me Pro");
    gtk_window_set_default_size(GTK_WINDOW(f), 1120, 740);
    if (g_texte) {
        GtkWidget *l = gtk_label_new(nullptr);
        gtk_label_set_markup(GTK_LABEL(l), "<b>Connexion artisan</b> Email professionnel");
        gtk_container_add(GTK_CONTAINER(f), l);
    }
#ifdef FENETRE_REQUETE
    GTask *t = g_task_new(nullptr, nullptr, nullptr, nullptr);
    g_task_run_in_thread(t, requete);
    g_object_unref(t);
#endif
    gtk_widget_show_all(f);
}

} // namespace

int main(int argc, char **argv) {
    int n = 1;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--texte") == 0) {
            g_texte = true;
#ifdef FENETRE_REQUETE
        } else if (!g_url) {
            g_url = argv[i];
            g_texte = true;
#endif
        } else {
            argv[n++] = argv[i];
        }
    }
#ifdef FENETRE_REQUETE
    if (!g_url) return 2;
    curl_global_init(CURL_GLOBAL_ALL);
#endif
    g_autoptr(GtkApplication) app =
        gtk_application_new("me.corvane.banc.nue", G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app, "activate", G_CALLBACK(activer), nullptr);
    int status = g_application_run(G_APPLICATION(app), n, argv);
#ifdef FENETRE_REQUETE
    curl_global_cleanup();
#endif
    return status;
}
