/* Sends the running program what Windows' shell would, for scripts/windows-test:
 *
 *   icone.exe clic    minimizes the main window, then sends the tray icon's callback
 *                     message with NIN_BALLOONUSERCLICK, as a click on its balloon does;
 *                     exits 0 once the window is back.
 *   icone.exe barre   removes the tray icon, as a restart of Explorer loses it, then
 *                     broadcasts "TaskbarCreated"; exits 0 once the icon is there again.
 *
 * The hidden window's class, the icon's id and its callback message are the program's
 * own (src/shell/instance_win32.h, src/shell/notification_win32.cpp). */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#define CLASSE L"me.corvane.pro.instance"
#define ID_ICONE 1
#define WM_CORVANE_ICONE (WM_APP + 1)

/* Polls cond up to secondes seconds. */
static int attendre(int (*cond)(HWND), HWND h, int secondes) {
    for (int i = 0; i < secondes * 10; i++) {
        if (cond(h)) return 1;
        Sleep(100);
    }
    return cond(h);
}

static int reduite(HWND h) {
    return IsIconic(h);
}
static int rendue(HWND h) {
    return !IsIconic(h) && IsWindowVisible(h);
}

static int icone_presente(HWND cachee) {
    NOTIFYICONDATAW d;
    memset(&d, 0, sizeof d);
    d.cbSize = sizeof d;
    d.hWnd = cachee;
    d.uID = ID_ICONE;
    /* Changes nothing; fails when the tray has no such icon. */
    return Shell_NotifyIconW(NIM_MODIFY, &d);
}
static int icone_absente(HWND cachee) {
    return !icone_presente(cachee);
}

int main(int argc, char **argv) {
    HWND cachee = FindWindowW(CLASSE, NULL);
    if (!cachee) {
        printf("no hidden window\n");
        return 2;
    }
    if (argc == 2 && strcmp(argv[1], "clic") == 0) {
        HWND principale = FindWindowW(NULL, L"Corvane.me Pro");
        if (!principale) {
            printf("no main window\n");
            return 2;
        }
        ShowWindow(principale, SW_MINIMIZE);
        if (!attendre(reduite, principale, 10)) {
            printf("the window did not minimize\n");
            return 2;
        }
        PostMessageW(cachee, WM_CORVANE_ICONE, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, ID_ICONE));
        if (!attendre(rendue, principale, 20)) {
            printf("the window stayed minimized\n");
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "barre") == 0) {
        if (!icone_presente(cachee)) {
            printf("no tray icon to begin with\n");
            return 2;
        }
        NOTIFYICONDATAW d;
        memset(&d, 0, sizeof d);
        d.cbSize = sizeof d;
        d.hWnd = cachee;
        d.uID = ID_ICONE;
        Shell_NotifyIconW(NIM_DELETE, &d);
        if (!attendre(icone_absente, cachee, 10)) {
            printf("the icon could not be removed\n");
            return 2;
        }
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        if (!attendre(icone_presente, cachee, 20)) {
            printf("the icon did not come back\n");
            return 1;
        }
        return 0;
    }
    printf("usage: icone.exe clic|barre\n");
    return 2;
}
