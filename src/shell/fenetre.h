// The window's content, built anew at every language switch.
#pragma once

#include <glib.h>

void construire_ui();
gboolean reconstruire(gpointer data);
