// Keyboard shortcuts of the main window, and where the focus goes when its widget goes.
#pragma once

#include <gtk/gtk.h>

// The application's actions and their keys, and the focus keeper of A.fenetre.
void clavier_installer();
