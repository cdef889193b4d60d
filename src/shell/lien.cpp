#include "shell/lien.h"

#include "shell/application.h"

#ifdef G_OS_WIN32
#include <windows.h>

#include <shellapi.h>
#endif

void ouvrir_uri([[maybe_unused]] GtkWidget *depuis, const char *uri) {
#ifdef G_OS_WIN32
    // The shell opens an address with the program the user chose for its scheme, which GLib's
    // lookup of the scheme's handler does not always find. These schemes only: the shell
    // would run a program named instead.
    constexpr const char *SCHEMAS[] = {"https://", "http://", "mailto:", "tel:"};
    bool connu = false;
    for (const char *s : SCHEMAS)
        connu = connu || (uri && g_str_has_prefix(uri, s));
    if (!connu) return;
    g_autofree gunichar2 *large = g_utf8_to_utf16(uri, -1, nullptr, nullptr, nullptr);
    if (large)
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(large), nullptr, nullptr,
                      SW_SHOWNORMAL);
#else
    GtkWidget *haut = depuis ? gtk_widget_get_toplevel(depuis) : nullptr;
    gtk_show_uri_on_window(GTK_IS_WINDOW(haut) ? GTK_WINDOW(haut) : nullptr, uri, GDK_CURRENT_TIME,
                           nullptr);
#endif
}

void on_web(GtkWidget *depuis) {
    g_autofree char *uri = g_strconcat(SITE_WEB, "/espace", nullptr);
    ouvrir_uri(depuis, uri);
}
