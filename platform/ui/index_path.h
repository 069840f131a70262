// Index paths: the address of an item in a sectioned list (a collection
// view's cells), ordered by section, then by item.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>

namespace ui {

struct IndexPath {
    int section = 0;
    int item = 0;

    // Tables call the item a row.
    int row() const { return item; }

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace ui

template <>
struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath& p) const noexcept {
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.item));
    }
};
