// The real application and window, pointed at a test service, and ways to read the tree.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Fenetre;

// Settings path, request engine on base, a registered application.
void app_preparer(const char *base);
// A new main window of the application and its record, without content yet.
Fenetre &fenetre_creer();
// Stylesheet, shortcuts and the content of f, as the first activation builds them.
void fenetre_remplir(Fenetre &f);
// Both: a new main window with its content.
void fenetre_construire();
// The record of the window fenetre_construire built last while it lives, else of the
// application's window; the test fails at once when there is none.
Fenetre &fen();
// The settings file the program uses, under this process's config folder.
std::string chemin_reglages();
// Signed in with token and the profile given as JSON text (or null), main screen shown.
void session_ouvrir(const char *token, const char *profil_json = nullptr);

// The main screen as it shows now (none without a session), held to tell later whether the
// answers for it are still wanted.
class EcranVu {
  public:
    EcranVu();
    ~EcranVu();
    EcranVu(const EcranVu &) = delete;
    EcranVu &operator=(const EcranVu &) = delete;
    // Shown anew or ended since: its answers are no longer delivered.
    bool perime() const;

  private:
    GCancellable *ecran_;
};

// Every widget below w (w included), depth first, in packing order.
std::vector<GtkWidget *> descendants(GtkWidget *w);
std::vector<GtkWidget *> chercher(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred);
GtkWidget *premier(GtkWidget *w, const std::function<bool(GtkWidget *)> &pred);

bool a_classe(GtkWidget *w, const char *classe);
// What a reader sees of a text: without the invisible marks that isolate a value's
// direction (U+2066 to U+2069), which the tests of direction read themselves.
std::string lisible(std::string_view t);
// The text of a label, or of the label inside a button, as lisible; "" otherwise.
std::string texte(GtkWidget *w);
// The labels' texts below w, in order, as lisible.
std::vector<std::string> textes(GtkWidget *w);
// The first button below w whose label reads t.
GtkWidget *bouton_texte(GtkWidget *w, const std::string &t);
// The same, among the buttons shown below w (a card hides the parts its record lacks).
GtkWidget *bouton_montre(GtkWidget *w, const std::string &t);
// The first button below w whose "clicked" runs fonction.
GtkWidget *bouton_de_fonction(GtkWidget *w, gpointer fonction);
template <typename... Args> GtkWidget *bouton_de(GtkWidget *w, void (*fonction)(Args...)) {
    return bouton_de_fonction(w, reinterpret_cast<gpointer>(fonction));
}
// The rows of a list box.
std::vector<GtkWidget *> lignes(GtkWidget *liste);

// A dialog shown over the main window, or null.
GtkWidget *dialogue_ouvert();

// The screen named nom ("connexion" or "principal") in the top-level stack.
GtkWidget *ecran(const char *nom);
// The language picker of that screen.
GtkWidget *choix_langue_de(const char *nom_ecran);
// Picks code in that screen's picker, as the user does, and runs the main loop until the
// window has been rebuilt; false when no rebuild came.
bool langue_choisir(const char *nom_ecran, const char *code);

// Runs the main loop until the system's store of the session token has answered every call.
// This process's bus has no Secret Service unless a test starts one; without one, the token
// goes to the settings file.
bool attendre_coffre();

// A key of group "compte", read from the settings file itself; nullopt when absent.
std::optional<std::string> reglage(const char *cle);

// Runs the main loop until w is mapped and allocated a real width.
bool attendre_alloue(GtkWidget *w);
// The x of w's left edge in its window.
int x_fenetre(GtkWidget *w);

// An http base URL on 127.0.0.1 where every connection is refused; its port stays reserved
// for the rest of the process.
std::string adresse_refusee();
