// The host without a display: launching has built the window; running plays
// the script on the manual clock the program installed before launching,
// then ends the application.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/ui/application.h"
#include "platform/window/script.h"

namespace window {

class HeadlessHost final : public ui::ApplicationHost {
public:
    // `scale` 0: the main screen's.
    HeadlessHost(dispatch::ManualClock& clock, std::vector<ScriptStep> steps, std::filesystem::path screenshots,
                 double scale = 0);

    // 0 when the whole script was played, 1 when a step failed (printed).
    int run(ui::Application& application) override;

    // What plays without a script: a second for start-up to settle, then a
    // screenshot of the root screen ("root.png").
    static std::vector<ScriptStep> rootScreenshotSteps();

private:
    dispatch::ManualClock& clock_;
    std::vector<ScriptStep> steps_;
    std::filesystem::path screenshots_;
    double scale_;
};

}  // namespace window
