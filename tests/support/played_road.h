// The main road played headless once for the road tests of a suite run:
// the suite's `road_play` step (tests/app/road/play_road.cmake) plays it
// into the folder QUORIN_ROAD_FOLDER names and keeps it there; a road test
// run on its own plays it into a folder of its own, the same way. The
// folder holds the data folder (data/), the screenshots (road/), the
// program's output (road.txt) and its exit status (road.status).
//
// Road tests run side by side on the one folder: they read it and never
// write into it. A test that plays on from the road's end (a second launch,
// the heavy part) plays on a copy (copyInto).
#pragma once

#include <filesystem>
#include <optional>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class PlayedRoad {
public:
    // The suite's road, or `script` played by `program` when there is none.
    PlayedRoad(const std::filesystem::path& program, const std::filesystem::path& script);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path data() const { return folder_ / "data"; }
    const ProgramRun& run() const { return run_; }
    // True when the suite's step played it, false when this test did.
    bool shared() const { return !own_; }

    // The road's data folder copied to `to`/data, for a run that goes on
    // from where the road ended.
    void copyInto(const std::filesystem::path& to) const;

private:
    std::optional<TempFolder> own_;
    std::filesystem::path folder_;
    ProgramRun run_;
};

}  // namespace testsupport
