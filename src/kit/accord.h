// How a list goes from the rows it shows to the rows an answer wants, by their keys alone.
//
// Two rows with the same key look the same: a wanted row keeps the first row on show with
// its key that no earlier wanted row kept, so that equal rows are taken in turn, in order.
// Nothing here knows of widgets.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

struct Accord {
    // For each wanted row, the row on show it keeps (its index among them), or none: a row
    // to add.
    std::vector<std::optional<size_t>> gardees;
    // The rows on show that no wanted row keeps, in their order.
    std::vector<size_t> detruites;
    // Whether the kept rows come in another order than they stand in.
    bool deplacees = false;
};

Accord accorder(const std::vector<std::string_view> &presentes,
                const std::vector<std::string_view> &voulues);
