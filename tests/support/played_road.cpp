/*
 * Supplies one part of the played road, either read from the suite's folder or played on the spot.
 * The constructors only choose the part's name and whether an earlier road comes before it, and
 * leave the rest to readOrPlay. That fills folder_ and run_ either way, so the accessors work the
 * same for both; only own_ tells which way was taken.
 */
#include "tests/support/played_road.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/data.h"

namespace testsupport {

namespace fs = std::filesystem;

PlayedRoad::PlayedRoad(const fs::path& program, const fs::path& script) : name_("road") {
    readOrPlay(program, script, nullptr);
}

PlayedRoad::PlayedRoad(const fs::path& program, const fs::path& script, const PlayedRoad& road) : name_("more") {
    readOrPlay(program, script, &road);
}

void PlayedRoad::readOrPlay(const fs::path& program, const fs::path& script, const PlayedRoad* road) {
    const char* shared = std::getenv("QUORIN_ROAD_FOLDER");
    if (shared && *shared) {
        // With QUORIN_ROAD_FOLDER set to /r, the first part reads /r/road.txt and the second reads
        // /r/more/more.txt.
        folder_ = road ? fs::path(shared) / name_ : fs::path(shared);
        auto output = foundation::readFile(folder_ / (name_ + ".txt"));
        auto status = foundation::readFile(folder_ / (name_ + ".status"));
        if (output) run_.output.assign(output->begin(), output->end());
        run_.status = status ? std::atoi(std::string(status->begin(), status->end()).c_str()) : -1;
        if (!output || !status)
            run_.output += "\n(the suite's road steps left no " + name_ + " in " + folder_.string() + ")";
        return;
    }
    own_.emplace();
    folder_ = own_->path();
    // The copy has to be in place before the launch, because the program is started on this same
    // data folder.
    if (road) road->copyInto(folder_);
    // The same launch as play_road.cmake's, with its limit.
    run_ = runProgram({program,
                       folder_,
                       data(),
                       {"--headless", "--script", script.string(), "--screenshots", name_, "--scale", "0.5",
                        "--log-file", name_ + "-console.txt"},
                       folder_ / (name_ + ".txt"),
                       kRoadPlayLimitSeconds,
                       {}});
}

std::string PlayedRoad::console() const {
    auto text = foundation::readFile(folder_ / (name_ + "-console.txt"));
    return text ? std::string(text->begin(), text->end()) : std::string();
}

// The folder `to` must exist already, as fs::copy creates only the last level, and a file already
// present under its data folder makes the copy throw.
void PlayedRoad::copyInto(const fs::path& to) const {
    fs::copy(data(), to / "data", fs::copy_options::recursive);
}

}  // namespace testsupport
