// A date written with a pattern ("dd MMM yy, hh:mm a") in a language's
// words (month names, AM/PM marks), through ICU like shortTimeText.
#pragma once

#include <string>

namespace foundation {

// `date`: seconds since 1970-01-01 UTC. `pattern`: ICU/Unicode date
// symbols ("yy" the calendar year, "YY" the week-based one). `languageCode`
// and `timeZone` as for shortTimeText (empty zone: the system's). Empty
// text for a date that is not finite or a pattern ICU refuses.
std::string dateText(double date, const std::string& pattern, const std::string& languageCode,
                     const std::string& timeZone = {});

}  // namespace foundation
