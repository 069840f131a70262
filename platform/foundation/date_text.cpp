/*
 * Formats a time through an ICU formatter built afresh for each call, so calls share no state
 * here.
 */
#include "platform/foundation/date_text.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace foundation {

std::string dateText(double date, const std::string& pattern, const std::string& languageCode, const std::string& timeZone) {
    if (!std::isfinite(date)) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale::createCanonical(languageCode.c_str()),
                                 status);
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership of the zone, so nothing here deletes it.
    if (!timeZone.empty()) format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    icu::UnicodeString text;
    // ICU counts milliseconds: 1.5 seconds is passed as 1500.
    format.format(static_cast<UDate>(date * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace foundation
