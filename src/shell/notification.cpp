/*
 * Sends a desktop notification through GApplication, then sets the window's urgency hint.
 */
#include "shell/notification.h"

#include "shell/application.h"

#include <gio/gio.h>

void notification_envoyer(GtkWidget *fenetre, const char *id, const char *titre, const char *corps,
                          const char *action) {
    g_autoptr(GNotification) n = g_notification_new(titre);
    if (corps) g_notification_set_body(n, corps);
    if (action) g_notification_set_default_action(n, action);
    // Sending needs a registered application; without one the notification is dropped, but the
    // hint below is still set.
    if (application() && g_application_get_is_registered(G_APPLICATION(application())))
        g_application_send_notification(G_APPLICATION(application()), id, n);
    if (fenetre) gtk_window_set_urgency_hint(GTK_WINDOW(fenetre), TRUE);
}
