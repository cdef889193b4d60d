// Reading the service's answers.
#pragma once

#include "api/api.h"

// The answer's root object, owned by the response; null when the root is not an object.
JsonObject *api_object(const Response *response);

// The text to show for a failed answer; the caller frees it. May be null.
char *api_message(const Response *response);
