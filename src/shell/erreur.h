// What the interface says of a failed answer.
#pragma once

#include "api/api.h"

// The text to show for a failed answer, in the interface's language: the common transfer
// failures in its own words, the service's messages as they come, libcurl's text for the
// rare rest. The caller frees it; may be null (api_message).
char *message_erreur(const Response *response);
