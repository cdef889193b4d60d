// corvane-plancher PAGE N SAME.json CHANGED.json: the floor of the list figures. The same
// cards as the program's, widget for widget, built with plain GTK calls and the program's
// stylesheet, each card built once: an answer equal to the last one builds nothing, a changed
// element rebuilds its own card only. Prints one result line.
#include "kit/style.h"
#include "mesure.h"

#include <json-glib/json-glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Chooses the card builder in rangee and the array name in elements, which have to agree: 0 is
// "offres", 1 is "devis", any other value "chantiers". Set once in main, before the first answer.
int g_page;
GtkWidget *g_fenetre;
GtkWidget *g_liste;
// An owned reference to the last answer shown, null until the first one. recevoir compares the
// next answer with it, element by element.
JsonNode *g_dernier;

// Gives a string that belongs to the answer: it is valid only while the answer is, and is not to
// be freed. A null object, a missing member, a JSON null and a number all give null, while an
// empty string comes back as "", so callers that treat both alike test for both.
const char *chaine(JsonObject *o, const char *cle) {
    JsonNode *n = o ? json_object_get_member(o, cle) : nullptr;
    if (!n || !JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING)
        return nullptr;
    return json_node_get_string(n);
}

void css(GtkWidget *w, const char *c) {
    gtk_style_context_add_class(gtk_widget_get_style_context(w), c);
}

// The pixel size overrides the symbolic button size given to the constructor, so px alone decides
// how large the icon is drawn.
GtkWidget *image(const char *nom, int px) {
    GtkWidget *i = gtk_image_new_from_icon_name(nom, GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(i), px);
    return i;
}

// A null text still makes a label, an empty one, so a missing field doesn't change the number of
// widgets in a card. With coupe, lines break between words, and inside a word too long for the
// width. A null c adds no class.
GtkWidget *texte(const char *t, const char *c, bool coupe) {
    GtkWidget *l = gtk_label_new(t ? t : "");
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    if (coupe) {
        gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    }
    if (c) css(l, c);
    return l;
}

GtkWidget *pastille(const char *t, const char *c) {
    GtkWidget *l = gtk_label_new(t ? t : "");
    css(l, "pill");
    css(l, c);
    // Without this the pill's background would stretch to the full height of the row it sits in.
    gtk_widget_set_valign(l, GTK_ALIGN_CENTER);
    return l;
}

// etendre sets both expand and fill, so a widget that is given the spare room also occupies it.
// marge is added on both sides of the widget, along the box's direction.
void mettre(GtkWidget *boite, GtkWidget *w, bool etendre = false, guint marge = 0) {
    gtk_box_pack_start(GTK_BOX(boite), w, etendre, etendre, marge);
}

// The box is returned even when it has no pill, since carte and carte_devis pack it
// unconditionally.
GtkWidget *puces(JsonObject *o) {
    GtkWidget *b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    JsonArray *t = o ? json_object_get_array_member(o, "travaux") : nullptr;
    for (guint i = 0; t && i < json_array_get_length(t); i++)
        mettre(b, pastille(json_array_get_string_element(t, i), "pill-chip"));
    return b;
}

GtkWidget *ligne_meta(const char *icone, const char *t) {
    GtkWidget *b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    mettre(b, image(icone, 14));
    mettre(b, texte(t, "meta", false));
    return b;
}

GtkWidget *bouton(const char *t, const char *icone, const char *c) {
    GtkWidget *b = gtk_button_new();
    GtkWidget *boite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    if (icone) mettre(boite, image(icone, 16));
    mettre(boite, gtk_label_new(t));
    // Keeps the icon and its text together in the middle when the button is wider than they are.
    gtk_widget_set_halign(boite, GTK_ALIGN_CENTER);
    gtk_container_add(GTK_CONTAINER(b), boite);
    css(b, c);
    return b;
}

// Makes the frame shared by the three kinds of card: debut takes the free width of the top line
// and fin keeps its natural width at the right edge. The vertical box returned is the card itself,
// to which callers append their own lines.
GtkWidget *carte(GtkWidget *debut, GtkWidget *fin) {
    GtkWidget *c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    css(c, "carte");
    GtkWidget *haut = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    mettre(haut, debut, true);
    gtk_box_pack_end(GTK_BOX(haut), fin, FALSE, FALSE, 0);
    mettre(c, haut);
    return c;
}

GtkWidget *montant(JsonObject *o, float x) {
    GtkWidget *l = texte(chaine(o, "montant"), "montant", false);
    gtk_label_set_xalign(GTK_LABEL(l), x);
    return l;
}

// Optional members decide which widgets exist: a description, a correction banner and a second
// button are built only when the answer calls for them, so cards differ in height and in widget
// count.
GtkWidget *carte_offre(JsonObject *o) {
    const char *delai = chaine(o, "delai"), *recu = chaine(o, "recu_le");
    const char *description = chaine(o, "description"), *correction = chaine(o, "correction");
    GtkWidget *c = carte(puces(o), pastille("Projet qualifié par un conseiller", "pill-neutre"));
    GtkWidget *metas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    mettre(metas, ligne_meta("mark-location-symbolic", chaine(o, "lieu")));
    // A missing deadline and an empty one read the same: "" gives "Démarrage : non précisé". The
    // label copies the text, so the string can be freed when the function returns.
    g_autofree char *d =
        g_strdup_printf("%s : %s", "Démarrage", delai && *delai ? delai : "non précisé");
    mettre(metas, ligne_meta("alarm-symbolic", d));
    g_autofree char *r = g_strdup_printf("%s %s", "Reçu le", recu ? recu : "");
    mettre(metas, ligne_meta("x-office-calendar-symbolic", r));
    mettre(c, metas);
    if (description) {
        GtkWidget *l = texte(description, "description", true);
        gtk_label_set_selectable(GTK_LABEL(l), TRUE);
        mettre(c, l);
    }
    if (correction) {
        GtkWidget *b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        css(b, "banniere-alerte");
        mettre(b, image("dialog-warning-symbolic", 16));
        g_autofree char *t = g_strdup_printf("%s %s", "Correction demandée :", correction);
        mettre(b, texte(t, nullptr, true), true);
        mettre(c, b);
    }
    GtkWidget *actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    mettre(actions, bouton(correction ? "Corriger mon devis" : "Envoyer mon devis",
                           "document-send-symbolic", "btn-primaire"));
    // A member that is present and holds JSON null is not the same as no member. Only the first,
    // an offer without a quote, gets the "Décliner" button; a quote object or an absent member
    // doesn't.
    JsonNode *devis = o ? json_object_get_member(o, "devis") : nullptr;
    if (devis && JSON_NODE_HOLDS_NULL(devis))
        mettre(actions, bouton("Décliner", nullptr, "btn-secondaire"));
    mettre(c, actions, false, 2);
    return c;
}

// A null or empty value is shown as a dash, so "duree": "" reads "Durée des travaux : —".
GtkWidget *fait(const char *icone, const char *intitule, const char *v) {
    g_autofree char *t = g_strdup_printf("%s : %s", intitule, v && *v ? v : "—");
    return ligne_meta(icone, t);
}

GtkWidget *carte_devis(JsonObject *o) {
    GtkWidget *gauche = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    mettre(gauche, puces(o));
    mettre(gauche, ligne_meta("mark-location-symbolic", chaine(o, "lieu")));
    GtkWidget *droite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    mettre(droite, montant(o, 1.0));
    // The null test has to come first, because strcmp can't take null. "valide" and "refuse" have
    // their own colours, and any other status, such as "en_attente", is drawn as waiting. The
    // words shown come from statut_label, independently of the colour.
    const char *statut = chaine(o, "statut");
    GtkWidget *p =
        pastille(chaine(o, "statut_label"), !statut                     ? "pill-neutre"
                                            : !strcmp(statut, "valide") ? "pill-ok"
                                            : !strcmp(statut, "refuse") ? "pill-alerte"
                                                                        : "pill-attente");
    // The column is as wide as its widest child, often the amount; this keeps the pill at its own
    // width against the right edge.
    gtk_widget_set_halign(p, GTK_ALIGN_END);
    mettre(droite, p);
    GtkWidget *c = carte(gauche, droite);
    GtkWidget *faits = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
    mettre(faits, fait("alarm-symbolic", "Démarrage", chaine(o, "demarrage")));
    mettre(faits,
           fait("preferences-system-time-symbolic", "Durée des travaux", chaine(o, "duree")));
    mettre(c, faits);
    // The banner depends on the presence of a reason, not on the status.
    if (const char *motif = chaine(o, "motif")) {
        GtkWidget *b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        css(b, "banniere-alerte");
        mettre(b, texte(motif, nullptr, true), true);
        mettre(c, b);
    }
    return c;
}

GtkWidget *carte_chantier(JsonObject *o) {
    GtkWidget *c = carte(puces(o), montant(o, 0.0));
    css(c, "carte-signee");
    // Each entry holds the member to read, its icon and its caption. All four lines are built even
    // when a member is missing, with an empty value then.
    const char *lignes[4][3] = {{"client", "avatar-default-symbolic", "Client"},
                                {"telephone", "call-start-symbolic", "Téléphone"},
                                {"email", "mail-unread-symbolic", "Email"},
                                {"adresse", "mark-location-symbolic", "Adresse du chantier"}};
    for (auto &l : lignes) {
        GtkWidget *b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
        mettre(b, image(l[1], 16));
        mettre(b, texte(l[2], "champ", false));
        GtkWidget *v = texte(chaine(o, l[0]), nullptr, true);
        gtk_label_set_selectable(GTK_LABEL(v), TRUE);
        mettre(b, v, true);
        mettre(c, b);
    }
    const char *date = chaine(o, "signe_le");
    g_autofree char *t = g_strdup_printf("%s %s", "Signé le", date ? date : "");
    GtkWidget *p = pastille(t, "pill-ok");
    gtk_widget_set_halign(p, GTK_ALIGN_START);
    mettre(c, p);
    return c;
}

// Makes the list row explicitly, because a bare card added to a GtkListBox would be wrapped in a
// row with default flags. An element that isn't an object still gets a card, built from a null
// object, so that row k keeps standing for element k. The caller has to show the row.
GtkWidget *rangee(JsonNode *e) {
    JsonObject *o = JSON_NODE_HOLDS_OBJECT(e) ? json_node_get_object(e) : nullptr;
    GtkWidget *c = g_page == 0 ? carte_offre(o) : g_page == 1 ? carte_devis(o) : carte_chantier(o);
    GtkWidget *r = gtk_list_box_row_new();
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(r), FALSE);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(r), FALSE);
    gtk_container_add(GTK_CONTAINER(r), c);
    return r;
}

// The array belongs to racine and must not be used after it is released. A root that isn't an
// object gives null.
JsonArray *elements(JsonNode *racine) {
    JsonObject *o = JSON_NODE_HOLDS_OBJECT(racine) ? json_node_get_object(racine) : nullptr;
    return o ? json_object_get_array_member(o, g_page == 0   ? "offres"
                                               : g_page == 1 ? "devis"
                                                             : "chantiers")
             : nullptr;
}

// What the program's list shows before its first answer, which that answer replaces.
GtkWidget *g_vide;

// The placeholder is a list row of its own, at index 0. Keeping that row in g_vide lets recevoir
// remove it and its content with one destroy.
void vide_montrer() {
    GtkWidget *b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    css(b, "vide");
    GtkWidget *i = image("mail-read-symbolic", 48);
    css(i, "vide-icone");
    mettre(b, i);
    mettre(b, texte("Aucun appel d’offres en attente", "vide-titre", true));
    mettre(b, texte("Dès qu’un projet de votre zone correspond à vos métiers, votre conseiller "
                    "vous le transmet ici et par email.",
                    "discret", true));
    g_vide = gtk_list_box_row_new();
    gtk_container_add(GTK_CONTAINER(g_vide), b);
    gtk_container_add(GTK_CONTAINER(g_liste), g_vide);
}

// Each card built once: only what differs from the last answer is built again.
void recevoir(JsonNode *racine) {
    // Has to go before any row is looked up or added: while it is there, row k is not element k.
    if (g_vide) gtk_widget_destroy(g_vide);
    g_vide = nullptr;
    JsonArray *nouveaux = elements(racine);
    JsonArray *anciens = g_dernier ? elements(g_dernier) : nullptr;
    guint n = json_array_get_length(nouveaux);
    // Elements are matched by position, so this path needs equal counts. If only element 1
    // differs, row 1 alone is rebuilt and the other widgets are left untouched.
    if (anciens && json_array_get_length(anciens) == n) {
        for (guint k = 0; k < n; k++) {
            JsonNode *e = json_array_get_element(nouveaux, k);
            if (json_node_equal(e, json_array_get_element(anciens, k))) continue;
            // Destroying row k moves the later rows up by one, and inserting at k moves them back.
            // With rows 0, 1, 2 and k = 1, old row 2 is briefly at 1, then at 2 again, so the next
            // lookups stay right.
            gtk_widget_destroy(GTK_WIDGET(gtk_list_box_get_row_at_index(GTK_LIST_BOX(g_liste), k)));
            GtkWidget *r = rangee(e);
            gtk_list_box_insert(GTK_LIST_BOX(g_liste), r, static_cast<int>(k));
            gtk_widget_show_all(r);
        }
    } else {
        // Added hidden and shown in one walk: each row shown as it joins a mapped list would
        // be styled and sized one by one.
        for (guint k = 0; k < n; k++)
            gtk_container_add(GTK_CONTAINER(g_liste), rangee(json_array_get_element(nouveaux, k)));
        gtk_widget_show_all(g_liste);
    }
    // Released only now, because anciens points into it during the comparison. The new reference
    // keeps racine alive after lu drops its own.
    if (g_dernier) json_node_unref(g_dernier);
    g_dernier = json_node_ref(racine);
}

// The answer is parsed on a worker, as the program's request engine does.
void lire(GTask *tache, gpointer, gpointer chemin, GCancellable *) {
    g_autoptr(JsonParser) p = json_parser_new();
    if (!json_parser_load_from_file(p, static_cast<char *>(chemin), nullptr)) {
        g_task_return_pointer(tache, nullptr, nullptr);
        return;
    }
    // The parser owns its root and is freed on return, hence the copy. The destroy function frees
    // that copy if nobody collects it.
    g_task_return_pointer(tache, json_node_copy(json_parser_get_root(p)),
                          reinterpret_cast<GDestroyNotify>(json_node_unref));
}

// Serves as the signal that the answer was handled: repondre clears it, lu sets it, and the main
// loop runs in between.
JsonNode *g_recu;
double g_t0, g_t1;

// Called back in the main loop, where widgets may be touched. Frame watching and the stall counter
// are started just before t0, so the figures cover recevoir and the painting after it, not the
// reading and parsing.
void lu(GObject *, GAsyncResult *res, gpointer) {
    g_autoptr(JsonNode) racine =
        static_cast<JsonNode *>(g_task_propagate_pointer(G_TASK(res), nullptr));
    peinture_guetter(g_fenetre, g_liste);
    veilleur_remettre();
    g_t0 = maintenant_ms();
    if (racine) recevoir(racine);
    g_t1 = maintenant_ms();
    // After a failed read the previous answer, if there is one, stands in, so that the wait in
    // repondre still ends.
    g_recu = json_node_ref(racine ? racine : g_dernier);
}

// Plays one answer from start to finish and returns when the window is quiet again. Only one can
// be under way at a time, because the result and the times pass through globals.
Temps repondre(const char *chemin) {
    g_recu = nullptr;
    GTask *t = g_task_new(nullptr, nullptr, lu, nullptr);
    // The path is passed without a copy or a destroy function, so it must outlive the task; those
    // given here come from argv.
    g_task_set_task_data(t, const_cast<char *>(chemin), nullptr);
    g_task_run_in_thread(t, lire);
    // The running task holds its own reference, so this one can be dropped at once.
    g_object_unref(t);
    // The predicate is a plain function pointer and can't capture, which is why g_recu is a
    // global. Large answers get 600 seconds instead of the default 60.
    boucle_jusqua([] { return g_recu != nullptr; }, 600);
    g_clear_pointer(&g_recu, json_node_unref);
    return peinture_attendre(g_t0, g_t1);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s PAGE N SAME.json CHANGED.json\n", argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);
    g_page = atoi(argv[1]);

    style_installer();
    g_fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(g_fenetre), 1120, 740);
    GtkWidget *ecran = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget *cote = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    css(cote, "sidebar");
    gtk_widget_set_size_request(cote, 250, -1);
    // The program's sidebar icons, so that both lists start from icons already loaded.
    for (const char *i : {"go-home-symbolic", "mail-unread-symbolic", "document-send-symbolic",
                          "emblem-ok-symbolic", "preferences-desktop-locale-symbolic",
                          "web-browser-symbolic", "system-log-out-symbolic"})
        mettre(cote, image(i, 18));
    mettre(ecran, cote);
    GtkWidget *contenu = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    css(contenu, "contenu");
    GtkWidget *entete = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    css(entete, "entete");
    mettre(entete, texte("Appels d’offres", "titre-page", false), true);
    mettre(contenu, entete);
    GtkWidget *defil = gtk_scrolled_window_new(nullptr, nullptr);
    // With no horizontal scrolling, the cards are laid out to the width of the view and long texts
    // wrap.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(defil), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    g_liste = gtk_list_box_new();
    css(g_liste, "liste");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(g_liste), GTK_SELECTION_NONE);
    // A GtkListBox can't scroll by itself, so GTK puts a viewport between it and the scrolled
    // window.
    gtk_container_add(GTK_CONTAINER(defil), g_liste);
    mettre(contenu, defil, true);
    vide_montrer();
    mettre(ecran, contenu, true);
    gtk_container_add(GTK_CONTAINER(g_fenetre), ecran);
    gtk_widget_show_all(g_fenetre);

    veilleur_demarrer();
    // The baseline is taken only once the window is mapped and quiet, so that the cost of opening
    // it isn't charged to the first answer.
    boucle_jusqua([] { return gtk_widget_get_mapped(g_fenetre) != 0; });
    calme_attendre();
    // Read with the placeholder showing, before any card exists; the difference with pleine is
    // what the first answer adds.
    Memoire vide = memoire_lire();
    Temps premier = repondre(argv[3]);
    Memoire pleine = memoire_lire();
    // The order matters: the first answer fills the list, the same file again finds every element
    // equal, and the changed file is compared with it. Scrolling and dragging then run on the list
    // that is left.
    Temps meme = repondre(argv[3]);
    Temps change = repondre(argv[4]);
    Defilement defile = defilement_mesurer(g_fenetre, g_liste);
    Glissement glisse = glissement_mesurer(g_fenetre, g_liste);
    // glisse_trous is -1 when no drag could be made, which keeps that case apart from a drag with
    // 0 holes.
    printf("%s\n", resultat({{"premier", premier.peint_ms},
                             {"premier_calme", premier.calme_ms},
                             {"premier_bloc", premier.bloc_ms},
                             {"meme", meme.peint_ms},
                             {"meme_bloc", meme.bloc_ms},
                             {"change", change.peint_ms},
                             {"change_bloc", change.bloc_ms},
                             {"defile_bloc", defile.bloc_ms},
                             {"defile_vides", defile.vides},
                             {"glisse_trous", glisse.ok ? glisse.trous_suite : -1},
                             {"glisse_images", glisse.images},
                             {"glisse_bloc", glisse.bloc_ms},
                             {"glisse_bout", glisse.bout},
                             {"rss_vide", vide.rss},
                             {"rss", pleine.rss},
                             {"prive_vide", vide.prive},
                             {"prive", pleine.prive}})
                       .c_str());
    return 0;
}
