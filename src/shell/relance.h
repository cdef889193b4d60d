// What a list's answer leaves: on a failure, the page's notice above its cards and the next
// retry (set by the refresh cycle); on a success, the session's last success.
#pragma once

#include "api/api.h"
#include "shell/page.h"

#include <gtk/gtk.h>

struct Fenetre;

// The page's notice, hidden, for the window's tree (into v).
GtkWidget *avis_construire(VuePage &v);

// What p's list is to show for resp, an answer for this screen that is not a 401: on a
// success, its record lu, kept as the session's last success. After a failure, which shows
// the notice and sets the next retry: nothing new (*garder) when the list shows a success
// already; the session's last success again in a window rebuilt since; null when there is
// none (the first load failed).
const std::shared_ptr<const void> *liste_lire(Fenetre &f, const Page &p, const Response *resp,
                                              std::shared_ptr<const void> lu, bool *garder);
// The same, typed by the list's endpoint; nullopt where liste_lire gives null.
template <typename T>
std::optional<std::shared_ptr<const T>>
liste_lue(Fenetre &f, const Page &p, const Resultat<std::shared_ptr<const T>> *resp, bool *garder) {
    const std::shared_ptr<const void> *lu = liste_lire(f, p, resp, resp->valeur, garder);
    if (!lu) return std::nullopt;
    return std::static_pointer_cast<const T>(*lu);
}
// The time of the last success of p in this session ("%H:%M"), empty before one.
const std::string &liste_heure(Fenetre &f, const Page &p);
