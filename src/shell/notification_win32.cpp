#include "shell/notification.h"

#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/instance_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

// Desktop notifications on Windows. GLib's GNotification has no Windows backend (it only
// warns), so they are balloons of a tray icon of the program's own: its icon, its name.
// A click on the balloon or the icon runs the last notification's action on the application,
// as a click on the Linux notification does, and brings the window forward. The urgency is
// the taskbar button's flashing (GDK's urgency hint), cleared when the window gets the focus.
// The icon is added with the first notification, added again when Explorer restarts (its new
// tray knows nothing of it), and removed when the application shuts down.

namespace {

constexpr UINT ID_ICONE = 1;

bool g_icone;
bool g_installe;
std::string g_action;

// UTF-8 into a fixed field of the structure, cut to its size (never inside a surrogate pair).
template <size_t N> void copier(wchar_t (&champ)[N], const char *texte) {
    champ[0] = L'\0';
    if (!texte) return;
    glong n = 0;
    g_autofree gunichar2 *u = g_utf8_to_utf16(texte, -1, nullptr, &n, nullptr);
    if (!u) return;
    size_t longueur = std::min<size_t>(static_cast<size_t>(n), N - 1);
    if (longueur > 0 && longueur < static_cast<size_t>(n) && u[longueur - 1] >= 0xD800 &&
        u[longueur - 1] <= 0xDBFF)
        longueur--;
    for (size_t i = 0; i < longueur; i++)
        champ[i] = static_cast<wchar_t>(u[i]);
    champ[longueur] = L'\0';
}

HICON icone(int cote) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                         cote, cote, LR_DEFAULTCOLOR | LR_SHARED));
}

NOTIFYICONDATAW donnees() {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = instance_win32_fenetre();
    d.uID = ID_ICONE;
    return d;
}

void cliquee() {
    if (!g_action.empty() && application()) {
        g_autofree char *nom = nullptr;
        g_autoptr(GVariant) cible = nullptr;
        if (g_action_parse_detailed_name(g_action.c_str(), &nom, &cible, nullptr) &&
            g_str_has_prefix(nom, "app."))
            g_action_group_activate_action(G_ACTION_GROUP(application()), nom + 4, cible);
    }
    if (Fenetre *f = fenetre_application()) gtk_window_present(GTK_WINDOW(f->fenetre));
}

// With NOTIFYICON_VERSION_4, the event is in the low word of l.
void sur_icone(WPARAM, LPARAM l) {
    switch (LOWORD(l)) {
    case NIN_BALLOONUSERCLICK:
    case NIN_SELECT:
    case NIN_KEYSELECT:
    case WM_LBUTTONUP:
        cliquee();
        break;
    default:
        break;
    }
}

void retirer(GApplication *) {
    if (!g_icone) return;
    NOTIFYICONDATAW d = donnees();
    Shell_NotifyIconW(NIM_DELETE, &d);
    g_icone = false;
}

void barre_creee();

bool ajouter() {
    if (g_icone) return true;
    if (!instance_win32_fenetre()) return false;
    NOTIFYICONDATAW d = donnees();
    d.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE | NIF_SHOWTIP;
    d.uCallbackMessage = WM_CORVANE_ICONE;
    d.hIcon = icone(GetSystemMetrics(SM_CXSMICON));
    copier(d.szTip, "Corvane.me Pro");
    if (!Shell_NotifyIconW(NIM_ADD, &d)) return false;
    d.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &d);
    g_icone = true;
    if (!g_installe) {
        g_installe = true;
        instance_win32_sur_icone(sur_icone);
        instance_win32_sur_barre(barre_creee);
        if (application())
            g_signal_connect(application(), "shutdown", G_CALLBACK(retirer), nullptr);
    }
    return true;
}

void barre_creee() {
    if (!g_icone) return;
    g_icone = false;
    ajouter();
}

} // namespace

void notification_envoyer(GtkWidget *fenetre, const char *, const char *titre, const char *corps,
                          const char *action) {
    // A balloon replaces the one shown before: the id has nothing more to choose.
    g_action = action ? action : "";
    if (ajouter()) {
        NOTIFYICONDATAW d = donnees();
        d.uFlags = NIF_INFO;
        copier(d.szInfoTitle, titre);
        // Windows shows no balloon without a text.
        copier(d.szInfo, corps && *corps ? corps : titre);
        d.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
        d.hBalloonIcon = icone(GetSystemMetrics(SM_CXICON));
        Shell_NotifyIconW(NIM_MODIFY, &d);
    }
    if (fenetre) gtk_window_set_urgency_hint(GTK_WINDOW(fenetre), TRUE);
}
