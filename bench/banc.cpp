// corvane-bench: the program's speed and memory against plain-GTK floors, side by side in one
// run under the same display. See bench/README.md for what it prints and how to read it.
//   corvane-bench [--n 10,100,1000,5000] [--runs 3] [--start-runs 10]
//                 [--pages offres,devis,chantiers] [--no-start] [--no-lists] [--verbose]
// It serves the answers itself on 127.0.0.1. Run it under a private X display and D-Bus
// session (make bench does).
// httplib first: Xlib's macros (Success, None, Status) would break it.
#include <httplib.h>

#include "api/api.h"
#include "mesure.h"
#include "pages/pages.h"
#include "reponses.h"
#include "shell/demarrage.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Valeurs = std::map<std::string, double>;

// ---- The service: sign-in, empty lists for the program's own refreshes, and the answers
// under /banc/PAGE/N/VARIANT for the measured ones.

struct Service {
    // httplib runs the handlers on its own threads, so what they share with the bench's main
    // thread is either atomic (versions) or guarded by verrou (corps).
    httplib::Server serveur;
    std::thread fil;
    int port = 0;
    // Count of /version requests since the service started. depart() compares it before and after
    // a launch to know that the child's request has arrived.
    std::atomic<int> versions{0};
    std::mutex verrou;
    // Answer bodies keyed by PAGE/N/VARIANT, such as "offres/10/0". main() adds to it while the
    // server is running, hence the lock on both sides.
    std::map<std::string, std::string> corps;

    void demarrer() {
        // The handlers outlive this function, so each captures this helper by copy; a reference to
        // it would dangle.
        auto json = [](httplib::Response &r, const std::string &s) {
            r.set_content(s, "application/json");
        };
        serveur.Get("/version", [this, json](const httplib::Request &, httplib::Response &r) {
            versions++;
            json(r, R"({"version":"2.0.0"})");
        });
        // The credentials are not looked at: whatever scenario() types into the form signs in.
        serveur.Post("/login", [json](const httplib::Request &, httplib::Response &r) {
            json(r, R"({"token":"banc","artisan":{"raison_sociale":"Atelier Banc",)"
                    R"("statut_label":"Compte validé"}})");
        });
        serveur.Post("/logout",
                     [json](const httplib::Request &, httplib::Response &r) { json(r, "{}"); });
        serveur.Get("/offres", [json](const httplib::Request &, httplib::Response &r) {
            json(r, R"({"valide":true,"offres":[]})");
        });
        serveur.Get("/devis", [json](const httplib::Request &, httplib::Response &r) {
            json(r, R"({"devis":[]})");
        });
        serveur.Get("/chantiers", [json](const httplib::Request &, httplib::Response &r) {
            json(r, R"({"chantiers":[]})");
        });
        // The group (.+) also matches slashes, so the whole of "offres/10/0" comes back as one key
        // into corps. The lock is held while the body is handed to the response, since main() may
        // be inserting meanwhile.
        serveur.Get(R"(/banc/(.+))", [this](const httplib::Request &q, httplib::Response &r) {
            std::lock_guard l(verrou);
            auto it = corps.find(q.matches[1]);
            if (it == corps.end()) {
                r.status = 404;
                return;
            }
            r.set_content(it->second, "application/json");
        });
        // Binding is done here rather than in the thread, so port is set before demarrer() returns
        // and base() can be used at once. Only the accept loop runs in the background.
        port = serveur.bind_to_any_port("127.0.0.1");
        fil = std::thread([this] { serveur.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return, which lets join() finish. Destroying a std::thread
    // that is still joinable would end the process.
    void arreter() {
        serveur.stop();
        fil.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// ---- Child processes.

bool g_bavard;

// A running child and the read end of the pipe that carries its standard output. recolter() closes
// the descriptor and reaps the process, so each Enfant is to be harvested once.
struct Enfant {
    pid_t pid = -1;
    int sortie = -1;
};

// Starts args[0] by path, with no PATH search, with env added to the inherited environment and
// standard output sent into a pipe. The argument pointers refer to the caller's strings, which
// stay alive until execv() replaces the child.
Enfant lancer(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    int tube[2];
    if (pipe(tube) != 0) return {};
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The pipe must be copied onto descriptor 1 before the closing loop below, which shuts its
        // original descriptors.
        dup2(tube[1], 1);
        // The programs' own warnings (no notification server, say) are not the bench's.
        if (!g_bavard) {
            int nul = open("/dev/null", O_WRONLY);
            dup2(nul, 2);
        }
        close(tube[0]);
        close(tube[1]);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        // Neither the display connection nor the service's socket goes to the child.
        for (int fd = 3; fd < 1024; fd++)
            close(fd);
        execv(argv[0], argv.data());
        // Reached when execv() fails. _exit() skips the parent's exit handlers and stdio buffers,
        // which the fork duplicated; status 127 makes recolter() return an empty map.
        _exit(127);
    }
    // The parent gives up its own write end; while it stayed open, the read loop in recolter()
    // would never see the end of the stream.
    close(tube[1]);
    return {pid, tube[0]};
}

// Waits for the child's end and reads its result line.
Valeurs recolter(Enfant e) {
    // The output is drained before waitpid(): a child blocked on a full pipe could not exit, and
    // waiting for it first would hang.
    std::string texte;
    char tampon[4096];
    ssize_t n;
    while ((n = read(e.sortie, tampon, sizeof tampon)) > 0)
        texte.append(tampon, static_cast<size_t>(n));
    close(e.sortie);
    int status = 0;
    waitpid(e.pid, &status, 0);
    Valeurs v;
    // A child that was killed or exited with an error yields an empty map, which stat() then
    // leaves out of the medians.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return v;
    // Finds the start of the last line, skipping the final newline by searching from the character
    // before it. With "x\nrss=4\n" the search starts at index 6, finds the newline at 1 and keeps
    // "rss=4\n". The size test prevents the unsigned subtraction from wrapping on very short
    // output.
    size_t debut = texte.rfind('\n', texte.size() >= 2 ? texte.size() - 2 : 0);
    std::string ligne = debut == std::string::npos ? texte : texte.substr(debut + 1);
    // Splits on "=" and then on a space or newline: "rss=41.5 prive=12\n" gives rss 41.5 and prive
    // 12. The loop ends at the end of the line or where no "=" is left.
    size_t p = 0;
    while (p < ligne.size()) {
        size_t egal = ligne.find('=', p), fin = ligne.find_first_of(" \n", p);
        if (egal == std::string::npos) break;
        if (fin == std::string::npos) fin = ligne.size();
        v[ligne.substr(p, egal - p)] = atof(ligne.substr(egal + 1, fin - egal - 1).c_str());
        p = fin + 1;
    }
    return v;
}

std::string g_dossier;

// Each launch gets a configuration directory of its own (config-0, config-1 and so on), so no
// settings written by one run can change the next.
std::string config_neuve() {
    static int k = 0;
    return "XDG_CONFIG_HOME=" + g_dossier + "/config-" + std::to_string(k++);
}

// ---- Start-up: from the fork to the window's MapNotify (and its first drawing), then the
// resident memory once it has settled on the first screen.

// service: the measured program asks /version of it at start, and the memory is read once it
// is answered.
Valeurs depart(Display *d, int evenements_damage, const std::vector<std::string> &programme,
               const Service *service) {
    // Selecting SubstructureNotify on the root window reports the creation and mapping of its
    // direct children, whichever client owns them. XSync with True then throws away events left in
    // the queue, so that an earlier window is not taken for this one.
    Window racine = DefaultRootWindow(d);
    XSelectInput(d, racine, SubstructureNotifyMask);
    XSync(d, True);
    // Read before the launch, so that a request arriving at any time after the fork counts as this
    // child's.
    int versions = service ? service->versions.load() : 0;
    std::vector<std::string> env = {config_neuve()};
    if (service) env.push_back("CORVANE_API=" + service->base());

    double t0 = maintenant_ms();
    Enfant e = lancer(programme, env);
    // Zero means "not seen yet" for both times, and the loop tests them that way.
    double carte = 0, peint = 0;
    Window fenetre = 0;
    std::map<Window, Damage> damages;
    // Runs until the window is both mapped and drawn, or for 20 seconds at most.
    while (maintenant_ms() - t0 < 20000 && (!carte || !peint)) {
        if (!XPending(d)) {
            // Sleeps until the X connection has something to read, but no more than 50 ms, so that
            // the deadline is still checked when no event comes.
            pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent ev;
        XNextEvent(d, &ev);
        // Damage is watched from the window's creation, before it is known which window will be
        // mapped. Starting at MapNotify could miss the first drawing.
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == racine) {
            damages[ev.xcreatewindow.window] =
                XDamageCreate(d, ev.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (ev.type == MapNotify && ev.xmap.event == racine && !carte) {
            // The first child of the root to be mapped is taken as the program's window; later
            // ones, such as popups, are ignored because carte is already set.
            carte = maintenant_ms() - t0;
            fenetre = ev.xmap.window;
        } else if (ev.type == evenements_damage + XDamageNotify) {
            auto *de = reinterpret_cast<XDamageNotifyEvent *>(&ev);
            // Damage counts as the first drawing once the window is mapped, and on that window
            // alone.
            if (carte && de->drawable == fenetre && !peint) peint = maintenant_ms() - t0;
            // XDamageReportNonEmpty sends an event when the damage goes from empty to non-empty.
            // Emptying it again, even for events that were not counted, is what allows the next
            // one to be sent.
            XDamageSubtract(d, de->damage, None, None);
        }
    }
    // The first screen is settled once its request is answered and the memory holds still.
    double debut = maintenant_ms(), stable = debut;
    Memoire m = memoire_lire(e.pid);
    // Samples the resident set every 25 ms and stops once it has kept the same value for 400 ms.
    // If it last changes 300 ms in, the reading is taken at about 700 ms; memory that keeps moving
    // is read at the 5 second limit.
    while (maintenant_ms() - debut < 5000) {
        usleep(25000);
        Memoire n = memoire_lire(e.pid);
        if (n.rss != m.rss) stable = maintenant_ms();
        m = n;
        // With a service, stillness is not enough: the count must also have passed its value from
        // before the launch. A program that does not ask for /version is therefore read at the 5
        // second limit.
        bool repondu = !service || service->versions.load() > versions;
        if (repondu && maintenant_ms() - stable >= 400) break;
    }
    // Event selection and damage objects are dropped, and the queue emptied, so that nothing of
    // this run reaches the next call.
    XSelectInput(d, racine, NoEventMask);
    for (auto &[w, dmg] : damages)
        XDamageDestroy(d, dmg);
    XSync(d, True);
    kill(e.pid, SIGTERM);
    // Called to close the pipe and reap the process; its result is ignored, since the figures here
    // come from outside the child.
    recolter(e);
    // No window mapped: the empty map keeps this run out of the statistics.
    if (!carte) return {};
    return {{"carte", carte}, {"peint", peint}, {"rss", m.rss}, {"prive", m.prive}};
}

// ---- Statistics and printing.

struct Stat {
    double mediane = 0, min = 0, max = 0;
    // Number of runs that gave the figure, which can be lower than the number launched. Zero means
    // there is no figure, and the other fields are then meaningless.
    int n = 0;
};

// Runs without the key are skipped rather than counted as zero. The median is the middle value, or
// the mean of the two middle ones: 1, 2, 3, 10 gives 2.5.
Stat stat(const std::vector<Valeurs> &series, const std::string &cle) {
    std::vector<double> v;
    for (const Valeurs &s : series)
        if (auto it = s.find(cle); it != s.end()) v.push_back(it->second);
    Stat s;
    s.n = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.mediane = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

std::string montrer(const Stat &s, const char *unite) {
    // The range is printed from two runs up; for a single run it would repeat the median.
    if (!s.n) return "—";
    char t[96];
    if (s.n == 1)
        snprintf(t, sizeof t, "%.1f %s", s.mediane, unite);
    else
        snprintf(t, sizeof t, "%.1f %s [%.1f–%.1f]", s.mediane, unite, s.min, s.max);
    return t;
}

std::string rapport(const Stat &a, const Stat &b) {
    // A missing figure or a zero floor gives a dash instead of a division by zero. Otherwise 120
    // against 100 prints "1.20×".
    if (!a.n || !b.n || b.mediane <= 0) return "—";
    char t[32];
    snprintf(t, sizeof t, "%.2f×", a.mediane / b.mediane);
    return t;
}

// Padded to a width in characters, not bytes (the figures hold "–" and "→").
std::string colonne(const std::string &t, long largeur) {
    // Text as wide as the column or wider still gets one space, so neighbouring columns never
    // touch; the rest of that line just shifts right.
    long n = g_utf8_strlen(t.c_str(), -1);
    return t + std::string(static_cast<size_t>(std::max(1L, largeur - n)), ' ');
}

void ligne(const char *quoi, const Stat &a, const Stat &b, const char *unite) {
    printf("  %s%s%s%s\n", colonne(quoi, 26).c_str(), colonne(montrer(a, unite), 30).c_str(),
           colonne(montrer(b, unite), 30).c_str(), rapport(a, b).c_str());
    // Flushed line by line so that results show as they are measured, even when the output goes to
    // a file or a pipe.
    fflush(stdout);
}

void entete(const char *titre, const char *programme, const char *plancher) {
    printf("\n%s\n  %s%s%s%s\n", titre, colonne("", 26).c_str(), colonne(programme, 30).c_str(),
           colonne(plancher, 30).c_str(), "ratio");
}

// ---- The targets: each figure against its limit, from the medians of this run.

// At 60 Hz, a frame.
constexpr double IMAGE_MS = 1000.0 / 60;

// One target, kept until the end of the run so that cibles_montrer() can print them all together.
struct Cible {
    std::string quoi;
    // The figure and the limit: in the figure's unit when absolue, else as a ratio to
    // reference.
    Stat valeur, reference;
    // Highest value still accepted, equality included: 1.15 for a ratio, or for instance 16.7 when
    // the figure itself is in ms.
    double limite;
    bool absolue;
    const char *unite;
};

std::vector<Cible> g_cibles;

void cible(std::string quoi, const Stat &valeur, const Stat &reference, double limite,
           const char *unite) {
    // A target is recorded when both sides have figures. One that could not be measured is left
    // out of the list, counting neither as met nor as missed.
    if (valeur.n && reference.n)
        g_cibles.push_back({std::move(quoi), valeur, reference, limite, false, unite});
}

void cible_absolue(std::string quoi, const Stat &valeur, double limite, const char *unite) {
    if (valeur.n) g_cibles.push_back({std::move(quoi), valeur, {}, limite, true, unite});
}

// Whether every target printed was met.
bool cibles_montrer() {
    // With no target recorded nothing is printed and the result is true, so --strict does not fail
    // a run that measured none.
    if (g_cibles.empty()) return true;
    printf("\nTargets (medians of this run)\n");
    std::vector<std::string> manquees;
    for (const Cible &c : g_cibles) {
        char t[160];
        bool tenue;
        if (c.absolue) {
            tenue = c.valeur.mediane <= c.limite;
            snprintf(t, sizeof t, "%.1f %s, limit %.1f %s", c.valeur.mediane, c.unite, c.limite,
                     c.unite);
        } else {
            // A reference of zero allows no ratio; r is then shown as 0 but tenue stays false. In
            // the usual case 120 / 100 = 1.20× misses a limit of 1.15×, and 110 / 100 = 1.10×
            // meets it.
            const double r = c.reference.mediane > 0 ? c.valeur.mediane / c.reference.mediane : 0;
            tenue = c.reference.mediane > 0 && r <= c.limite;
            snprintf(t, sizeof t, "%.1f / %.1f %s = %.2f×, limit %.2f×", c.valeur.mediane,
                     c.reference.mediane, c.unite, r, c.limite);
        }
        printf("  %s%s%s\n", colonne(c.quoi, 58).c_str(), colonne(t, 44).c_str(),
               tenue ? "met" : "NOT MET");
        if (!tenue) manquees.push_back(c.quoi);
    }
    printf("Targets met: %zu of %zu", g_cibles.size() - manquees.size(), g_cibles.size());
    if (!manquees.empty()) {
        printf("; not met:");
        // The semicolon goes before each name but the first, giving "; not met: a; b".
        for (size_t k = 0; k < manquees.size(); k++)
            printf("%s %s", k ? ";" : "", manquees[k].c_str());
    }
    printf("\n");
    fflush(stdout);
    return manquees.empty();
}

// ---- The program's side of a list measure, in a child process: the real program, signed in
// against the bench's service, then three answers fed to the page's own callback through the
// request engine.

int g_page;
// Paths of the two answers: index 0 is the base list, index 1 the one with an element changed.
std::string g_chemins[2];

// The program's window, once it is activated (fenetre_application is then never null).
Fenetre &fen() {
    return *fenetre_application();
}
bool g_recu;
double g_t0, g_t1;
Temps g_temps[3];
Memoire g_vide, g_pleine;

// Stands in for the page's callback when the answer arrives. The frame watch and the stall record
// are reset just before the clock starts, so the figures cover the handling of the answer and not
// its transfer.
void enveloppe(Response *r, gpointer tag) {
    peinture_guetter(fen().fenetre, etat_page(fen(), PAGES[g_page]).vue.liste);
    veilleur_remettre();
    g_t0 = maintenant_ms();
    api_rendre(PAGES[g_page].lecture, r, tag);
    g_t1 = maintenant_ms();
    g_recu = true;
}

// Requests one answer through the program's own engine and returns its times. The page's Lecture
// is copied and rendre alone replaced, so the request is otherwise the page's own; enveloppe()
// then passes the response on to the original.
Temps repondre(const std::string &chemin) {
    // Must be cleared before the request, or the wait below would end at once on the previous
    // answer.
    g_recu = false;
    Lecture lecture = PAGES[g_page].lecture;
    lecture.rendre = [](GCallback, Response *r, gpointer tag) { enveloppe(r, tag); };
    api_get_async(porteur_ecran(fen()), chemin.c_str(), lecture, &fen());
    boucle_jusqua([] { return g_recu; }, 600);
    return peinture_attendre(g_t0, g_t1);
}

// Runs as an idle callback inside the program's main loop. Its waits run that loop again from
// within, so the program goes on working while this function is still on the stack.
gboolean scenario(gpointer) {
    bool ok = boucle_jusqua([] {
        // fenetre_application() is tested first because fen() dereferences it without a check.
        return fenetre_application() && gtk_widget_get_mapped(fen().fenetre) &&
               fen().btn_connexion != nullptr;
    });
    veilleur_demarrer();
    if (ok) {
        gtk_entry_set_text(GTK_ENTRY(fen().champ_email), "banc@example.com");
        gtk_entry_set_text(GTK_ENTRY(fen().champ_mdp), "banc");
        gtk_button_clicked(GTK_BUTTON(fen().btn_connexion));
        // Signing in starts the program's own requests; waiting for occupations to fall to zero
        // keeps them out of the measures.
        ok = boucle_jusqua([] { return fen().connecte == 1 && fen().occupations == 0; });
    }
    if (ok) {
        // No refresh of the program's own may fall inside a measure.
        if (fen().minuterie) g_source_remove(fen().minuterie);
        // The id is cleared because its source is gone, and removing a source twice is an error in
        // GLib.
        fen().minuterie = 0;
        gtk_button_clicked(GTK_BUTTON(etat_page(fen(), PAGES[g_page]).vue.nav));
        calme_attendre();
        // Baseline taken once the page is shown and quiet, so that the growth up to g_pleine comes
        // from the list.
        g_vide = memoire_lire();
        // The order matters: the first answer fills an empty page, the second repeats it over the
        // same content, the third differs by one element. Memory is read right after the first,
        // before the repeats can add to it.
        g_temps[0] = repondre(g_chemins[0]);
        g_pleine = memoire_lire();
        g_temps[1] = repondre(g_chemins[0]);
        g_temps[2] = repondre(g_chemins[1]);
        Defilement defile =
            defilement_mesurer(fen().fenetre, etat_page(fen(), PAGES[g_page]).vue.liste);
        Glissement glisse =
            glissement_mesurer(fen().fenetre, etat_page(fen(), PAGES[g_page]).vue.liste);
        // The parent parses this line as the last one on standard output, and main() looks the
        // figures up by these same keys. Renaming one here alone would turn its row into dashes.
        printf("%s\n", resultat({{"premier", g_temps[0].peint_ms},
                                 {"premier_calme", g_temps[0].calme_ms},
                                 {"premier_bloc", g_temps[0].bloc_ms},
                                 {"meme", g_temps[1].peint_ms},
                                 {"meme_bloc", g_temps[1].bloc_ms},
                                 {"change", g_temps[2].peint_ms},
                                 {"change_bloc", g_temps[2].bloc_ms},
                                 {"defile_bloc", defile.bloc_ms},
                                 {"defile_vides", defile.vides},
                                 {"glisse_trous", glisse.ok ? glisse.trous_suite : -1},
                                 {"glisse_images", glisse.images},
                                 {"glisse_bloc", glisse.bloc_ms},
                                 {"glisse_bout", glisse.bout},
                                 {"rss_vide", g_vide.rss},
                                 {"rss", g_pleine.rss},
                                 {"prive_vide", g_vide.prive},
                                 {"prive", g_pleine.prive}})
                           .c_str());
        fflush(stdout);
    }
    // The window may be missing if the first wait timed out, hence the test.
    if (Fenetre *f = fenetre_application()) gtk_widget_destroy(f->fenetre);
    // The non-zero status makes recolter() discard the run.
    if (!ok) _exit(1);
    return G_SOURCE_REMOVE;
}

// Entry point of the child process. For page "offres" and n "10" the paths are /banc/offres/10/0
// and /banc/offres/10/1, matching the keys main() stored in the service.
int enfant(int page, const char *n) {
    g_page = page;
    for (int v = 0; v < 2; v++)
        g_chemins[v] = std::string("/banc/") + PAGES_BANC[page] + "/" + n + "/" + std::to_string(v);
    // Queued before the main loop exists; it runs once corvane_main() starts iterating the default
    // context.
    g_idle_add(scenario, nullptr);
    char nom[] = "corvane-pro";
    char *argv[] = {nom, nullptr};
    return corvane_main(1, argv);
}

// "10,100" gives 10 and 100, and a trailing comma adds nothing. An empty text gives an empty list,
// while an item that is not a number gives 0.
std::vector<int> liste_entiers(const char *texte) {
    std::vector<int> v;
    for (const char *p = texte; *p;) {
        v.push_back(atoi(p));
        while (*p && *p != ',')
            p++;
        if (*p) p++;
    }
    return v;
}

std::string ecrire(const std::string &nom, const std::string &contenu) {
    std::string chemin = g_dossier + "/" + nom;
    g_file_set_contents(chemin.c_str(), contenu.data(), static_cast<gssize>(contenu.size()),
                        nullptr);
    return chemin;
}

} // namespace

int main(int argc, char **argv) {
    // Tested before anything else, so a child opens no display of the bench's and starts no
    // service. The arguments are those built for /proc/self/exe further down.
    if (argc == 4 && std::string(argv[1]) == "--child") return enfant(atoi(argv[2]), argv[3]);

    std::vector<int> tailles = {10, 100, 1000, 5000};
    std::vector<int> pages = {0, 1, 2};
    int tours = 3, tours_depart = 10;
    bool listes = true, departs = true, planchers = true, strict = false;
    std::string programme = CORVANE_PRO;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option given last without its value reads an empty string: "--runs" alone then gives
        // atoi("") = 0, raised to 1.
        const char *suite = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--n") {
            tailles = liste_entiers(suite);
            i++;
        } else if (a == "--runs") {
            tours = std::max(1, atoi(suite));
            i++;
        } else if (a == "--start-runs") {
            tours_depart = std::max(1, atoi(suite));
            i++;
        } else if (a == "--pages") {
            pages.clear();
            // Names are searched for inside the option's text, so the pages are measured in the
            // order of PAGES_BANC, whatever order was typed. Unknown names are ignored.
            for (int p = 0; p < 3; p++)
                if (strstr(suite, PAGES_BANC[p])) pages.push_back(p);
            i++;
        } else if (a == "--no-start") {
            departs = false;
        } else if (a == "--start-program") {
            // Another build of the program (or any GTK program) measured in its place.
            programme = suite;
            i++;
        } else if (a == "--verbose") {
            g_bavard = true;
        } else if (a == "--no-lists") {
            listes = false;
        } else if (a == "--strict") {
            // A target missed ends the run with status 1.
            strict = true;
        } else if (a == "--no-floor") {
            // The program alone, to look at it quickly or under a profiler.
            planchers = false;
        } else {
            fprintf(stderr,
                    "usage: %s [--n 10,100,1000,5000] [--runs 3] [--start-runs 10] "
                    "[--pages offres,devis,chantiers] [--no-start] [--no-lists] [--no-floor] "
                    "[--verbose] [--strict]\n",
                    argv[0]);
            return 2;
        }
    }
    Display *d = XOpenDisplay(nullptr);
    int damage_ev = 0, damage_err = 0;
    // damage_ev receives the number of the extension's first event, which the server chooses.
    // depart() adds XDamageNotify to it to recognise the events.
    if (!d || !XDamageQueryExtension(d, &damage_ev, &damage_err)) {
        fprintf(stderr, "corvane-bench: needs an X display with DAMAGE (run it under xvfb-run)\n");
        return 1;
    }
    // The program's input-only windows cannot be watched for damage; nothing else fails.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    // Writing to a connection whose peer has gone then returns an error instead of ending the
    // bench.
    signal(SIGPIPE, SIG_IGN);
    g_autofree char *dossier = g_dir_make_tmp("corvane-bench-XXXXXX", nullptr);
    g_dossier = dossier;
    Service service;
    // Started before any launch, since the children are given its address and port in their
    // environment or arguments.
    service.demarrer();

    printf("corvane-bench: medians [min–max]; ratio = program ÷ floor of the medians\n");
    if (departs) {
        // The bare window, then what any window of the kind pays: a line of text, then that
        // and one request through libcurl, answered before the memory is read.
        const std::vector<std::string> planchers[] = {
            {CORVANE_FENETRE_NUE},
            {CORVANE_FENETRE_NUE, "--texte"},
            {CORVANE_FENETRE_REQUETE, service.base() + "/version"}};
        const char *noms[] = {"bare GTK window", "window + text", "window + text + libcurl"};
        const Service *services[] = {nullptr, nullptr, &service};
        std::vector<Valeurs> prog, nue[3];
        // One start of each first, unmeasured: the first start of a session also starts the
        // accessibility bus and fills the page cache.
        depart(d, damage_ev, {programme}, &service);
        // The floors get a warm-up start too, so that neither side is measured cold.
        for (int k = 0; k < 3; k++)
            depart(d, damage_ev, planchers[k], services[k]);
        for (int t = 0; t < tours_depart; t++) {
            // Alternated, so that the machine's load falls on all alike.
            prog.push_back(depart(d, damage_ev, {programme}, &service));
            for (int k = 0; k < 3; k++)
                nue[k].push_back(depart(d, damage_ev, planchers[k], services[k]));
        }
        // Three tables over the same program runs, each against a richer floor.
        for (int k = 0; k < 3; k++) {
            char titre[128];
            snprintf(titre, sizeof titre, "Start-up, sign-in screen (%d runs)%s", tours_depart,
                     k ? ", the same runs" : "");
            entete(titre, "corvane-pro", noms[k]);
            ligne("start → window mapped", stat(prog, "carte"), stat(nue[k], "carte"), "ms");
            ligne("start → first drawing", stat(prog, "peint"), stat(nue[k], "peint"), "ms");
            ligne("RSS", stat(prog, "rss"), stat(nue[k], "rss"), "MiB");
            ligne("private dirty", stat(prog, "prive"), stat(nue[k], "prive"), "MiB");
        }
        const char *plancher = "start → %s ≤ 1.15× window + text + libcurl";
        // Targets are set against nue[2], the floor that also makes a request. The format above
        // gives, for instance, "start → mapped ≤ 1.15× window + text + libcurl".
        for (auto [cle, quoi] :
             {std::pair{"carte", "mapped"}, std::pair{"peint", "first drawing"}}) {
            char t[96];
            snprintf(t, sizeof t, plancher, quoi);
            cible(t, stat(prog, cle), stat(nue[2], cle), 1.15, "ms");
        }
        cible("RSS ≤ 1.15× window + text + libcurl", stat(prog, "rss"), stat(nue[2], "rss"), 1.15,
              "MiB");
    }
    if (listes) {
        for (int p : pages) {
            // The page's first screen at N = 10, which the longer lists' are held to.
            Stat premier_10;
            for (int n : tailles) {
                std::string ns = std::to_string(n);
                std::string fichiers[2];
                // Each variant is generated once and given to both sides, to the program through
                // the service and to the floor as a file, so both handle the same bytes.
                for (int v = 0; v < 2; v++) {
                    std::string corps = reponse_banc(p, n, v == 1);
                    {
                        // The inner scope releases the lock before the file is written, so the
                        // service is not held up by the disk.
                        std::lock_guard l(service.verrou);
                        service.corps[std::string(PAGES_BANC[p]) + "/" + ns + "/" +
                                      std::to_string(v)] = corps;
                    }
                    fichiers[v] = ecrire(std::string(PAGES_BANC[p]) + "-" + ns + "-" +
                                             std::to_string(v) + ".json",
                                         corps);
                }
                std::vector<Valeurs> prog, plancher;
                for (int t = 0; t < tours; t++) {
                    // The bench runs itself again as the child. Each child is harvested before the
                    // next is launched, so two measures never compete for the machine.
                    Enfant a = lancer({"/proc/self/exe", "--child", std::to_string(p), ns},
                                      {config_neuve(), "CORVANE_API=" + service.base()});
                    prog.push_back(recolter(a));
                    // With --no-floor the second column shows dashes, and the target that compares
                    // with the floor is not recorded.
                    if (!planchers) continue;
                    Enfant b =
                        lancer({CORVANE_PLANCHER, std::to_string(p), ns, fichiers[0], fichiers[1]},
                               {config_neuve()});
                    plancher.push_back(recolter(b));
                }
                // The list's share is computed run by run and its median taken afterwards, which
                // is not the same as subtracting two medians. Failed runs are skipped because
                // v["rss"] would insert zeros and make them count.
                for (std::vector<Valeurs> *s : {&prog, &plancher})
                    for (Valeurs &v : *s)
                        if (!v.empty()) v["delta"] = v["rss"] - v["rss_vide"];
                char titre[128];
                snprintf(titre, sizeof titre, "Page %s, N = %d (%d runs)", PAGES_BANC[p], n, tours);
                entete(titre, "corvane-pro", "plain-GTK floor");
                ligne("answer → first screen", stat(prog, "premier"), stat(plancher, "premier"),
                      "ms");
                ligne("  longest stall", stat(prog, "premier_bloc"), stat(plancher, "premier_bloc"),
                      "ms");
                ligne("  → quiet", stat(prog, "premier_calme"), stat(plancher, "premier_calme"),
                      "ms");
                ligne("same answer again", stat(prog, "meme"), stat(plancher, "meme"), "ms");
                ligne("  longest stall", stat(prog, "meme_bloc"), stat(plancher, "meme_bloc"),
                      "ms");
                ligne("one element changed", stat(prog, "change"), stat(plancher, "change"), "ms");
                ligne("  longest stall", stat(prog, "change_bloc"), stat(plancher, "change_bloc"),
                      "ms");
                ligne("scrolled, longest stall", stat(prog, "defile_bloc"),
                      stat(plancher, "defile_bloc"), "ms");
                ligne("  blank rows painted", stat(prog, "defile_vides"),
                      stat(plancher, "defile_vides"), "");
                ligne("dragged, uncovered run", stat(prog, "glisse_trous"),
                      stat(plancher, "glisse_trous"), "frames");
                ligne("  longest stall", stat(prog, "glisse_bloc"), stat(plancher, "glisse_bloc"),
                      "ms");
                ligne("  frames painted", stat(prog, "glisse_images"),
                      stat(plancher, "glisse_images"), "");
                ligne("  ended at the end", stat(prog, "glisse_bout"),
                      stat(plancher, "glisse_bout"), "");
                ligne("RSS before the answer", stat(prog, "rss_vide"), stat(plancher, "rss_vide"),
                      "MiB");
                ligne("RSS, list shown", stat(prog, "rss"), stat(plancher, "rss"), "MiB");
                ligne("  of which the list", stat(prog, "delta"), stat(plancher, "delta"), "MiB");

                const std::string ici = std::string(PAGES_BANC[p]) + ", N = " + ns + ": ";
                if (n == 10) {
                    // Kept for the longer lists of the same page. Sizes run in the order given, so
                    // with "--n 1000", or with 10 placed after 1000, there is nothing to compare
                    // with and that target is dropped.
                    premier_10 = stat(prog, "premier");
                    cible(ici + "first screen ≤ 1.5× the floor's", premier_10,
                          stat(plancher, "premier"), 1.5, "ms");
                }
                if (n >= 1000) {
                    // A list a hundred times longer may take at most a tenth more: with 40 ms at N
                    // = 10, the limit at N = 1000 is 44 ms.
                    cible(ici + "first screen ≤ 1.1× at N = 10", stat(prog, "premier"), premier_10,
                          1.1, "ms");
                    cible_absolue(ici + "scrolled, longest stall ≤ a frame",
                                  stat(prog, "defile_bloc"), IMAGE_MS, "ms");
                    cible_absolue(ici + "dragged, longest stall ≤ a frame",
                                  stat(prog, "glisse_bloc"), IMAGE_MS, "ms");
                    cible_absolue(ici + "dragged, uncovered run ≤ 1 frame",
                                  stat(prog, "glisse_trous"), 1, "frames");
                }
            }
        }
    }
    // The server thread must be joined before service goes out of scope.
    service.arreter();
    XCloseDisplay(d);
    const bool tenues = cibles_montrer();
    // Without --strict, missed targets are printed but the status stays 0.
    return strict && !tenues ? 1 : 0;
}
