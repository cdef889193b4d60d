#include "shell/instance_win32.h"

#include "shell/corvane_window.h"

#include <shobjidl.h>

// One instance per user session: a named mutex says whether one runs, and the first one's
// hidden window, of a class of its own, receives WM_CORVANE_PRESENTER. The window lives as
// long as the process; messages reach it through GDK's own message loop.

namespace {

constexpr wchar_t CLASSE[] = L"me.corvane.pro.instance";
constexpr wchar_t MUTEX[] = L"Local\\me.corvane.pro";
constexpr UINT WM_CORVANE_PRESENTER = WM_APP + 2;

HWND g_fenetre;
void (*g_sur_icone)(WPARAM, LPARAM);
void (*g_sur_barre)();
// Sent to every top-level window when Explorer (re)starts its taskbar.
UINT g_barre_creee;

LRESULT CALLBACK procedure(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (g_barre_creee && msg == g_barre_creee) {
        if (g_sur_barre) g_sur_barre();
        return 0;
    }
    if (msg == WM_CORVANE_PRESENTER) {
        if (Fenetre *f = fenetre_application()) gtk_window_present(GTK_WINDOW(f->fenetre));
        return 0;
    }
    if (msg == WM_CORVANE_ICONE) {
        if (g_sur_icone) g_sur_icone(w, l);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

void creer_fenetre() {
    g_barre_creee = RegisterWindowMessageW(L"TaskbarCreated");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CLASSE;
    RegisterClassExW(&wc);
    // A top-level window that is never shown: FindWindow sees it, the user never does. Its
    // title is not the main window's, which tools look windows up by.
    g_fenetre = CreateWindowExW(0, CLASSE, CLASSE, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                wc.hInstance, nullptr);
}

} // namespace

bool instance_win32_deja_lancee() {
    // Kept until the process ends, which releases it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MUTEX);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        // The first one may still be starting: its window comes within moments.
        for (int essai = 0; essai < 50; essai++) {
            if (HWND autre = FindWindowW(CLASSE, nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(autre, &pid);
                // This process was started by the user and may hand the foreground over.
                AllowSetForegroundWindow(pid);
                PostMessageW(autre, WM_CORVANE_PRESENTER, 0, 0);
                return true;
            }
            Sleep(100);
        }
        // No window came: that instance is stuck or ending, and this one runs alone.
    }
    // What the taskbar groups this program's windows and notifications by, and what its
    // Start-menu shortcut carries.
    SetCurrentProcessExplicitAppUserModelID(L"me.corvane.pro");
    creer_fenetre();
    return false;
}

HWND instance_win32_fenetre() {
    return g_fenetre;
}

void instance_win32_sur_icone(void (*rappel)(WPARAM, LPARAM)) {
    g_sur_icone = rappel;
}

void instance_win32_sur_barre(void (*rappel)()) {
    g_sur_barre = rappel;
}
