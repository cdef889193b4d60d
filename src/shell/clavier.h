// Keyboard shortcuts of the main window, and where the focus goes when its widget goes.
#pragma once

#include <gtk/gtk.h>

struct Fenetre;

// The application's actions and their keys (once per application), and the focus keeper of
// f's window.
void clavier_installer(Fenetre &f);
