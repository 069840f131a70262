/*
 * Merges the catalogues into lists sorted by code and makes renderers from them. A single lookup
 * is a binary search, which relies on that order. The list builders go through the same lookup
 * code by code, so an unknown code leaves a null slot and later indices still hold.
 */
#include "filters/factory/filter_factory.h"

#include <algorithm>

#include "filters/factory/filter_descriptions.h"
#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/effect_catalogue.h"
#include "filters/film_effects/film_effect_catalogue.h"
#include "filters/titles/film_title_catalogue.h"

namespace quorin {

namespace {
std::vector<FilterCatalogueEntry> joined(std::initializer_list<const std::vector<FilterCatalogueEntry>*> parts) {
    std::vector<FilterCatalogueEntry> all;
    for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
    // Equal codes would keep the order of `parts` and the lookup would find the first, so a look
    // would win over an effect.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return all;
}
}  // namespace

const std::vector<FilterCatalogueEntry>& lookCatalogue() {
    static const std::vector<FilterCatalogueEntry> entries =
        joined({&filmStockCatalogue(), &filmTitleCatalogue(), &namedColourLookCatalogue()});
    return entries;
}

const std::vector<FilterCatalogueEntry>& filterCatalogue() {
    // Built once, on first use at start-up: a description that does not
    // match its kernel stops the program here, before anything renders.
    static const std::vector<FilterCatalogueEntry> entries = [] {
        requireSoundFilterDescriptions();
        return joined({&lookCatalogue(), &effectCatalogue()});
    }();
    return entries;
}

std::unique_ptr<FilterRenderer> makeFilterRenderer(int code) {
    const auto& entries = filterCatalogue();
    auto it = std::lower_bound(entries.begin(), entries.end(), code,
                               [](const FilterCatalogueEntry& e, int c) { return e.code < c; });
    // A code in a gap lands on the next higher entry, and one past the last lands on the end; both
    // give null.
    if (it == entries.end() || it->code != code) return nullptr;
    return it->make();
}

std::vector<std::shared_ptr<FilterRenderer>> makeFilterRenderers(int lastCode) {
    std::vector<std::shared_ptr<FilterRenderer>> renderers;
    // With codes starting at 2, code 40 lands at index 38 even when a code before it has no class.
    for (int code = firstFilterCode; code <= lastCode; ++code) renderers.push_back(makeFilterRenderer(code));
    return renderers;
}

std::vector<std::shared_ptr<FilterRenderer>> makeDepthEffectRenderers(int count) {
    std::vector<std::shared_ptr<FilterRenderer>> renderers;
    for (int code : depthEffectCodes) {
        if (static_cast<int>(renderers.size()) == count) return renderers;
        renderers.push_back(makeFilterRenderer(code));
    }
    // A count of 15 uses up the codes and skips this; 16 adds the blur at index 15.
    if (count >= depthVideoEffectCount) renderers.push_back(std::make_shared<BilateralBlurFilter>());
    return renderers;
}

}  // namespace quorin
