// The answers the bench feeds to a page: n elements, and the same with the second element
// changed (on the first screen, so that the change has to be painted).
#pragma once

#include <string>

inline constexpr const char *PAGES_BANC[3] = {"offres", "devis", "chantiers"};

std::string reponse_banc(int page, int n, bool changee);
