#include "pages/pages.h"

#include "shell/navigation.h"

void chantiers_recus(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
}
