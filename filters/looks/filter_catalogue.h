// Catalogue entries: how a filter code becomes a new renderer. Each look
// folder lists its coded classes (namedColourLookCatalogue here, the film
// stocks and effects in filters/film_effects, the film titles in
// filters/titles); makeFilterRenderer (filters/factory/filter_factory.h)
// joins the lists.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "filters/core/filter_renderer.h"

namespace quorin {

struct FilterCatalogueEntry {
    int code = 0;
    std::string_view className;
    std::unique_ptr<FilterRenderer> (*make)() = nullptr;
};

// The entry of a class made with no arguments, under `code`.
template <class Filter>
FilterCatalogueEntry catalogueEntry(int code, std::string_view className) {
    return {code, className, [] { return std::unique_ptr<FilterRenderer>(new Filter); }};
}

// The entry of a look class, under its row's code and class name.
template <class Look>
FilterCatalogueEntry catalogueEntry() {
    return catalogueEntry<Look>(Look::row().code, Look::row().filter.className);
}

// The named colour looks, codes 56 to 94, in code order.
const std::vector<FilterCatalogueEntry>& namedColourLookCatalogue();

}  // namespace quorin
