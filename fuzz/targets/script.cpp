// The headless host's script files.
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/window/script.h"

QUORIN_FUZZ_TARGET(script) {
    auto steps = window::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!steps) return;
    for (const auto& step : *steps) {
        // A screenshot name becomes a file name: it must stay in its folder.
        if (step.kind == window::ScriptStep::Kind::screenshot && !window::isScreenshotName(step.name))
            quorin::fuzz::fail("a screenshot name that is not a plain file name was accepted");
        if (!std::isfinite(step.seconds) || step.seconds < 0 || step.seconds > 600)
            quorin::fuzz::fail("a step with a time outside 0...600 s was accepted");
    }
}
