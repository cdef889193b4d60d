// The widget builders, checked on real widgets.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/icones.h"
#include "api/api.h"
#include "kit/kit.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/fenetre_test.h"

namespace {

// Owns a freshly built (floating) widget for the length of a test.
struct Tenu {
    GtkWidget *w;
    // Sinking turns the floating reference into one that the test owns, so a widget with no parent
    // stays alive until the destructor runs.
    explicit Tenu(GtkWidget *widget) : w(GTK_WIDGET(g_object_ref_sink(widget))) {}
    ~Tenu() {
        // Destroy comes first, while the reference is still held: it makes the toolkit let go of
        // the widget and its children. After the unref the pointer may already be freed memory.
        gtk_widget_destroy(w);
        g_object_unref(w);
    }
    // A copy would release the same reference twice, once in each destructor.
    Tenu(const Tenu &) = delete;
    Tenu &operator=(const Tenu &) = delete;
};

// Another name for lignes, used where the parent is a box or a grid. The tests index the result,
// so they count on the children coming in packing order.
std::vector<GtkWidget *> enfants(GtkWidget *w) {
    return lignes(w);
}

// How a GtkBox packs one child. The first three defaults are values that none of the constants
// below hold, so a field left unread makes the comparison fail instead of passing by luck.
struct Paquet {
    gboolean expand = -1, fill = -1;
    guint padding = 99;
    GtkPackType type = GTK_PACK_START;
    // Compares the four fields together, so one EXPECT_EQ covers the whole packing.
    bool operator==(const Paquet &) const = default;
};
// Packed from the start at its natural size, with no share of the spare room.
const Paquet SIMPLE{FALSE, FALSE, 0, GTK_PACK_START};
// Takes the spare room and fills it, which pushes what follows to the far edge.
const Paquet EXPANSIF{TRUE, TRUE, 0, GTK_PACK_START};
// Packed from the end of the box, so it stays at that edge whatever stands before it.
const Paquet FIN{FALSE, FALSE, 0, GTK_PACK_END};

// GoogleTest picks this up to show a mismatch as named fields rather than raw bytes.
std::ostream &operator<<(std::ostream &os, const Paquet &p) {
    return os << "{expand " << p.expand << ", fill " << p.fill << ", padding " << p.padding
              << (p.type == GTK_PACK_END ? ", end}" : ", start}");
}

// These are child properties, stored by the parent and not by the child, so boite must be the box
// that directly holds enfant. The null closes the variable argument list.
Paquet paquet(GtkWidget *boite, GtkWidget *enfant) {
    Paquet p;
    gtk_container_child_get(GTK_CONTAINER(boite), enfant, "expand", &p.expand, "fill", &p.fill,
                            "padding", &p.padding, "pack-type", &p.type, nullptr);
    return p;
}

// Returns void because ASSERT needs it. A failed ASSERT leaves this helper and not the test that
// called it, which then goes on with its own checks.
void verifier_boite(GtkWidget *w, GtkOrientation o, int espacement) {
    ASSERT_TRUE(GTK_IS_BOX(w));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(w)), o);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(w)), espacement);
}

// Checks both sizes an image carries. The pixel size is the one GTK draws when it is set, so the
// icon-size stays at BUTTON for a 14 px icon as for a 48 px one.
void verifier_icone(GtkWidget *w, const char *nom, int px) {
    ASSERT_TRUE(GTK_IS_IMAGE(w));
    int taille = 0;
    g_object_get(w, "icon-size", &taille, nullptr);
    EXPECT_EQ(icone_nom(w), nom);
    EXPECT_EQ(taille, GTK_ICON_SIZE_BUTTON);
    EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(w)), px);
}

// Frees the list cells but not the names, which belong to the style context. An exact count shows
// that a builder added no class beyond those a test looks for.
guint nb_classes(GtkWidget *w) {
    g_autoptr(GList) l = gtk_style_context_list_classes(gtk_widget_get_style_context(w));
    return g_list_length(l);
}

// Reads GTK's own default from a plain label instead of fixing a number here. A test that compares
// with it checks that the builder left the alignment alone.
float xalign_defaut() {
    Tenu l(gtk_label_new(""));
    return gtk_label_get_xalign(GTK_LABEL(l.w));
}

} // namespace

// Null text gives an empty label and null class adds none. The wrap argument is a flag and not a
// width: 7 must act just as 1 does.
TEST(Kit, Label) {
    struct Cas {
        const char *texte, *classe;
        int wrap;
        const char *attendu;
    } cas[] = {
        {nullptr, nullptr, 0, ""},
        {"Plomberie", "discret", 1, "Plomberie"},
        {"Lyon", "meta", 7, "Lyon"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.attendu);
        Tenu l(label(c.texte, c.classe, c.wrap));
        ASSERT_TRUE(GTK_IS_LABEL(l.w));
        EXPECT_EQ(texte(l.w), c.attendu);
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(l.w)), 0.0f);
        // The flag is reduced to true or false before comparing, since GTK gives back 1 for the
        // case where 7 was passed in.
        EXPECT_EQ(gtk_label_get_line_wrap(GTK_LABEL(l.w)), c.wrap != 0);
        // The wrap mode has no effect on a label that does not wrap, so it is left unchecked
        // there.
        if (c.wrap) {
            EXPECT_EQ(gtk_label_get_line_wrap_mode(GTK_LABEL(l.w)), PANGO_WRAP_WORD_CHAR);
        }
        if (c.classe) {
            EXPECT_TRUE(a_classe(l.w, c.classe));
            EXPECT_EQ(nb_classes(l.w), 1u);
        } else {
            EXPECT_EQ(nb_classes(l.w), 0u);
        }
    }
}

TEST(Kit, Pill) {
    // The cast gives both entries the type const char *; with a bare nullptr the compiler could
    // not deduce one type for the list.
    for (const char *t : {static_cast<const char *>(nullptr), "Validé"}) {
        Tenu p(pill(t, "pill-ok"));
        EXPECT_EQ(texte(p.w), t ? t : "");
        EXPECT_TRUE(a_classe(p.w, "pill"));
        EXPECT_TRUE(a_classe(p.w, "pill-ok"));
        EXPECT_EQ(nb_classes(p.w), 2u);
        EXPECT_EQ(gtk_widget_get_valign(p.w), GTK_ALIGN_CENTER);
        // Unlike label, which sets the alignment to 0, pill keeps the default one.
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(p.w)), xalign_defaut());
    }
}

// The trades of an element (JSON text; null for none) as an answer's reader gives them.
std::vector<std::optional<std::string>> travaux_de(const char *element) {
    // Wraps the element as the one entry of a quotes answer: {"travaux": []} becomes
    // {"devis":[{"travaux": []}]}. The text then goes through the real reader, so the tests below
    // cover the reader and chips together.
    std::string corps = std::string(R"({"devis":[)") + (element ? element : "null") + "]}";
    auto r = api_reponse_lire(POINT_DEVIS, 200, corps.data(), corps.size());
    // An answer without a valeur gives an empty list, as does an element without trades.
    return r->valeur ? r->valeur->at(0).travaux : std::vector<std::optional<std::string>>{};
}

// A missing, null, empty or wrongly typed list gives an empty box and not an error. An object
// keyed "0" does not pass for an array, a lone string is not taken as a list of one, and another
// key such as metier is not read in its place.
TEST(Kit, ChipsVidesQuandTravauxManque) {
    const char *cas[] = {
        nullptr,
        R"({})",
        R"({"travaux": null})",
        R"({"travaux": []})",
        R"({"travaux": "Plomberie"})",
        R"({"travaux": 3})",
        R"({"travaux": {"0": "Plomberie"}})",
        R"({"metier": ["Plomberie"]})",
    };
    for (const char *json : cas) {
        SCOPED_TRACE(json ? json : "null object");
        Tenu b(chips(travaux_de(json)));
        verifier_boite(b.w, GTK_ORIENTATION_HORIZONTAL, 6);
        // Aligned to the start so that a wide parent does not stretch the row of chips.
        EXPECT_EQ(gtk_widget_get_halign(b.w), GTK_ALIGN_START);
        EXPECT_TRUE(enfants(b.w).empty());
    }
}

// One chip for one element, at the same place: ["Plomberie", 12, "Électricité"] gives three chips
// with the middle one empty. Dropping the unreadable elements would shift the ones after them.
TEST(Kit, ChipsUnParElement) {
    struct Cas {
        const char *json;
        std::vector<std::string> attendus;
    } cas[] = {
        {R"({"travaux": ["Plomberie", 12, "Électricité"]})", {"Plomberie", "", "Électricité"}},
        // Anything but a string gives an empty chip, objects and arrays included.
        {R"({"travaux": [null, true, {"a": "b"}, ["c"], "d"]})", {"", "", "", "", "d"}},
        // No trimming, splitting or de-duplication.
        {R"({"travaux": [" Plomberie, Peinture ", "Toiture", "Toiture", ""]})",
         {" Plomberie, Peinture ", "Toiture", "Toiture", ""}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.json);
        Tenu b(chips(travaux_de(c.json)));
        std::vector<GtkWidget *> puces = enfants(b.w);
        // Must stop the test on a mismatch, because the loop below uses the index of a chip to
        // read attendus.
        ASSERT_EQ(puces.size(), c.attendus.size());
        for (size_t i = 0; i < puces.size(); i++) {
            EXPECT_EQ(texte(puces[i]), c.attendus[i]) << "chip " << i;
            EXPECT_TRUE(a_classe(puces[i], "pill"));
            EXPECT_TRUE(a_classe(puces[i], "pill-chip"));
            EXPECT_EQ(paquet(b.w, puces[i]), SIMPLE);
        }
    }
}

// Null text still builds the label, empty, so the row has two children in both cases.
TEST(Kit, Meta) {
    for (const char *t : {static_cast<const char *>(nullptr), "Lyon 3e"}) {
        Tenu b(meta("mark-location-symbolic", t));
        verifier_boite(b.w, GTK_ORIENTATION_HORIZONTAL, 6);
        std::vector<GtkWidget *> e = enfants(b.w);
        ASSERT_EQ(e.size(), 2u);
        verifier_icone(e[0], "mark-location-symbolic", 14);
        ASSERT_TRUE(GTK_IS_LABEL(e[1]));
        EXPECT_EQ(texte(e[1]), t ? t : "");
        EXPECT_TRUE(a_classe(e[1], "meta"));
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(e[1])), 0.0f);
        EXPECT_FALSE(gtk_label_get_line_wrap(GTK_LABEL(e[1])));
        EXPECT_EQ(paquet(b.w, e[0]), SIMPLE);
        EXPECT_EQ(paquet(b.w, e[1]), SIMPLE);
    }
}

// The class goes on the button and the content in a centred inner box. The last case passes
// neither text nor icon and still gets an empty label.
TEST(Kit, Bouton) {
    struct Cas {
        const char *texte, *icone, *classe;
    } cas[] = {
        {"Faire un devis", "document-send-symbolic", "btn-primaire"},
        {"Décliner", nullptr, "btn-secondaire"},
        {nullptr, nullptr, "btn-fantome"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.classe);
        Tenu b(bouton(c.texte, c.icone, c.classe));
        ASSERT_TRUE(GTK_IS_BUTTON(b.w));
        EXPECT_TRUE(a_classe(b.w, c.classe));
        // The builder connects nothing to the clicked signal; that is left to its caller. Blocked
        // handlers are not counted, because the last argument is FALSE.
        EXPECT_FALSE(g_signal_has_handler_pending(b.w, g_signal_lookup("clicked", GTK_TYPE_BUTTON),
                                                  0, FALSE));
        GtkWidget *boite = gtk_bin_get_child(GTK_BIN(b.w));
        verifier_boite(boite, GTK_ORIENTATION_HORIZONTAL, 8);
        EXPECT_FALSE(a_classe(boite, c.classe));
        EXPECT_EQ(gtk_widget_get_halign(boite), GTK_ALIGN_CENTER);
        std::vector<GtkWidget *> e = enfants(boite);
        // Without an icon no image is built at all, not even an empty one. The label is therefore
        // found with back(), which is right for one child and for two.
        ASSERT_EQ(e.size(), c.icone ? 2u : 1u);
        if (c.icone) verifier_icone(e[0], c.icone, 16);
        GtkWidget *l = e.back();
        ASSERT_TRUE(GTK_IS_LABEL(l));
        EXPECT_EQ(texte(l), c.texte ? c.texte : "");
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(l)), xalign_defaut());
        for (GtkWidget *x : e)
            EXPECT_EQ(paquet(boite, x), SIMPLE);
    }
}

TEST(Kit, LienSideAppelleSonHandlerSansDonnee) {
    // Static because the handler is a plain C callback: its lambda can capture nothing, so it
    // reaches these two by their fixed storage. They are set again below since they outlive one
    // run of the test.
    static int appels;
    static gpointer recu;
    appels = 0;
    // Starts at an address that is not null, so the null found at the end must have come from the
    // handler.
    recu = &appels;
    // The unary plus turns the lambda into a function pointer, which G_CALLBACK can cast.
    GCallback handler = G_CALLBACK(+[](GtkButton *, gpointer data) {
        appels++;
        recu = data;
    });
    Tenu b(lien_side("web-browser-symbolic", "Espace web", handler));
    EXPECT_TRUE(a_classe(b.w, "lien-side"));
    GtkWidget *boite = gtk_bin_get_child(GTK_BIN(b.w));
    verifier_boite(boite, GTK_ORIENTATION_HORIZONTAL, 10);
    std::vector<GtkWidget *> e = enfants(boite);
    ASSERT_EQ(e.size(), 2u);
    verifier_icone(e[0], "web-browser-symbolic", 16);
    EXPECT_EQ(paquet(boite, e[0]), SIMPLE);
    EXPECT_EQ(texte(e[1]), "Espace web");
    EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(e[1])), 0.0f);
    EXPECT_EQ(paquet(boite, e[1]), EXPANSIF);

    // The signal is emitted inside this call, so the counter can be read on the next line without
    // running the main loop.
    gtk_button_clicked(GTK_BUTTON(b.w));
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(recu, nullptr);
}

TEST(Kit, BoutonNavDonneSonBadgeEtAppelleSonHandler) {
    static std::vector<gpointer> recus;
    recus.clear();
    GCallback handler = G_CALLBACK(+[](GtkButton *, gpointer data) { recus.push_back(data); });
    const char *icones[3] = {"mail-unread-symbolic", "document-send-symbolic",
                             "emblem-ok-symbolic"};
    const char *libelles[3] = {"Appels d’offres", "Mes devis", "Chantiers signés"};
    // Their values are not read: what counts is that the three addresses differ, so a click tells
    // which button's data came through.
    int donnees[3];
    GtkWidget *badges[3] = {};
    GtkWidget *boutons[3] = {};
    // Owns the three buttons through one reference: once added to it they live as long as the
    // column and go with it at the end.
    GtkWidget *colonne = g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(libelles[i]);
        GtkWidget *b = bouton_nav(icones[i], libelles[i], &badges[i], handler, &donnees[i]);
        boutons[i] = b;
        gtk_container_add(GTK_CONTAINER(colonne), b);
        EXPECT_TRUE(a_classe(b, "nav"));

        GtkWidget *boite = gtk_bin_get_child(GTK_BIN(b));
        verifier_boite(boite, GTK_ORIENTATION_HORIZONTAL, 12);
        std::vector<GtkWidget *> e = enfants(boite);
        ASSERT_EQ(e.size(), 3u);
        verifier_icone(e[0], icones[i], 18);
        EXPECT_EQ(paquet(boite, e[0]), SIMPLE);
        EXPECT_EQ(texte(e[1]), libelles[i]);
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(e[1])), 0.0f);
        EXPECT_EQ(paquet(boite, e[1]), EXPANSIF);

        GtkWidget *badge = badges[i];
        // The pointer handed back must be the very label shown in the button, since a caller
        // updates the count through it.
        EXPECT_EQ(badge, e[2]);
        EXPECT_EQ(texte(badge), "0");
        EXPECT_TRUE(a_classe(badge, "compteur"));
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(badge)), xalign_defaut());
        // End-packed, so the count sits at the far edge while the text before it takes the spare
        // room.
        EXPECT_EQ(paquet(boite, badge), FIN);
    }
    // Clicked in an order that differs from the building one, so shared data would show.
    for (int i : {1, 2, 0})
        gtk_button_clicked(GTK_BUTTON(boutons[i]));
    // Order and addresses are both checked: clicks on 1, 2 and 0 must give exactly those three
    // pointers, without a repeat.
    EXPECT_EQ(recus, (std::vector<gpointer>{&donnees[1], &donnees[2], &donnees[0]}));
    gtk_widget_destroy(colonne);
    g_object_unref(colonne);
}

// Field n takes rows 2n and 2n + 1, its caption above its entry. For n = 0 these are rows 0 and 1,
// for n = 2 rows 4 and 5, which leaves rows 2 and 3 to the field between.
TEST(Kit, ChampOccupeDeuxLignesDeLaGrille) {
    for (int n : {0, 2}) {
        SCOPED_TRACE(n);
        Tenu grille(gtk_grid_new());
        GtkWidget *entree = gtk_entry_new();
        // The number also picks the caption, so the first pass covers a null one.
        champ(GTK_GRID(grille.w), n, n ? "Durée" : nullptr, entree);
        EXPECT_TRUE(gtk_widget_get_hexpand(entree));

        GtkWidget *legende = gtk_grid_get_child_at(GTK_GRID(grille.w), 0, 2 * n);
        ASSERT_TRUE(GTK_IS_LABEL(legende));
        EXPECT_EQ(texte(legende), n ? "Durée" : "");
        EXPECT_TRUE(a_classe(legende, "champ"));
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(legende)), 0.0f);
        EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grille.w), 0, 2 * n + 1), entree);

        for (GtkWidget *w : {legende, entree}) {
            int gauche, haut, largeur, hauteur;
            gtk_container_child_get(GTK_CONTAINER(grille.w), w, "left-attach", &gauche,
                                    "top-attach", &haut, "width", &largeur, "height", &hauteur,
                                    nullptr);
            EXPECT_EQ(gauche, 0);
            EXPECT_EQ(haut, w == legende ? 2 * n : 2 * n + 1);
            EXPECT_EQ(largeur, 1);
            EXPECT_EQ(hauteur, 1);
        }
        // Nothing else may be attached, or it could land in the rows of another field.
        EXPECT_EQ(enfants(grille.w).size(), 2u);
    }
}

// The value, unlike its caption, can be selected for copying. It also takes the spare width and
// wraps, so a long one grows downwards. A null value keeps its empty label and the row its three
// children.
TEST(Kit, LigneContact) {
    for (const char *valeur : {static_cast<const char *>(nullptr), "06 12 34 56 78"}) {
        SCOPED_TRACE(valeur ? valeur : "null");
        Tenu b(ligne_contact("call-start-symbolic", "Téléphone", valeur));
        verifier_boite(b.w, GTK_ORIENTATION_HORIZONTAL, 10);
        std::vector<GtkWidget *> e = enfants(b.w);
        ASSERT_EQ(e.size(), 3u);
        verifier_icone(e[0], "call-start-symbolic", 16);
        EXPECT_EQ(texte(e[1]), "Téléphone");
        EXPECT_TRUE(a_classe(e[1], "champ"));
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(e[1])), 0.0f);
        EXPECT_FALSE(gtk_label_get_selectable(GTK_LABEL(e[1])));
        ASSERT_TRUE(GTK_IS_LABEL(e[2]));
        EXPECT_EQ(texte(e[2]), valeur ? valeur : "");
        EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(e[2])));
        EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(e[2])));
        EXPECT_EQ(gtk_label_get_line_wrap_mode(GTK_LABEL(e[2])), PANGO_WRAP_WORD_CHAR);
        EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(e[2])), 0.0f);
        EXPECT_EQ(paquet(b.w, e[0]), SIMPLE);
        EXPECT_EQ(paquet(b.w, e[1]), SIMPLE);
        EXPECT_EQ(paquet(b.w, e[2]), EXPANSIF);
    }
}

TEST(Kit, EtatVideAjouteUneLigneInerte) {
    struct Cas {
        const char *titre, *texte;
    } cas[] = {
        {"Aucun appel d’offres", "Votre conseiller vous transmettra les projets de votre zone."},
        {nullptr, nullptr},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.titre ? c.titre : "null");
        Tenu liste(gtk_list_box_new());
        etat_vide(liste.w, "mail-unread-symbolic", c.titre, c.texte);
        std::vector<GtkWidget *> rangs = lignes(liste.w);
        ASSERT_EQ(rangs.size(), 1u);
        // A list box wraps a child that is not a row in one of its own. The two flags checked next
        // belong to that row and not to the box inside it.
        ASSERT_TRUE(GTK_IS_LIST_BOX_ROW(rangs[0]));
        EXPECT_FALSE(gtk_list_box_row_get_selectable(GTK_LIST_BOX_ROW(rangs[0])));
        EXPECT_FALSE(gtk_list_box_row_get_activatable(GTK_LIST_BOX_ROW(rangs[0])));

        GtkWidget *boite = gtk_bin_get_child(GTK_BIN(rangs[0]));
        verifier_boite(boite, GTK_ORIENTATION_VERTICAL, 8);
        EXPECT_TRUE(a_classe(boite, "vide"));
        std::vector<GtkWidget *> e = enfants(boite);
        ASSERT_EQ(e.size(), 3u);
        verifier_icone(e[0], "mail-unread-symbolic", 48);
        EXPECT_TRUE(a_classe(e[0], "vide-icone"));

        EXPECT_EQ(texte(e[1]), c.titre ? c.titre : "");
        EXPECT_TRUE(a_classe(e[1], "vide-titre"));
        EXPECT_EQ(texte(e[2]), c.texte ? c.texte : "");
        EXPECT_TRUE(a_classe(e[2], "discret"));
        EXPECT_EQ(gtk_label_get_max_width_chars(GTK_LABEL(e[2])), 60);
        for (GtkWidget *l : {e[1], e[2]}) {
            // Both settings are needed: the alignment centres the block of text in the label, the
            // justification centres the lines of a wrapped text against each other.
            EXPECT_EQ(gtk_label_get_xalign(GTK_LABEL(l)), 0.5f);
            EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(l)), GTK_JUSTIFY_CENTER);
            EXPECT_TRUE(gtk_label_get_line_wrap(GTK_LABEL(l)));
            EXPECT_EQ(gtk_label_get_line_wrap_mode(GTK_LABEL(l)), PANGO_WRAP_WORD_CHAR);
        }
        // Only the explanation is held to a width.
        EXPECT_EQ(gtk_label_get_max_width_chars(GTK_LABEL(e[1])), -1);
        for (GtkWidget *x : e)
            EXPECT_EQ(paquet(boite, x), SIMPLE);
    }
}

TEST(Kit, ListeDefilante) {
    GtkWidget *slot = nullptr;
    Tenu defil(liste_defilante(&slot));
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(defil.w));
    GtkPolicyType h, v;
    // With the horizontal policy at NEVER the content has to fit the width, and only the height
    // scrolls.
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(defil.w), &h, &v);
    EXPECT_EQ(h, GTK_POLICY_NEVER);
    EXPECT_EQ(v, GTK_POLICY_AUTOMATIC);

    ASSERT_TRUE(GTK_IS_LIST_BOX(slot));
    // Looked up as an ancestor because the scrolled window is not the direct parent: GTK puts a
    // viewport around a child that cannot scroll by itself, as is the case for a list box.
    EXPECT_EQ(gtk_widget_get_ancestor(slot, GTK_TYPE_SCROLLED_WINDOW), defil.w);
    EXPECT_TRUE(a_classe(slot, "liste"));
    // The list reacts to no selection; its rows are there to show content.
    EXPECT_EQ(gtk_list_box_get_selection_mode(GTK_LIST_BOX(slot)), GTK_SELECTION_NONE);
}

TEST(Kit, Icone) {
    Tenu i(icone("go-home-symbolic", 20));
    verifier_icone(i.w, "go-home-symbolic", 20);
}
