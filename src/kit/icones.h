// The symbolic icons the window shows, drawn from PNGs of the program's own: the theme's
// symbolic SVGs would load the SVG loader and librsvg, several MiB, for a few glyphs. What the
// sign-in screen's first frame shows (its images, the spinner, the language list's arrow, the
// window's icon) asks the icon theme nothing: the theme's first lookup reads its themes'
// caches, some milliseconds and memory that the first frame does without.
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
// The same drawn straight from the program's PNG, recoloured by the stylesheet as the theme's
// symbolic icons are, without the icon theme: in a window at scale 2 from its "@2" drawing,
// in a right-to-left one from its "-rtl" one; without such a drawing, as icone_image. The
// theme keeps one decoded copy of an icon for all its images, these one each: for the
// sign-in screen's first frame, not for lists.
GtkWidget *icone_image_directe(const char *nom, int px);
// The name of the icon an image made by either shows, whichever drawing it took.
std::string icone_nom(GtkWidget *img);
// GTK's theme draws the spinner and the combo box's arrow through the icon theme: rules of
// their own point them at the program's PNGs. Once, on the default screen.
void icones_installer();
// The window's icon, at every size of data/icons up to 128 px, from the program's resources.
void icone_fenetre(GtkWindow *fenetre);
