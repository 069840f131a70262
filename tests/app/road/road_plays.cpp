/*
 * Keeps each play in a function-local static, so the first caller pays for it and later callers
 * share it; asking for the heavy part builds the road first.
 */
#include "tests/app/road/road_plays.h"

#include <cstdlib>
#include <string_view>

namespace roadtest {

const testsupport::PlayedRoad& theRoad() {
    static const testsupport::PlayedRoad road(QUORIN_PROGRAM, QUORIN_ROAD);
    return road;
}

const testsupport::PlayedRoad& theHeavyPart() {
    static const testsupport::PlayedRoad more(QUORIN_PROGRAM, QUORIN_ROAD_MORE, theRoad());
    return more;
}

bool heavyPartAsked() {
    const char* full = std::getenv("QUORIN_FULL_ROAD");
    return full && std::string_view(full) == "1";
}

}  // namespace roadtest
