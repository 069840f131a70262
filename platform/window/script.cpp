/*
 * Turns the text of a script into ScriptSteps, one for each line that holds a command. Each line
 * loses its comment, is split into words, has its arguments read as numbers where possible, and is
 * then checked by the branch for its command. The whole text is checked before any step is
 * returned, so a mistake on the last line yields an error and no steps. Nothing is played here,
 * and whether a named control exists is not known at this point.
 */
#include "platform/window/script.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>
#include <cmath>
#include <optional>

namespace window {

namespace {

// Bounds drag, wait and waitfor alike. The error texts below spell out this and the other limits
// by hand, so change them together.
constexpr double longestWait = 600;
constexpr double defaultDragSeconds = 0.3;
constexpr double defaultWaitForSeconds = 60;
constexpr double smallestPinch = 0.01;
constexpr double largestPinch = 100;
constexpr double largestGravity = 8;
constexpr double largestTurn = 45;  // degrees; the simulated camera follows turns this far

// The words are views into the script's text and hold only as long as it does, which is why steps
// copy names into strings. Counting '\r' as a blank lets files with Windows line ends read the
// same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // After trailing blanks i and j both stand at the end, and this test keeps an empty word
        // out.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a finite number: "3s", "+3", "inf" and "nan" all give nothing.
std::optional<double> number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Letters are compared by range, so the locale has no say in which names pass. Dots inside a name
// are allowed, as in "a.b".
bool isScreenshotName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// As the first character must be a letter, a coordinate such as "10" or "-5" can never be taken
// for a control's name.
bool isControlName(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || name.size() > 100 || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.';
    });
}

foundation::Expected<std::vector<ScriptStep>, std::string> parseScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    int lineNumber = 0;
    std::size_t start = 0;
    // `<=` lets the loop see the empty piece after a final newline, which is skipped like a blank
    // line. Setting start past the end then stops it. Empty text therefore gives an empty list,
    // not an error.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A "#" cuts the line even inside a word: "tap ok#2" becomes "tap ok". The line was
        // counted already, so blank and comment lines keep the numbers in messages in step with
        // the file.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;

        auto fail = [&](const std::string& message) {
            return foundation::unexpected("line " + std::to_string(lineNumber) + ": " + message);
        };
        // The numbers after the command, or none when one is not a number.
        std::vector<double> values;
        // values skips words that are not numbers, so its size alone can mislead: "tap 1 x 2"
        // leaves two values. Branches that take only numbers test this flag as well as the count.
        bool numeric = true;
        for (std::size_t i = 1; i < w.size(); ++i) {
            auto v = number(w[i]);
            if (!v) numeric = false;
            else values.push_back(*v);
        }

        // A fresh step for each line, so fields the command does not set keep their defaults. The
        // line number is part of the step and of its ==, so the same command on two lines compares
        // unequal.
        ScriptStep step;
        step.line = lineNumber;
        std::string_view command = w[0];
        // A name is tried first. "tap 5" is no name and falls to the next branch, which reports
        // both forms. A non-empty name is what tells the player to look for a control instead of
        // using `from`.
        if (command == "tap" && w.size() == 2 && isControlName(w[1])) {
            step.kind = ScriptStep::Kind::tap;
            step.name = std::string(w[1]);
        } else if (command == "tap") {
            if (!numeric || values.size() != 2) return fail("tap needs X Y or a control's NAME");
            step.kind = ScriptStep::Kind::tap;
            step.from = {values[0], values[1]};
        } else if (command == "drag") {
            if (!numeric || (values.size() != 4 && values.size() != 5)) return fail("drag needs X1 Y1 X2 Y2 [SECONDS]");
            step.kind = ScriptStep::Kind::drag;
            step.from = {values[0], values[1]};
            step.to = {values[2], values[3]};
            step.seconds = values.size() == 5 ? values[4] : defaultDragSeconds;
            // 0 is allowed here and for wait; negative times are not.
            if (step.seconds < 0 || step.seconds > longestWait) return fail("drag takes 0 to 600 seconds");
        } else if (command == "wait") {
            if (!numeric || values.size() != 1) return fail("wait needs SECONDS");
            step.kind = ScriptStep::Kind::wait;
            step.seconds = values[0];
            if (step.seconds < 0 || step.seconds > longestWait) return fail("wait takes 0 to 600 seconds");
        } else if (command == "waitfor") {
            // Without a third word the limit is the default. An unreadable third word leaves the
            // limit empty, so it is refused below rather than replaced by the default.
            std::optional<double> limit = w.size() == 3 ? number(w[2]) : std::optional<double>(defaultWaitForSeconds);
            // The count is tested first because w[1] does not exist for a bare "waitfor".
            if ((w.size() != 2 && w.size() != 3) || !isControlName(w[1]) || !limit)
                return fail("waitfor needs a control's NAME [SECONDS]");
            step.kind = ScriptStep::Kind::waitFor;
            step.name = std::string(w[1]);
            step.seconds = *limit;
            // Unlike wait, a limit of 0 is refused.
            if (step.seconds <= 0 || step.seconds > longestWait) return fail("waitfor waits more than 0 and at most 600 seconds");
        } else if (command == "key") {
            if (w.size() != 2) return fail("key needs volume-up or volume-down");
            step.kind = ScriptStep::Kind::key;
            if (w[1] == "volume-up") step.button = ui::HardwareButton::volumeUp;
            else if (w[1] == "volume-down") step.button = ui::HardwareButton::volumeDown;
            else return fail("unknown key " + std::string(w[1]));
        } else if (command == "pinch") {
            if (!numeric || values.size() != 3) return fail("pinch needs X Y SCALE");
            step.kind = ScriptStep::Kind::pinch;
            step.from = {values[0], values[1]};
            step.scale = values[2];
            // Below 1 the fingers close, above 1 they spread. The lower limit also rules out zero
            // and negative scales.
            if (step.scale < smallestPinch || step.scale > largestPinch) return fail("pinch scales 0.01 to 100 times");
        } else if (command == "tilt") {
            if (!numeric || values.size() != 3) return fail("tilt needs AX AY AZ");
            step.kind = ScriptStep::Kind::tilt;
            for (std::size_t i = 0; i < 3; ++i) {
                // Each axis is held to the limit separately, so "tilt 8 8 8" passes although the
                // whole vector is longer than 8.
                if (std::abs(values[i]) > largestGravity) return fail("tilt takes -8 to 8 g on each axis");
                step.gravity[i] = values[i];
            }
        } else if (command == "turn") {
            if (!numeric || values.size() != 1) return fail("turn needs DEGREES");
            if (std::abs(values[0]) > largestTurn) return fail("turn takes -45 to 45 degrees");
            step.kind = ScriptStep::Kind::turn;
            step.heading = values[0];
        } else if (command == "thermal") {
            using T = foundation::ThermalState;
            static constexpr std::pair<std::string_view, T> states[] = {
                {"nominal", T::nominal}, {"fair", T::fair}, {"serious", T::serious}, {"critical", T::critical}};
            if (w.size() != 2) return fail("thermal needs nominal, fair, serious or critical");
            // The match is exact, so "Fair" is unknown.
            auto found = std::find_if(std::begin(states), std::end(states), [&](const auto& s) { return s.first == w[1]; });
            if (found == std::end(states)) return fail("unknown thermal state " + std::string(w[1]));
            step.kind = ScriptStep::Kind::thermal;
            step.thermal = found->second;
        } else if (command == "watch") {
            if (w.size() != 3) return fail("watch needs KEY VALUE");
            step.kind = ScriptStep::Kind::watch;
            // The key may be any word; unlike names of controls and screenshots it is not checked.
            step.name = std::string(w[1]);
            std::int64_t integer = 0;
            auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), integer);
            // The order fixes the type sent: "3" is an integer, while "3.0" stops the integer
            // reading at the point and becomes a real. A whole number too large for 64 bits also
            // falls through to a real.
            if (w[2] == "true" || w[2] == "false") step.watchValue = w[2] == "true";
            else if (ec == std::errc() && end == w[2].data() + w[2].size()) step.watchValue = integer;
            else if (auto real = number(w[2])) step.watchValue = *real;
            else return fail("watch takes true, false or a number");
        } else if (command == "screenshot") {
            if (w.size() != 2 || !isScreenshotName(w[1]))
                return fail("screenshot needs a NAME of letters, digits, '-', '_' and '.'");
            step.kind = ScriptStep::Kind::screenshot;
            step.name = std::string(w[1]);
        } else {
            return fail("unknown step " + std::string(command));
        }
        // Reached only when the line passed its checks, as every failure above has returned.
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace window
