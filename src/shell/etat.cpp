/*
 * Defines the shared state record, its members zero or empty at start.
 */
#include "shell/etat.h"

Etat A{};
