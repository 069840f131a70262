#include "platform/window/script_player.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "platform/watch/watch_session.h"
#include "platform/window/pointer_input.h"

namespace window {

namespace {
constexpr double dragStepsPerSecond = 60;
// A step's untimed work finishes before the clock moves on or a picture is
// taken, however long this machine takes for it: a script writes the same
// files on every run. The limit only ends a wait on work that never ends;
// a loaded machine (ten seconds left a panorama frame unstitched on one) or
// the sanitizers' checks make a step's work many times longer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double settleSeconds = 600;
#else
constexpr double settleSeconds = 300;
#endif
// How far the clock moves between looks for a control a `waitfor` awaits.
constexpr double waitForStep = 0.1;

// Seconds to a tenth: "2.5".
std::string tenths(double seconds) {
    long t = std::lround(seconds * 10);
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// "X Y WIDTH HEIGHT" in whole points.
std::string describe(const ui::Rect& r) {
    auto n = [](double v) { return std::to_string(std::lround(v)); };
    return n(r.x()) + " " + n(r.y()) + " " + n(r.width()) + " " + n(r.height());
}
}

ScriptPlayer::ScriptPlayer(dispatch::ManualClock& clock, std::filesystem::path screenshots, double scale,
                           std::optional<ScriptStage> stage)
    : clock_(clock), screenshots_(std::move(screenshots)), scale_(scale), stage_(std::move(stage)) {}

foundation::Expected<std::vector<std::filesystem::path>, std::string> ScriptPlayer::play(
    const std::vector<ScriptStep>& steps) {
    std::vector<std::filesystem::path> written;
    PointerInput input([] { return ui::Application::shared().keyWindow(); });
    settle();
    for (const ScriptStep& step : steps) {
        auto fail = [&](const std::string& why) {
            return foundation::unexpected("line " + std::to_string(step.line) + ": " + why);
        };
        const char* const closed = "the window was closed";
        ui::Window* window = ui::Application::shared().keyWindow();
        switch (step.kind) {
            case ScriptStep::Kind::tap: {
                if (!window) return fail("no window to tap");
                ui::Point at = step.from;
                if (!step.name.empty()) {
                    window->layoutIfNeeded();
                    auto named = ui::reachableViewsNamed(*window, step.name);
                    if (named.empty()) return fail("no control named " + step.name + " can be tapped");
                    // Where the control stood, for whoever checks the screenshots.
                    ui::Rect frame = named.front().view->convertRect(named.front().view->bounds(), nullptr);
                    foundation::debug("Tap " + step.name + ": " + describe(frame));
                    at = named.front().centre;
                }
                input.press(at);
                input.release(at);
                break;
            }
            case ScriptStep::Kind::drag: {
                if (!window) return fail("no window to drag on");
                int moves = std::max(1, int(std::ceil(step.seconds * dragStepsPerSecond)));
                input.press(step.from);
                for (int i = 1; i <= moves; ++i) {
                    clock_.advance(step.seconds / moves);
                    double t = double(i) / moves;
                    input.move(step.from + (step.to - step.from) * t);
                    if (!show()) return fail(closed);
                }
                input.release(step.to);
                break;
            }
            case ScriptStep::Kind::wait:
                if (!advance(step.seconds)) return fail(closed);
                break;
            case ScriptStep::Kind::waitFor: {
                // The control may come with another window (a screen presented over
                // the key one): the key window is asked for afresh each look.
                int looks = int(std::ceil(step.seconds / waitForStep - 1e-9));
                for (int look = 0;; ++look) {
                    ui::Window* key = ui::Application::shared().keyWindow();
                    if (key) key->layoutIfNeeded();
                    if (key && !ui::reachableViewsNamed(*key, step.name).empty()) {
                        foundation::debug("Waited " + tenths(look * waitForStep) + " s for " + step.name);
                        break;
                    }
                    if (look >= looks)
                        return fail("no control named " + step.name + " could be tapped within " + tenths(step.seconds) +
                                    " s");
                    if (!advance(waitForStep)) return fail(closed);
                    settle();
                }
                break;
            }
            case ScriptStep::Kind::key: input.key(step.button); break;
            case ScriptStep::Kind::pinch:
                if (!window) return fail("no window to pinch on");
                input.pinch(step.from, step.scale);
                break;
            case ScriptStep::Kind::tilt:
                motion::SimulatedMotion::shared().setAcceleration({step.gravity[0], step.gravity[1], step.gravity[2]});
                break;
            case ScriptStep::Kind::turn: motion::SimulatedMotion::shared().setHeading(step.heading); break;
            case ScriptStep::Kind::thermal: ui::ProcessInfo::shared().setThermalState(step.thermal); break;
            case ScriptStep::Kind::watch: {
                foundation::PlistValue value;
                std::visit([&](auto v) { value = foundation::PlistValue(v); }, step.watchValue);
                // The phone may leave the reply handler uncalled; nothing waits for it.
                watch::TestPeer::shared().sendMessage({{step.name, value}}, [](const watch::Message&) {});
                break;
            }
            case ScriptStep::Kind::screenshot: {
                if (!window) return fail("no window to take a screenshot of");
                window->layoutIfNeeded();
                imageio::Image picture = stage_ ? stage_->shownPicture() : ui::render(*window, scale_);
                if (!picture) return fail("cannot read what the window shows");
                auto png = imageio::pngData(picture);
                std::filesystem::path file = screenshots_ / (step.name + ".png");
                if (!png || !foundation::writeFileAtomically(file, *png)) return fail("cannot write " + file.string());
                foundation::info("Screenshot: " + file.string());
                written.push_back(file);
                break;
            }
        }
        settle();
        if (!show()) return fail(closed);
    }
    return written;
}

int ScriptPlayer::playThenTerminate(ui::Application& application, const std::vector<ScriptStep>& steps) {
    auto played = play(steps);
    application.terminate();
    clock_.drain();
    if (!played) {
        foundation::error("Script stopped: " + played.error());
        return 1;
    }
    return 0;
}

bool ScriptPlayer::advance(double seconds) {
    if (!stage_ || stage_->frameInterval <= 0) {
        clock_.advance(seconds);
        return true;
    }
    // Whole frames, the last one ending where a single move would have.
    double end = clock_.now() + seconds;
    int frames = std::max(1, int(std::ceil(seconds / stage_->frameInterval - 1e-9)));
    for (int i = 1; i <= frames; ++i) {
        clock_.advance(i < frames ? stage_->frameInterval : end - clock_.now());
        if (!show()) return false;
    }
    return true;
}

bool ScriptPlayer::show() { return !stage_ || !stage_->showFrame || stage_->showFrame(); }

void ScriptPlayer::settle() {
    // Due timed work can set off untimed work and the other way round (a
    // session starting on its queue schedules the first frame at "now"):
    // a few rounds cover the chains a step starts.
    for (int round = 0; round < 3; ++round) {
        clock_.drain();
        if (!dispatch::settle(settleSeconds))
            foundation::warning("Script: a step's work still ran after " + tenths(settleSeconds) + " s; going on");
    }
    clock_.drain();
}

}  // namespace window
