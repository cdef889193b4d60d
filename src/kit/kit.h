// Widget builders shared by every screen.
//
// They translate nothing: every text comes in already in the interface's language. A label
// that holds a value alone reads left to right in every language (sens_valeur); a caption
// beside a value names it, and the icon beside a caption is decoration, so that a screen
// reader says each thing once.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

// What a label may show of a received text, which can be anything: no text may ask the
// window for more than X can hold (32767 px), nor keep pango busy for seconds.
inline constexpr long LIGNE_SEUIL = 48;       // characters; a longer one-line text ellipsizes
inline constexpr size_t LIGNE_MAX = 200;      // characters of a one-line text kept
inline constexpr int LIGNE_SAUTS = 2;         // line breaks kept in a one-line text
inline constexpr size_t TEXTE_MAX = 2000;     // characters of a wrapping text kept
inline constexpr int TEXTE_SAUTS = 50;        // line breaks kept in a wrapping text
inline constexpr size_t MOT_MAX = 100;        // characters without a break before one is offered
inline constexpr long TEXTE_LONG = 300;       // characters; a longer wrapping text gets a minimum
inline constexpr int TEXTE_LONG_LARGEUR = 20; // width, in characters
inline constexpr guint CHIPS_MAX = 8; // trades shown on a card; real job requests name one to four

// texte (may be null or invalid UTF-8) cut after max characters or sauts line breaks, with
// "…" where it was cut; with casser, a zero-width space after every MOT_MAX characters
// without a blank, since pango takes quadratic time to wrap one endless word.
std::string texte_borne(const char *texte, size_t max, int sauts, bool casser);
// Sets the text of a label made by label() or pill() within those bounds; a short text
// shows exactly as gtk_label_set_text would show it.
void label_texte(GtkWidget *l, const char *texte);

// w, a label or an entry, holds a value alone (a telephone, an e-mail, an amount): it reads
// left to right whatever the window's direction, where digits and signs alone would take the
// right-to-left order ("34 12 98 39 06"), and keeps its side of the line. Unlike isolating
// marks, a direction puts nothing into a text that is copied.
void sens_valeur(GtkWidget *w);

// gtk_box_pack_start at natural size, or taking the room left; gtk_box_pack_end at natural size.
void pack(GtkWidget *boite, GtkWidget *w, guint marge = 0);
void pack_expand(GtkWidget *boite, GtkWidget *w, guint marge = 0);
void pack_end(GtkWidget *boite, GtkWidget *w);

GtkWidget *label(const char *texte, const char *classe, int wrap);
GtkWidget *pill(const char *texte, const char *classe);
// One chip per trade (an absent one empty), at most CHIPS_MAX and "…".
GtkWidget *chips(const std::vector<std::optional<std::string>> &travaux);
// The chips of travaux in a row that chips made, reusing the chips there.
void chips_remplir(GtkWidget *boite, const std::vector<std::optional<std::string>> &travaux);
// nom_icone, when given, is what the icon says to a screen reader: the caption that the
// text does not show. Without it the icon is decoration.
GtkWidget *meta(const char *icone, const char *texte, const char *nom_icone = nullptr);
GtkWidget *bouton(const char *texte, const char *icone, const char *classe);
// The text of a meta, of a button that bouton made.
void meta_texte(GtkWidget *meta, const char *texte);
void bouton_intitule(GtkWidget *bouton, const char *texte);
GtkWidget *lien_side(const char *icone, const char *texte, GCallback handler);
// The badge, reading "0", goes into *compteur; donnee must outlive the button.
GtkWidget *bouton_nav(const char *icone, const char *texte, GtkWidget **compteur, GCallback handler,
                      gpointer donnee);
// vide: what a file chooser button is named while no file is chosen.
void champ(GtkGrid *grille, int n, const char *legende, GtkWidget *widget,
           const char *vide = nullptr);
GtkWidget *ligne_contact(const char *icone, const char *legende, const char *valeur);
// The value of a line that ligne_contact made (v, its label, when known).
void ligne_contact_valeur(GtkWidget *ligne, GtkWidget *v, const char *valeur);
void etat_vide(GtkWidget *liste, const char *icone, const char *titre, const char *texte);
// What etat_vide puts in its row, for a caller that makes the row itself, and the name it
// gives the row.
GtkWidget *etat_vide_boite(const char *icone, const char *titre, const char *texte);
void nommer_etat(GtkWidget *ligne, const char *titre, const char *texte);
GtkWidget *liste_defilante(GtkWidget **slot);

// An icon at GTK_ICON_SIZE_BUTTON forced to px pixels (icone_image).
GtkWidget *icone(const char *nom, int px);
// Adds a CSS class to a widget's style context.
void classe(GtkWidget *w, const char *nom);

// The one-line label w, or the first label inside w (a button), is as wide as the widest of
// textes, its text in every language: what it sizes keeps its width from one language to the
// next. Measured again when its style changes.
void largeur_commune(GtkWidget *w, std::vector<std::string> textes);

// w, an icon beside the caption that says the same, is left out by screen readers.
void decoratif(GtkWidget *w);
// The name a screen reader gives w (bounded as a wrapping text is).
void nommer(GtkWidget *w, const char *nom);
// Has a screen reader speak w now (its name, or a label's text). GTK 3 has no announcement;
// a notification that shows is what screen readers speak.
void annoncer(GtkWidget *w);
