// Slow-motion saves a quit or a kill may cut short, written down before
// they run: the library's movie and, once known, the rate it is slowed by
// and the save's temporary files, one small record each among the
// unfinished work (app/core/unfinished_work.h), removed once the slowed
// copy is in the library or kept. The next launch offers each: "Save" opens
// the pager on the movie and saves its slowed copy again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/unfinished_work.h"
#include "app/core/unfinished_work_offers.h"

namespace quorin {

struct UnfinishedSlowMotionSave {
    std::filesystem::path file;  // its record
    std::string assetIdentifier;
    std::optional<double> rate;  // the slow-motion factor, once the clip was read
};

// The record of a save of `assetIdentifier` starting now; none when it cannot be written.
std::optional<std::filesystem::path> recordSlowMotionSave(const std::string& assetIdentifier);

// The save's record written again with what it knows now: the rate and the
// temporary files it writes (which the next launch removes).
void updateSlowMotionRecord(const std::filesystem::path& file, const std::string& assetIdentifier,
                            std::optional<double> rate, const std::vector<std::filesystem::path>& outputs);

// The records, oldest first; one that cannot be read is passed over with a
// line, and left for the launch to remove (the records' kind below).
std::vector<UnfinishedSlowMotionSave> unfinishedSlowMotionSaves();

// The records' kind, for the launch's tidying (app/core/unfinished_work.h):
// it takes what unfinishedSlowMotionSaves() lists, a save whose rate is not
// known yet too.
UnfinishedWorkKind unfinishedSlowMotionKind();

// What the launch offers, one offer a save, the oldest first. A record
// whose movie is no longer in the library is told in the console and dropped.
std::vector<UnfinishedWorkOffer> unfinishedSlowMotionOffers();

}  // namespace quorin
