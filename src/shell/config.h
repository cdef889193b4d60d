// The settings file: group "compte" of a key file under the user's config folder.
#pragma once

// The settings file read and written from now on, for the whole process; null for none
// (nothing is read, nothing written).
void config_utiliser(const char *chemin);

// Sets key to value in the settings file, or removes key when value is null.
void config_ecrire(const char *key, const char *value);

// Reads key afresh from the settings file; a new string, or null when absent.
char *config_lire(const char *key);
