// The road and its heavy part as this program's tests see them: read from
// the suite's road steps, or played here once, on first use, for every test.
#pragma once

#include "tests/support/played_road.h"

namespace roadtest {

const testsupport::PlayedRoad& theRoad();
// Played on from the road's end (the HDR merge, movies, the panorama).
const testsupport::PlayedRoad& theHeavyPart();
// Whether QUORIN_FULL_ROAD=1 asks for the heavy part: played here, it is
// several minutes of work under load.
bool heavyPartAsked();

}  // namespace roadtest
