/*
 * Formats a moment as a short clock time with ICU, giving empty text for a date that is not
 * finite.
 */
#include "platform/foundation/short_time_text.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace foundation {

std::string shortTimeText(double date, const std::string& languageCode, const std::string& timeZone) {
    if (!std::isfinite(date)) return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale::createCanonical(languageCode.c_str())));
    if (!format) return {};
    // The format takes ownership of the zone, so it is not deleted here.
    if (!timeZone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    icu::UnicodeString text;
    // ICU counts in milliseconds: 1.5 seconds becomes 1500.
    format->format(static_cast<UDate>(date * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace foundation
