/*
 * Pairs wanted keys with shown rows through a hash map of index stacks, then walks the shown rows
 * once to list the unkept ones and detect a change of order. The map holds views, so the callers'
 * strings must outlive the call.
 */
#include "kit/accord.h"

#include <unordered_map>

Accord accorder(const std::vector<std::string_view> &presentes,
                const std::vector<std::string_view> &voulues) {
    // The rows on show by key, the last first, so that the first is taken from the back.
    std::unordered_map<std::string_view, std::vector<size_t>> par_cle;
    for (size_t i = presentes.size(); i-- > 0;)
        par_cle[presentes[i]].push_back(i);

    Accord a;
    a.gardees.resize(voulues.size());
    std::vector<std::optional<size_t>> rang_de(presentes.size());
    for (size_t j = 0; j < voulues.size(); j++) {
        auto it = par_cle.find(voulues[j]);
        if (it == par_cle.end() || it->second.empty()) continue;
        a.gardees[j] = it->second.back();
        rang_de[it->second.back()] = j;
        it->second.pop_back();
    }
    std::optional<size_t> dernier;
    for (size_t i = 0; i < presentes.size(); i++) {
        if (!rang_de[i]) {
            a.detruites.push_back(i);
            continue;
        }
        // Comparing neighbouring kept rows is enough: shown {a, b}, wanted {b, a} gives ranks 1,
        // 0, and 0 < 1 means moved.
        if (dernier && *rang_de[i] < *dernier) a.deplacees = true;
        dernier = rang_de[i];
    }
    return a;
}
