// The coded classes of this folder, for the filter factory.
#pragma once

#include <vector>

#include "filters/looks/filter_catalogue.h"

namespace quorin {

// The film-title looks, codes 19 to 54 without 40, in code order.
const std::vector<FilterCatalogueEntry>& filmTitleCatalogue();

}  // namespace quorin
