/*
 * Turns a range and a step into the float entries of a ruler, and floats into tick texts.
 * fillValues takes its count from wholeSteps, computes each entry and, given a format, prints and
 * parses it so that value and text agree.
 */
#include "pickers/ruler_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace quorin {

namespace {

constexpr int maximumEntries = 10'000'000;

// printf through the C locale, so that the decimal mark is always a point.
std::string printInCLocale(const char* format, double value) {
    // Made once and kept for the life of the process. uselocale switches only the calling thread,
    // and the old locale is put back before returning.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = cLocale ? uselocale(cLocale) : nullptr;
    char buffer[128];
    int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (previous) uselocale(previous);
    if (length < 0) return {};
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
}

}  // namespace

std::optional<int> wholeSteps(float min, float max, float step) {
    if (!std::isfinite(min) || !std::isfinite(max) || !(step > 0) || !std::isfinite(step) || max < min) return std::nullopt;
    float quotient = (max - min) / step;
    // Two finite ends can still overflow to infinity in the subtraction. The limit is tested
    // before the cast, so that n and n + 1 both fit an int.
    if (!std::isfinite(quotient) || quotient >= static_cast<float>(maximumEntries)) return std::nullopt;
    return static_cast<int>(quotient);
}

std::string formatValue(const char* format, float value) { return printInCLocale(format, value); }

float roundThroughFormat(const char* format, float value) {
    std::string text = printInCLocale(format, value);
    float parsed = value;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A text that from_chars cannot read, such as one with a leading plus sign or space, leaves
    // the value unrounded.
    return result.ec == std::errc() ? parsed : value;
}

std::string shortestText(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

ValueList fillValues(float min, float max, float step, ValueRule rule, const std::optional<std::string>& format) {
    ValueList list;
    auto n = wholeSteps(min, max, step);
    if (!n) return list;
    // For min 0, max 1, step 0.25, n is 4: fromMinimum gives 0 ... 1 (5 entries), aboveMinimum
    // 0.25 ... 1.25 (5), aboveMinimumWithinRange 0.25 ... 1 (4). stepNum equals the entry count in
    // each case.
    int first = rule == ValueRule::fromMinimum ? 0 : 1;
    int last = rule == ValueRule::aboveMinimumWithinRange ? *n : *n + (rule == ValueRule::aboveMinimum ? 1 : 0);
    list.stepNum = rule == ValueRule::aboveMinimumWithinRange ? *n : *n + 1;
    if (last >= first) list.values.reserve(static_cast<std::size_t>(last - first + 1));
    for (int k = first; k <= last; ++k) {
        float scaled = step * static_cast<float>(k);
        float entry = scaled + min;
        list.values.push_back(format ? roundThroughFormat(format->c_str(), entry) : entry);
    }
    return list;
}

}  // namespace quorin
