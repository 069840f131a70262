/*
 * Lists the coded colour looks for lookup and makes the pair of black-and-white renderers. A
 * catalogue entry copies the code and class name from the look's row and holds a function that
 * makes a new filter, so building the list constructs no filter. BWFilter is absent from the list
 * because its row keeps noFilterCode.
 */
#include "filters/looks/named_colour_looks.h"

#include "filters/looks/filter_catalogue.h"

namespace quorin {

BlackAndWhiteRenderers makeBlackAndWhiteRenderers() {
    // Two separate make_shared calls: copying one pointer into both members would give the queues
    // the same instance.
    return {std::make_shared<BWFilter>(), std::make_shared<BWFilter>()};
}

const std::vector<FilterCatalogueEntry>& namedColourLookCatalogue() {
    // Built on the first call, then shared. As a namespace-scope variable it could be initialised
    // before the rows in the other source file and copy empty codes and names.
    static const std::vector<FilterCatalogueEntry> entries{
        catalogueEntry<CharmesFilter>(),   catalogueEntry<AshbyFilter>(),    catalogueEntry<HelenaFilter>(),
        catalogueEntry<BrooklynFilter>(),  catalogueEntry<DogpatchFilter>(), catalogueEntry<SkylineFilter>(),
        catalogueEntry<GinzaFilter>(),     catalogueEntry<MavenFilter>(),    catalogueEntry<VesperFilter>(),
        catalogueEntry<StinsonFilter>(),   catalogueEntry<KelvinFilter>(),   catalogueEntry<WaldenFilter>(),
        catalogueEntry<ToasterFilter>(),   catalogueEntry<SutroFilter>(),    catalogueEntry<NashvilleFilter>(),
        catalogueEntry<HefeFilter>(),      catalogueEntry<InkwellFilter>(),  catalogueEntry<BrannanFilter>(),
        catalogueEntry<EarlybirdFilter>(), catalogueEntry<LoFiFilter>(),     catalogueEntry<WillowFilter>(),
        catalogueEntry<SierraFilter>(),    catalogueEntry<Xpro2Filter>(),    catalogueEntry<ValenciaFilter>(),
        catalogueEntry<HudsonFilter>(),    catalogueEntry<RiseFilter>(),     catalogueEntry<MayfairFilter>(),
        catalogueEntry<Filter1977>(),      catalogueEntry<GinghamFilter>(),  catalogueEntry<MoonFilter>(),
        catalogueEntry<LarkFilter>(),      catalogueEntry<ReyesFilter>(),    catalogueEntry<JunaFilter>(),
        catalogueEntry<SlumberFilter>(),   catalogueEntry<CremaFilter>(),    catalogueEntry<LudwigFilter>(),
        catalogueEntry<AdenFilter>(),      catalogueEntry<PerpetuaFilter>(), catalogueEntry<AmaroFilter>(),
    };
    return entries;
}

}  // namespace quorin
