// The coded classes of this folder, for the filter factory.
#pragma once

#include <vector>

#include "filters/looks/filter_catalogue.h"

namespace quorin {

// The film-stock emulations, codes 2 to 18, in code order.
const std::vector<FilterCatalogueEntry>& filmStockCatalogue();

}  // namespace quorin
