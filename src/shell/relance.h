// What a failed refresh leaves: each page's notice above its cards, the retries after it and
// the network monitor's "available again".
#pragma once

#include "api/api.h"
#include "shell/page.h"

#include <gtk/gtk.h>

// The page's notice, hidden, for the window's tree (into v).
GtkWidget *avis_construire(VuePage &v);

// What p's list is to show for resp, an answer for this screen that is not a 401: on a
// success, its record lu, kept as the session's last success. After a failure, which shows
// the notice and sets the next retry: nothing new (*garder) when the list shows a success
// already; the session's last success again in a window rebuilt since; null when there is
// none (the first load failed).
const std::shared_ptr<const void> *liste_lire(const Page &p, const Response *resp,
                                              std::shared_ptr<const void> lu, bool *garder);
// The same, typed by the list's endpoint; nullopt where liste_lire gives null.
template <typename T>
std::optional<std::shared_ptr<const T>>
liste_lue(const Page &p, const Resultat<std::shared_ptr<const T>> *resp, bool *garder) {
    const std::shared_ptr<const void> *lu = liste_lire(p, resp, resp->valeur, garder);
    if (!lu) return std::nullopt;
    return std::static_pointer_cast<const T>(*lu);
}
// The time of the last success of p in this session ("%H:%M"), empty before one.
const std::string &liste_heure(const Page &p);

// A refresh starts: the retry it stands for is no longer due.
void relance_annuler();
// The session ended: no retry, and the next failure starts the backoff again.
void relance_oublier();

// Listens to moniteur's "network-changed" (one monitor at a time; null for none): the
// network available again while a refresh failed brings one at once. The program listens to
// GLib's default monitor, which has a backend of its own on Windows too.
void reseau_suivre(GNetworkMonitor *moniteur);
