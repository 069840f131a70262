// The one factory from filter code to a new renderer, and the renderer
// lists the camera screen and the photo editor are built from: a list for
// codes 2 to N holds the renderer of code c at index c - 2.
//
// It joins every folder's catalogue: film stocks and effects
// (filters/film_effects), film-title looks (filters/titles) and named
// colour looks (filters/looks). Building the catalogue checks every filter
// description first (filter_descriptions.h).
#pragma once

#include <memory>
#include <vector>

#include "app/core/filter_catalogue.h"
#include "filters/core/filter_renderer.h"
#include "filters/looks/filter_catalogue.h"

namespace quorin {

// The code range (firstFilterCode, cameraLastFilterCode,
// editorLastFilterCode) is the catalogue's (app/core/filter_catalogue.h).

// The coded looks (film stocks, film titles, named colour looks), without
// the effects, in code order.
const std::vector<FilterCatalogueEntry>& lookCatalogue();

// Every coded class, looks and effects, in code order, each code once.
const std::vector<FilterCatalogueEntry>& filterCatalogue();

// A new renderer of the class of `code`; none for a code no class has.
std::unique_ptr<FilterRenderer> makeFilterRenderer(int code);

// New renderers for codes 2 to lastCode, at index code - 2 (an empty slot
// for a code no class has).
std::vector<std::shared_ptr<FilterRenderer>> makeFilterRenderers(int lastCode);

// The depth effects, by index: the effect classes of the codes in
// depthEffectCodes, then (live frames only) the edge-preserving blur. The
// camera screen keeps 16 for live frames and 15 for stills.
inline constexpr int depthEffectCodes[] = {106, 97, 95, 99, 96, 98, 100, 101, 102, 104, 105, 107, 108, 109, 110};
inline constexpr int depthVideoEffectCount = 16;
inline constexpr int depthPhotoEffectCount = 15;
// New renderers for depth-effect indices 0 to count - 1 (count at most 16).
std::vector<std::shared_ptr<FilterRenderer>> makeDepthEffectRenderers(int count);

}  // namespace quorin
