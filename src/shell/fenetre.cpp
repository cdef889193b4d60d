/*
 * Builds the window's whole widget tree in the current language and replaces it when the language
 * changes. The tree is an update banner above a stack of two screens, sign-in and main; the
 * builders store in the Fenetre record the widgets that other code updates later. A language
 * switch queues one idle, which destroys the old tree, forgets every pointer into it and builds
 * anew. What must survive that, such as the session and the announced update, lives in the record
 * outside Arbre and the VuePage of each page.
 */
#include "shell/fenetre.h"

#include "api/api.h"
#include "i18n/catalogue_gtk.h"
#include "i18n/choix_langue.h"
#include "i18n/i18n.h"
#include "kit/icones.h"
#include "kit/kit.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/mise_a_jour.h"
#include "shell/navigation.h"
#include "shell/relance.h"
#include "shell/session.h"
#include "shell/lien.h"
#include "shell/toast.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace {

GtkWidget *vbox(int spacing) {
    return gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
}
GtkWidget *hbox(int spacing) {
    return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
}

// Left to itself, an entry lays out a text at each change of its style (its focus, say) to
// find a bullet its font has. U+25CF is GTK's first choice; a font without it has it drawn
// from another.
GtkWidget *champ() {
    GtkWidget *e = gtk_entry_new();
    gtk_entry_set_invisible_char(GTK_ENTRY(e), 0x25CF);
    return e;
}

// The text is parsed as Pango markup, so a bare & or < in it would break it; the callers pass
// fixed literals only.
GtkWidget *label_markup(const char *markup) {
    GtkWidget *l = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(l), markup);
    return l;
}

// Every widget field points into the tree; none may outlive it.
void oublier_widgets(GtkWidget *, gpointer data) {
    // Runs on the root's "destroy", before GTK destroys the children, so whatever their end sets
    // off already finds null fields.
    Fenetre &f = *static_cast<Fenetre *>(data);
    f.principal_attendu = false;
    // The cast limits the assignment to the Arbre part: the session, the timers and the update's
    // texts in the rest of the record are kept. Likewise only the vue of each page is reset below,
    // not its whole EtatPage.
    static_cast<Arbre &>(f) = Arbre{};
    for (const Page &p : PAGES)
        etat_page(f, p).vue = VuePage{};
}

// Makes a new image at each call, since a widget can have one parent only and both screens show
// this icon.
GtkWidget *icone_langue() {
    GtkWidget *img = icone_image_directe("preferences-desktop-locale-symbolic", 16);
    nommer(img, T("Langue"));
    return img;
}

// The revealer starts closed and the text empty; construire has them filled and opened when
// f.maj_url is set.
GtkWidget *construire_bandeau(Fenetre &f) {
    f.bandeau = gtk_revealer_new();
    GtkWidget *ligne = hbox(12);
    classe(ligne, "bandeau");
    pack(ligne, icone("software-update-available-symbolic", 18));
    f.bandeau_texte = label("", nullptr, TRUE);
    pack_expand(ligne, f.bandeau_texte);
    GtkWidget *plus_tard = bouton(T("Plus tard"), nullptr, "btn-fantome");
    g_signal_connect(plus_tard, "clicked", G_CALLBACK(on_fermer_bandeau), nullptr);
    pack_end(ligne, plus_tard);
    GtkWidget *telecharger = bouton(T("Télécharger"), "folder-download-symbolic", "btn-primaire");
    g_signal_connect(telecharger, "clicked", G_CALLBACK(on_telecharger), nullptr);
    pack_end(ligne, telecharger);
    gtk_container_add(GTK_CONTAINER(f.bandeau), ligne);
    return f.bandeau;
}

GtkWidget *construire_marque() {
    GtkWidget *panneau = vbox(18);
    classe(panneau, "panneau-marque");
    gtk_widget_set_size_request(panneau, 420, -1);
    gtk_widget_set_hexpand(panneau, FALSE);
    GtkWidget *logo =
        label_markup("<span size='x-large' weight='heavy'>Corvane.me</span>  <span size='small' "
                     "weight='heavy' background='#FFFFFF' foreground='#C2410C'> PRO </span>");
    gtk_label_set_xalign(GTK_LABEL(logo), 0);
    pack(panneau, logo);
    // This empty box and its twin at the end share the spare height equally, which centres the
    // slogan block in what the logo leaves: with 300 spare pixels, each takes 150.
    pack_expand(panneau, vbox(0));
    pack(panneau, label(T("Les clients sont là."), "grand-titre", TRUE));
    pack(panneau, label(T("Il ne manque que vous."), "grand-titre", TRUE));
    // The French sentences are the keys given to T, so a new wording here has to be matched in the
    // translations.
    for (const char *texte : {"Des projets qualifiés par téléphone par un conseiller",
                              "Uniquement vos métiers, uniquement votre zone",
                              "Notification dès qu’un nouvel appel d’offres arrive"}) {
        GtkWidget *ligne = hbox(10);
        pack(ligne, icone_image_directe("emblem-ok-symbolic", 18));
        pack_expand(ligne, label(T(texte), "texte-clair", TRUE));
        pack(panneau, ligne);
    }
    pack_expand(panneau, vbox(0));
    return panneau;
}

GtkWidget *construire_carte_connexion(Fenetre &f) {
    GtkWidget *carte = vbox(12);
    classe(carte, "carte-connexion");
    gtk_widget_set_halign(carte, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(carte, GTK_ALIGN_CENTER);
    // A minimum, not a fixed width. In the default window of 1120, the brand panel takes 420 and
    // leaves 700; a card of 400, centred there, has about 150 on each side.
    gtk_widget_set_size_request(carte, 400, -1);

    pack(carte, label(T("Connexion artisan"), "titre-connexion", FALSE));
    pack(carte, label(T("Retrouvez vos appels d’offres et vos devis envoyés."), "discret", TRUE),
         4);
    GtkWidget *legende_email = label(T("Email professionnel"), "champ", FALSE);
    pack(carte, legende_email);
    f.champ_email = champ();
    // Ties the caption to its entry, so that GTK can report the one as the label of the other to
    // assistive tools.
    gtk_label_set_mnemonic_widget(GTK_LABEL(legende_email), f.champ_email);
    nommer(f.champ_email, T("Email professionnel"));
    gtk_entry_set_input_purpose(GTK_ENTRY(f.champ_email), GTK_INPUT_PURPOSE_EMAIL);
    // Null when no address is stored, and the field then stays empty. The entry copies the text,
    // so the string can go at the end of the function.
    g_autofree char *email = config_lire("email");
    if (email) gtk_entry_set_text(GTK_ENTRY(f.champ_email), email);
    pack(carte, f.champ_email);

    GtkWidget *legende_mdp = label(T("Mot de passe"), "champ", FALSE);
    pack(carte, legende_mdp);
    f.champ_mdp = champ();
    gtk_label_set_mnemonic_widget(GTK_LABEL(legende_mdp), f.champ_mdp);
    nommer(f.champ_mdp, T("Mot de passe"));
    gtk_entry_set_visibility(GTK_ENTRY(f.champ_mdp), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(f.champ_mdp), GTK_INPUT_PURPOSE_PASSWORD);
    // Enter in the password field and a click on the button share one handler, as both signals
    // pass a widget and the user data. That data is null, so the handler has to find its window by
    // another way, as on_langue does through fenetre_de.
    g_signal_connect(f.champ_mdp, "activate", G_CALLBACK(on_connexion), nullptr);
    pack(carte, f.champ_mdp);

    f.btn_connexion = bouton(T("Se connecter"), nullptr, "btn-primaire");
    g_signal_connect(f.btn_connexion, "clicked", G_CALLBACK(on_connexion), nullptr);
    pack(carte, f.btn_connexion, 8);

    GtkWidget *etat = hbox(8);
    f.spinner_connexion = gtk_spinner_new();
    pack(etat, f.spinner_connexion);
    f.erreur_connexion = label("", "erreur", TRUE);
    pack_expand(etat, f.erreur_connexion);
    pack(carte, etat);

    pack(carte, label(T("Pas encore de compte ?"), "discret", FALSE));
    // The link button keeps its own copy of the address, so this string may be freed on return.
    g_autofree char *inscription = g_strconcat(SITE_WEB, "/artisan/inscription", nullptr);
    pack(carte, gtk_link_button_new_with_label(inscription, T("Inscrire mon entreprise")));
    return carte;
}

GtkWidget *construire_connexion(Fenetre &f) {
    GtkWidget *ecran = hbox(0);
    pack(ecran, construire_marque());

    GtkWidget *colonne = vbox(0);
    gtk_widget_set_hexpand(colonne, TRUE);
    GtkWidget *barre = hbox(8);
    gtk_container_set_border_width(GTK_CONTAINER(barre), 18);
    // Each screen has its own picker with the same handler; the field is kept so that construire
    // can give the focus back to the right one after a rebuild.
    pack_end(barre, f.langue_connexion = choix_langue(G_CALLBACK(on_langue)));
    pack_end(barre, icone_langue());
    pack(colonne, barre);
    pack_expand(colonne, construire_carte_connexion(f));
    pack_expand(ecran, colonne);
    return ecran;
}

GtkWidget *construire_sidebar(Fenetre &f) {
    GtkWidget *side = vbox(6);
    classe(side, "sidebar");
    gtk_widget_set_size_request(side, 250, -1);
    gtk_widget_set_hexpand(side, FALSE);

    GtkWidget *marque = hbox(10);
    GtkWidget *logo = hbox(0);
    classe(logo, "logo");
    GtkWidget *maison = icone("go-home-symbolic", 20);
    // Read as the brand, not as the icon's stock meaning.
    nommer(maison, "Corvane.me Pro");
    pack_expand(logo, maison);
    pack(marque, logo);
    GtkWidget *mot = label_markup("Corvane<span foreground='#F97316'>.me</span>");
    classe(mot, "marque");
    pack(marque, mot);
    GtkWidget *pro = gtk_label_new("PRO");
    classe(pro, "pill");
    classe(pro, "tag-pro");
    gtk_widget_set_valign(pro, GTK_ALIGN_CENTER);
    pack(marque, pro);
    pack(side, marque);
    pack(side, vbox(0), 12);

    for (const Page &p : PAGES) {
        // A reference into f.pages, an array inside the record: the address of v.compteur stays
        // good after the loop, and principal_etat reads the badge from there.
        VuePage &v = etat_page(f, p).vue;
        // The page keys are static strings, so the handler may keep the pointer.
        v.nav = bouton_nav(p.icone, T(p.titre), &v.compteur, G_CALLBACK(on_nav),
                           const_cast<char *>(p.cle));
        // As wide in every language: a live switch does not move the page.
        largeur_commune(v.nav, i18n_traductions(p.titre));
        pack(side, v.nav);
    }
    pack_expand(side, vbox(0));

    GtkWidget *langue = hbox(8);
    pack(langue, icone_langue());
    GtkWidget *combo = f.langue_principal = choix_langue(G_CALLBACK(on_langue));
    gtk_widget_set_hexpand(combo, TRUE);
    pack_expand(langue, combo);
    pack(side, langue, 6);

    GtkWidget *web = lien_side("web-browser-symbolic", T("Espace web"), G_CALLBACK(on_web));
    largeur_commune(web, i18n_traductions("Espace web"));
    pack(side, web);
    GtkWidget *sortie =
        lien_side("system-log-out-symbolic", T("Déconnexion"), G_CALLBACK(on_deconnexion));
    largeur_commune(sortie, i18n_traductions("Déconnexion"));
    pack(side, sortie);

    GtkWidget *profil = vbox(4);
    classe(profil, "profil");
    f.profil_nom = label("", "profil-nom", TRUE);
    pack(profil, f.profil_nom);
    f.profil_statut = label("", "profil-statut", FALSE);
    pack(profil, f.profil_statut);
    pack(side, profil, 8);
    // Joined to "v" by the compiler, so CORVANE_VERSION has to be a string literal.
    pack(side, label("v" CORVANE_VERSION, "version", FALSE));
    return side;
}

// The page column is the overlay's main child and the toast floats over its bottom edge, so a
// message covers the end of a list instead of pushing the page up.
GtkWidget *construire_contenu(Fenetre &f) {
    GtkWidget *overlay = gtk_overlay_new();
    gtk_widget_set_hexpand(overlay, TRUE);

    GtkWidget *contenu = vbox(0);
    classe(contenu, "contenu");
    GtkWidget *entete = hbox(10);
    classe(entete, "entete");
    GtkWidget *titres = vbox(4);
    f.titre_page = label("", "titre-page", FALSE);
    pack(titres, f.titre_page);
    f.sous_titre = label("", "sous-titre", TRUE);
    pack(titres, f.sous_titre);
    pack_expand(entete, titres);
    GtkWidget *actualiser = bouton(T("Actualiser"), "view-refresh-symbolic", "btn-secondaire");
    gtk_widget_set_valign(actualiser, GTK_ALIGN_CENTER);
    g_signal_connect(actualiser, "clicked", G_CALLBACK(on_actualiser), nullptr);
    pack_end(entete, actualiser);
    f.maj = label("", "maj", FALSE);
    pack_end(entete, f.maj);
    f.spinner = gtk_spinner_new();
    pack_end(entete, f.spinner);
    pack(contenu, entete);

    f.pile_pages = gtk_stack_new();
    gtk_stack_set_transition_type(GTK_STACK(f.pile_pages), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    for (const Page &p : PAGES) {
        GtkWidget *page = vbox(0);
        VuePage &v = etat_page(f, p).vue;
        pack(page, avis_construire(v));
        // Fills v.liste, which the next line names: the two cannot be swapped.
        pack_expand(page, liste_defilante(&v.liste));
        nommer(v.liste, T(p.titre));
        // The page's key is also its name in the stack, so two entries of PAGES may not share one.
        gtk_stack_add_named(GTK_STACK(f.pile_pages), page, p.cle);
    }
    pack_expand(contenu, f.pile_pages);
    f.annonce = label("", nullptr, TRUE);
    // Keeps the label out of reach of the gtk_widget_show_all calls in construire and
    // principal_joindre, which would otherwise show it below the pages.
    gtk_widget_set_no_show_all(f.annonce, TRUE);
    pack(contenu, f.annonce);
    gtk_container_add(GTK_CONTAINER(overlay), contenu);

    f.toast_revealer = gtk_revealer_new();
    gtk_revealer_set_transition_type(GTK_REVEALER(f.toast_revealer),
                                     GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
    gtk_widget_set_halign(f.toast_revealer, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(f.toast_revealer, GTK_ALIGN_END);
    GtkWidget *boite = hbox(10);
    classe(boite, "toast");
    pack(boite, icone("emblem-ok-symbolic", 16));
    f.toast_texte = label("", nullptr, TRUE);
    pack(boite, f.toast_texte);
    gtk_container_add(GTK_CONTAINER(f.toast_revealer), boite);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), f.toast_revealer);
    return overlay;
}

// To be called once per tree: a second call would overwrite the fields that point to the first
// screen's widgets.
GtkWidget *construire_principal(Fenetre &f) {
    GtkWidget *ecran = hbox(0);
    pack(ecran, construire_sidebar(f));
    pack_expand(ecran, construire_contenu(f));
    return ecran;
}

// The busy spinner shows what is under way; the badges wait for their lists.
void principal_etat(Fenetre &f) {
    // Has to run after gtk_widget_show_all, which shows the spinner and the badges whatever their
    // state. With two tasks under way the spinner turns and stays visible; with none it is hidden.
    // Both it and the badges are null while the main screen is not built.
    if (f.spinner) {
        if (f.occupations > 0) gtk_spinner_start(GTK_SPINNER(f.spinner));
        gtk_widget_set_visible(f.spinner, f.occupations > 0);
    }
    for (const Page &p : PAGES)
        if (GtkWidget *c = etat_page(f, p).vue.compteur) gtk_widget_set_visible(c, FALSE);
}

// The screen is returned so that principal_joindre can show it alone; construire ignores it, as it
// shows the whole window afterwards.
GtkWidget *principal_ajouter(Fenetre &f) {
    GtkWidget *principal = construire_principal(f);
    gtk_stack_add_named(GTK_STACK(f.pile), principal, "principal");
    return principal;
}

// At the first activation the main screen is built when it is first shown: the sign-in
// screen's first frame does not wait for it, nor does the memory of a window that never signs
// in hold it. Until then its fields are null, as every user of them allows.
void construire(Fenetre &f, bool principal_apres) {
    f.principal_attendu = false;
    // Set before the widgets are made, for the language now in use. Under a right-to-left language
    // the boxes are mirrored: the brand panel, packed first, stands on the right.
    gtk_widget_set_default_direction(i18n_rtl() ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    // Must come before any new widget is stored: the destruction calls oublier_widgets, which
    // would wipe the new pointers along with the old.
    if (f.racine) gtk_widget_destroy(f.racine);
    // This timer was started for a toast of the old tree; left running, it could cut short one
    // shown in the new tree.
    if (f.minuterie_toast) {
        g_source_remove(f.minuterie_toast);
        f.minuterie_toast = 0;
    }

    f.racine = vbox(0);
    // The record may be the handler's data because it outlives the root: it is freed in the
    // window's finalize, after the widgets have gone.
    g_signal_connect(f.racine, "destroy", G_CALLBACK(oublier_widgets), &f);
    gtk_container_add(GTK_CONTAINER(f.fenetre), f.racine);
    pack(f.racine, construire_bandeau(f));

    f.pile = gtk_stack_new();
    gtk_stack_set_transition_type(GTK_STACK(f.pile), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
    pack_expand(f.racine, f.pile);
    gtk_stack_add_named(GTK_STACK(f.pile), construire_connexion(f), "connexion");
    f.occupations = 0;
    // The delay holds only for a window that is not signed in. With connecte at 1 the main screen
    // is shown further down, so it is built now even if the caller asked to wait.
    principal_apres = principal_apres && f.connecte != 1;
    if (!principal_apres) principal_ajouter(f);

    // Comes before the choice of a screen, because a GtkStack only switches to a child that is
    // itself visible, and before the lines that hide what it shows too much of.
    gtk_widget_show_all(f.fenetre);
    principal_etat(f);
    // Set once the tree is complete; from here on principal_joindre may add the missing screen.
    f.principal_attendu = principal_apres;

    // The address is outside Arbre, so an update announced before a rebuild shows its banner again
    // in the new tree.
    if (f.maj_url) {
        bandeau_remplir(f);
        bandeau_reveler(f);
    } else {
        // The row was shown with everything else; with no update to announce it is hidden again
        // inside the closed revealer.
        gtk_widget_hide(gtk_bin_get_child(GTK_BIN(f.bandeau)));
    }
    if (f.connecte == 1) {
        ecran_recommencer(f);
        montrer_principal(f, nullptr);
    } else {
        gtk_stack_set_visible_child_name(GTK_STACK(f.pile), "connexion");
        connexion_curseur(f);
    }
    // Comes last, so that the picker wins over any focus set by the branches above. The flag is
    // cleared first: it counts for one rebuild only.
    if (f.langue_refocus) {
        f.langue_refocus = false;
        GtkWidget *choix = f.connecte == 1 ? f.langue_principal : f.langue_connexion;
        if (choix) gtk_widget_grab_focus(choix);
    }
}

} // namespace

// Also serves over an existing tree, which it replaces, and builds both screens at once.
void construire_ui(Fenetre &f) {
    construire(f, false);
}

void construire_ui_premier(Fenetre &f) {
    construire(f, true);
}

// Does nothing when the main screen is already there or no tree stands, so it can be called before
// each use of that screen.
void principal_joindre(Fenetre &f) {
    if (!f.principal_attendu || !f.pile) return;
    f.principal_attendu = false;
    // Shows the new screen only: done on the whole window, it would also bring back the banner row
    // that construire has hidden.
    gtk_widget_show_all(principal_ajouter(f));
    principal_etat(f);
}

// The id is cleared first, as this idle ends on return: the window must not remove a source
// already gone, and a later switch must be able to queue a new one.
gboolean reconstruire(gpointer data) {
    Fenetre &f = *static_cast<Fenetre *>(data);
    f.reconstruction = 0;
    construire_ui(f);
    return G_SOURCE_REMOVE;
}

// "changed" may come with no active entry, or with the language already in use; both leave here
// and cost no rebuild. Otherwise the texts, GTK's catalogue and the API's locale are switched at
// once, while the widgets follow in the idle. A second switch made before it runs shares that one
// rebuild, which uses the latest language.
void on_langue(GtkComboBox *combo) {
    const char *id = gtk_combo_box_get_active_id(combo);
    Fenetre *f = fenetre_de(GTK_WIDGET(combo));
    if (!f || !id || strcmp(id, i18n_code()) == 0) return;
    i18n_set(id);
    i18n_catalogue_gtk(id);
    api_set_locale(id);
    // Read back by corvane_main at the next start, where it comes before the detected language.
    config_ecrire("langue", id);
    // The new picker takes the focus where the old one had it.
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(f->fenetre));
    // Noted now, while the old picker still exists. The focus may sit on a widget inside the combo
    // and not on the combo itself, hence the ancestor test; with the focus elsewhere, the rebuild
    // does not pull it to the picker.
    f->langue_refocus =
        focus && (focus == GTK_WIDGET(combo) || gtk_widget_is_ancestor(focus, GTK_WIDGET(combo)));
    // The combo that emitted "changed" is destroyed by the rebuild: wait until it returns.
    if (!f->reconstruction) f->reconstruction = g_idle_add(reconstruire, f);
}
