// The rows of the named colour looks (codes 56 to 94), the black-and-white
// renderer and the two uncoded looks.
#pragma once

#include <vector>

#include "filters/looks/look_filter.h"

namespace quorin::named_looks {

extern const LookDescription charmes, ashby, helena, brooklyn, dogpatch, skyline, ginza, maven, vesper, stinson,
    kelvin, walden, toaster, sutro, nashville, hefe, inkwell, brannan, earlybird, loFi, willow, sierra, xpro2,
    valencia, hudson, rise, mayfair, look1977, gingham, moon, lark, reyes, juna, slumber, crema, ludwig, aden,
    perpetua, amaro;

// Held by the camera screen as its black-and-white filter; no code.
extern const LookDescription blackAndWhite;
// No list offers these and nothing makes them; they name no kernel.
extern const LookDescription clarendon, rgbaErosion;

// Every row above.
const std::vector<const LookDescription*>& all();

}  // namespace quorin::named_looks
