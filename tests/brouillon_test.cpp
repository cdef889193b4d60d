// Drafts of quotes on the real window against the test service: what was typed survives a
// cancel, a refused upload, a 401 and a new sign-in, a rebuild and the end of the run, and goes
// with a sent quote, a sign-out or a job request gone.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "i18n/i18n.h"
#include "shell/brouillon.h"
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/session.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

// Found by gtest beside Brouillon.
void PrintTo(const Brouillon &b, std::ostream *os) {
    *os << "{" << b.montant << " | " << b.demarrage << " | " << b.duree << " | " << b.message
        << " | " << b.pdf << "}";
}

namespace {

constexpr const char *EMAIL = "artisan@example.com";
const char *const DEUX_OFFRES = R"({"valide":true,"offres":[
    {"id":7,"travaux":["Plomberie"],"lieu":"Lyon","devis":null},
    {"id":8,"travaux":["Toiture"],"lieu":"Bron","devis":null}]})";
const char *const SEPT_SEULE = R"({"valide":true,"offres":[
    {"id":7,"travaux":["Plomberie"],"lieu":"Lyon","devis":null}]})";

// The main screen of the account EMAIL, whose e-mail the last sign-in left in the settings.
void ouvrir(EcranTest &e, const char *offres = DEUX_OFFRES) {
    listes_vides(e.service);
    e.service.repondre("GET", "/offres", json(200, offres));
    app_preparer(e.service.base_url().c_str());
    fenetre_construire();
    config_ecrire("token", "t");
    config_ecrire("email", EMAIL);
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
}

// The quote dialog's fields, found as a user sees them, in the current language.
struct Dialogue {
    GtkWidget *d = nullptr, *montant = nullptr, *demarrage = nullptr, *duree = nullptr,
              *message = nullptr, *pdf = nullptr, *erreur = nullptr;

    explicit Dialogue(size_t carte) {
        std::vector<GtkWidget *> l = lignes_offres();
        if (carte >= l.size()) return;
        GtkWidget *b = bouton_texte(l[carte], T("Envoyer mon devis"));
        if (!b) return;
        gtk_button_clicked(GTK_BUTTON(b));
        d = dialogue_ouvert();
        for (GtkWidget *w : descendants(d)) {
            if (GTK_IS_ENTRY(w)) {
                std::string exemple = gtk_entry_get_placeholder_text(GTK_ENTRY(w));
                if (exemple == "4850") montant = w;
                if (exemple == T("Ex. : sous 2 semaines")) demarrage = w;
                if (exemple == T("Ex. : 5 jours")) duree = w;
            }
            if (GTK_IS_TEXT_VIEW(w)) message = w;
            if (GTK_IS_FILE_CHOOSER_BUTTON(w)) pdf = w;
            if (GTK_IS_LABEL(w) && a_classe(w, "erreur")) erreur = w;
        }
    }
    bool complet() const { return d && montant && demarrage && duree && message && pdf && erreur; }

    // Typed as the artisan types, and the PDF chosen as in the chooser.
    void taper(const Brouillon &b) {
        gtk_entry_set_text(GTK_ENTRY(montant), b.montant.c_str());
        gtk_entry_set_text(GTK_ENTRY(demarrage), b.demarrage.c_str());
        gtk_entry_set_text(GTK_ENTRY(duree), b.duree.c_str());
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(message)),
                                 b.message.c_str(), -1);
        if (!b.pdf.empty()) {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(pdf), b.pdf.c_str());
            g_signal_emit_by_name(pdf, "file-set");
        }
    }
    Brouillon lu() const {
        Brouillon b{gtk_entry_get_text(GTK_ENTRY(montant)),
                    gtk_entry_get_text(GTK_ENTRY(demarrage)),
                    gtk_entry_get_text(GTK_ENTRY(duree)),
                    {},
                    {}};
        GtkTextBuffer *t = gtk_text_view_get_buffer(GTK_TEXT_VIEW(message));
        GtkTextIter debut, fin;
        gtk_text_buffer_get_bounds(t, &debut, &fin);
        g_autofree char *m = gtk_text_buffer_get_text(t, &debut, &fin, FALSE);
        b.message = m;
        g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pdf));
        if (f) b.pdf = f;
        return b;
    }
    void repondre(int r) {
        gtk_dialog_response(GTK_DIALOG(d), r);
        EXPECT_TRUE(attendre([] { return dialogue_ouvert() == nullptr; }));
    }
};

// The draft of offre as the file on disk holds it, read by hand.
std::optional<Brouillon> sur_disque(gint64 offre) {
    std::string chemin = brouillons_chemin();
    g_autoptr(GKeyFile) kf = g_key_file_new();
    if (chemin.empty() || !g_key_file_load_from_file(kf, chemin.c_str(), G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    std::string groupe = "offre " + std::to_string(offre);
    if (!g_key_file_has_group(kf, groupe.c_str())) return std::nullopt;
    auto lire = [&](const char *cle) {
        g_autofree char *v = g_key_file_get_string(kf, groupe.c_str(), cle, nullptr);
        return std::string(v ? v : "");
    };
    Brouillon b{lire("montant"), lire("demarrage"), lire("duree"), lire("message"), {}};
    std::string uri = lire("pdf");
    if (!uri.empty()) {
        g_autofree char *f = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        b.pdf = f ? f : "(not a file URI) " + uri;
    }
    return b;
}

Brouillon un_brouillon() {
    std::string pdf = ecrire_fichier("devis détaillé.pdf", "%PDF-1.4\n%%EOF\n");
    return {"4 850,50", "sous 2 semaines", "5 jours",
            "Bonjour,\nfourniture et pose comprises.\n\n  Cordialement", pdf};
}

// The sign-in screen as the artisan fills it, then the main screen again.
void se_reconnecter(EcranTest &e, const char *email) {
    e.service.repondre("POST", "/login", json(200, R"({"token":"t2","artisan":{}})"));
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), email);
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "demo1234");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_repos());
}

TEST(Brouillons, GardeApresAnnulerUnRefusUn401UneReconnexionEtUneReconstructionPuisLEnvoiLEfface) {
    EcranTest e;
    ouvrir(e);
    const Brouillon b = un_brouillon();
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), Brouillon{});
        d.taper(b);
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    // On disk at once, private.
    EXPECT_EQ(sur_disque(7), b);
    GStatBuf st;
    ASSERT_EQ(g_stat(brouillons_chemin().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    g_autofree char *dossier = g_path_get_dirname(brouillons_chemin().c_str());
    ASSERT_EQ(g_stat(dossier, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(dossier),
              std::string(g_get_user_data_dir()) + G_DIR_SEPARATOR_S + "corvane-pro");

    // The other job request has its own, empty.
    {
        Dialogue d(1);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu().montant, "");
        d.repondre(GTK_RESPONSE_CANCEL);
    }

    // Refused: the dialog stays, then is closed; the draft stays.
    e.service.repondre("POST", "/offres/7/devis",
                       json(422, R"({"message":"Le PDF dépasse 10 Mo."})"));
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        gtk_dialog_response(GTK_DIALOG(d.d), GTK_RESPONSE_OK);
        ASSERT_TRUE(attendre([&d] { return texte(d.erreur) == "Le PDF dépasse 10 Mo."; }));
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    EXPECT_EQ(sur_disque(7), b);

    // The upload answered 401: the dialog goes with the session, the draft stays.
    e.service.repondre("POST", "/offres/7/devis", json(401, R"({"message":"Session expirée"})"));
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), b);
        d.repondre(GTK_RESPONSE_OK);
    }
    verifier_session_expiree();
    EXPECT_EQ(sur_disque(7), b);

    se_reconnecter(e, EMAIL);
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), b);
        d.repondre(GTK_RESPONSE_CANCEL);
    }

    // The window rebuilt in another language.
    ASSERT_TRUE(langue_choisir("principal", "en"));
    ASSERT_TRUE(attendre_repos());
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), b);
        // Sent: the draft goes, on disk too.
        e.service.repondre("POST", "/offres/7/devis", json(200, "{}"));
        d.repondre(GTK_RESPONSE_OK);
    }
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(requetes_sur(e.service, "POST", "/offres/7/devis").size(), 3u);
    EXPECT_EQ(sur_disque(7), std::nullopt);
    Dialogue d(0);
    ASSERT_TRUE(d.complet());
    EXPECT_EQ(d.lu(), Brouillon{});
    d.repondre(GTK_RESPONSE_CANCEL);
}

// Typing alone puts it on disk, within a second, with the dialog still open: a crash loses
// no more than that. The next run reads it from there.
TEST(Brouillons, SurvitALaFinDuProgrammeEtAUnPlantage) {
    EcranTest e;
    ouvrir(e);
    const Brouillon b = un_brouillon();
    Dialogue d(0);
    ASSERT_TRUE(d.complet());
    d.taper(b);
    EXPECT_TRUE(attendre([&b] { return sur_disque(7) == b; }));
    gtk_entry_set_text(GTK_ENTRY(d.montant), "5 000");
    Brouillon apres = b;
    apres.montant = "5 000";
    EXPECT_TRUE(attendre([&apres] { return sur_disque(7) == apres; }));

    // The end of the run: the window goes with the dialog, then what main does last.
    gtk_widget_destroy(d.d);
    brouillons_fermer();
    EXPECT_EQ(brouillon_lire(7), std::nullopt);
    // The next run: the account's drafts are read again.
    session_ouvrir("t");
    ASSERT_TRUE(attendre_repos());
    Dialogue suite(0);
    ASSERT_TRUE(suite.complet());
    EXPECT_EQ(suite.lu(), apres);
    suite.repondre(GTK_RESPONSE_CANCEL);
}

TEST(Brouillons, UneOffreDisparueEtLaDeconnexionLesEffacent) {
    EcranTest e;
    ouvrir(e);
    Brouillon sept{"100", "demain", "1 jour", "", ""}, huit{"200", "lundi", "2 jours", "", ""};
    for (auto [carte, b] : {std::pair{0, sept}, std::pair{1, huit}}) {
        Dialogue d(carte);
        ASSERT_TRUE(d.complet());
        d.taper(b);
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    EXPECT_EQ(sur_disque(8), huit);

    // A failed answer says nothing of what is listed.
    e.service.repondre("GET", "/offres", json(503, "{}"));
    e.actualiser();
    EXPECT_EQ(sur_disque(8), huit);
    // Job request 8 is no longer listed.
    e.service.repondre("GET", "/offres", json(200, SEPT_SEULE));
    e.actualiser();
    EXPECT_EQ(sur_disque(8), std::nullopt);
    EXPECT_EQ(sur_disque(7), sept);

    gtk_button_clicked(GTK_BUTTON(bouton_texte(ecran("principal"), T("Déconnexion"))));
    EXPECT_EQ(sur_disque(7), std::nullopt);
    se_reconnecter(e, EMAIL);
    Dialogue d(0);
    ASSERT_TRUE(d.complet());
    EXPECT_EQ(d.lu(), Brouillon{});
    d.repondre(GTK_RESPONSE_CANCEL);
}

// Each account has its own drafts, whatever the case of its e-mail.
TEST(Brouillons, ParCompte) {
    EcranTest e;
    ouvrir(e);
    Brouillon b{"100", "demain", "1 jour", "", ""};
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        d.taper(b);
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    std::string premier = brouillons_chemin();
    e.service.repondre("POST", "/offres/7/devis", json(401, "{}"));
    {
        Dialogue d(0);
        d.repondre(GTK_RESPONSE_OK);
    }
    se_reconnecter(e, "autre@example.com");
    EXPECT_NE(brouillons_chemin(), premier);
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), Brouillon{});
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    session_expiree(fen());
    se_reconnecter(e, " Artisan@Example.COM");
    EXPECT_EQ(brouillons_chemin(), premier);
    Dialogue d(0);
    ASSERT_TRUE(d.complet());
    EXPECT_EQ(d.lu(), b);
    d.repondre(GTK_RESPONSE_CANCEL);
}

// The PDF moved: the other fields stay and the dialog says which file is gone; the chooser
// opens where the last PDF was chosen, for every job request.
TEST(Brouillons, PdfDeplaceEtDossierDuDernierPdf) {
    EcranTest e;
    ouvrir(e);
    std::string dossier = dossier_test() + "/devis";
    g_mkdir_with_parents(dossier.c_str(), 0700);
    std::string pdf = dossier + "/Devis Morel.pdf";
    ASSERT_TRUE(g_file_set_contents(pdf.c_str(), "%PDF-1.4\n", -1, nullptr));
    Brouillon b{"100", "demain", "1 jour", "Bonjour", pdf};
    {
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        d.taper(b);
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    {
        Dialogue d(1);
        ASSERT_TRUE(d.complet());
        g_autofree char *ouvert = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d.pdf));
        EXPECT_EQ(std::string(ouvert ? ouvert : ""), dossier);
        d.repondre(GTK_RESPONSE_CANCEL);
    }
    ASSERT_EQ(g_rename(pdf.c_str(), (dossier + "/ailleurs.pdf").c_str()), 0);
    Dialogue d(0);
    ASSERT_TRUE(d.complet());
    Brouillon sans = b;
    sans.pdf.clear();
    EXPECT_EQ(d.lu(), sans);
    // The name isolated, so that no direction reorders it.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(d.erreur)),
                 "Le fichier \u2068Devis Morel.pdf\u2069 n’est plus là : choisissez-le à nouveau.");
    d.repondre(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(sur_disque(7), sans);
}

// A draft file that is no key file, or one too big, is no draft and no failure.
TEST(Brouillons, UnFichierAbimeNeDonneRien) {
    EcranTest e;
    ouvrir(e);
    std::string chemin = brouillons_chemin();
    brouillons_fermer();
    g_autofree char *dossier = g_path_get_dirname(chemin.c_str());
    g_mkdir_with_parents(dossier, 0700);
    for (const std::string &contenu :
         {std::string("\xff\xfe[offre 7\nmontant=1"), std::string("[offre 7]\nmontant=\xff\n"),
          std::string("[offre x]\nmontant=1\n"), std::string(5 * 1024 * 1024, 'a')}) {
        ASSERT_TRUE(
            g_file_set_contents(chemin.c_str(), contenu.data(), gssize(contenu.size()), nullptr));
        session_ouvrir("t");
        ASSERT_TRUE(attendre_repos());
        Dialogue d(0);
        ASSERT_TRUE(d.complet());
        EXPECT_EQ(d.lu(), Brouillon{});
        d.repondre(GTK_RESPONSE_CANCEL);
        brouillons_fermer();
    }
}

} // namespace
