// Windows only: the running program's hidden window. A second start finds it by its class
// and asks it to present the main window (GLib's single instance needs a D-Bus session,
// which Windows has not); the tray icon's messages come to it too.
#pragma once

// GLib's network headers, which the includers read, want winsock2.h first.
#include <winsock2.h>
#include <windows.h>

// Whether another instance runs; it has then been asked to present its window, and this
// one should end. Otherwise this instance is the first: its hidden window exists, and the
// process carries the AppUserModelID "me.corvane.pro".
bool instance_win32_deja_lancee();

// The hidden window (null before instance_win32_deja_lancee has made it).
HWND instance_win32_fenetre();

// The message the tray icon sends to the hidden window, and who handles it.
inline constexpr UINT WM_CORVANE_ICONE = WM_APP + 1;
void instance_win32_sur_icone(void (*rappel)(WPARAM, LPARAM));
// Who is told when Explorer has started its taskbar again, with a tray without our icon.
void instance_win32_sur_barre(void (*rappel)());
