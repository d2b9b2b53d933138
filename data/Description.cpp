/*
 * Turns column numbers into names, units and labels through one bounds-checked lookup, so that
 * lists that are empty or shorter than `columns` give empty text.
 */
#include "data/Description.h"

namespace {

std::string field(const std::vector<std::string>& fields, int c) {
    if (c < 0 || static_cast<std::size_t>(c) >= fields.size()) return "";
    return fields[static_cast<std::size_t>(c)];
}

} // namespace

std::vector<std::string> Description::column_labels() const {
    std::vector<std::string> labels;
    for (int c = 0; c < columns; ++c) {
        const std::string name = name_of(c);
        // With names "t" and "", columns 0 and 1 give "1 t" and "2".
        labels.push_back(std::to_string(c + 1) + (name.empty() ? "" : " " + name));
    }
    return labels;
}

std::string Description::name_of(int c) const {
    return field(names, c);
}

std::string Description::unit_of(int c) const {
    return field(units, c);
}
