// The theme stylesheet.
#pragma once

extern const char STYLE_CSS[];

// Installs the stylesheet for the default screen, once per process.
void style_installer();
