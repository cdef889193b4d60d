// Declining a job request: the confirmation, the request and the answer's handling.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <curl/curl.h>

#include <functional>
#include <string>
#include <vector>

#include "api/api.h"
#include "kit/kit.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/fenetre.h"
#include "support/ecran_test.h"
#include "support/environnement.h"
#include "support/fenetre_test.h"

namespace {

// Beyond 32 bits: its low half would read 7.
const std::string CHEMIN = "/offres/4294967303/decliner";
// The only offer, so its row is the first in the list. The id has to stay equal to the one in
// CHEMIN, where the answers are registered.
const std::string OFFRE = R"({"valide":true,"offres":[{"id":4294967303,"devis":null}]})";

using Geste = std::function<void(GtkWidget *)>;

// Pressing the real button, instead of emitting the response, also proves that the dialog offers
// that choice.
void clic(GtkWidget *d, int reponse) {
    GtkWidget *b = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), reponse);
    ASSERT_TRUE(b);
    gtk_button_clicked(GTK_BUTTON(b));
}

const Geste OUI = [](GtkWidget *d) { clic(d, GTK_RESPONSE_YES); };
const Geste NON = [](GtkWidget *d) { clic(d, GTK_RESPONSE_NO); };
const Geste OK = [](GtkWidget *d) { clic(d, GTK_RESPONSE_OK); };
// Goes through GTK's key bindings for the dialog, and fails if nothing is bound to Escape.
const Geste ECHAP = [](GtkWidget *d) {
    EXPECT_TRUE(gtk_bindings_activate(G_OBJECT(d), GDK_KEY_Escape, GdkModifierType(0)));
};
// Requests the close as the title bar's button would, so the dialog goes through its own handling
// of a closed window.
const Geste FERMER = [](GtkWidget *d) { gtk_window_close(GTK_WINDOW(d)); };

// Taken when the dialog shows, because the tests read it after the dialog has gone. The texts are
// copies, and parent serves only for comparing addresses.
struct Vu {
    std::string texte, secondaire;
    GtkMessageType type;
    bool modal;
    GtkWindow *parent;
    size_t listes; // GET /offres seen by the service when the dialog showed
};

// Plays the user in front of the message dialogs: each dialog that shows gets the next
// gesture, from the main loop, once it is on screen.
struct Utilisateur {
    // Matched by position: the first dialog gets the first gesture. Tests may append while
    // running, as long as the gesture is there before its dialog shows.
    std::vector<Geste> gestes;
    std::vector<Vu> vus;
    // Held by reference, so each test declares its EcranTest before its Utilisateur; destruction
    // in reverse order then keeps it valid.
    const EcranTest &ecran;
    gulong crochet = 0;
    guint signal = 0;

    // The hook sees every widget's "map" emission, so it catches dialogs that the test holds no
    // pointer to. The lookup needs the GtkWidget class to be initialised already, which opening
    // the screen first ensures.
    explicit Utilisateur(const EcranTest &e) : ecran(e) {
        signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
        crochet = g_signal_add_emission_hook(signal, 0, vu, this, nullptr);
    }
    // The hook holds a raw pointer to this object and must not outlive it. A copy would remove the
    // same hook a second time, hence the deleted copy operations.
    ~Utilisateur() { g_signal_remove_emission_hook(signal, crochet); }
    Utilisateur(const Utilisateur &) = delete;
    Utilisateur &operator=(const Utilisateur &) = delete;

    static gboolean vu(GSignalInvocationHint *, guint, const GValue *params, gpointer p) {
        auto *u = static_cast<Utilisateur *>(p);
        GObject *o = static_cast<GObject *>(g_value_get_object(&params[0]));
        // An emission hook stays installed only while it returns TRUE, so widgets that are not
        // message dialogs must return it too.
        if (!GTK_IS_MESSAGE_DIALOG(o)) return TRUE;
        g_autofree char *texte = nullptr, *secondaire = nullptr;
        GtkMessageType type;
        g_object_get(o, "text", &texte, "secondary-text", &secondaire, "message-type", &type,
                     nullptr);
        GtkWindow *w = GTK_WINDOW(o);
        // The GET count is recorded at this moment to let a test tell whether a refresh began
        // before the dialog or after it.
        u->vus.push_back({texte ? texte : "", secondaire ? secondaire : "", type,
                          bool(gtk_window_get_modal(w)), gtk_window_get_transient_for(w),
                          u->ecran.compter("GET", "/offres")});
        // The extra reference keeps the widget valid until the idle callback runs, even if the
        // dialog is destroyed meanwhile. The callback releases both the reference and the pair.
        auto *action = new std::pair<Utilisateur *, GtkWidget *>(u, GTK_WIDGET(g_object_ref(o)));
        // Answering inside the emission would dismiss the dialog while GTK is still showing it; an
        // idle callback waits for the main loop.
        g_idle_add(
            [](gpointer q) -> gboolean {
                auto *a = static_cast<std::pair<Utilisateur *, GtkWidget *> *>(q);
                auto [u, d] = *a;
                // The index comes from the number of dialogs seen so far: the fifth one makes the
                // size 5 and plays gestes[4].
                size_t i = u->vus.size() - 1;
                if (i < u->gestes.size()) {
                    u->gestes[i](d);
                } else {
                    // The test fails, but the dialog is still dismissed so that nothing remains
                    // waiting for an answer.
                    ADD_FAILURE() << "unexpected dialog: " << u->vus.back().texte;
                    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
                }
                g_object_unref(d);
                delete a;
                return G_SOURCE_REMOVE;
            },
            action);
        return TRUE;
    }
};

// Looked up afresh for each click, since a refresh may have replaced the rows.
GtkWidget *bouton_decliner() {
    std::vector<GtkWidget *> l = lignes_offres();
    return l.empty() ? nullptr : bouton_texte(l[0], "Décliner");
}

bool toast_montre() {
    return gtk_revealer_get_reveal_child(GTK_REVEALER(fen().toast_revealer));
}

} // namespace

TEST(Declin, NonEchapOuFermerNEnvoieRien) {
    EcranTest e;
    e.ouvrir(OFFRE);
    Utilisateur u(e);
    u.gestes = {NON, ECHAP, FERMER};
    for (size_t i = 0; i < u.gestes.size(); i++) {
        SCOPED_TRACE(i);
        GtkWidget *b = bouton_decliner();
        ASSERT_TRUE(b);
        gtk_button_clicked(GTK_BUTTON(b));
        ASSERT_TRUE(attendre([&] { return u.vus.size() == i + 1 && !dialogue_ouvert(); }));
        EXPECT_EQ(u.vus[i].texte, "Décliner cet appel d’offres ?");
        EXPECT_EQ(u.vus[i].type, GTK_MESSAGE_QUESTION);
        EXPECT_TRUE(u.vus[i].modal);
        EXPECT_EQ(u.vus[i].parent, GTK_WINDOW(fen().fenetre));
        EXPECT_EQ(fen().occupations, 0);
        EXPECT_EQ(dialogue_ouvert(), nullptr);
    }
    vider_boucle();
    EXPECT_FALSE(e.service.requete(CHEMIN));
}

TEST(Declin, OuiPuisSucces) {
    EcranTest e;
    e.ouvrir(OFFRE);
    e.service.repondre("POST", CHEMIN, json(200, R"({"ok":true})"));
    Utilisateur u(e);
    u.gestes = {OUI};
    size_t avant = e.compter("GET", "/offres");
    gtk_button_clicked(GTK_BUTTON(bouton_decliner()));
    ASSERT_TRUE(attendre([&] { return e.service.requete(CHEMIN).has_value(); }));
    ASSERT_TRUE(attendre([] { return toast_montre(); }));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(fen().toast_texte)), "Appel d’offres décliné.");
    ASSERT_TRUE(attendre_repos());
    EXPECT_EQ(e.compter("GET", "/offres"), avant + 1);
    EXPECT_EQ(e.compter("GET", "/devis"), avant + 1);
    EXPECT_EQ(e.compter("GET", "/chantiers"), avant + 1);
    EXPECT_EQ(u.vus.size(), 1u);

    std::optional<Requete> r = e.service.requete(CHEMIN);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->methode, "POST");
    EXPECT_EQ(r->corps, "{}");
    ASSERT_TRUE(header(*r, "Content-Type"));
    EXPECT_STREQ(header(*r, "Content-Type"), "application/json");
}

// The error dialog, then the refresh once it is dismissed.
TEST(Declin, RefusOuEchecMontreLeDialogueDErreur) {
    Reponse coupee = json(200, R"({"ok":true,"remplissage":"................................"})");
    coupee.couper_corps = true;
    std::string bavard;
    while (bavard.size() < 100000)
        bavard += "mot ";
    const std::vector<std::pair<Reponse, std::string>> cas = {
        {json(409, R"({"message":"Un devis a déjà été envoyé."})"), "Un devis a déjà été envoyé."},
        {json(422, R"({"errors":{"offre":["Offre close."]}})"), "Offre close."},
        {json(400, R"({"message":null})"), ""},
        {coupee, "La connexion au service a été coupée. Réessayez."},
        // Shown up to a bound: the dialog stays on the screen and answers.
        {json(500, R"({"message":")" + bavard + R"("})"), bavard.substr(0, TEXTE_MAX) + "…"},
    };
    EcranTest e;
    e.ouvrir(OFFRE);
    Utilisateur u(e);
    for (const auto &[reponse, message] : cas) {
        SCOPED_TRACE(message);
        e.service.repondre("POST", CHEMIN, reponse);
        u.gestes.push_back(OUI);
        u.gestes.push_back(OK);
        size_t vus = u.vus.size();
        size_t avant = e.compter("GET", "/offres");
        gtk_button_clicked(GTK_BUTTON(bouton_decliner()));
        ASSERT_TRUE(attendre([&] { return u.vus.size() == vus + 2 && !dialogue_ouvert(); }));
        ASSERT_TRUE(attendre_repos());
        const Vu &v = u.vus.back();
        EXPECT_EQ(v.texte, "Action impossible.");
        EXPECT_EQ(v.secondaire, message);
        EXPECT_EQ(v.type, GTK_MESSAGE_ERROR);
        EXPECT_TRUE(v.modal);
        EXPECT_EQ(v.parent, GTK_WINDOW(fen().fenetre));
        EXPECT_EQ(v.listes, avant);
        EXPECT_EQ(e.compter("GET", "/offres"), avant + 1);
        EXPECT_FALSE(toast_montre());
    }
}

// An expired session has its own handling: the confirmation remains the only dialog, no error is
// shown and the lists are not fetched again.
TEST(Declin, Session401) {
    EcranTest e;
    e.ouvrir(OFFRE);
    e.service.repondre("POST", CHEMIN, json(401, R"({"message":"Unauthenticated."})"));
    Utilisateur u(e);
    u.gestes = {OUI};
    size_t avant = e.compter("GET", "/offres");
    gtk_button_clicked(GTK_BUTTON(bouton_decliner()));
    ASSERT_TRUE(attendre([&] { return e.service.requete(CHEMIN).has_value(); }));
    ASSERT_TRUE(attendre_repos());
    verifier_session_expiree();
    vider_boucle();
    EXPECT_EQ(api_reponses_attendues(), 0);
    EXPECT_EQ(e.compter("GET", "/offres"), avant);
    EXPECT_EQ(u.vus.size(), 1u);
}

// A rebuild does not abort a decline on its way; its answer is for the screen before and is
// not shown on the new one.
TEST(Declin, UneReconstructionLaisseLeDeclinPartirEtTaitSaReponse) {
    EcranTest e;
    e.ouvrir(OFFRE);
    Reponse lente = json(200, "{}");
    lente.retenir = true;
    e.service.repondre("POST", CHEMIN, lente);
    Utilisateur u(e);
    u.gestes = {OUI};
    gtk_button_clicked(GTK_BUTTON(bouton_decliner()));
    ASSERT_TRUE(e.service.attendre_retenues(1));
    EXPECT_EQ(reconstruire(&fen()), G_SOURCE_REMOVE);
    ASSERT_TRUE(attendre([] { return api_reponses_attendues() == 1; }));
    // Still on its way, not aborted by the new screen.
    EXPECT_EQ(api_transferts_en_cours(), 1);
    EXPECT_EQ(e.service.retenues(), 1u);
    const size_t avant = e.compter("GET", "/offres");
    e.service.relacher();
    ASSERT_TRUE(attendre_repos());
    vider_boucle();
    EXPECT_EQ(e.compter("POST", CHEMIN), 1u);
    EXPECT_FALSE(toast_montre());
    EXPECT_EQ(e.compter("GET", "/offres"), avant);
    EXPECT_EQ(fen().occupations, 0);
}

TEST(Declin, ReponseApresDeconnexionIgnoree) {
    EcranTest e;
    e.ouvrir(OFFRE);
    Reponse lente = json(422, R"({"message":"Trop tard"})");
    lente.retenir = true;
    e.service.repondre("POST", CHEMIN, lente);
    Utilisateur u(e);
    u.gestes = {OUI};
    gtk_button_clicked(GTK_BUTTON(bouton_decliner()));
    ASSERT_TRUE(e.service.attendre_retenues(1));
    gtk_button_clicked(GTK_BUTTON(bouton_texte(fen().fenetre, "Déconnexion")));
    ASSERT_EQ(fen().occupations, 0);
    size_t avant = e.compter("GET", "/offres");
    e.service.relacher();
    ASSERT_TRUE(attendre_repos());
    vider_boucle();
    EXPECT_EQ(u.vus.size(), 1u);
    EXPECT_FALSE(toast_montre());
    EXPECT_EQ(e.compter("GET", "/offres"), avant);
}
