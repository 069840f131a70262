#include "filters/titles/filter_factory.h"

#include <algorithm>

#include "filters/film_effects/effect_catalogue.h"
#include "filters/film_effects/film_effect_catalogue.h"
#include "filters/titles/film_titles.h"

namespace quorin {

const std::vector<FilterCatalogueEntry>& filmTitleCatalogue() {
    static const std::vector<FilterCatalogueEntry> entries{
        catalogueEntry<StarWars>(),
        catalogueEntry<Moonlight>(),
        catalogueEntry<AngryMen12>(),
        catalogueEntry<Eskiya>(),
        catalogueEntry<TheGodfather>(),
        catalogueEntry<TheLordoftheRings>(),
        catalogueEntry<PulpFiction>(),
        catalogueEntry<TheGoodtheBadandtheUgly>(),
        catalogueEntry<TheMatrix>(),
        catalogueEntry<SevenSamurai>(),
        catalogueEntry<TheGreenMile>(),
        catalogueEntry<HababamSinifi>(),
        catalogueEntry<Interstellar>(),
        catalogueEntry<Leon>(),
        catalogueEntry<TheUsualSuspects>(),
        catalogueEntry<BacktotheFuture>(),
        catalogueEntry<TheTerminator>(),
        catalogueEntry<Casablanca>(),
        catalogueEntry<Alien>(),
        catalogueEntry<RaidersoftheLostArk>(),
        catalogueEntry<Braveheart>(),
        catalogueEntry<ASpaceOdyssey2001>(),
        catalogueEntry<EternalSunshineoftheSpotlessMind>(),
        catalogueEntry<AClockworkOrange>(),
        catalogueEntry<Metropolis1927>(),
        catalogueEntry<SenAydinlatirsinGeceyi>(),
        catalogueEntry<PansLabyrinth>(),
        catalogueEntry<VforVendetta>(),
        catalogueEntry<JurassicPark>(),
        catalogueEntry<BladeRunner>(),
        catalogueEntry<TheTrumanShow>(),
        catalogueEntry<KillBill>(),
        catalogueEntry<TheBigLebowski>(),
        catalogueEntry<TheGrandBudapestHotel>(),
        catalogueEntry<Tron>(),
    };
    return entries;
}

namespace {
std::vector<FilterCatalogueEntry> joined(std::initializer_list<const std::vector<FilterCatalogueEntry>*> parts) {
    std::vector<FilterCatalogueEntry> all;
    for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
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
    static const std::vector<FilterCatalogueEntry> entries = joined({&lookCatalogue(), &effectCatalogue()});
    return entries;
}

std::unique_ptr<FilterRenderer> makeFilterRenderer(int code) {
    const auto& entries = filterCatalogue();
    auto it = std::lower_bound(entries.begin(), entries.end(), code,
                               [](const FilterCatalogueEntry& e, int c) { return e.code < c; });
    if (it == entries.end() || it->code != code) return nullptr;
    return it->make();
}

std::vector<std::shared_ptr<FilterRenderer>> makeFilterRenderers(int lastCode) {
    std::vector<std::shared_ptr<FilterRenderer>> renderers;
    for (int code = firstFilterCode; code <= lastCode; ++code) renderers.push_back(makeFilterRenderer(code));
    return renderers;
}

}  // namespace quorin
