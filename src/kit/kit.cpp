#include "kit/kit.h"

#include "kit/accessible.h"
#include "kit/liste.h"
#include "kit/icones.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs on each change of the badge's text or visibility, the button coming as user data. A hidden
// badge is left out of the name: "Mes devis, 8" becomes "Mes devis".
void nav_nommer(GtkWidget *badge, GParamSpec *, GtkWidget *b) {
    const char *texte = static_cast<const char *>(g_object_get_data(G_OBJECT(b), "texte"));
    if (!gtk_widget_get_visible(badge)) {
        nommer(b, texte);
        return;
    }
    g_autofree char *nom =
        g_strdup_printf("%s, %s", texte ? texte : "", gtk_label_get_text(GTK_LABEL(badge)));
    nommer(b, nom);
}

// Searches depth first, in the container's order, so a button's caption is found before its badge.
// An empty bin passes null down, which fails every type test and ends as null.
GtkWidget *premier_label(GtkWidget *w) {
    if (GTK_IS_LABEL(w)) return w;
    if (GTK_IS_BIN(w)) return premier_label(gtk_bin_get_child(GTK_BIN(w)));
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList *e = enfants; e; e = e->next)
        if (GtkWidget *l = premier_label(GTK_WIDGET(e->data))) return l;
    return nullptr;
}

// The width of a label showing each of textes, padding and border included. The font is read
// from the style, which follows the label's ancestors at once: the label's own pango context
// learns it only once the style has been applied, after the first layout.
int largeur_textes(GtkWidget *l, const std::vector<std::string> &textes) {
    GtkStyleContext *style = gtk_widget_get_style_context(l);
    GtkStateFlags etat = gtk_style_context_get_state(style);
    PangoFontDescription *police = nullptr;
    gtk_style_context_get(style, etat, "font", &police, nullptr);
    g_autoptr(PangoLayout) mise = pango_layout_new(gtk_widget_get_pango_context(l));
    // The layout copies the description, which is why it can be freed right after.
    pango_layout_set_font_description(mise, police);
    pango_font_description_free(police);
    int max = 0;
    for (const std::string &t : textes) {
        pango_layout_set_text(mise, t.c_str(), -1);
        PangoRectangle logique;
        pango_layout_get_extents(mise, nullptr, &logique);
        // Pango counts 1024 units a pixel; rounding up keeps the last glyph whole: 10300 units
        // give 11 pixels, not 10.
        max = MAX(max, PANGO_PIXELS_CEIL(logique.width));
    }
    GtkBorder marge, bord;
    gtk_style_context_get_padding(style, etat, &marge);
    gtk_style_context_get_border(style, etat, &bord);
    return max + marge.left + marge.right + bord.left + bord.right;
}

void largeur_mesurer(GtkWidget *l) {
    auto *textes =
        static_cast<std::vector<std::string> *>(g_object_get_data(G_OBJECT(l), "textes"));
    if (!textes) return;
    int largeur = largeur_textes(l, *textes);
    // A hidden badge beside the label keeps its room, so that a count arriving moves nothing
    // (GTK measures a hidden widget as 0 wide).
    auto *badge = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(l), "badge"));
    GtkWidget *boite = gtk_widget_get_parent(l);
    // With a text of 120, a badge of 20 and a spacing of 12, the label asks for 152 while the
    // badge is hidden and 120 once it shows, when the box adds the other 32 itself.
    if (badge && !gtk_widget_get_visible(badge) && GTK_IS_BOX(boite))
        largeur += largeur_textes(badge, {gtk_label_get_text(GTK_LABEL(badge))}) +
                   gtk_box_get_spacing(GTK_BOX(boite));
    gtk_widget_set_size_request(l, largeur, -1);
}

} // namespace

void pack(GtkWidget *boite, GtkWidget *w, guint marge) {
    gtk_box_pack_start(GTK_BOX(boite), w, FALSE, FALSE, marge);
}

void pack_expand(GtkWidget *boite, GtkWidget *w, guint marge) {
    gtk_box_pack_start(GTK_BOX(boite), w, TRUE, TRUE, marge);
}

void pack_end(GtkWidget *boite, GtkWidget *w) {
    gtk_box_pack_end(GTK_BOX(boite), w, FALSE, FALSE, 0);
}

GtkWidget *icone(const char *nom, int px) {
    return icone_image(nom, px);
}

void classe(GtkWidget *w, const char *nom) {
    gtk_style_context_add_class(gtk_widget_get_style_context(w), nom);
}

void nommer(GtkWidget *w, const char *nom) {
    // Names are made of received texts too: bounded and valid UTF-8, as D-Bus requires.
    std::string t = texte_borne(nom, TEXTE_MAX, TEXTE_SAUTS, false);
    AtkObject *a = gtk_widget_get_accessible(w);
    // The name given before, not one worked out from the widget.
    if (a->name && t == a->name) return;
    atk_object_set_name(a, t.c_str());
}

void largeur_commune(GtkWidget *w, std::vector<std::string> textes) {
    GtkWidget *l = premier_label(w);
    if (!l) return;
    // The label owns the list: it is freed with the label, or when another list takes its place.
    g_object_set_data_full(G_OBJECT(l), "textes", new std::vector<std::string>(std::move(textes)),
                           [](gpointer p) { delete static_cast<std::vector<std::string> *>(p); });
    // Present only when w is a button from bouton_nav; other widgets are measured on their texts
    // alone.
    if (auto *badge = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(w), "badge"))) {
        g_object_set_data(G_OBJECT(l), "badge", badge);
        // Disconnected with the label, whichever of the two goes first.
        g_signal_connect_object(badge, "notify::visible",
                                G_CALLBACK(+[](GtkWidget *x) { largeur_mesurer(x); }), l,
                                G_CONNECT_SWAPPED);
    }
    // The font, padding and border come from the style, so a new style or a new ancestor calls for
    // a new measure.
    g_signal_connect(l, "style-updated", G_CALLBACK(+[](GtkWidget *w) { largeur_mesurer(w); }),
                     nullptr);
    g_signal_connect(l, "hierarchy-changed", G_CALLBACK(+[](GtkWidget *w) { largeur_mesurer(w); }),
                     nullptr);
    largeur_mesurer(l);
}

void decoratif(GtkWidget *w) {
    AtkObject *a = gtk_widget_get_accessible(w);
    // An empty name with the redundant role lets a screen reader pass over a picture whose meaning
    // the text beside it already gives.
    atk_object_set_name(a, "");
    atk_object_set_role(a, ATK_ROLE_REDUNDANT_OBJECT);
}

void annoncer(GtkWidget *w) {
    AtkObject *a = gtk_widget_get_accessible(w);
    // The role comes before the state change, so that whoever receives the event already finds a
    // notification.
    atk_object_set_role(a, ATK_ROLE_NOTIFICATION);
    atk_object_notify_state_change(a, ATK_STATE_SHOWING, TRUE);
}

// Keeps at most max characters and sauts line breaks, and marks a cut with "…", which comes on top
// of max. With casser, long words get places where a line may break. Null gives an empty text.
std::string texte_borne(const char *texte, size_t max, int sauts, bool casser) {
    std::string r;
    if (!texte) return r;
    // Never more than four bytes a character: what lies beyond is cut anyway.
    size_t n = strnlen(texte, 4 * max + 8);
    // The byte cut may split a character, which this repairs. It falls too far on to hide an
    // overflow: a max of 3 reads up to 20 bytes, at least five characters, so the loop still meets
    // the fourth and adds "…".
    g_autofree char *valide = g_utf8_make_valid(texte, static_cast<gssize>(n));
    size_t caracteres = 0, mot = 0;
    int lignes = 0;
    for (const char *p = valide; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        // Tested before the character is added, so a text of exactly max characters gets no "…".
        // With sauts at 1, the second line break ends the text and two lines remain.
        if (caracteres == max || (c == '\n' && lignes == sauts)) {
            r += "…";
            break;
        }
        if (c == '\n') lignes++;
        if (g_unichar_isspace(c)) {
            mot = 0;
        } else if (casser && ++mot > MOT_MAX) {
            // A zero-width space shows nothing but lets the line wrap there. The current character
            // opens the next piece, so the count restarts at 1, and the added space does not count
            // towards max.
            r += "\u200b";
            mot = 1;
        }
        r.append(p, static_cast<size_t>(g_utf8_next_char(p) - p));
        caracteres++;
    }
    return r;
}

namespace {

// A label given a text, even its own, lays it out again: a card filled again for another
// record keeps the texts they share as they are.
void poser_texte(GtkLabel *l, const std::string &t) {
    if (!gtk_label_get_use_markup(l) && !gtk_label_get_use_underline(l) &&
        t == gtk_label_get_label(l))
        return;
    gtk_label_set_text(l, t.c_str());
}

} // namespace

void label_texte(GtkWidget *l, const char *texte) {
    GtkLabel *lab = GTK_LABEL(l);
    if (gtk_label_get_line_wrap(lab)) {
        std::string t = texte_borne(texte, TEXTE_MAX, TEXTE_SAUTS, true);
        // GTK measures a wrapping label's minimum width by laying it out at width 0, a line
        // per character for a long text; a minimum of a few words spares that.
        bool longue = g_utf8_strlen(t.c_str(), -1) > TEXTE_LONG;
        gtk_label_set_width_chars(lab, longue ? TEXTE_LONG_LARGEUR : -1);
        poser_texte(lab, t);
        return;
    }
    std::string t = texte_borne(texte, LIGNE_MAX, LIGNE_SAUTS, false);
    // Ellipsized, its minimum width is that of "…": the card's width decides.
    bool longue = g_utf8_strlen(t.c_str(), -1) > LIGNE_SEUIL;
    gtk_label_set_ellipsize(lab, longue ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    poser_texte(lab, t);
}

void sens_valeur(GtkWidget *w) {
    // Read before it is overwritten below. A second call finds left to right and mirrors nothing,
    // so the alignment set by the first one stays; one set after the call is not mirrored.
    bool rtl = gtk_widget_get_direction(w) == GTK_TEXT_DIR_RTL;
    gtk_widget_set_direction(w, GTK_TEXT_DIR_LTR);
    if (!rtl) return;
    // Alignments follow the widget's own direction: mirrored, the value stays at the start.
    if (GTK_IS_LABEL(w))
        gtk_label_set_xalign(GTK_LABEL(w), 1.0f - gtk_label_get_xalign(GTK_LABEL(w)));
    else if (GTK_IS_ENTRY(w))
        gtk_entry_set_alignment(GTK_ENTRY(w), 1.0f - gtk_entry_get_alignment(GTK_ENTRY(w)));
    // Only start and end swap sides; fill and centre look the same in both directions.
    GtkAlign h = gtk_widget_get_halign(w);
    if (h == GTK_ALIGN_START || h == GTK_ALIGN_END)
        gtk_widget_set_halign(w, h == GTK_ALIGN_START ? GTK_ALIGN_END : GTK_ALIGN_START);
}

GtkWidget *label(const char *texte, const char *classe_css, int wrap) {
    GtkWidget *l = gtk_label_new("");
    // Start alignment, which GTK mirrors by itself in a right-to-left window.
    gtk_label_set_xalign(GTK_LABEL(l), 0.0);
    if (wrap) {
        // Before label_texte, which reads this setting to choose its limits.
        gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    }
    label_texte(l, texte);
    if (classe_css) classe(l, classe_css);
    return l;
}

GtkWidget *pill(const char *texte, const char *classe_css) {
    GtkWidget *l = gtk_label_new("");
    // No wrapping is set, so the text is bounded as a single line and ellipsized when long.
    label_texte(l, texte);
    classe(l, "pill");
    // Unlike in label, classe_css is not optional here.
    classe(l, classe_css);
    gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
    return l;
}

GtkWidget *chips(const std::vector<std::optional<std::string>> &travaux) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(boite, GTK_ALIGN_START);
    chips_remplir(boite, travaux);
    return boite;
}

void chips_remplir(GtkWidget *boite, const std::vector<std::optional<std::string>> &travaux) {
    const size_t n = travaux.size();
    // A row of thousands of chips would be wider than any window.
    std::vector<const char *> textes;
    for (size_t i = 0; i < std::min<size_t>(n, CHIPS_MAX); i++)
        textes.push_back(travaux[i] ? travaux[i]->c_str() : nullptr);
    if (n > CHIPS_MAX) textes.push_back("…");
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(boite));
    GList *e = enfants;
    for (const char *t : textes) {
        if (e) {
            label_texte(GTK_WIDGET(e->data), t);
            gtk_widget_show(GTK_WIDGET(e->data));
            e = e->next;
        } else {
            GtkWidget *p = pill(t, "pill-chip");
            gtk_widget_show(p);
            pack(boite, p);
        }
    }
    // Hidden and emptied rather than destroyed: a card filled again for a record with more
    // trades shows them again.
    for (; e; e = e->next) {
        label_texte(GTK_WIDGET(e->data), nullptr);
        gtk_widget_hide(GTK_WIDGET(e->data));
    }
}

GtkWidget *meta(const char *nom_icone, const char *texte, const char *nom) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget *img = icone(nom_icone, 14);
    // With nom the icon carries a meaning of its own and is read out; without it, it only
    // decorates the text.
    if (nom)
        nommer(img, nom);
    else
        decoratif(img);
    pack(boite, img);
    pack(boite, label(texte, "meta", 0));
    return boite;
}

void meta_texte(GtkWidget *meta, const char *texte) {
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(meta));
    if (GList *l = g_list_last(enfants)) label_texte(GTK_WIDGET(l->data), texte);
}

void bouton_intitule(GtkWidget *bouton, const char *texte) {
    GtkWidget *l = premier_label(bouton);
    if (l && g_strcmp0(gtk_label_get_label(GTK_LABEL(l)), texte) != 0)
        gtk_label_set_text(GTK_LABEL(l), texte);
}

GtkWidget *bouton(const char *texte, const char *nom_icone, const char *classe_css) {
    GtkWidget *b = gtk_button_new();
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    if (nom_icone) pack(boite, icone(nom_icone, 16));
    pack(boite, gtk_label_new(texte));
    // Centred as one block, so icon and text stay together when the button is stretched.
    gtk_widget_set_halign(boite, GTK_ALIGN_CENTER);
    gtk_container_add(GTK_CONTAINER(b), boite);
    classe(b, classe_css);
    return b;
}

GtkWidget *lien_side(const char *nom_icone, const char *texte, GCallback handler) {
    GtkWidget *b = gtk_button_new();
    classe(b, "lien-side");
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    pack(boite, icone(nom_icone, 16));
    // The label takes all the remaining width, its text staying at the start beside the icon.
    pack_expand(boite, label(texte, nullptr, 0));
    gtk_container_add(GTK_CONTAINER(b), boite);
    g_signal_connect_data(b, "clicked", handler, nullptr, nullptr, GConnectFlags(0));
    return b;
}

// Hands the badge back through compteur for the caller to update or hide. The button owns it, so
// the pointer is good only as long as the button lives.
GtkWidget *bouton_nav(const char *nom_icone, const char *texte, GtkWidget **compteur,
                      GCallback handler, gpointer donnee) {
    GtkWidget *b = gtk_button_new();
    classe(b, "nav");
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    pack(boite, icone(nom_icone, 18));
    pack_expand(boite, label(texte, nullptr, 0));
    GtkWidget *badge = gtk_label_new("0");
    classe(badge, "compteur");
    *compteur = badge;
    pack_end(boite, badge);
    gtk_container_add(GTK_CONTAINER(b), boite);
    g_signal_connect(b, "clicked", handler, donnee);
    // The badge is read with the button's name ("Mes devis, 8"), and follows it.
    g_object_set_data_full(G_OBJECT(b), "texte", g_strdup(texte ? texte : ""), g_free);
    // A plain pointer, without a reference: the badge is a descendant of the button that carries
    // it.
    g_object_set_data(G_OBJECT(b), "badge", badge);
    g_signal_connect(badge, "notify::label", G_CALLBACK(nav_nommer), b);
    g_signal_connect(badge, "notify::visible", G_CALLBACK(nav_nommer), b);
    // The signals tell only of later changes, so the first name is made by hand, once "texte" is
    // in place.
    nav_nommer(badge, nullptr, b);
    return b;
}

void champ(GtkGrid *grille, int n, const char *legende, GtkWidget *widget, const char *vide) {
    GtkWidget *l = label(legende, "champ", 0);
    // Names the field for screen readers; a scrolled window names the view it holds.
    GtkWidget *cible = widget;
    if (GTK_IS_SCROLLED_WINDOW(widget)) cible = gtk_bin_get_child(GTK_BIN(widget));
    if (!cible) cible = widget;
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), cible);
    // A file chooser button is named after the file chosen, or none.
    if (GTK_IS_FILE_CHOOSER_BUTTON(cible))
        choix_fichier_etiqueter(cible, l, vide);
    else
        nommer(cible, legende);
    gtk_grid_attach(grille, l, 0, 2 * n, 1, 1);
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_grid_attach(grille, widget, 0, 2 * n + 1, 1, 1);
}

GtkWidget *ligne_contact(const char *nom_icone, const char *legende, const char *valeur) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    GtkWidget *img = icone(nom_icone, 16);
    decoratif(img);
    pack(boite, img);
    GtkWidget *l = label(legende, "champ", 0);
    pack(boite, l);
    GtkWidget *v = label(valeur, nullptr, 1);
    ligne_contact_valeur(boite, v, valeur);
    gtk_label_set_selectable(GTK_LABEL(v), TRUE);
    sens_valeur(v);
    etiqueter(v, l);
    pack_expand(boite, v);
    return boite;
}

void ligne_contact_valeur(GtkWidget *ligne, GtkWidget *v, const char *valeur) {
    if (!v) {
        g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(ligne));
        GList *e = g_list_nth(enfants, 2);
        if (!e) return;
        v = GTK_WIDGET(e->data);
    }
    label_texte(v, valeur);
    // A minimum of a few characters spares GTK measuring the text laid out at width 0; the
    // caption beside it is wider than that anyway.
    if (gtk_label_get_width_chars(GTK_LABEL(v)) < 12) gtk_label_set_width_chars(GTK_LABEL(v), 12);
}

GtkWidget *etat_vide_boite(const char *nom_icone, const char *titre, const char *texte) {
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    classe(boite, "vide");
    GtkWidget *img = icone(nom_icone, 48);
    classe(img, "vide-icone");
    pack(boite, img);

    GtkWidget *t = label(titre, "vide-titre", 1);
    // label aligns at the start; centring takes both settings, xalign for the block of text and
    // justify for the lines inside it.
    gtk_label_set_xalign(GTK_LABEL(t), 0.5);
    gtk_label_set_justify(GTK_LABEL(t), GTK_JUSTIFY_CENTER);
    pack(boite, t);

    GtkWidget *d = label(texte, "discret", 1);
    gtk_label_set_xalign(GTK_LABEL(d), 0.5);
    gtk_label_set_justify(GTK_LABEL(d), GTK_JUSTIFY_CENTER);
    // Caps the natural width, so that a long explanation wraps instead of asking for one wide
    // line.
    gtk_label_set_max_width_chars(GTK_LABEL(d), 60);
    pack(boite, d);

    return boite;
}

void nommer_etat(GtkWidget *ligne, const char *titre, const char *texte) {
    // Gives "Title. Text", or the title alone when there is no text. A null title is accepted in
    // both cases, the second reaching nommer as null, which makes an empty name.
    g_autofree char *nom =
        texte && *texte ? g_strdup_printf("%s. %s", titre ? titre : "", texte) : g_strdup(titre);
    nommer(ligne, nom);
}

void etat_vide(GtkWidget *liste, const char *nom_icone, const char *titre, const char *texte) {
    GtkWidget *ligne = gtk_list_box_row_new();
    // The row is a message, not an item: a click or Enter on it must not reach the list's row
    // handler. As an ordinary child, it goes with the others when vider clears the list.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(ligne), FALSE);
    gtk_container_add(GTK_CONTAINER(ligne), etat_vide_boite(nom_icone, titre, texte));
    nommer_etat(ligne, titre, texte);
    gtk_container_add(GTK_CONTAINER(liste), ligne);
}

GtkWidget *liste_defilante(GtkWidget **slot) {
    GtkWidget *defil = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(defil), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    *slot = liste_nouvelle();
    classe(*slot, "liste");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(*slot), GTK_SELECTION_NONE);
    gtk_container_add(GTK_CONTAINER(defil), *slot);
    return defil;
}
