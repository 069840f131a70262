/*
 * Joins each film-title class to its filter code for the factory. An entry takes its code and name
 * from the class's static row() and makes the filter through its no-argument constructor, so a
 * class listed here must offer both. The table is built once and returned by reference.
 */
#include "filters/titles/film_title_catalogue.h"

#include "filters/titles/film_titles.h"

namespace quorin {

const std::vector<FilterCatalogueEntry>& filmTitleCatalogue() {
    // Position is not a fixed offset from the code, since 40 is absent: Braveheart (39) is at
    // index 20 and ASpaceOdyssey2001 (41) at index 21. Search by the code member instead.
    // Initialising on first call also lets the rows, defined in another source file, be ready
    // before they are read.
    static const std::vector<FilterCatalogueEntry> entries{
        catalogueEntry<StarWars>(),
        catalogueEntry<Moonlight>(),
        catalogueEntry<AngryMen12>(),
        catalogueEntry<Eskiya>(),
        catalogueEntry<TheGodfather>(),
        catalogueEntry<TheLordoftheRings>(),
        catalogueEntry<PulpFiction>(),
        catalogueEntry<TheGoodtheBadandtheUgly>(),
        catalogueEntry<TheMatrix>(),
        catalogueEntry<SevenSamurai>(),
        catalogueEntry<TheGreenMile>(),
        catalogueEntry<HababamSinifi>(),
        catalogueEntry<Interstellar>(),
        catalogueEntry<Leon>(),
        catalogueEntry<TheUsualSuspects>(),
        catalogueEntry<BacktotheFuture>(),
        catalogueEntry<TheTerminator>(),
        catalogueEntry<Casablanca>(),
        catalogueEntry<Alien>(),
        catalogueEntry<RaidersoftheLostArk>(),
        catalogueEntry<Braveheart>(),
        catalogueEntry<ASpaceOdyssey2001>(),
        catalogueEntry<EternalSunshineoftheSpotlessMind>(),
        catalogueEntry<AClockworkOrange>(),
        catalogueEntry<Metropolis1927>(),
        catalogueEntry<SenAydinlatirsinGeceyi>(),
        catalogueEntry<PansLabyrinth>(),
        catalogueEntry<VforVendetta>(),
        catalogueEntry<JurassicPark>(),
        catalogueEntry<BladeRunner>(),
        catalogueEntry<TheTrumanShow>(),
        catalogueEntry<KillBill>(),
        catalogueEntry<TheBigLebowski>(),
        catalogueEntry<TheGrandBudapestHotel>(),
        catalogueEntry<Tron>(),
    };
    return entries;
}

}  // namespace quorin
