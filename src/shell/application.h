// The process's application and the addresses built into the program.
#pragma once

#include <gtk/gtk.h>

// The process's application: GLib makes the first one created the default, until it goes.
inline GtkApplication *application() {
    return GTK_APPLICATION(g_application_get_default());
}

// The two addresses built into the program (one build setting).
inline constexpr const char *SITE_WEB = CORVANE_SITE;
inline constexpr const char *API_DEFAUT = CORVANE_API_DEFAUT;
inline constexpr const char *VERSION_CLIENT = CORVANE_VERSION;
