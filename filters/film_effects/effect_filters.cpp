#include "filters/film_effects/effect_filters.h"

namespace quorin {

// Buffer 0 is eight bytes wide: both halves are set, never left to
// whatever follows `intensity` in memory.
void PolarPixellateFilter::willRender() {
    float size = renderValues().intensity;
    cellSize_ = QuorinMetalSize{size, size};
}

}  // namespace quorin
