#include "i18n/catalogue_gtk.h"

#include <glib.h>

#include <clocale>
#include <cstring>

void i18n_catalogue_gtk(const char *code) {
    if (!code) return;
    // Replacing a variable that exists only swaps a pointer, which a worker thread's getenv
    // survives; start-up sets it first, before any thread runs.
    g_setenv("LANGUAGE", code, TRUE);
#ifdef LC_MESSAGES
    // Setting the category again, even to the same locale, makes glibc drop the
    // translations it has cached. Under C or POSIX glibc ignores LANGUAGE; C.UTF-8 honours
    // it and ships with every glibc system.
    const char *locale = setlocale(LC_MESSAGES, "");
    if (!locale || strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0)
        setlocale(LC_MESSAGES, "C.UTF-8");
#endif
}
