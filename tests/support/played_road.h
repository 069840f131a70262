// The main road played headless once for the road tests of a suite run:
// the suite's `road_play` step (tests/app/road/play_road.cmake) plays it
// into the folder QUORIN_ROAD_FOLDER names and keeps it there, and its
// `road_play_more` step plays the road's heavy part on from the road's end
// into that folder's more/; a road test run on its own plays them into
// folders of its own, the same way. A part's folder holds its data folder
// (data/), its screenshots (road/ or more/), the program's output at the
// debug level (road.txt), the console as a person reads it at the default
// level (road-console.txt) and the exit status (road.status).
//
// Road tests run side by side on the one folder: they read it and never
// write into it. A test that plays on from a part's end plays on a copy
// (copyInto).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class PlayedRoad {
public:
    // The suite's road, or `script` played by `program` when there is none.
    PlayedRoad(const std::filesystem::path& program, const std::filesystem::path& script);
    // The suite's heavy part, or `script` played by `program` on a copy of
    // `road`'s data folder when there is none.
    PlayedRoad(const std::filesystem::path& program, const std::filesystem::path& script, const PlayedRoad& road);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path data() const { return folder_ / "data"; }
    // The output at the debug level, and the exit status.
    const ProgramRun& run() const { return run_; }
    // What the console showed at the default level.
    std::string console() const;
    // True when the suite's step played it, false when this test did.
    bool shared() const { return !own_; }

    // The part's data folder copied to `to`/data, for a run that goes on
    // from where it ended.
    void copyInto(const std::filesystem::path& to) const;

private:
    void readOrPlay(const std::filesystem::path& program, const std::filesystem::path& script,
                    const PlayedRoad* road);

    std::string name_;
    std::optional<TempFolder> own_;
    std::filesystem::path folder_;
    ProgramRun run_;
};

}  // namespace testsupport
