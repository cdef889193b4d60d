#include "pages/pages.h"

void decliner(GtkButton *, gpointer) {}
void decline(Response *, gpointer) {}
