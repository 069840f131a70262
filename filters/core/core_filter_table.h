// The descriptions of the framework's own filters, one row each.
#pragma once

#include "filters/core/filter_description.h"

namespace quorin::core_filters {

extern const FilterDescription monochrome;
extern const FilterDescription colorInversion;
extern const FilterDescription crop;
extern const FilterDescription resize;
extern const FilterDescription chromaKeyBlend;
extern const FilterDescription stackImage;
extern const FilterDescription flip;
extern const FilterDescription converter;

// Every row above, for checks over the whole table.
const std::vector<const FilterDescription*>& all();

}  // namespace quorin::core_filters
