/*
 * Builds the list through which the filter factory reaches the film-stock classes, each entry made
 * from its class by `catalogueEntry`.
 */
#include "filters/film_effects/film_effect_catalogue.h"

#include "filters/film_effects/film_stocks.h"

namespace quorin {

const std::vector<FilterCatalogueEntry>& filmStockCatalogue() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. A new stock has to be added here by hand, at the place its code gives it.
    static const std::vector<FilterCatalogueEntry> entries{
        catalogueEntry<KodakPortra400>(),         catalogueEntry<KodakGold200>(),
        catalogueEntry<KodakEktar100>(),          catalogueEntry<FujifilmProvia100F>(),
        catalogueEntry<KodakTriX400TX>(),         catalogueEntry<LomographyColor400>(),
        catalogueEntry<FujiPro400H>(),            catalogueEntry<LomochromePurple>(),
        catalogueEntry<Ektachrome100>(),          catalogueEntry<FujiVelvia50>(),
        catalogueEntry<IlfordSFX200>(),           catalogueEntry<LomographyXPro200>(),
        catalogueEntry<KodakUltramax400>(),       catalogueEntry<FujifilmSuperiaXTra400>(),
        catalogueEntry<KodakColorplus200>(),      catalogueEntry<AgfaVistaPlus200>(),
        catalogueEntry<IlfordHP5Plus400>(),
    };
    return entries;
}

}  // namespace quorin
