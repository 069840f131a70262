// The effects the filter codes name, for the filter factory
// (filters/factory/filter_factory.h): skin smoothing (55), the effects of
// codes 95 to 112, among them the framework's monochrome (97), colour
// inversion (102) and over-exposure overlay (112), and the toon effect that
// the film-title slot of code 40 holds as well.
#pragma once

#include <vector>

#include "filters/looks/filter_catalogue.h"

namespace quorin {

// In code order.
const std::vector<FilterCatalogueEntry>& effectCatalogue();

}  // namespace quorin
