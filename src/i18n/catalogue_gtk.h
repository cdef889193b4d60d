// GTK's own texts (stock buttons, the file chooser) in the program's language.
#pragma once

// Points gettext's language list at code and makes glibc read it again.
void i18n_catalogue_gtk(const char *code);
