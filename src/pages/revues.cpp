// The advisor's review as desktop notifications: a job request that gains a correction
// request, a quote that becomes validated, refused or not retained.
//
// Invariants: what each kind has seen belongs to one showing of the main screen (a
// sign-in, a rebuild or a resumed session shows it again): the first successful answer of
// a showing only takes note, later ones notify what changed since it was last seen. What
// was seen is kept for the showing, so an element that leaves and comes back unchanged is
// no news.
// Several changes in one answer make one notification with their count; each kind keeps
// its own notification id, so a newer one replaces the one still shown.
#include "pages/pages.h"

#include "i18n/i18n.h"
#include "kit/kit.h"
#include "pages/carte.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "shell/navigation.h"
#include "shell/notification.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace {

// A quote as the review sees it. It carries no id: it is what it says, the review aside
// (its identity without statut, statut_label and motif).
struct DevisLu {
    std::string identite;
    std::optional<std::string> statut;
    std::string lieu;
    std::string statut_label;
};

// The statuses that end a review and are worth telling.
constexpr std::string_view STATUTS_REVUS[] = {"valide", "refuse", "non_retenu"};

// Whether this answer is the page's first of the showing; either way it is now seen.
bool premier(EtatPage &e) {
    const bool debut = e.premier_revue.passer();
    if (debut) e.revus.clear();
    return debut;
}

// An element that is no object is one quote with nothing in it.
std::vector<DevisLu> devis_lus(const std::vector<Devis> &devis) {
    std::vector<DevisLu> lus;
    const size_t n = std::min<size_t>(devis.size(), CARTES_MAX);
    lus.reserve(n);
    for (size_t i = 0; i < n; i++) {
        const Devis &d = devis[i];
        lus.push_back(
            {d.identite_sans_avis, d.statut, d.lieu.value_or(""), d.statut_label.value_or("")});
    }
    return lus;
}

// Bounded like a label's text, and valid UTF-8 as D-Bus requires.
std::string borne(const std::string &s) {
    return texte_borne(s.c_str(), LIGNE_MAX, LIGNE_SAUTS, false);
}

// The window first, so that the dialog shows over it.
void on_corriger(GSimpleAction *, GVariant *parametre, gpointer) {
    Fenetre *f = fenetre_montrer();
    if (!f || !f->connecte) return;
    aller_page(*f, PAGE_OFFRES.cle);
    if (!devis_dialogue_ouvert(*f))
        ouvrir_devis(nullptr, reinterpret_cast<gpointer>(
                                  static_cast<gintptr>(g_variant_get_int64(parametre))));
}

void on_montrer(GSimpleAction *, GVariant *parametre, gpointer) {
    const char *page = g_variant_get_string(parametre, nullptr);
    Fenetre *f = fenetre_application();
    for (const Page &p : PAGES)
        if (f && f->connecte && strcmp(p.cle, page) == 0) aller_page(*f, p.cle);
    fenetre_montrer();
}

constexpr GActionEntry ACTIONS[] = {
    {"corriger", on_corriger, "x", nullptr, nullptr, {}},
    {"montrer", on_montrer, "s", nullptr, nullptr, {}},
};

// A click reaches the application through its bus name, as long as it runs; the actions
// are there from the first notification that names them.
void actions_installer() {
    if (!application() || g_action_map_lookup_action(G_ACTION_MAP(application()), "corriger"))
        return;
    g_action_map_add_action_entries(G_ACTION_MAP(application()), ACTIONS, G_N_ELEMENTS(ACTIONS),
                                    nullptr);
}

bool revu(const std::optional<std::string> &statut) {
    return statut && std::ranges::find(STATUTS_REVUS, *statut) != std::end(STATUTS_REVUS);
}

} // namespace

void corrections_notifier(Fenetre &f, const std::vector<OffreLue> &offres) {
    EtatPage &e = etat_page(f, PAGE_OFFRES);
    const bool debut = premier(e);
    std::vector<const OffreLue *> nouvelles;
    for (const OffreLue &o : offres) {
        auto [avant, inconnue] = e.revus.try_emplace(std::to_string(o.id), std::nullopt);
        if (o.correction && !avant->second && !debut) nouvelles.push_back(&o);
        avant->second = o.correction;
    }
    if (nouvelles.empty()) return;

    actions_installer();
    if (nouvelles.size() > 1) {
        g_autofree char *corps =
            g_strdup_printf(T("%d devis sont à corriger."), static_cast<int>(nouvelles.size()));
        notification_envoyer(f.fenetre, "corrections", T("Correction demandée"), corps,
                             "app.montrer::offres");
        return;
    }
    const OffreLue &o = *nouvelles.front();
    std::string corps = o.correction->empty()
                            ? T("Votre conseiller demande une correction de votre devis.")
                            : texte_borne(o.correction->c_str(), TEXTE_MAX, TEXTE_SAUTS, false);
    g_autofree char *action = g_strdup_printf("app.corriger(int64 %" G_GINT64_FORMAT ")", o.id);
    notification_envoyer(f.fenetre, "corrections", T("Correction demandée"), corps.c_str(), action);
}

void devis_revus(Fenetre &f, const std::vector<Devis> &devis) {
    EtatPage &e = etat_page(f, PAGE_DEVIS);
    const bool debut = premier(e);
    std::map<std::string, int> vus;
    std::vector<DevisLu> lus = devis_lus(devis);
    std::vector<const DevisLu *> revus;
    for (DevisLu &d : lus) {
        // Two quotes alike are told apart by their rank among those alike.
        int rang = vus[d.identite]++;
        d.identite += '#';
        d.identite += std::to_string(rang);
        auto [avant, inconnu] = e.revus.try_emplace(d.identite, std::nullopt);
        bool change = inconnu || avant->second != d.statut;
        if (revu(d.statut) && change && !debut) revus.push_back(&d);
        avant->second = d.statut;
    }
    if (revus.empty()) return;

    actions_installer();
    std::string corps;
    if (revus.size() > 1) {
        g_autofree char *c = g_strdup_printf(T("%d devis ont été examinés par votre conseiller."),
                                             static_cast<int>(revus.size()));
        corps = c;
    } else if (const DevisLu &d = *revus.front(); d.statut_label.empty()) {
        corps = T("Votre conseiller a examiné un devis.");
    } else if (d.lieu.empty()) {
        corps = borne(d.statut_label);
    } else {
        g_autofree char *lieu = i18n_isoler(borne(d.lieu).c_str());
        g_autofree char *statut = i18n_isoler(borne(d.statut_label).c_str());
        g_autofree char *c = g_strdup_printf(T("Votre devis pour %s : %s"), lieu, statut);
        corps = c;
    }
    notification_envoyer(f.fenetre, "revues", T("Avis du conseiller"), corps.c_str(),
                         "app.montrer::devis");
}
