// A desktop notification server on the test's private session bus, recording what it is sent.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

struct NotificationRecue {
    std::string application;
    guint32 remplace;
    std::string titre;
    std::string corps;
    // String-valued hints, e.g. "desktop-entry".
    std::map<std::string, std::string> indices;
    // Action keys and labels in turn; "default" is the click on the notification itself.
    std::vector<std::string> actions;
};

// Owns org.freedesktop.Notifications on the session bus (once; later calls only say so);
// false when the name is not ours.
bool notifications_demarrer();
const std::vector<NotificationRecue> &notifications_recues();
// Returns once the application has read the server's replies so far (a round trip on the
// same bus connection, then the main loop's pending work): GLib learns the id that a later
// notification replaces only from that reply.
void notifications_reponses_lues();
// Clicks the i-th notification received (from 0) as the user does: the server emits
// ActionInvoked with its id and "default".
void notifications_cliquer(size_t i);
