// The value lists of the rulers and the texts of their ticks.
//
// Entries are single precision: entry k is step * k rounded, plus min
// rounded again (two roundings, never fused), then, unless a list keeps its
// computed values, printed with the ruler's printf format and parsed back,
// so that each entry is the float nearest to its printed text. Texts and
// parses use the C locale whatever the process locale is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorin {

enum class ValueRule {
    fromMinimum,             // k = 0 ... n: min ... min + n*step; n + 1 entries
    aboveMinimum,            // k = 1 ... n + 1: one step past the range; n + 1 entries
    aboveMinimumWithinRange  // k = 1 ... n; n entries
};

struct ValueList {
    int stepNum = 0;
    std::vector<float> values;
};

// The whole part of (max - min) / step in single precision, toward zero;
// none when the range gives no count that a list can hold (a step that is
// not positive, ends that are not finite, max < min, or more than ten
// million entries).
std::optional<int> wholeSteps(float min, float max, float step);

// The list of `rule` over (min, max, step). With no format the computed
// values are kept. A range without a sound count gives an empty list.
ValueList fillValues(float min, float max, float step, ValueRule rule, const std::optional<std::string>& format);

// `value` printed with a printf format holding one float conversion ("%.3f").
std::string formatValue(const char* format, float value);
// The float nearest to `value` printed with `format`.
float roundThroughFormat(const char* format, float value);
// The shortest fixed-point text that reads back as the same float, with at
// least one digit after the point: -8 gives "-8.0", 0.05 gives "0.05".
std::string shortestText(float value);

}  // namespace quorin
