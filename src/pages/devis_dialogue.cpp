#include "pages/pages.h"

void ouvrir_devis(GtkButton *, gpointer) {}
