// The program against the demo service itself, over HTTPS with the CA file the service made:
// what an artisan does in front of the window, from the sign-in to the sign-out.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "api/api.h"
#include "i18n/i18n.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/notifications_test.h"
#include "shell/session.h"

namespace {

// corvane-demo-service on a port of its choosing, its log read line by line as it comes.
struct ServiceDemo {
    GSubprocess *proc = nullptr;
    GDataInputStream *sortie = nullptr;
    std::string api, ca, etat;
    std::vector<std::string> journal; // the lines after the banner
    bool ferme = false;               // its standard output reached the end

    // By default no review and no newcomer during the test: what it checks stays as it was
    // sent. A delay of 0 makes the review (or the signature) happen at the next request.
    explicit ServiceDemo(const char *revue = "3600", const char *signature = "3600") {
        etat = dossier_test() + "/demo-state";
        const char *argv[] = {CORVANE_DEMO_SERVICE,
                              "--port",
                              "0",
                              "--state-dir",
                              etat.c_str(),
                              "--review-delay",
                              revue,
                              "--sign-delay",
                              signature,
                              "--new-offer-interval",
                              "0",
                              nullptr};
        g_autoptr(GError) err = nullptr;
        g_autoptr(GSubprocessLauncher) l =
            g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
        // A test that dies half-way must not leave the service behind.
        g_subprocess_launcher_set_child_setup(
            l, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
        proc = g_subprocess_launcher_spawnv(l, argv, &err);
        if (!proc) {
            ADD_FAILURE() << err->message;
            return;
        }
        sortie = g_data_input_stream_new(g_subprocess_get_stdout_pipe(proc));
        while (api.empty()) {
            g_autofree char *l =
                g_data_input_stream_read_line_utf8(sortie, nullptr, nullptr, nullptr);
            if (!l) break;
            if (g_str_has_prefix(l, "CA file: ")) ca = l + 9;
            if (g_str_has_prefix(l, "Listening on ")) api = l + 13;
        }
        lire();
    }

    ~ServiceDemo() {
        if (!proc) return;
        g_subprocess_send_signal(proc, SIGTERM);
        // The pending read ends with the output; only then may this record go.
        EXPECT_TRUE(attendre([this] { return ferme; }));
        EXPECT_TRUE(g_subprocess_wait(proc, nullptr, nullptr));
        EXPECT_TRUE(g_subprocess_get_if_exited(proc));
        EXPECT_EQ(g_subprocess_get_exit_status(proc), 0);
        g_object_unref(sortie);
        g_object_unref(proc);
    }
    ServiceDemo(const ServiceDemo &) = delete;
    ServiceDemo &operator=(const ServiceDemo &) = delete;

    void lire() {
        g_data_input_stream_read_line_async(
            sortie, G_PRIORITY_DEFAULT, nullptr,
            [](GObject *source, GAsyncResult *res, gpointer p) {
                auto *s = static_cast<ServiceDemo *>(p);
                g_autofree char *l = g_data_input_stream_read_line_finish_utf8(
                    G_DATA_INPUT_STREAM(source), res, nullptr, nullptr);
                if (!l) {
                    s->ferme = true;
                    return;
                }
                s->journal.emplace_back(l);
                s->lire();
            },
            this);
    }

    bool a_journalise(const std::string &ligne) {
        return attendre(
            [&] { return std::find(journal.begin(), journal.end(), ligne) != journal.end(); });
    }
};

// The client pointed at the service the way `make run` does it.
void client_preparer(const ServiceDemo &s) {
    g_setenv("CORVANE_API", s.api.c_str(), TRUE);
    g_setenv("CORVANE_CA_BUNDLE", s.ca.c_str(), TRUE);
    app_preparer(g_getenv("CORVANE_API"));
    fenetre_construire();
}

bool principal_montre() {
    const char *nom = gtk_stack_get_visible_child_name(GTK_STACK(fen().pile));
    return nom && std::string(nom) == "principal";
}

// Types into the sign-in card, presses the button and waits for the three lists.
bool se_connecter(const char *email, const char *mdp) {
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), email);
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), mdp);
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    return attendre([] {
        return principal_montre() && api_reponses_attendues() == 0 && fen().occupations == 0;
    });
}

bool contient(GtkWidget *w, const std::string &t) {
    std::vector<std::string> v = textes(w);
    return std::find(v.begin(), v.end(), t) != v.end();
}

// The row of a page's list that shows the text t, or null.
GtkWidget *ligne_avec(int page, const std::string &t) {
    for (GtkWidget *l : lignes(etat_page(fen(), PAGES[page]).vue.liste))
        if (contient(l, t)) return l;
    return nullptr;
}

std::string badge(int page) {
    return gtk_widget_get_visible(etat_page(fen(), PAGES[page]).vue.compteur)
               ? texte(etat_page(fen(), PAGES[page]).vue.compteur)
               : "";
}

std::string toast() {
    return gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer))
               ? gtk_label_get_text(GTK_LABEL(fen().toast_texte))
               : "";
}

GtkWidget *entree(GtkWidget *dialogue, const char *exemple) {
    return premier(dialogue, [&](GtkWidget *w) {
        return GTK_IS_ENTRY(w) && gtk_entry_get_placeholder_text(GTK_ENTRY(w)) &&
               std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(w))) == exemple;
    });
}

// Answers "Yes" to the confirmations, once shown.
struct ReponseOui {
    std::vector<std::string> questions;
    guint signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    gulong crochet = g_signal_add_emission_hook(signal, 0, vu, this, nullptr);

    ~ReponseOui() { g_signal_remove_emission_hook(signal, crochet); }

    static gboolean vu(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
        if (!GTK_IS_MESSAGE_DIALOG(o)) return TRUE;
        g_autofree char *t = nullptr;
        g_object_get(o, "text", &t, nullptr);
        static_cast<ReponseOui *>(p)->questions.emplace_back(t ? t : "");
        g_idle_add(
            [](gpointer d) -> gboolean {
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            },
            g_object_ref(o));
        return TRUE;
    }
};

std::string fichier(const std::string &chemin) {
    g_autofree char *c = nullptr;
    gsize n = 0;
    return g_file_get_contents(chemin.c_str(), &c, &n, nullptr) ? std::string(c, n) : "";
}

} // namespace

TEST(BoutEnBout, ArtisanValideEnvoieUnDevisAvecSonPdfPuisDecline) {
    ServiceDemo service;
    ASSERT_TRUE(g_str_has_prefix(service.api.c_str(), "https://127.0.0.1:")) << service.api;
    ASSERT_TRUE(g_file_test(service.ca.c_str(), G_FILE_TEST_IS_REGULAR)) << service.ca;
    client_preparer(service);

    ASSERT_TRUE(se_connecter("artisan@example.com", "demo1234"));
    EXPECT_EQ(texte(fen().profil_nom), "Atelier Morel Rénovation");
    EXPECT_EQ(texte(fen().profil_statut), "Compte vérifié");
    std::string jeton = seance_jeton(fen()) ? seance_jeton(fen()) : "";
    ASSERT_FALSE(jeton.empty());

    // The seeded job requests, quotes and signed jobs, as the pages show them.
    EXPECT_EQ(lignes(etat_page(fen(), PAGE_OFFRES).vue.liste).size(), 8u);
    EXPECT_EQ(badge(0), "8");
    GtkWidget *corriger = ligne_avec(0, "Écully (69130)");
    ASSERT_TRUE(corriger);
    EXPECT_TRUE(bouton_texte(corriger, "Corriger mon devis"));
    EXPECT_FALSE(bouton_montre(corriger, "Décliner"));
    EXPECT_TRUE(contient(corriger, "Correction demandée : Le client souhaite voir séparément la "
                                   "fourniture et la pose des trois fenêtres."));
    EXPECT_FALSE(bouton_montre(ligne_avec(0, "Caluire-et-Cuire (69300)"), "Décliner"));
    EXPECT_EQ(badge(1), "8");
    std::set<std::string> couleurs;
    for (GtkWidget *l : lignes(etat_page(fen(), PAGE_DEVIS).vue.liste))
        for (const char *c : {"pill-ok", "pill-alerte", "pill-neutre", "pill-attente"})
            if (premier(l, [c](GtkWidget *w) { return GTK_IS_LABEL(w) && a_classe(w, c); }))
                couleurs.insert(c);
    EXPECT_EQ(couleurs.size(), 4u);
    EXPECT_EQ(badge(2), "3");
    EXPECT_TRUE(ligne_avec(2, "claire.fontaine@example.com"));

    // A quote for the job request in Lyon 3e, with its detailed PDF.
    GtkWidget *lyon = ligne_avec(0, "Lyon 3e (69003)");
    ASSERT_TRUE(lyon);
    ASSERT_TRUE(bouton_texte(lyon, "Décliner"));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(lyon, "Envoyer mon devis")));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    gtk_entry_set_text(GTK_ENTRY(entree(d, "4850")), "4 850,00");
    gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : sous 2 semaines")), "Sous 3 semaines");
    gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : 5 jours")), "4 jours");
    GtkWidget *vue = premier(d, [](GtkWidget *w) { return GTK_IS_TEXT_VIEW(w); });
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(vue)),
                             "Reprise des fissures, enduit et deux couches.", -1);
    std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    pdf.resize(300 * 1024, 'x'); // several chunks on the wire
    std::string chemin = dossier_test() + "/devis-lyon.pdf";
    ASSERT_TRUE(g_file_set_contents(chemin.c_str(), pdf.data(), gssize(pdf.size()), nullptr));
    GtkWidget *choix = premier(d, [](GtkWidget *w) { return GTK_IS_FILE_CHOOSER_BUTTON(w); });
    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(choix), chemin.c_str());
    ASSERT_TRUE(attendre([&] {
        g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(choix));
        return f && chemin == f;
    }));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    // The toast first: it hides again after a few seconds.
    EXPECT_TRUE(attendre([] {
        return toast() ==
               "Devis envoyé. Votre conseiller le vérifie avant de le présenter au client.";
    }));
    ASSERT_TRUE(attendre([] {
        return !dialogue_ouvert() && api_reponses_attendues() == 0 && fen().occupations == 0;
    }));
    EXPECT_EQ(fichier(service.etat + "/devis/compte-17-offre-1041.pdf"), pdf);

    // It waits for the advisor in "Mes devis", and the job request can no longer be declined.
    EXPECT_EQ(badge(1), "9");
    GtkWidget *envoye = lignes(etat_page(fen(), PAGE_DEVIS).vue.liste).front();
    EXPECT_TRUE(contient(envoye, "Lyon 3e (69003)"));
    EXPECT_TRUE(contient(envoye, "4\u202f850,00\u00a0€"));
    EXPECT_TRUE(contient(envoye, "Démarrage : Sous 3 semaines"));
    EXPECT_TRUE(contient(envoye, "Durée des travaux : 4 jours"));
    GtkWidget *statut = premier(envoye, [](GtkWidget *w) { return a_classe(w, "pill-attente"); });
    ASSERT_TRUE(statut);
    EXPECT_EQ(texte(statut), "En attente de validation");
    EXPECT_FALSE(bouton_montre(ligne_avec(0, "Lyon 3e (69003)"), "Décliner"));

    // Declining the roof job, whose id is wider than 32 bits.
    {
        ReponseOui oui;
        GtkWidget *toit = ligne_avec(0, "Sainte-Foy-lès-Lyon (69110)");
        ASSERT_TRUE(toit);
        gtk_button_clicked(GTK_BUTTON(bouton_texte(toit, "Décliner")));
        EXPECT_EQ(oui.questions, std::vector<std::string>{"Décliner cet appel d’offres ?"});
    }
    EXPECT_TRUE(attendre([] { return toast() == "Appel d’offres décliné."; }));
    ASSERT_TRUE(attendre([] {
        return api_reponses_attendues() == 0 && fen().occupations == 0 &&
               lignes(etat_page(fen(), PAGE_OFFRES).vue.liste).size() == 7;
    }));
    EXPECT_FALSE(ligne_avec(0, "Sainte-Foy-lès-Lyon (69110)"));
    EXPECT_EQ(badge(0), "7");
    EXPECT_TRUE(service.a_journalise("POST /api/v1/offres/4294968345/decliner 200"));

    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    EXPECT_TRUE(service.a_journalise("POST /api/v1/logout 200"));
    EXPECT_FALSE(principal_montre());

    // One line per request, and no secret in any of them.
    for (const char *l :
         {"POST /api/v1/login 200", "GET /api/v1/offres 200", "POST /api/v1/offres/1041/devis 200"})
        EXPECT_TRUE(service.a_journalise(l)) << l;
    for (const std::string &l : service.journal) {
        EXPECT_EQ(l.find(jeton), std::string::npos) << l;
        EXPECT_EQ(l.find("demo1234"), std::string::npos) << l;
    }
}

TEST(BoutEnBout, CompteEnVerificationVoitLAvisDansSaLangue) {
    ServiceDemo service;
    ASSERT_FALSE(service.api.empty());
    client_preparer(service);
    // English from the sign-in screen on: the service words its own texts in it too.
    ASSERT_TRUE(langue_choisir("connexion", "en"));
    ASSERT_TRUE(se_connecter("verification@example.com", "demo1234"));
    EXPECT_EQ(texte(fen().profil_nom), "Durand Électricité");
    EXPECT_EQ(texte(fen().profil_statut), "Verification in progress");

    std::vector<GtkWidget *> l = lignes(etat_page(fen(), PAGE_OFFRES).vue.liste);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_TRUE(contient(l[0], T("Compte en cours de vérification")));
    // English writes no space before the colon.
    g_autofree char *avis =
        g_strdup_printf("%s: %s. %s", T("Statut du compte"),
                        "Verifying your SIRET number and insurance certificate",
                        T("Nous vérifions votre SIRET et votre assurance sous 24 h."));
    EXPECT_TRUE(contient(l[0], avis));
    EXPECT_EQ(badge(0), "3");
    for (size_t i = 1; i < l.size(); i++) {
        SCOPED_TRACE(i);
        GtkWidget *envoyer = bouton_texte(l[i], T("Envoyer mon devis"));
        ASSERT_TRUE(envoyer);
        EXPECT_FALSE(gtk_widget_get_sensitive(envoyer));
        GtkWidget *decliner = bouton_texte(l[i], T("Décliner"));
        ASSERT_TRUE(decliner);
        EXPECT_TRUE(gtk_widget_get_sensitive(decliner));
    }
    EXPECT_TRUE(contient(l[1], "Grenoble (38000)"));
    EXPECT_EQ(badge(1), "");
    EXPECT_EQ(badge(2), "");
}

// What `make run` shows: a quote sent with its PDF, validated, then signed by the client,
// raises the notification; its click opens the signed jobs.
TEST(BoutEnBout, DevisSigneNotifieEtLeClicOuvreLesChantiers) {
    ASSERT_TRUE(notifications_demarrer());
    ServiceDemo service("0", "0");
    ASSERT_FALSE(service.api.empty());
    client_preparer(service);
    ASSERT_TRUE(se_connecter("artisan@example.com", "demo1234"));
    EXPECT_EQ(badge(2), "3");

    GtkWidget *lyon = ligne_avec(0, "Lyon 3e (69003)");
    ASSERT_TRUE(lyon);
    gtk_button_clicked(GTK_BUTTON(bouton_texte(lyon, "Envoyer mon devis")));
    GtkWidget *d = dialogue_ouvert();
    ASSERT_TRUE(d);
    gtk_entry_set_text(GTK_ENTRY(entree(d, "4850")), "4850");
    gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : sous 2 semaines")), "Sous 3 semaines");
    gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : 5 jours")), "4 jours");
    std::string chemin = dossier_test() + "/devis-lyon.pdf";
    ASSERT_TRUE(g_file_set_contents(chemin.c_str(), "%PDF-1.4\n%%EOF\n", -1, nullptr));
    GtkWidget *choix = premier(d, [](GtkWidget *w) { return GTK_IS_FILE_CHOOSER_BUTTON(w); });
    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(choix), chemin.c_str());
    ASSERT_TRUE(attendre([&] {
        g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(choix));
        return f && chemin == f;
    }));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);

    // The lists that follow the sending already find it validated and signed.
    ASSERT_TRUE(attendre([] { return notifications_recues().size() == 1; }));
    notifications_reponses_lues();
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Devis signé");
    EXPECT_EQ(n.corps, "\u2068Julien Marchand\u2069 a signé votre devis — \u20688 rue "
                       "Sainte-Catherine, Lyon 3e (69003)\u2069");
    ASSERT_TRUE(attendre([] { return fen().occupations == 0 && badge(2) == "4"; }));
    EXPECT_TRUE(ligne_avec(2, "julien.marchand@example.com"));
    EXPECT_FALSE(ligne_avec(0, "Lyon 3e (69003)"));

    notifications_cliquer(0);
    EXPECT_TRUE(attendre([] {
        const char *page = gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages));
        return page && std::string(page) == "chantiers";
    }));
}

// What the README's "What to try" shows: the advisor asks for a correction of a quote sent
// without its PDF, and validates one sent with it; each raises its notification.
TEST(BoutEnBout, LAvisDuConseillerNotifie) {
    ASSERT_TRUE(notifications_demarrer());
    ServiceDemo service("0", "3600");
    ASSERT_FALSE(service.api.empty());
    client_preparer(service);
    ASSERT_TRUE(se_connecter("artisan@example.com", "demo1234"));
    // The seeded correction (Écully) and statuses were there at the first load.
    EXPECT_TRUE(notifications_recues().empty());

    auto envoyer = [](const char *lieu, const std::string &pdf) {
        GtkWidget *ligne = ligne_avec(0, lieu);
        ASSERT_TRUE(ligne) << lieu;
        gtk_button_clicked(GTK_BUTTON(bouton_texte(ligne, "Envoyer mon devis")));
        GtkWidget *d = dialogue_ouvert();
        ASSERT_TRUE(d);
        gtk_entry_set_text(GTK_ENTRY(entree(d, "4850")), "4850");
        gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : sous 2 semaines")), "Sous 3 semaines");
        gtk_entry_set_text(GTK_ENTRY(entree(d, "Ex. : 5 jours")), "4 jours");
        if (!pdf.empty()) {
            GtkWidget *choix =
                premier(d, [](GtkWidget *w) { return GTK_IS_FILE_CHOOSER_BUTTON(w); });
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(choix), pdf.c_str());
            ASSERT_TRUE(attendre([&] {
                g_autofree char *f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(choix));
                return f && pdf == f;
            }));
        }
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
        ASSERT_TRUE(attendre([] { return !dialogue_ouvert(); }));
    };

    // Without a PDF: the lists after the sending already carry the advisor's request.
    envoyer("Villeurbanne (69100)", "");
    ASSERT_TRUE(attendre([] { return notifications_recues().size() == 1; }));
    notifications_reponses_lues();
    NotificationRecue n = notifications_recues()[0];
    EXPECT_EQ(n.titre, "Correction demandée");
    EXPECT_EQ(n.corps, "Joignez le devis détaillé en PDF : le client veut voir le détail de la "
                       "fourniture et de la pose.");
    ASSERT_TRUE(attendre([] { return fen().occupations == 0; }));
    notifications_cliquer(0);
    ASSERT_TRUE(attendre([] { return dialogue_ouvert() != nullptr; }));
    gtk_dialog_response(GTK_DIALOG(dialogue_ouvert()), GTK_RESPONSE_CANCEL);

    std::string pdf = dossier_test() + "/devis-lyon6.pdf";
    ASSERT_TRUE(g_file_set_contents(pdf.c_str(), "%PDF-1.4\n%%EOF\n", -1, nullptr));
    envoyer("Bron (69500)", pdf);
    ASSERT_TRUE(attendre([] { return notifications_recues().size() == 2; }));
    notifications_reponses_lues();
    n = notifications_recues()[1];
    EXPECT_EQ(n.titre, "Avis du conseiller");
    EXPECT_EQ(n.corps,
              "Votre devis pour \u2068Bron (69500)\u2069 : \u2068Validé, présenté au client\u2069");
    ASSERT_TRUE(attendre([] { return fen().occupations == 0; }));
    notifications_cliquer(1);
    EXPECT_TRUE(attendre([] {
        const char *page = gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages));
        return page && std::string(page) == "devis";
    }));
}
