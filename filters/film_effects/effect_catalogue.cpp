/*
 * Lists the effect classes by filter code, as entries the factory merges with the looks and calls
 * to make a new renderer. The table is built on first use and returned by reference, so later
 * calls share it. The factory sorts the merged list, so lookup does not depend on the order here,
 * but a code also used by a look would hide the effect.
 */
#include "filters/film_effects/effect_catalogue.h"

#include "filters/core/chroma_key_blend_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "filters/core/monochrome_filter.h"
#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/platform_blur_filters.h"

namespace quorin {

const std::vector<FilterCatalogueEntry>& effectCatalogue() {
    // One class may stand under several codes, as ToonFilter does at 40 and 95, but a code must
    // not repeat. The depth effects are picked from this list by code: without 106 their first
    // slot would be null.
    static const std::vector<FilterCatalogueEntry> entries{
        catalogueEntry<ToonFilter>(40, "ToonFilter"),  // the film-title slot that renders the toon effect
        catalogueEntry<BeautyFilter>(55, "BeautyFilter"),
        catalogueEntry<ToonFilter>(95, "ToonFilter"),
        catalogueEntry<PixellateFilter>(96, "PixellateFilter"),
        catalogueEntry<MonochromeFilter>(97, "MonochromeFilter"),
        catalogueEntry<PosterizeFilter>(98, "PosterizeFilter"),
        catalogueEntry<SketchFilter>(99, "SketchFilter"),
        catalogueEntry<ZoomBlurFilter>(100, "ZoomBlurFilter"),
        catalogueEntry<MotionBlurFilter>(101, "MotionBlurFilter"),
        catalogueEntry<ColorInversionFilter>(102, "ColorInversionFilter"),
        catalogueEntry<SharpenFilter>(103, "SharpenFilter"),
        catalogueEntry<SwirlFilter>(104, "SwirlFilter"),
        catalogueEntry<SobelEdgeDetectionFilter>(105, "SobelEdgeDetectionFilter"),
        catalogueEntry<GaussianBlurFilter>(106, "GaussianBlurFilter"),
        catalogueEntry<BoxBlurFilter>(107, "BoxBlurFilter"),
        catalogueEntry<PolarPixellateFilter>(108, "PolarPixellateFilter"),
        catalogueEntry<PolkaDotFilter>(109, "PolkaDotFilter"),
        catalogueEntry<HalftoneFilter>(110, "HalftoneFilter"),
        catalogueEntry<CrosshatchFilter>(111, "CrosshatchFilter"),
        catalogueEntry<ChromaKeyBlendFilter>(112, "ChromaKeyBlendFilter"),
    };
    return entries;
}

}  // namespace quorin
