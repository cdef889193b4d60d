// The web site's pages and the addresses a card links to, opened in the desktop's browser.
#pragma once

void on_web();
// Opens uri in the desktop's browser, parented to the main window; failures are silent.
void ouvrir_uri(const char *uri);
