// The theme stylesheet.
#pragma once

#include <cstddef>

extern const char STYLE_CSS[];
extern const std::size_t STYLE_CSS_LONGUEUR;

// Installs the stylesheet for the default screen, once per process.
void style_installer();
