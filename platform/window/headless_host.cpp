/*
 * Runs an application without a display by handing its script, clock and screenshot folder to a
 * ScriptPlayer, whose result becomes the exit value.
 */
#include "platform/window/headless_host.h"

#include "platform/ui/device.h"
#include "platform/window/script_player.h"

namespace window {

HeadlessHost::HeadlessHost(dispatch::ManualClock& clock, std::vector<ScriptStep> steps,
                           std::filesystem::path screenshots, double scale)
    : clock_(clock), steps_(std::move(steps)), screenshots_(std::move(screenshots)), scale_(scale) {}

std::vector<ScriptStep> HeadlessHost::rootScreenshotSteps() {
    ScriptStep settle;
    settle.kind = ScriptStep::Kind::wait;
    settle.seconds = 1;
    ScriptStep shot;
    shot.kind = ScriptStep::Kind::screenshot;
    shot.name = "root";
    return {settle, shot};
}

int HeadlessHost::run(ui::Application& application) {
    // Resolved when running, not at construction; zero or a negative scale takes the main
    // screen's.
    double scale = scale_ > 0 ? scale_ : ui::Screen::main().scale();
    return ScriptPlayer(clock_, screenshots_, scale).playThenTerminate(application, steps_);
}

}  // namespace window
