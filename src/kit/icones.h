// The symbolic icons the window shows, drawn from PNGs of the program's own: the theme's
// symbolic SVGs would load the SVG loader and librsvg, several MiB, for a few glyphs.
#pragma once

#include <gtk/gtk.h>

#include <string>

// The name under which the icon theme finds the program's own drawing of the icon nom at px
// pixels (scripts/icones makes them): "corvane-NAME-PX-symbolic" for "NAME-symbolic".
std::string icone_propre(const char *nom, int px);
// Where that drawing lies among the program's resources, "" when it has none at that size.
std::string icone_chemin(const char *nom, int px);
// An image showing the icon nom at px pixels: the program's own when it has one at that size
// (and the window is not scaled, where the theme's SVG stays sharper), the theme's otherwise.
// GTK takes the right-to-left variant by itself where there is one.
GtkWidget *icone_image(const char *nom, int px);
// The name of the icon an image made by icone_image shows, whichever drawing it took.
std::string icone_nom(GtkWidget *img);
// GTK's theme draws the spinner with a symbolic SVG too: a rule of its own points it at the
// program's PNG. Once, on the default screen.
void icones_installer();
