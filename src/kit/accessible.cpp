/*
 * Gives widgets what assistive technologies read: names, labels, descriptions, and the required
 * and invalid states of an entry. The two states are flags in a GtkEntry subclass; the setters
 * change a flag and then announce it, and the entry's accessible adds the flags to its state set
 * whenever that is asked for. Labels and descriptions are ATK relations kept in both directions,
 * the old one removed before a new one is added.
 */
#include "kit/accessible.h"

#include "kit/kit.h"

#include <gtk/gtk-a11y.h>

#include <string>
#include <vector>

namespace {

// GObject's naming: a type Xxx comes with xxx_get_type, xxx_init and xxx_class_init.
struct Saisie {
    // The parent comes first, as GObject requires for the casts between the types. GObject zeroes
    // a new instance, so both flags start false and saisie_init has nothing to do.
    GtkEntry parent;
    bool requise;
    bool invalide;
};
struct SaisieClass {
    GtkEntryClass parent;
};
struct SaisieAcc {
    GtkEntryAccessible parent;
};
struct SaisieAccClass {
    GtkEntryAccessibleClass parent;
};

G_DEFINE_TYPE(SaisieAcc, saisie_acc, GTK_TYPE_ENTRY_ACCESSIBLE)
G_DEFINE_TYPE(Saisie, saisie, GTK_TYPE_ENTRY)

void saisie_acc_init(SaisieAcc *) {}

void saisie_acc_class_init(SaisieAccClass *k) {
    ATK_OBJECT_CLASS(k)->ref_state_set = [](AtkObject *o) {
        AtkStateSet *etats = ATK_OBJECT_CLASS(saisie_acc_parent_class)->ref_state_set(o);
        GtkWidget *w = gtk_accessible_get_widget(GTK_ACCESSIBLE(o));
        // The accessible can outlive its widget; the parent's states are then returned alone.
        if (!w) return etats;
        // The cast holds because saisie_class_init sets this accessible type for Saisie only.
        auto *s = reinterpret_cast<Saisie *>(w);
        if (s->requise) atk_state_set_add_state(etats, ATK_STATE_REQUIRED);
        if (s->invalide) atk_state_set_add_state(etats, ATK_STATE_INVALID_ENTRY);
        return etats;
    };
}

void saisie_init(Saisie *) {}

void saisie_class_init(SaisieClass *k) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(k), saisie_acc_get_type());
}

// Null for any other widget, a plain GtkEntry included, which makes saisie_requise and
// saisie_invalide do nothing on it.
Saisie *saisie_de(GtkWidget *w) {
    return G_TYPE_CHECK_INSTANCE_TYPE(w, saisie_get_type()) ? reinterpret_cast<Saisie *>(w)
                                                            : nullptr;
}

AtkObject *acc(GtkWidget *w) {
    return gtk_widget_get_accessible(w);
}

// Takes away every relation of type from o, and its inverse from the targets.
void delier(AtkObject *o, AtkRelationType type, AtkRelationType inverse) {
    g_autoptr(AtkRelationSet) relations = atk_object_ref_relation_set(o);
    AtkRelation *r = atk_relation_set_get_relation_by_type(relations, type);
    if (!r) return;
    GPtrArray *cibles = atk_relation_get_target(r);
    // Removing a relationship changes the array being read: copy it first.
    std::vector<AtkObject *> liste;
    // The references keep the targets alive until both directions are removed.
    for (guint i = 0; i < cibles->len; i++)
        liste.push_back(ATK_OBJECT(g_object_ref(g_ptr_array_index(cibles, i))));
    for (AtkObject *c : liste) {
        atk_object_remove_relationship(o, type, c);
        atk_object_remove_relationship(c, inverse, o);
        g_object_unref(c);
    }
}

void lier(GtkWidget *w, AtkRelationType type, GtkWidget *cible, AtkRelationType inverse) {
    atk_object_add_relationship(acc(w), type, acc(cible));
    atk_object_add_relationship(acc(cible), inverse, acc(w));
}

GtkWidget *premier_bouton(GtkWidget *w) {
    if (GTK_IS_BUTTON(w)) return w;
    if (!GTK_IS_CONTAINER(w)) return nullptr;
    g_autoptr(GList) enfants = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList *e = enfants; e; e = e->next)
        if (GtkWidget *b = premier_bouton(GTK_WIDGET(e->data))) return b;
    return nullptr;
}

void choix_nommer(GtkWidget *choix, GtkWidget *bouton) {
    g_autofree char *chemin = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(choix));
    g_autofree char *nom = chemin ? g_filename_display_basename(chemin) : nullptr;
    nommer(bouton,
           nom ? nom : static_cast<const char *>(g_object_get_data(G_OBJECT(choix), "vide")));
}

} // namespace

GtkWidget *choix_fichier_bouton(GtkWidget *choix) {
    return premier_bouton(choix);
}

void choix_fichier_etiqueter(GtkWidget *choix, GtkWidget *legende, const char *vide) {
    GtkWidget *bouton = premier_bouton(choix);
    if (!bouton) return;
    etiqueter(bouton, legende);
    // Stored before choix_nommer runs, as it falls back on this text while no file is chosen. The
    // copy is freed with choix.
    g_object_set_data_full(G_OBJECT(choix), "vide", g_strdup(vide ? vide : ""), g_free);
    g_signal_connect(choix, "selection-changed", G_CALLBACK(choix_nommer), bouton);
    // The signal tells only of later changes, so the first name is set by hand.
    choix_nommer(choix, bouton);
}

GtkWidget *entree_saisie() {
    return GTK_WIDGET(g_object_new(saisie_get_type(), nullptr));
}

void saisie_requise(GtkWidget *entree, bool requise) {
    Saisie *s = saisie_de(entree);
    if (!s || s->requise == requise) return;
    // Set before the notice: a listener that reads the states in answer must find the new value.
    s->requise = requise;
    atk_object_notify_state_change(acc(entree), ATK_STATE_REQUIRED, requise);
}

void saisie_invalide(GtkWidget *entree, GtkWidget *message) {
    Saisie *s = saisie_de(entree);
    if (!s) return;
    // Ahead of the test on the flag, so that an entry going from one error to another gets the new
    // text although its state does not change.
    decrire(entree, message);
    const bool invalide = message != nullptr;
    if (s->invalide == invalide) return;
    s->invalide = invalide;
    atk_object_notify_state_change(acc(entree), ATK_STATE_INVALID_ENTRY, invalide);
}

void etiqueter(GtkWidget *w, GtkWidget *legende) {
    delier(acc(w), ATK_RELATION_LABELLED_BY, ATK_RELATION_LABEL_FOR);
    if (legende) lier(w, ATK_RELATION_LABELLED_BY, legende, ATK_RELATION_LABEL_FOR);
}

void decrire(GtkWidget *w, GtkWidget *par) {
    delier(acc(w), ATK_RELATION_DESCRIBED_BY, ATK_RELATION_DESCRIPTION_FOR);
    if (!par) {
        decrire_texte(w, "");
        return;
    }
    lier(w, ATK_RELATION_DESCRIBED_BY, par, ATK_RELATION_DESCRIPTION_FOR);
    // Copies the label's text as it is now; if it changes later, decrire must be called again.
    // Anything but a label keeps the relation with an empty description.
    decrire_texte(w, GTK_IS_LABEL(par) ? gtk_label_get_text(GTK_LABEL(par)) : "");
}

void decrire_texte(GtkWidget *w, const char *texte) {
    // Made of received texts too: bounded and valid UTF-8, as D-Bus requires.
    std::string t = texte_borne(texte, TEXTE_MAX, TEXTE_SAUTS, false);
    AtkObject *a = acc(w);
    // An unchanged text is not set again, which spares listeners a notice.
    if (a->description && t == a->description) return;
    atk_object_set_description(a, t.c_str());
}
