// The film-title looks: one class per film, each its row of
// film_title_table.cpp (see Xpro2Filter in filters/looks for how a look is
// made). Casablanca and SevenSamurai dilate their live frames.
#pragma once

#include <memory>

#include "filters/looks/look_filter.h"
#include "filters/titles/film_title_table.h"

namespace quorin {

class DilationFilter;

// A look whose pixel-buffer render ends with a dilation: after its own pass
// it runs its output through a DilationFilter (prepared with the look's
// format and a pool of 2, set to a vertical second pass of radius 0 for
// every frame) and returns the dilated buffer, or nothing when the
// dilation fails. Its texture path is the plain look.
//
// The dilation filter is made on the first frame after a preparation and
// kept until the next preparation or reset, rather than made anew for
// every frame: its frame-sized pools alone would take longer to build than
// a frame period at 4K.
class DilatedLookFilter : public LookFilter {
public:
    ~DilatedLookFilter() override;
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void prepareTextures() override;
    void resetFilter() override;

    // The dilation filter while one is kept, for tests.
    const DilationFilter* dilation() const { return dilation_.get(); }

protected:
    explicit DilatedLookFilter(const LookDescription& row);

private:
    void prepareDilation();

    std::unique_ptr<DilationFilter> dilation_;
};

template <const LookDescription& Row>
class DilatedLook final : public DilatedLookFilter {
public:
    DilatedLook() : DilatedLookFilter(Row) {}
    static const LookDescription& row() { return Row; }
};

using StarWars = Look<film_titles::starWars>;
using Moonlight = Look<film_titles::moonlight>;
using AngryMen12 = Look<film_titles::angryMen12>;
using Eskiya = Look<film_titles::eskiya>;
using TheGodfather = Look<film_titles::theGodfather>;
using TheLordoftheRings = Look<film_titles::theLordoftheRings>;
using PulpFiction = Look<film_titles::pulpFiction>;
using TheGoodtheBadandtheUgly = Look<film_titles::theGoodtheBadandtheUgly>;
using TheMatrix = Look<film_titles::theMatrix>;
using SevenSamurai = DilatedLook<film_titles::sevenSamurai>;
using TheGreenMile = Look<film_titles::theGreenMile>;
using HababamSinifi = Look<film_titles::hababamSinifi>;
using Interstellar = Look<film_titles::interstellar>;
using Leon = Look<film_titles::leon>;
using TheUsualSuspects = Look<film_titles::theUsualSuspects>;
using BacktotheFuture = Look<film_titles::backtotheFuture>;
using TheTerminator = Look<film_titles::theTerminator>;
using Casablanca = DilatedLook<film_titles::casablanca>;
using Alien = Look<film_titles::alien>;
using RaidersoftheLostArk = Look<film_titles::raidersoftheLostArk>;
using Braveheart = Look<film_titles::braveheart>;
using ASpaceOdyssey2001 = Look<film_titles::aSpaceOdyssey2001>;
using EternalSunshineoftheSpotlessMind = Look<film_titles::eternalSunshineoftheSpotlessMind>;
using AClockworkOrange = Look<film_titles::aClockworkOrange>;
using Metropolis1927 = Look<film_titles::metropolis1927>;
using SenAydinlatirsinGeceyi = Look<film_titles::senAydinlatirsinGeceyi>;
using PansLabyrinth = Look<film_titles::pansLabyrinth>;
using VforVendetta = Look<film_titles::vforVendetta>;
using JurassicPark = Look<film_titles::jurassicPark>;
using BladeRunner = Look<film_titles::bladeRunner>;
using TheTrumanShow = Look<film_titles::theTrumanShow>;
using KillBill = Look<film_titles::killBill>;
using TheBigLebowski = Look<film_titles::theBigLebowski>;
using TheGrandBudapestHotel = Look<film_titles::theGrandBudapestHotel>;
using Tron = Look<film_titles::tron>;

}  // namespace quorin
