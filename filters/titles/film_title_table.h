// The rows of the film-title looks, codes 19 to 54 (code 40 is served by
// the toon effect, which has no row here).
#pragma once

#include <vector>

#include "filters/looks/look_filter.h"

namespace quorin::film_titles {

extern const LookDescription starWars, moonlight, angryMen12, eskiya, theGodfather, theLordoftheRings, pulpFiction,
    theGoodtheBadandtheUgly, theMatrix, sevenSamurai, theGreenMile, hababamSinifi, interstellar, leon,
    theUsualSuspects, backtotheFuture, theTerminator, casablanca, alien, raidersoftheLostArk, braveheart,
    aSpaceOdyssey2001, eternalSunshineoftheSpotlessMind, aClockworkOrange, metropolis1927, senAydinlatirsinGeceyi,
    pansLabyrinth, vforVendetta, jurassicPark, bladeRunner, theTrumanShow, killBill, theBigLebowski,
    theGrandBudapestHotel, tron;

// Every row above, in code order.
const std::vector<const LookDescription*>& all();

}  // namespace quorin::film_titles
