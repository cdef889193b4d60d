#include "pages/pages.h"

#include "shell/navigation.h"

void offres_recues(Response *resp, gpointer tag) {
    if (!liste_recue(resp, tag)) return;
}
