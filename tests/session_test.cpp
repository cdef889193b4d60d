// Sign-in, resume, sign-out and the first activation, against a real service.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <curl/curl.h>
#include <vector>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "api/api.h"
#include "shell/actualisation.h"
#include "shell/config.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"
#include "support/service_test.h"
#include "shell/session.h"

namespace {

// The same JSON is the body of GET /me, the "artisan" object of a login answer and the profile
// handed to session_ouvrir, so whichever way a session opens, the tests expect the same two
// labels: "Toitures Durand" and "Compte vérifié".
constexpr const char *PROFIL =
    R"({"raison_sociale":"Toitures Durand","statut_label":"Compte vérifié","siret":"1"})";

// A header that was not sent comes back as the text "(absent)". A std::string cannot be built from
// a null pointer, and the marker lets a test state that no Authorization header went out with an
// ordinary comparison.
std::string entete(const Requete &r, const char *nom) {
    const char *v = header(r, nom);
    return v ? v : "(absent)";
}

// g_object_get writes through the address as a gboolean, which is an int. A C++ bool here would be
// too small and the write would run past it, hence the gboolean converted on return.
bool spinner_actif(GtkWidget *s) {
    gboolean actif = FALSE;
    g_object_get(s, "active", &actif, nullptr);
    return actif;
}

void saisir(const char *email, const char *mdp) {
    gtk_entry_set_text(GTK_ENTRY(fen().champ_email), email);
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), mdp);
}

// Googletest builds a new fixture for each test, so the service starts with no request recorded
// and the exact counts below hold. A test calls either fenetre(), which only builds the window, or
// app_preparer() then on_activate(), which also resumes a stored session and asks for /version.
class Session : public testing::Test {
  protected:
    ServiceTest service;

    // Answers are registered before any window exists, because an opened session loads its three
    // lists and an activation asks for /version without the test doing anything. A test that needs
    // another answer registers it again for the same path before the request leaves.
    void SetUp() override {
        listes_vides(service);
        service.repondre("GET", "/version", json(200, R"({"version":"2.0.0"})"));
    }

    // Without an argument the window talks to the test service; the refused sign-in passes another
    // address. No activation runs here, so no /version request is sent, which is why a test can
    // expect an empty request list after calling it.
    void fenetre(const std::string &base = {}) {
        app_preparer(base.empty() ? service.base_url().c_str() : base.c_str());
        fenetre_construire();
    }

    // Signed in with token, stored in the settings file as a sign-in leaves it.
    void connecte(const char *token) {
        config_ecrire("token", token);
        config_ecrire("email", "marie@toitures.fr");
        session_ouvrir(token, PROFIL);
        // An ASSERT in a helper returns from the helper only. If the lists never settle, the
        // failure is recorded but the calling test goes on with its next line.
        ASSERT_TRUE(attendre_repos());
    }
};

// ---- Sign-in ----

struct ChampsVides {
    const char *nom;
    const char *email;
    const char *mdp;
};
// Googletest finds this overload by the argument's type and prints the case's name in its
// messages. Without it a failing case would be shown as the raw bytes of the structure.
void PrintTo(const ChampsVides &c, std::ostream *os) {
    *os << c.nom;
}

// Session brings the fixture and testing::Test, WithParamInterface only adds GetParam(). Both
// bases are needed for TEST_P to use the service and helpers together with a parameter.
class ConnexionIncomplete : public Session, public testing::WithParamInterface<ChampsVides> {};

TEST_P(ConnexionIncomplete, DemandeLesDeuxChampsSansRienEnvoyer) {
    fenetre();
    saisir(GetParam().email, GetParam().mdp);
    // Both ways of submitting the card.
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    // Checked before the main loop runs again: the refusal and its message have to come from the
    // click handler itself, with no request started.
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(texte(fen().erreur_connexion), "Indiquez votre email et votre mot de passe.");
    // The message of the first attempt is wiped, otherwise the second check would pass on the text
    // left by the button even if the Enter key did nothing.
    gtk_label_set_text(GTK_LABEL(fen().erreur_connexion), "");
    g_signal_emit_by_name(fen().champ_mdp, "activate");
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(texte(fen().erreur_connexion), "Indiquez votre email et votre mot de passe.");

    EXPECT_TRUE(gtk_widget_get_sensitive(fen().btn_connexion));
    EXPECT_FALSE(spinner_actif(fen().spinner_connexion));
    // The loop gets a turn before the service is looked at, so that work merely scheduled by the
    // two attempts has its chance to show up there.
    vider_boucle();
    EXPECT_TRUE(service.requetes().empty());
}

INSTANTIATE_TEST_SUITE_P(Champs, ConnexionIncomplete,
                         testing::Values(ChampsVides{"SansMotDePasse", "marie@toitures.fr", ""},
                                         ChampsVides{"SansEmail", "", "secret"},
                                         ChampsVides{"Aucun", "", ""}),
                         [](const testing::TestParamInfo<ChampsVides> &i) { return i.param.nom; });

class ConnexionReussie : public Session, public testing::WithParamInterface<bool> {};

// The parameter picks the way of submitting: true is Enter in the password field, false the
// button. All that follows is common, so both ways must produce the same request, the same stored
// session and the same screen.
TEST_P(ConnexionReussie, EnvoieLeFormulaireStockeLaSessionEtChargeLesListes) {
    service.repondre("POST", "/login",
                     json(200, std::string(R"({"token":"jeton-1","artisan":)") + PROFIL + "}"));
    fenetre();
    // The e-mail goes out as typed, blanks and case included.
    saisir(" Marie@Toitures.fr ", "mot de passe é");
    if (GetParam())
        g_signal_emit_by_name(fen().champ_mdp, "activate");
    else
        gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));

    // In flight: the card waits.
    EXPECT_FALSE(gtk_widget_get_sensitive(fen().btn_connexion));
    EXPECT_TRUE(spinner_actif(fen().spinner_connexion));
    EXPECT_EQ(texte(fen().erreur_connexion), "");

    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    // Four requests are the login and one GET for each of the three lists. Waiting for the count
    // first matters: the window may count as signed in before the service has seen the lists.
    ASSERT_TRUE(service.attendre_requetes(4));
    ASSERT_TRUE(attendre_fin_requetes());

    auto login = requetes_sur(service, "POST", "/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(entete(login[0], "Authorization"), "(absent)");
    g_autoptr(JsonNode) corps = json_from_string(login[0].corps.c_str(), nullptr);
    ASSERT_TRUE(corps && JSON_NODE_HOLDS_OBJECT(corps)) << login[0].corps;
    JsonObject *o = json_node_get_object(corps);
    // The list itself belongs to the caller and is freed here, but the names it points at stay the
    // object's, so they are copied into strings and never freed.
    g_autoptr(GList) membres = json_object_get_members(o);
    std::vector<std::string> noms;
    for (GList *l = membres; l; l = l->next)
        noms.push_back(static_cast<const char *>(l->data));
    // Comparing whole vectors checks the order of the members too, and fails on an additional
    // member as well as on a missing one.
    EXPECT_EQ(noms, (std::vector<std::string>{"email", "password", "appareil"}));
    EXPECT_STREQ(json_object_get_string_member(o, "email"), " Marie@Toitures.fr ");
    EXPECT_STREQ(json_object_get_string_member(o, "password"), "mot de passe é");
    // The device name ends with the host name, read here the same way at run time, so that the
    // expectation does not depend on the machine running the tests.
    EXPECT_EQ(std::string(json_object_get_string_member(o, "appareil")),
              std::string("Corvane.me Pro 2.0.0 — ") + g_get_host_name());
    // Compact, as the generator writes it without pretty printing.
    EXPECT_EQ(login[0].corps.find('\n'), std::string::npos);

    EXPECT_STREQ(seance_jeton(fen()), "jeton-1");
    ASSERT_TRUE(attendre_coffre());
    EXPECT_EQ(reglage("token"), "jeton-1");
    EXPECT_EQ(reglage("email"), " Marie@Toitures.fr ");
    // A screen of its own, whose answers are wanted.
    ASSERT_NE(ecran_annulation(fen()), nullptr);
    // This call returns FALSE for a null cancellable as well. Only the assertion just before makes
    // the line mean that a screen exists and is not cancelled.
    EXPECT_FALSE(g_cancellable_is_cancelled(ecran_annulation(fen())));

    for (const char *chemin : {"/offres", "/devis", "/chantiers"}) {
        auto r = requetes_sur(service, "GET", chemin);
        ASSERT_EQ(r.size(), 1u) << chemin;
        EXPECT_EQ(entete(r[0], "Authorization"), "Bearer jeton-1") << chemin;
    }

    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
    EXPECT_EQ(texte(fen().profil_statut), "Compte vérifié");
    EXPECT_STREQ(fen().page, "offres");
    // GLib source ids are never 0, so 0 can mean that no timer runs. A refused sign-in and a
    // sign-out are expected to leave it at 0.
    EXPECT_NE(fen().minuterie, 0u);
    EXPECT_TRUE(gtk_widget_get_sensitive(fen().btn_connexion));
    EXPECT_FALSE(spinner_actif(fen().spinner_connexion));
}

INSTANTIATE_TEST_SUITE_P(BoutonOuEntree, ConnexionReussie, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) {
                             return i.param ? "Entree" : "Bouton";
                         });

// The service holds the login answer, which keeps the sign-in in flight while two Enter keys and a
// second click arrive. One awaited answer at that point, then one POST /login in total, show that
// the three later attempts were ignored.
TEST_F(Session, EntreePendantUneConnexionEnCoursNeRenvoieRien) {
    Reponse lente = json(200, R"({"token":"jeton-1"})");
    lente.retenir = true;
    service.repondre("POST", "/login", lente);
    fenetre();
    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(service.attendre_retenues(1));
    // Emitting the signal runs its handlers directly, whatever the button's state. Greying the
    // button is therefore not enough to pass: the submission itself has to be ignored while
    // another is under way.
    g_signal_emit_by_name(fen().champ_mdp, "activate");
    g_signal_emit_by_name(fen().champ_mdp, "activate");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    EXPECT_EQ(api_reponses_attendues(), 1);

    service.relacher();
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(requetes_sur(service, "POST", "/login").size(), 1u);
}

// Settings kept with other dotfiles: config.ini is a link. The sign-in's session is kept in
// a private file of the program's own that takes the link's place, and what the link points
// at keeps its content and its mode, through the sign-in and the sign-out.
TEST_F(Session, UnFichierDeReglagesLieGardeLaSessionSansToucherSaCible) {
    g_autofree char *dossier = g_build_filename(g_get_user_config_dir(), "corvane-pro", nullptr);
    g_autofree char *fichier = g_build_filename(dossier, "config.ini", nullptr);
    const std::string cible = dossier_test() + "/dotfiles-corvane.ini";
    const std::string texte_cible = "[compte]\nemail=marie@toitures.fr\nlangue=fr\n";
    g_mkdir_with_parents(dossier, 0700);
    ASSERT_TRUE(g_file_set_contents(cible.c_str(), texte_cible.c_str(), -1, nullptr));
    // The mode is set explicitly so that the umask of the machine does not decide it; the later
    // comparison with 0644 needs a known start.
    ASSERT_EQ(g_chmod(cible.c_str(), 0644), 0);
    // The link has to be in place before the window is built, since the e-mail field is filled
    // from the settings at that moment and the test expects the address that only the target
    // holds.
    ASSERT_EQ(symlink(cible.c_str(), fichier), 0);
    // Run once after the sign-in and once after the sign-out. The mask 07777 keeps the permission
    // bits and drops the file type, which st_mode also carries and which would make a plain
    // comparison with 0644 fail.
    auto verifier_cible = [&] {
        g_autofree char *contenu = nullptr;
        ASSERT_TRUE(g_file_get_contents(cible.c_str(), &contenu, nullptr, nullptr));
        EXPECT_EQ(contenu, texte_cible);
        GStatBuf st{};
        ASSERT_EQ(g_lstat(cible.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    };
    auto verifier_fichier = [&] {
        GStatBuf st{};
        // lstat describes the link itself where stat would follow it. With stat, S_ISREG would be
        // true even if config.ini were still a link to the regular target.
        ASSERT_EQ(g_lstat(fichier, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    };

    service.repondre("POST", "/login",
                     json(200, std::string(R"({"token":"jeton-1","artisan":)") + PROFIL + "}"));
    fenetre();
    // Read through the link.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "marie@toitures.fr");
    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_fin_requetes());
    ASSERT_TRUE(attendre_coffre());

    verifier_fichier();
    EXPECT_EQ(reglage("token"), "jeton-1");
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    // The test writes "langue" nowhere but in the target. Finding it here shows that the private
    // file which replaced the link took over the settings read through it, not just the new token
    // and e-mail.
    EXPECT_EQ(reglage("langue"), "fr");
    // What the next start resumes with.
    g_autofree char *stocke = config_lire("token");
    EXPECT_STREQ(stocke, "jeton-1");
    verifier_cible();

    service.repondre("POST", "/logout", json(200, "{}"));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    ASSERT_TRUE(attendre([] { return fen().connecte == 0; }));
    ASSERT_TRUE(attendre_fin_requetes());
    verifier_fichier();
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    verifier_cible();
}

// The first session fills the labels from PROFIL. The second login answers with a null "artisan",
// which must leave them as they are. A profile object whose members are unusable is another case:
// there the labels are emptied, as the resume with an unreadable profile shows.
TEST_F(Session, SansObjetArtisanLeProfilDejaConnuReste) {
    service.repondre("POST", "/login", json(200, R"({"token":"jeton-2","artisan":null})"));
    fenetre();
    connecte("jeton-1");
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
    EXPECT_EQ(texte(fen().profil_statut), "Compte vérifié");
    ASSERT_TRUE(attendre_fin_requetes());
}

struct Refus {
    const char *nom;
    // Unused when message is null: the window is then built on a refusing address, so the request
    // never reaches the service that would give this answer.
    Reponse reponse;
    const char *message; // null: the text of a refused connection
};
void PrintTo(const Refus &r, std::ostream *os) {
    *os << r.nom;
}

class ConnexionRefusee : public Session, public testing::WithParamInterface<Refus> {};

TEST_P(ConnexionRefusee, MontreLeMessageEtNeStockeRien) {
    const Refus &cas = GetParam();
    service.repondre("POST", "/login", cas.reponse);
    fenetre(cas.message ? std::string() : adresse_refusee());
    // The stored address differs from the one typed next, so finding it unchanged at the end
    // proves that the refused sign-in wrote no e-mail. With equal addresses a write would go
    // unnoticed.
    config_ecrire("email", "ancienne@toitures.fr");
    saisir("marie@toitures.fr", "faux");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    // The click makes the button insensitive before it returns, so waiting for it to be sensitive
    // again is waiting for the outcome, whatever that is. No other state is common to a refusal by
    // the service and a failed connection.
    ASSERT_TRUE(attendre([] { return gtk_widget_get_sensitive(fen().btn_connexion); }));

    const std::string attendu =
        cas.message ? cas.message
                    : "Le service refuse la connexion. Réessayez dans quelques instants.";
    EXPECT_EQ(texte(fen().erreur_connexion), attendu);
    EXPECT_FALSE(spinner_actif(fen().spinner_connexion));
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "ancienne@toitures.fr");
    EXPECT_EQ(fen().connecte, 0);
    EXPECT_EQ(fen().minuterie, 0u);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    // The typed password stays for another try.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_mdp)), "faux");
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
}

// The expected texts follow an order: an error on a field wins over the general message ("Adresse
// inconnue." over "Données invalides."), then the message, and a null message gives an empty line.
// An answer with neither, or a 200 without a usable token, shows its status, as in "HTTP 200". The
// longest token tried is one character over API_JETON_MAX.
INSTANTIATE_TEST_SUITE_P(
    Reponses, ConnexionRefusee,
    testing::Values(
        Refus{"Refus401", json(401, R"({"message":"Identifiants incorrects."})"),
              "Identifiants incorrects."},
        Refus{"ErreurDeChamp",
              json(422,
                   R"({"message":"Données invalides.","errors":{"email":["Adresse inconnue."]}})"),
              "Adresse inconnue."},
        Refus{"SansToken", json(200, R"({"artisan":{"raison_sociale":"X"}})"), "HTTP 200"},
        Refus{"TokenNonTexte", json(200, R"({"token":42})"), "HTTP 200"},
        Refus{"TokenNull", json(200, R"({"token":null})"), "HTTP 200"},
        Refus{"RacineTableau", json(200, R"(["token"])"), "HTTP 200"},
        Refus{"PageHtml", Reponse{.status = 502, .corps = "<html>Bad gateway</html>"}, "HTTP 502"},
        Refus{"MessageNull", json(403, R"({"message":null})"), ""},
        Refus{"ConnexionRefusee", Reponse{}, nullptr},
        // A token that would forge a header, or that no header can hold, is no session.
        Refus{"TokenAvecRetourALaLigne",
              json(200, R"({"token":"abc\r\nX-Forge: 1","artisan":{"raison_sociale":"X"}})"),
              "HTTP 200"},
        Refus{"TokenTropLong",
              json(200, R"({"token":")" + std::string(API_JETON_MAX + 1, 'j') + R"("})"),
              "HTTP 200"}),
    [](const testing::TestParamInfo<Refus> &i) { return i.param.nom; });

// ---- The first activation and the resume ----

TEST_F(Session, PremiereActivationSansTokenDemandeSeulementLaVersion) {
    app_preparer(service.base_url().c_str());
    config_ecrire("email", "marie@toitures.fr");
    on_activate(application());
    ASSERT_NE(fen().fenetre, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(fen().fenetre)), "Corvane.me Pro");
    int l = 0, h = 0;
    gtk_window_get_default_size(GTK_WINDOW(fen().fenetre), &l, &h);
    EXPECT_EQ(l, 1120);
    EXPECT_EQ(h, 740);
    EXPECT_TRUE(gtk_widget_get_visible(fen().fenetre));
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_email)), "marie@toitures.fr");
    EXPECT_FALSE(spinner_actif(fen().spinner_connexion));

    ASSERT_TRUE(service.attendre_requetes(1));
    // Once the first frame is painted, with the update check: the program's icon at each size
    // data/icons has up to 128 px, not a name for the icon theme.
    EXPECT_EQ(gtk_window_get_icon_name(GTK_WINDOW(fen().fenetre)), nullptr);
    std::vector<int> tailles;
    // The caller owns the list but not the pixbufs in it, so only the list is freed.
    g_autoptr(GList) icones = gtk_window_get_icon_list(GTK_WINDOW(fen().fenetre));
    for (GList *i = icones; i; i = i->next) {
        auto *pb = static_cast<GdkPixbuf *>(i->data);
        EXPECT_EQ(gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb));
        tailles.push_back(gdk_pixbuf_get_width(pb));
    }
    // The order in which the window returns its icons is not part of what is checked, only the set
    // of sizes; sorting makes the comparison independent of it.
    std::sort(tailles.begin(), tailles.end());
    EXPECT_EQ(tailles, (std::vector<int>{16, 32, 48, 64, 128}));
    ASSERT_TRUE(attendre_fin_requetes());
    auto tout = service.requetes();
    // Exactly one request also means no GET /me: without a stored token there is nothing to
    // resume.
    ASSERT_EQ(tout.size(), 1u);
    EXPECT_EQ(tout[0].methode, "GET");
    EXPECT_EQ(tout[0].chemin, "/version");
    EXPECT_EQ(entete(tout[0], "Authorization"), "(absent)");
}

// The first frame does not wait for the update check: it is asked once the frame is painted.
TEST_F(Session, LaVersionEstDemandeeApresLaPremiereImage) {
    Reponse version = json(200, R"({"version":"2.0.0"})");
    // Held, a request sent too early would still be awaited when the frame is painted and would be
    // counted. An answer that came back quickly could bring the count to 0 again and hide it.
    version.retenir = true;
    service.repondre("GET", "/version", version);
    app_preparer(service.base_url().c_str());
    on_activate(application());
    // A lambda turned into a C callback cannot capture, so the value lives in a static. It is
    // reset at each run because a static keeps its value when the test is repeated; -1 means that
    // no frame has been painted yet.
    static int en_vol_a_l_image;
    en_vol_a_l_image = -1;
    GdkFrameClock *horloge = gtk_widget_get_frame_clock(fen().fenetre);
    ASSERT_NE(horloge, nullptr);
    // Only the first paint is recorded: once the value is 0 or more, later frames leave it alone.
    // They would see the update check in flight and turn the expected 0 into 1.
    gulong id = g_signal_connect(horloge, "after-paint", G_CALLBACK(+[](GdkFrameClock *) {
                                     if (en_vol_a_l_image < 0)
                                         en_vol_a_l_image = api_reponses_attendues();
                                 }),
                                 nullptr);
    ASSERT_TRUE(attendre([] { return en_vol_a_l_image >= 0; }));
    g_signal_handler_disconnect(horloge, id);
    EXPECT_EQ(en_vol_a_l_image, 0);
    ASSERT_TRUE(service.attendre_retenues(1));
    service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    ASSERT_EQ(requetes_sur(service, "GET", "/version").size(), 1u);
}

struct JetonStocke {
    const char *nom;
    std::string jeton;
};
void PrintTo(const JetonStocke &j, std::ostream *os) {
    *os << j.nom;
}

class JetonStockeInutilisable : public Session, public testing::WithParamInterface<JetonStocke> {};

// Sent, it would forge a header or fail every request: forgotten, the artisan signs in again.
TEST_P(JetonStockeInutilisable, EstOublieEtLaConnexionAttend) {
    app_preparer(service.base_url().c_str());
    config_ecrire("email", "marie@toitures.fr");
    config_ecrire("langue", "fr");
    config_ecrire("token", GetParam().jeton.c_str());
    // Makes sure the settings really hold the bad token, line break or full length included.
    // Otherwise its absence after the activation could come from a failed write and prove nothing.
    ASSERT_EQ(reglage("token"), GetParam().jeton);
    on_activate(application());
    ASSERT_TRUE(attendre_coffre());
    ASSERT_TRUE(service.attendre_requetes(1));
    ASSERT_TRUE(attendre_fin_requetes());
    // The update check is the only request: a GET /me here would mean that the unusable token had
    // been tried.
    ASSERT_EQ(service.requetes().size(), 1u);
    EXPECT_EQ(service.requetes()[0].chemin, "/version");
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    EXPECT_EQ(reglage("langue"), "fr");
    EXPECT_FALSE(spinner_actif(fen().spinner_connexion));

    // Signing in works as on a first start.
    service.repondre("POST", "/login", json(200, R"({"token":"bon","artisan":{}})"));
    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_coffre());
    EXPECT_EQ(reglage("token"), "bon");
    ASSERT_TRUE(attendre_repos());
    for (const Requete &r : requetes_sur(service, "GET", "/offres"))
        EXPECT_EQ(entete(r, "Authorization"), "Bearer bon");
}

// The first token contains a line break followed by what would read as another header. The second
// is 2 << 20, that is 2,097,152 characters long.
INSTANTIATE_TEST_SUITE_P(Reglages, JetonStockeInutilisable,
                         testing::Values(JetonStocke{"RetourALaLigne", "abc\r\nX-Forge: 1"},
                                         JetonStocke{"DeuxMega", std::string(2 << 20, 'j')}),
                         [](const testing::TestParamInfo<JetonStocke> &i) { return i.param.nom; });

TEST_F(Session, SecondeActivationPresenteSeulementLaFenetre) {
    service.repondre("GET", "/me", json(200, PROFIL));
    app_preparer(service.base_url().c_str());
    config_ecrire("token", "jeton-stocke");
    on_activate(application());
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    // The update check goes out once the first frame is painted.
    ASSERT_TRUE(attendre([&] { return !requetes_sur(service, "GET", "/version").empty(); }));
    ASSERT_TRUE(attendre_fin_requetes());
    // Counted once the first activation's own requests are over, the delayed update check
    // included, so that any increase afterwards can only come from the second activation.
    const size_t vues = service.requetes().size();

    GtkWidget *fenetre = fen().fenetre, *racine = fen().racine;
    // The handler stays connected after the test body and may run when the window is finally
    // destroyed, so the flag must outlive the function. It is needed besides the pointer
    // comparison because a new widget could be allocated at the address of a destroyed one.
    static bool detruite;
    detruite = false;
    g_signal_connect(racine, "destroy",
                     G_CALLBACK(+[](GtkWidget *, gpointer p) { *static_cast<bool *>(p) = true; }),
                     &detruite);
    on_activate(application());
    EXPECT_EQ(api_reponses_attendues(), 0);
    vider_boucle();
    EXPECT_EQ(fen().fenetre, fenetre);
    EXPECT_FALSE(detruite);
    EXPECT_EQ(fen().racine, racine);
    EXPECT_EQ(service.requetes().size(), vues);
    g_autoptr(GList) fenetres = gtk_application_get_windows(application());
    EXPECT_EQ(g_list_length(fenetres), 1u);
}

// The screen and the token are expected separately because they do not always go together: a
// server error or no answer at all leads back to the sign-in card, yet the token is kept, since
// nothing said it was no longer valid.
struct Reprise {
    const char *nom;
    Reponse reponse;
    bool refusee;        // no HTTP answer at all
    bool principal;      // ends on the main screen
    bool token_garde;    // in memory and in the settings file
    const char *message; // the sign-in card's message line
};
void PrintTo(const Reprise &r, std::ostream *os) {
    *os << r.nom;
}

class RepriseDeSession : public Session, public testing::WithParamInterface<Reprise> {};

TEST_P(RepriseDeSession, SelonLaReponseDeMe) {
    const Reprise &cas = GetParam();
    service.repondre("GET", "/me", cas.reponse);
    app_preparer(cas.refusee ? adresse_refusee().c_str() : service.base_url().c_str());
    config_ecrire("token", "jeton-stocke");
    config_ecrire("email", "marie@toitures.fr");
    on_activate(application());
    // The stored token is looked up first.
    ASSERT_TRUE(attendre_coffre());
    // The sign-in screen shows while GET /me is in flight.
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_TRUE(spinner_actif(fen().spinner_connexion));
    ASSERT_TRUE(attendre([] { return !spinner_actif(fen().spinner_connexion); }));
    ASSERT_TRUE(attendre_fin_requetes());

    EXPECT_EQ(fen().connecte, cas.principal ? 1 : 0);
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)),
                 cas.principal ? "principal" : "connexion");
    EXPECT_EQ(texte(fen().erreur_connexion), cas.message);
    // EXPECT_STREQ accepts null pointers and holds two of them equal, so one line covers both the
    // kept and the forgotten token.
    EXPECT_STREQ(seance_jeton(fen()), cas.token_garde ? "jeton-stocke" : nullptr);
    EXPECT_EQ(reglage("token"),
              cas.token_garde ? std::optional<std::string>("jeton-stocke") : std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    EXPECT_EQ(fen().minuterie != 0, cas.principal);

    // When the connection is refused the service has seen nothing, so the counts below would fail
    // for a case that behaves as expected.
    if (cas.refusee) return;
    auto version = requetes_sur(service, "GET", "/version");
    auto me = requetes_sur(service, "GET", "/me");
    ASSERT_EQ(version.size(), 1u);
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(entete(version[0], "Authorization"), "(absent)");
    EXPECT_EQ(entete(me[0], "Authorization"), "Bearer jeton-stocke");
    size_t listes = 0;
    for (const Requete &r : service.requetes())
        if (r.chemin == "/offres" || r.chemin == "/devis" || r.chemin == "/chantiers") {
            listes++;
            EXPECT_EQ(entete(r, "Authorization"), "Bearer jeton-stocke");
        }
    EXPECT_EQ(listes, cas.principal ? 3u : 0u);
    if (cas.principal) {
        EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
        EXPECT_EQ(texte(fen().profil_statut), "Compte vérifié");
    }
}

// Only the 401 forgets the token. The 500 keeps it and leaves the message line empty, while the
// missing answer keeps it and says "Connexion impossible".
INSTANTIATE_TEST_SUITE_P(
    Reponses, RepriseDeSession,
    testing::Values(
        Reprise{"Ok", json(200, PROFIL), false, true, true, ""},
        Reprise{"Expiree", json(401, R"({"message":"Unauthenticated."})"), false, false, false, ""},
        Reprise{"ErreurServeur", json(500, R"({"message":"Erreur"})"), false, false, true, ""},
        Reprise{"SansReponse", Reponse{}, true, false, true, "Connexion impossible"}),
    [](const testing::TestParamInfo<Reprise> &i) { return i.param.nom; });

// The stored session's GET "/me" answers after the artisan signed in by hand: whatever it
// says, it belongs to the resume that the sign-in ended, and the new session stays whole.
class RepriseTardive : public Session, public testing::WithParamInterface<int> {};

// Each status would do its own damage if the late answer were taken: the 200 would put "Ancienne
// Raison" over the new profile, the 401 would end the new session and drop its token.
TEST_P(RepriseTardive, NeDefaitPasLaConnexionALaMain) {
    Reponse tardive =
        GetParam() == 200
            ? json(200, R"({"raison_sociale":"Ancienne Raison","statut_label":"Ancien statut"})")
            : json(401, R"({"message":"Unauthenticated."})");
    tardive.retenir = true;
    service.repondre("GET", "/me", tardive);
    service.repondre("POST", "/login",
                     json(200, std::string(R"({"token":"jeton-neuf","artisan":)") + PROFIL + "}"));
    app_preparer(service.base_url().c_str());
    config_ecrire("token", "jeton-stocke");
    on_activate(application());
    // The resume must have reached the service before the sign-in by hand starts; otherwise there
    // would be no late answer to release and the test would check nothing.
    ASSERT_TRUE(service.attendre_retenues(1));

    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    ASSERT_TRUE(attendre_fin_requetes());
    // Forgetting the login and the first lists lets the wait for three requests further down count
    // the refresh alone, and its loop see only requests that should carry the new token.
    service.oublier_requetes();
    service.relacher("/me");
    // Waiting for awaited answers would not do here: that wait has already succeeded above while
    // /me was still held. The transfer count is what tells that the old exchange is over.
    ASSERT_TRUE(attendre([] { return api_transferts_en_cours() == 0; }));
    vider_boucle();

    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "principal");
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
    EXPECT_EQ(texte(fen().profil_statut), "Compte vérifié");
    EXPECT_EQ(texte(fen().erreur_connexion), "");
    EXPECT_STREQ(seance_jeton(fen()), "jeton-neuf");
    ASSERT_TRUE(attendre_coffre());
    EXPECT_EQ(reglage("token"), "jeton-neuf");
    // The next refresh carries the new token.
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    ASSERT_TRUE(service.attendre_requetes(3));
    ASSERT_TRUE(attendre_fin_requetes());
    for (const Requete &r : service.requetes())
        EXPECT_EQ(entete(r, "Authorization"), "Bearer jeton-neuf") << r.chemin;
    EXPECT_EQ(fen().connecte, 1);
    EXPECT_EQ(texte(fen().profil_nom), "Toitures Durand");
}

INSTANTIATE_TEST_SUITE_P(Statuts, RepriseTardive, testing::Values(200, 401));

TEST_F(Session, RepriseAvecUnProfilIllisibleMontreDesLabelsVides) {
    service.repondre("GET", "/me", json(200, R"({"raison_sociale":12,"statut_label":""})"));
    app_preparer(service.base_url().c_str());
    config_ecrire("token", "jeton-stocke");
    on_activate(application());
    principal_joindre(fen());
    // Filler texts: without them the labels could be empty simply because nobody had written to
    // them. Empty after the resume, they show that a number in place of a name and an empty status
    // were both applied as empty text.
    gtk_label_set_text(GTK_LABEL(fen().profil_nom), "x");
    gtk_label_set_text(GTK_LABEL(fen().profil_statut), "y");
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    EXPECT_EQ(texte(fen().profil_nom), "");
    EXPECT_EQ(texte(fen().profil_statut), "");
    ASSERT_TRUE(attendre_fin_requetes());
}

// ---- Sign-out ----

TEST_F(Session, DeconnexionEnvoieLogoutAvecLAncienTokenEtGardeLEmail) {
    fenetre();
    connecte("jeton-9");
    gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "reste-t-il ?");
    // Taken before the click, because it stands for the screen that the sign-out has to make out
    // of date.
    const EcranVu avant;
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));

    // These checks run before the main loop does, so the sign-out has to be complete on this side
    // at once, without waiting for the service to answer /logout.
    EXPECT_EQ(seance_jeton(fen()), nullptr);
    EXPECT_EQ(reglage("token"), std::nullopt);
    EXPECT_EQ(reglage("email"), "marie@toitures.fr");
    EXPECT_EQ(fen().connecte, 0);
    EXPECT_EQ(fen().minuterie, 0u);
    EXPECT_TRUE(avant.perime());
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fen().champ_mdp)), "");
    EXPECT_EQ(texte(fen().erreur_connexion), "");

    ASSERT_TRUE(attendre_fin_requetes());
    auto logout = requetes_sur(service, "POST", "/logout");
    ASSERT_EQ(logout.size(), 1u);
    // The window has already forgotten the token, so the request must have taken it before it was
    // cleared.
    EXPECT_EQ(entete(logout[0], "Authorization"), "Bearer jeton-9");
    EXPECT_EQ(logout[0].corps, "{}");

    // Signed out, neither the refresh button nor the timer asks for anything.
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Actualiser")));
    // The timer's callback is called directly rather than waited for: the timer is gone, but a
    // tick that still came through must not start a request either.
    tic(&fen());
    EXPECT_EQ(api_reponses_attendues(), 0);
}

// Signing out ends the session's transfers, held by the service, and none of their answers
// is delivered: late 401s would end the session again and say so.
TEST_F(Session, ReponsesDeListeArriveesApresLaDeconnexionSontIgnorees) {
    for (const char *chemin : {"/offres", "/devis", "/chantiers"}) {
        Reponse tardive = json(401, R"({"message":"Unauthenticated."})");
        tardive.retenir = true;
        service.repondre("GET", chemin, tardive);
    }
    fenetre();
    config_ecrire("token", "jeton-9");
    // connecte() cannot be used here: it waits for the window to come to rest, and the three lists
    // are held. The session is opened without that wait, which leaves one occupation for each
    // list, 3 in all.
    session_ouvrir("jeton-9", PROFIL);
    EXPECT_EQ(fen().occupations, 3);
    ASSERT_TRUE(service.attendre_retenues(3));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));

    // The three held lists plus the logout make four.
    ASSERT_TRUE(service.attendre_requetes(4));
    // Aborted by the client while the service still holds them.
    ASSERT_TRUE(attendre([] { return api_transferts_en_cours() == 0; }));
    // The service still holding all three shows that the transfers ended because the client
    // dropped them, not because they were answered.
    EXPECT_EQ(service.retenues(), 3u);
    service.relacher();
    ASSERT_TRUE(attendre_fin_requetes());
    EXPECT_EQ(fen().occupations, 0);
    EXPECT_FALSE(gtk_widget_get_visible(fen().spinner));
    EXPECT_EQ(texte(fen().erreur_connexion), "");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile)), "connexion");
    for (const auto &q : PAGES)
        EXPECT_TRUE(lignes(etat_page(fen(), q).vue.liste).empty());
}

// The page is changed before the sign-out, so "chantiers" cannot be a default: the earlier sign-in
// test lands on "offres". Both the recorded page and the one the stack shows are checked, since
// one could be restored without the other.
TEST_F(Session, ReconnexionRevientALaDernierePage) {
    service.repondre("POST", "/login", json(200, R"({"token":"jeton-2"})"));
    fenetre();
    connecte("jeton-1");
    gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGE_CHANTIERS).vue.nav));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    saisir("marie@toitures.fr", "secret");
    gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
    ASSERT_TRUE(attendre([] { return fen().connecte == 1; }));
    EXPECT_STREQ(fen().page, "chantiers");
    EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(fen().pile_pages)), "chantiers");
    EXPECT_TRUE(etat_page(fen(), PAGE_OFFRES).premier.attendu());
    ASSERT_TRUE(attendre_fin_requetes());
}

} // namespace
