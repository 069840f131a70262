// The rows of the film-stock emulations, codes 2 to 18.
#pragma once

#include <vector>

#include "filters/looks/look_filter.h"

namespace quorin::film_stocks {

extern const LookDescription kodakPortra400, kodakGold200, kodakEktar100, fujifilmProvia100F, kodakTriX400TX,
    lomographyColor400, fujiPro400H, lomochromePurple, ektachrome100, fujiVelvia50, ilfordSFX200, lomographyXPro200,
    kodakUltramax400, fujifilmSuperiaXTra400, kodakColorplus200, agfaVistaPlus200, ilfordHP5Plus400;

// Every row above, in code order.
const std::vector<const LookDescription*>& all();

}  // namespace quorin::film_stocks
