// Reading the service's answers.
#pragma once

#include "api/api.h"

// The answer's root object, owned by the response; null when the root is not an object.
JsonObject *api_object(const Response *response);

// The text to show for a failed answer; the caller frees it. May be null.
char *api_message(const Response *response);

// What ended a failed transfer, so that the interface can say it in its own language; aucun
// when the transfer did not fail, autre for the rare failures that keep libcurl's text.
enum class Echec { aucun, nom, refus, coupure, delai, tls, trop_grand, reponse, fichier, autre };
Echec api_echec(const Response *response);

// Defensive readers of an object's members: null unless present, not null and of the type.
const char *api_string(JsonObject *o, const char *name);
JsonObject *api_member_object(JsonObject *o, const char *name);
JsonArray *api_member_array(JsonObject *o, const char *name);
