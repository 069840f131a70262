#include "tests/support/played_road.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/data.h"

namespace testsupport {

namespace fs = std::filesystem;

PlayedRoad::PlayedRoad(const fs::path& program, const fs::path& script) {
    const char* shared = std::getenv("QUORIN_ROAD_FOLDER");
    if (shared && *shared) {
        folder_ = shared;
        auto output = foundation::readFile(folder_ / "road.txt");
        auto status = foundation::readFile(folder_ / "road.status");
        if (output) run_.output.assign(output->begin(), output->end());
        run_.status = status ? std::atoi(std::string(status->begin(), status->end()).c_str()) : -1;
        if (!output || !status) run_.output += "\n(the suite's road_play step left no road in " + folder_.string() + ")";
        return;
    }
    own_.emplace();
    folder_ = own_->path();
    // The same launch as play_road.cmake's. The limit is generous: a loaded
    // machine runs the road several times slower than its two minutes of work.
    run_ = runProgram({program, folder_, data(),
                       {"--headless", "--script", script.string(), "--screenshots", "road", "--scale", "0.5"},
                       folder_ / "road.txt", 900, {}});
}

void PlayedRoad::copyInto(const fs::path& to) const {
    fs::copy(data(), to / "data", fs::copy_options::recursive);
}

}  // namespace testsupport
