// The quote dialog on real widgets, sending to the test service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "api/api.h"
#include "shell/application.h"
#include "shell/brouillon.h"
#include "shell/corvane_window.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

namespace {

// Beyond 32 bits: its low half would read 7.
constexpr const char *ID = "4294967303";
// Doubles as the check on the size of the id: cut to 32 bits, the upload would go to
// /offres/7/devis and envois() would not find it.
const std::string CHEMIN = std::string("/offres/") + ID + "/devis";
const std::string ENVOYE =
    "Devis envoyé. Votre conseiller le vérifie avant de le présenter au client.";

// One job request without a quote yet. extra is pasted inside the object after "devis":null, so it
// must start with a comma, as in ,"correction":"...". The id goes in without quotes, as a JSON
// number.
std::string une_offre(const char *extra = "") {
    return std::string(R"({"valide":true,"offres":[{"id":)") + ID + R"(,"devis":null)" + extra +
           "}]}";
}

// The file chooser window on screen, or null.
GtkWidget *selecteur_ouvert() {
    g_autoptr(GList) fenetres = gtk_window_list_toplevels();
    // A chooser dialog can exist without being on screen, so the type alone is not enough: the
    // window must also be mapped. The loop reads the list that g_autoptr frees on return; the
    // widget itself is not owned by the caller.
    for (GList *l = fenetres; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            return GTK_WIDGET(l->data);
    return nullptr;
}

// The dialog's widgets, found as a user sees them.
struct Formulaire {
    // Set to null by GObject when the dialog goes, which is how the tests see it close. The other
    // pointers are not tracked: once this one is null they must not be used.
    GtkWidget *dialogue = nullptr;
    GtkWidget *montant = nullptr, *demarrage = nullptr, *duree = nullptr;
    GtkWidget *message = nullptr, *pdf = nullptr, *erreur = nullptr, *spinner = nullptr;
    GtkWidget *envoyer = nullptr, *annuler = nullptr;

    explicit Formulaire(GtkWidget *d) : dialogue(d) {
        // With no dialog the members all stay null and complet() is false, so a test can write
        // Formulaire f(ouvrir()) and check once.
        if (!d) return;
        // Registers the address of the member dialogue, not its value. The object therefore cannot
        // be copied or moved, and has to unregister before it dies.
        g_object_add_weak_pointer(G_OBJECT(d), reinterpret_cast<gpointer *>(&dialogue));
        for (GtkWidget *w : descendants(d)) {
            if (GTK_IS_ENTRY(w)) {
                // The entries are told apart by their placeholder, the one text that sets them
                // apart inside the widget. It can be null, and a std::string must not be built
                // from null. A changed placeholder leaves its pointer null, which complet()
                // reports.
                std::string exemple = gtk_entry_get_placeholder_text(GTK_ENTRY(w))
                                          ? gtk_entry_get_placeholder_text(GTK_ENTRY(w))
                                          : "";
                if (exemple == "4850") montant = w;
                if (exemple == "Ex. : sous 2 semaines") demarrage = w;
                if (exemple == "Ex. : 5 jours") duree = w;
            }
            if (GTK_IS_TEXT_VIEW(w)) message = w;
            if (GTK_IS_FILE_CHOOSER_BUTTON(w)) pdf = w;
            if (GTK_IS_LABEL(w) && a_classe(w, "erreur")) erreur = w;
            if (GTK_IS_SPINNER(w)) spinner = w;
        }
        envoyer = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        annuler = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    }
    ~Formulaire() {
        // If the dialog is already gone, its weak pointer went with it and there is nothing to
        // remove. If it is still open, skipping this would let GObject write into a dead object
        // later.
        if (dialogue)
            g_object_remove_weak_pointer(G_OBJECT(dialogue),
                                         reinterpret_cast<gpointer *>(&dialogue));
    }
    Formulaire(const Formulaire &) = delete;
    Formulaire &operator=(const Formulaire &) = delete;

    // Has to be asserted before the other methods, which use these pointers without a check.
    bool complet() const {
        return dialogue && montant && demarrage && duree && message && pdf && erreur && spinner &&
               envoyer && annuler;
    }
    // Replaces the content of the four text fields, so leaving out msg empties a message typed
    // earlier. The PDF is not touched.
    void remplir(const char *m, const char *de, const char *du, const char *msg = "") {
        gtk_entry_set_text(GTK_ENTRY(montant), m);
        gtk_entry_set_text(GTK_ENTRY(demarrage), de);
        gtk_entry_set_text(GTK_ENTRY(duree), du);
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(message)), msg, -1);
    }
    std::string texte_message() const {
        GtkTextBuffer *b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(message));
        GtkTextIter debut, fin;
        gtk_text_buffer_get_bounds(b, &debut, &fin);
        // The buffer hands over a new string; the return copies it into a std::string before
        // g_autofree releases it.
        g_autofree char *t = gtk_text_buffer_get_text(b, &debut, &fin, FALSE);
        return t;
    }
    std::string fichier() const {
        g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pdf));
        // The chooser gives null when no file is picked, reported here as "".
        return f ? f : "";
    }
    // As the user does: the button opens the chooser, the file is picked there and opened.
    bool choisir(const std::string &chemin) {
        // The file button is a composite widget: the part that reacts to a click is a button
        // inside it.
        GtkWidget *ouvrir = premier(pdf, [](GtkWidget *w) { return GTK_IS_BUTTON(w); });
        if (!ouvrir) return false;
        gtk_button_clicked(GTK_BUTTON(ouvrir));
        GtkWidget *choix = nullptr;
        // The chooser may need a few turns of the main loop to appear. The lambda keeps the window
        // it finds in choix for the steps below.
        if (!attendre([&] { return (choix = selecteur_ouvert()) != nullptr; })) return false;
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(choix)), "Choisir le devis PDF");
        GtkFileFilter *filtre = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(choix));
        EXPECT_TRUE(filtre && g_strcmp0(gtk_file_filter_get_name(filtre), "PDF") == 0);
        gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(choix), chemin.c_str());
        // The chooser selects a file asynchronously. Pressing the accept button before it reports
        // the path could accept no file, so this waits for the exact path.
        if (!attendre([&] {
                g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(choix));
                return f && chemin == f;
            }))
            return false;
        GtkWidget *valider =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(choix), GTK_RESPONSE_ACCEPT);
        if (!valider) return false;
        gtk_button_clicked(GTK_BUTTON(valider));
        // Two conditions: the form's button holds the file and the chooser has left the screen, so
        // the next step acts on the quote dialog again.
        return attendre([&] { return fichier() == chemin && !selecteur_ouvert(); });
    }
    std::string texte_erreur() const { return gtk_label_get_text(GTK_LABEL(erreur)); }
    bool tourne() const {
        // The spinner stays visible when idle, so its "active" property is what tells whether it
        // turns.
        gboolean actif = FALSE;
        g_object_get(spinner, "active", &actif, nullptr);
        return actif;
    }
    void envoyer_clic() const { gtk_button_clicked(GTK_BUTTON(envoyer)); }
};

// What closes the dialog, as the user does it.
const std::vector<std::pair<const char *, void (*)(Formulaire &)>> FERMETURES = {
    {"Annuler", [](Formulaire &f) { gtk_button_clicked(GTK_BUTTON(f.annuler)); }},
    {"Échap",
     [](Formulaire &f) {
         // Runs the key binding directly on the dialog, which needs neither keyboard focus nor a
         // real key event. It returns false if nothing is bound to Escape.
         EXPECT_TRUE(
             gtk_bindings_activate(G_OBJECT(f.dialogue), GDK_KEY_Escape, GdkModifierType(0)));
     }},
    {"fermeture de la fenêtre", [](Formulaire &f) { gtk_window_close(GTK_WINDOW(f.dialogue)); }},
};

// Acts on the first job request. Null means there is no row or no such button, and Formulaire
// turns that into a failed complet(). The dialog is looked up straight after the click, so it has
// to open within the click itself.
GtkWidget *ouvrir(const char *bouton = "Envoyer mon devis") {
    std::vector<GtkWidget *> l = lignes_offres();
    if (l.empty()) return nullptr;
    GtkWidget *b = bouton_texte(l[0], bouton);
    if (!b) return nullptr;
    gtk_button_clicked(GTK_BUTTON(b));
    return dialogue_ouvert();
}

// Keeps the order of the parts, so comparing the result also checks the order in which they were
// sent.
std::vector<std::string> noms_parties(const Requete &r) {
    std::vector<std::string> noms;
    for (const Partie &p : r.parties)
        noms.push_back(p.nom);
    return noms;
}

// The pointer leads into r and is valid as long as r is. It is null when there is no part of that
// name, which is different from a part with empty content.
const Partie *partie(const Requete &r, const std::string &nom) {
    for (const Partie &p : r.parties)
        if (p.nom == nom) return &p;
    return nullptr;
}

std::vector<Requete> envois(const EcranTest &e) {
    return requetes_sur(e.service, "POST", CHEMIN);
}

// Sends a complete quote whose answer the service holds until e.service.relacher().
void envoyer_retenu(EcranTest &e, Formulaire &f) {
    Reponse lente = json(200, "{}");
    // Keeps the service from answering, so the upload stays in flight while the test does
    // something else.
    lente.retenir = true;
    e.service.repondre("POST", CHEMIN, lente);
    f.remplir("4850", "sous 2 semaines", "5 jours");
    f.envoyer_clic();
    // Returning means the request has reached the service. An ASSERT in a helper leaves just the
    // helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(e.service.attendre_retenues(1));
}

bool toast_montre(const std::string &texte) {
    // The revealer is tested first because it may be null. The reveal flag is the state asked for,
    // so it is already true while the toast is still sliding in.
    return fen().toast_revealer &&
           gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer)) &&
           texte == gtk_label_get_text(GTK_LABEL(fen().toast_texte));
}

} // namespace

// "Corriger mon devis" opens the very same, empty dialog.
TEST(DevisDialogue, UnDialogueVideCommeDecrit) {
    EcranTest e;
    // The correction is what makes the card offer "Corriger mon devis" here.
    e.ouvrir(une_offre(R"(,"correction":"Détaillez la main-d’œuvre")"));
    Formulaire f(ouvrir("Corriger mon devis"));
    ASSERT_TRUE(f.complet());
    GtkWindow *w = GTK_WINDOW(f.dialogue);
    EXPECT_STREQ(gtk_window_get_title(w), "Envoyer mon devis");
    EXPECT_TRUE(gtk_window_get_modal(w));
    EXPECT_TRUE(gtk_window_get_destroy_with_parent(w));
    EXPECT_EQ(gtk_window_get_transient_for(w), GTK_WINDOW(fen().fenetre));
    int largeur = 0, hauteur = 0;
    gtk_window_get_default_size(w, &largeur, &hauteur);
    EXPECT_EQ(largeur, 540);
    // -1 means no height was set, so the dialog takes the height its content needs.
    EXPECT_EQ(hauteur, -1);
    EXPECT_EQ(texte(f.annuler), "Annuler");
    EXPECT_EQ(texte(f.envoyer), "Envoyer pour validation");
    EXPECT_TRUE(a_classe(f.envoyer, "btn-primaire"));

    GtkWidget *zone = gtk_dialog_get_content_area(GTK_DIALOG(f.dialogue));
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(zone)), 20u);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(zone)), 12);
    GtkWidget *titre = premier(zone, [](GtkWidget *x) { return a_classe(x, "titre-dialogue"); });
    ASSERT_TRUE(titre);
    EXPECT_EQ(texte(titre), "Envoyer mon devis");

    GtkWidget *grille = premier(zone, [](GtkWidget *x) { return GTK_IS_GRID(x); });
    ASSERT_TRUE(grille);
    const std::vector<std::string> legendes = {
        "Montant TTC (€)", "Démarrage possible", "Durée des travaux",
        "Message au client (ce qui est inclus, matériaux, visite…)",
        "Devis détaillé (PDF, 10 Mo max)"};
    for (int n = 0; n < 5; n++) {
        // Captions and fields alternate in one column: caption n is in row 2n and its field in row
        // 2n + 1. The amount is thus in row 1 and the PDF, with n = 4, in row 9.
        GtkWidget *l = gtk_grid_get_child_at(GTK_GRID(grille), 0, 2 * n);
        ASSERT_TRUE(l && a_classe(l, "champ"));
        EXPECT_EQ(texte(l), legendes[n]);
    }
    EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grille), 0, 1), f.montant);
    EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grille), 0, 9), f.pdf);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(f.message)), GTK_WRAP_WORD_CHAR);
    GtkWidget *defil = gtk_widget_get_parent(f.message);
    EXPECT_TRUE(a_classe(defil, "zone-texte"));

    GtkFileFilter *filtre = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(f.pdf));
    ASSERT_TRUE(filtre);
    EXPECT_STREQ(gtk_file_filter_get_name(filtre), "PDF");
    // The filter ignores case but needs the extension: "DEVIS.PDF" passes, while a file named just
    // "pdf" does not.
    for (auto [nom, garde] : {std::pair{"devis.pdf", true}, std::pair{"DEVIS.PDF", true},
                              std::pair{"devis.odt", false}, std::pair{"pdf", false}}) {
        GtkFileFilterInfo info{};
        // Tells the filter which fields of info are filled in. A filter that relied on another
        // field, such as the MIME type, would not match here.
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = nom;
        EXPECT_EQ(bool(gtk_file_filter_filter(filtre, &info)), garde) << nom;
    }
    EXPECT_STREQ(gtk_file_chooser_button_get_title(GTK_FILE_CHOOSER_BUTTON(f.pdf)),
                 "Choisir le devis PDF");

    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.montant)), "");
    EXPECT_EQ(f.texte_message(), "");
    EXPECT_EQ(f.fichier(), "");
    EXPECT_EQ(f.texte_erreur(), "");
    EXPECT_FALSE(f.tourne());
    // Visible but still, so starting it does not shift the layout.
    EXPECT_TRUE(gtk_widget_get_visible(f.spinner));
    GtkWidget *note = premier(zone, [](GtkWidget *x) { return a_classe(x, "discret"); });
    ASSERT_TRUE(note);
    EXPECT_EQ(texte(note), "Votre devis est vérifié par un conseiller avant d’être présenté au "
                           "client. Rédigez-le de préférence en français.");
}

TEST(DevisDialogue, ChampManquantRienNEstEnvoye) {
    EcranTest e;
    e.ouvrir(une_offre());
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    // One required field is empty in each row. The message is filled in on each pass, so it cannot
    // make up for the missing one.
    const char *valeurs[3][3] = {{"", "sous 2 semaines", "5 jours"},
                                 {"4850", "", "5 jours"},
                                 {"4850", "sous 2 semaines", ""}};
    for (auto &v : valeurs) {
        f.remplir(v[0], v[1], v[2], "Un message");
        // Cleared by hand, so that the text read after the click comes from this click and not
        // from the previous pass.
        gtk_label_set_text(GTK_LABEL(f.erreur), "");
        f.envoyer_clic();
        EXPECT_EQ(f.texte_erreur(), "Indiquez le montant, le démarrage et la durée.");
        // No request was counted as running; a real upload raises this to 1.
        EXPECT_EQ(fen().occupations, 0);
        EXPECT_TRUE(gtk_widget_get_sensitive(f.envoyer));
        EXPECT_FALSE(f.tourne());
        EXPECT_TRUE(f.dialogue);
    }
    // Then a complete quote: the only upload the service ever sees.
    e.service.repondre("POST", CHEMIN, json(200, "{}"));
    f.remplir("4850", "sous 2 semaines", "5 jours");
    f.envoyer_clic();
    // The old error goes away within the click, before any answer arrives.
    EXPECT_EQ(f.texte_erreur(), "");
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    ASSERT_TRUE(attendre_repos());
    // Also proves that the three refused clicks sent nothing.
    EXPECT_EQ(envois(e).size(), 1u);
}

TEST(DevisDialogue, EnvoiAvecPdfPuisSucces) {
    EcranTest e;
    e.ouvrir(une_offre());
    // Has line breaks and an accented letter, so a conversion on the way would show in the byte
    // comparison at the end.
    const std::string contenu = "%PDF-1.4\n% un devis détaillé\n%%EOF\n";
    std::string chemin = ecrire_fichier("devis-dupont.pdf", contenu);
    e.service.repondre("POST", CHEMIN, json(200, R"({"ok":true})"));

    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    // Blanks count as filled; the amount goes out as typed.
    f.remplir("4 850,00", "dès lundi", "   ", "Fourniture et pose.\nVisite incluse.");
    ASSERT_TRUE(f.choisir(chemin));
    // Opening the window already loaded the lists, so the test compares with this count and not
    // with zero.
    size_t offres_avant = e.compter("GET", "/offres");
    f.envoyer_clic();
    // Checked before the main loop runs again: the click itself must block a second one, or a
    // double click could send the quote twice.
    EXPECT_FALSE(gtk_widget_get_sensitive(f.envoyer));
    EXPECT_TRUE(f.tourne());
    EXPECT_EQ(fen().occupations, 1);

    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    EXPECT_TRUE(toast_montre(ENVOYE));
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(e.compter("GET", "/offres"), offres_avant + 1);
    // Compared with the /offres count on purpose: the three lists are fetched together, so they
    // are expected to have been asked for equally often.
    EXPECT_EQ(e.compter("GET", "/devis"), offres_avant + 1);
    EXPECT_EQ(e.compter("GET", "/chantiers"), offres_avant + 1);

    std::vector<Requete> r = envois(e);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(noms_parties(r[0]),
              (std::vector<std::string>{"montant_ttc", "demarrage", "duree", "message", "pdf"}));
    EXPECT_EQ(partie(r[0], "montant_ttc")->contenu, "4 850,00");
    EXPECT_EQ(partie(r[0], "demarrage")->contenu, "dès lundi");
    // Three spaces pass the check for empty fields and are sent untrimmed.
    EXPECT_EQ(partie(r[0], "duree")->contenu, "   ");
    EXPECT_EQ(partie(r[0], "message")->contenu, "Fourniture et pose.\nVisite incluse.");
    for (const char *nom : {"montant_ttc", "demarrage", "duree", "message"}) {
        // Plain form fields: a file name or a type here would make them look like uploaded files.
        EXPECT_EQ(partie(r[0], nom)->fichier, "") << nom;
        EXPECT_EQ(partie(r[0], nom)->type, "") << nom;
    }
    const Partie *p = partie(r[0], "pdf");
    // The name alone, without the folder the file was picked from.
    EXPECT_EQ(p->fichier, "devis-dupont.pdf");
    EXPECT_EQ(p->type, "application/pdf");
    EXPECT_EQ(p->contenu, contenu);
}

// A refusal leaves everything as typed, and the same quote goes again.
TEST(DevisDialogue, RefusMontreLErreurEtGardeLaSaisie) {
    EcranTest e;
    e.ouvrir(une_offre());
    // Two answers for the same path, used in turn: the first upload is refused, the second
    // accepted.
    e.service.repondre("POST", CHEMIN,
                       {json(422, R"({"message":"Données invalides",
                        "errors":{"montant_ttc":["Le montant est invalide.","Autre"],
                                  "duree":["Durée ?"]}})"),
                        json(200, "{}")});
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    f.remplir("4850", "sous 2 semaines", "5 jours", "");
    f.envoyer_clic();
    ASSERT_TRUE(attendre([&] { return !f.texte_erreur().empty(); }));
    // Shows the first text of the first field in "errors". The general message, the second text
    // for the amount and the error on the duration stay out.
    EXPECT_EQ(f.texte_erreur(), "Le montant est invalide.");
    EXPECT_FALSE(f.tourne());
    EXPECT_TRUE(gtk_widget_get_sensitive(f.envoyer));
    // A refusal has to undo what the click did: spinner, button and busy count. Otherwise the
    // retry below could not be sent.
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.montant)), "4850");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.demarrage)), "sous 2 semaines");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.duree)), "5 jours");

    std::vector<Requete> r = envois(e);
    ASSERT_EQ(r.size(), 1u);
    // No file: no "pdf" part; the empty message still goes out.
    EXPECT_EQ(noms_parties(r[0]),
              (std::vector<std::string>{"montant_ttc", "demarrage", "duree", "message"}));
    EXPECT_EQ(partie(r[0], "message")->contenu, "");

    // Nothing is typed again: the second upload comes from the same dialog with what it kept.
    f.envoyer_clic();
    EXPECT_EQ(f.texte_erreur(), "");
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    EXPECT_TRUE(toast_montre(ENVOYE));
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(envois(e).size(), 2u);
}

TEST(DevisDialogue, TransfertEchoueGardeLaSaisie) {
    EcranTest e;
    e.ouvrir(une_offre());
    // 4 << 20 is 4194304 bytes, under the 10 Mo named in the dialog, so a size limit is not the
    // reason for the failure.
    std::string chemin = ecrire_fichier("gros.pdf", std::string(4 << 20, 'x'));
    Reponse coupe = json(200, "{}");
    coupe.couper_envoi = true;
    e.service.repondre("POST", CHEMIN, coupe);
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    f.remplir("4850", "sous 2 semaines", "5 jours", "Message gardé");
    ASSERT_TRUE(f.choisir(chemin));
    f.envoyer_clic();
    // The click disables the button at once, so seeing it enabled again means the failure has been
    // handled.
    ASSERT_TRUE(attendre([&] { return gtk_widget_get_sensitive(f.envoyer); }));
    EXPECT_NE(f.texte_erreur(), "");
    // rfind(..., 0) looks at the start of the text alone, so npos means it does not begin with
    // "HTTP". The transfer broke before an answer, and there is no status to show.
    EXPECT_EQ(f.texte_erreur().rfind("HTTP", 0), std::string::npos) << f.texte_erreur();
    EXPECT_FALSE(f.tourne());
    EXPECT_TRUE(f.dialogue);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.montant)), "4850");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.demarrage)), "sous 2 semaines");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.duree)), "5 jours");
    EXPECT_EQ(f.texte_message(), "Message gardé");
    // The picked file is kept too, so the artisan need not choose it again.
    EXPECT_EQ(f.fichier(), chemin);
}

TEST(DevisDialogue, FermerPendantLaSaisie) {
    EcranTest e;
    e.ouvrir(une_offre());
    // The same window serves the three gestures, so each pass also shows that the dialog can be
    // opened again after the previous closing.
    for (auto &[nom, geste] : FERMETURES) {
        SCOPED_TRACE(nom);
        Formulaire f(ouvrir());
        ASSERT_TRUE(f.complet());
        f.remplir("4850", "sous 2 semaines", "5 jours");
        geste(f);
        ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
        EXPECT_EQ(fen().occupations, 0);
    }
    // Lets callbacks that are still queued run first, so a late request would be seen by the two
    // checks below.
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_TRUE(envois(e).empty());
}

// Closed while the service holds the upload: the upload is aborted with the dialog, nothing
// says the quote went and the card stays as it was; what was typed comes back with the
// dialog, and goes the next time.
TEST(DevisDialogue, FermerPendantLEnvoiLInterrompt) {
    EcranTest e;
    e.ouvrir(une_offre());
    const size_t listes_avant = e.compter("GET", "/offres");
    // Kept to check later that the card is still the same widget, which means the list was not
    // rebuilt.
    GtkWidget *carte = lignes_offres().at(0);
    // The amount the dialog should show when it opens: empty the first time, then the one typed in
    // the previous pass.
    std::string montant;
    for (size_t i = 0; i < FERMETURES.size(); i++) {
        auto &[nom, geste] = FERMETURES[i];
        SCOPED_TRACE(nom);
        Formulaire f(ouvrir());
        ASSERT_TRUE(f.complet());
        EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(f.montant)), montant);
        // A new amount in each pass, 4850, 4851 and 4852, so a draft left over from an older pass
        // would be noticed.
        montant = std::to_string(4850 + i);
        Reponse lente = json(200, "{}");
        lente.retenir = true;
        e.service.repondre("POST", CHEMIN, lente);
        f.remplir(montant.c_str(), "sous 2 semaines", "5 jours", nom);
        f.envoyer_clic();
        // Without this the dialog might close before the upload started, and there would be
        // nothing to interrupt.
        ASSERT_TRUE(e.service.attendre_retenues(1));

        geste(f);
        ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
        EXPECT_EQ(fen().occupations, 0);
        // The service sees the client hang up while it still holds the answer.
        ASSERT_TRUE(e.service.attendre_abandonnees(i + 1));
        // Released after the client has hung up, so the answer cannot have arrived in time and
        // passed for a success.
        e.service.relacher();
        ASSERT_TRUE(attendre_fin_requetes());
        EXPECT_FALSE(toast_montre(ENVOYE));
        EXPECT_EQ(e.compter("GET", "/offres"), listes_avant);
        EXPECT_EQ(lignes_offres().at(0), carte);
        // The service did receive the upload; what the client gave up on was the answer.
        EXPECT_EQ(envois(e).size(), i + 1);
    }

    e.service.repondre("POST", CHEMIN, json(200, "{}"));
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    // Restored from the last interrupted pass, so 4852; the message is that pass's gesture name.
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(f.montant)), montant);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(f.duree)), "5 jours");
    EXPECT_EQ(f.texte_message(), FERMETURES.back().first);
    f.envoyer_clic();
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    EXPECT_TRUE(toast_montre(ENVOYE));
    ASSERT_TRUE(attendre_repos());
    std::vector<Requete> r = envois(e);
    // The three interrupted uploads and the one that went through.
    ASSERT_EQ(r.size(), FERMETURES.size() + 1);
    EXPECT_EQ(partie(r.back(), "montant_ttc")->contenu, montant);
    // One reload in the whole test, the one that follows the success.
    EXPECT_EQ(e.compter("GET", "/offres"), listes_avant + 1);
}

TEST(DevisDialogue, Session401FermeLeDialogue) {
    EcranTest e;
    e.ouvrir(une_offre());
    e.service.repondre("POST", CHEMIN, json(401, R"({"message":"Unauthenticated."})"));
    size_t offres_avant = e.compter("GET", "/offres");
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    f.remplir("4850", "sous 2 semaines", "5 jours");
    f.envoyer_clic();
    // A 422 keeps the dialog open for another try; a 401 closes it, because the token it would
    // send again is no longer accepted.
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    verifier_session_expiree();
    EXPECT_EQ(fen().occupations, 0);
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    // The lists are not fetched again: that is for a quote that was accepted.
    EXPECT_EQ(e.compter("GET", "/offres"), offres_avant);
}

// The application closes during an upload: the dialog goes with the main window, and the
// upload with the dialog.
TEST(DevisDialogue, FenetreFermeePendantLEnvoi) {
    EcranTest e;
    e.ouvrir(une_offre());
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    // Stops the test if the upload is not in flight, since closing the window would then prove
    // nothing.
    ASSERT_NO_FATAL_FAILURE(envoyer_retenu(e, f));
    size_t offres_avant = e.compter("GET", "/offres");

    gtk_widget_destroy(fen().fenetre);
    // Checked with no wait: the dialog is destroyed along with its parent, inside the call above.
    EXPECT_FALSE(f.dialogue);
    // The window ended its session as it went: the upload is aborted, its answer dropped.
    ASSERT_TRUE(e.service.attendre_abandonnees(1));

    e.service.relacher();
    // Lets the request come to its end, so that the counts below are final.
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(e.compter("GET", "/offres"), offres_avant);
}

// The session expires (a refresh's 401) while the service holds the upload: the upload
// ends with it, and the dialog goes with the session.
TEST(DevisDialogue, SessionFinieSousLEnvoi) {
    EcranTest e;
    e.ouvrir(une_offre());
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    ASSERT_NO_FATAL_FAILURE(envoyer_retenu(e, f));

    // Affects the refresh alone; the answer to the upload is still held by the service.
    e.service.repondre("GET", "/offres", json(401, R"({"message":"Unauthenticated."})"));
    // The click is emitted directly on the widget, so the modal dialog above the main window does
    // not block it.
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    verifier_session_expiree();
    // Aborted by the client while the service still holds its answer.
    ASSERT_TRUE(e.service.attendre_abandonnees(1));
    // Still one held answer: the upload ended from the client's side, not because the service let
    // go.
    EXPECT_EQ(e.service.retenues(), 1u);
    EXPECT_EQ(fen().occupations, 0);
    e.service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_FALSE(toast_montre(ENVOYE));
    EXPECT_EQ(dialogue_ouvert(), nullptr);
}

// Nor does the dialog outlive its session while the artisan types: it would stand over the
// sign-in screen. The typing stays in the draft.
TEST(DevisDialogue, SessionFiniePendantLaSaisie) {
    EcranTest e;
    e.ouvrir(une_offre());
    Formulaire f(ouvrir());
    ASSERT_TRUE(f.complet());
    f.remplir("4850", "sous 2 semaines", "5 jours");

    // Nothing is being sent this time. The refresh alone ends the session, and the dialog has to
    // follow.
    e.service.repondre("GET", "/offres", json(401, R"({"message":"Unauthenticated."})"));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    ASSERT_TRUE(attendre([&] { return !f.dialogue; }));
    verifier_session_expiree();
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(dialogue_ouvert(), nullptr);
    EXPECT_TRUE(envois(e).empty());
    // The draft is looked up by the numeric id. It needs std::stoll, as the value does not fit in
    // 32 bits.
    std::optional<Brouillon> b = brouillon_lire(std::stoll(ID));
    // The draft outlives both the dialog and the session. An empty optional must stop the test
    // here, before b is dereferenced.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->montant, "4850");
}
