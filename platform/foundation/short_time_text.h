// The time of day as a language writes it in its short style, without the
// date: "13:46" in German, "1:46 PM" in English (English puts a narrow
// no-break space before the AM/PM mark). Formatting goes through ICU, so
// each language follows its own convention.
#pragma once

#include <string>

namespace foundation {

// `date`: seconds since 1970-01-01 UTC (the program clock's date).
// `languageCode`: a language or locale code ("de", "pt-BR"); an unknown one
// falls back to ICU's root convention. `timeZone`: an IANA name ("UTC",
// "Europe/Berlin"); empty means the system's zone. Empty text when ICU
// cannot format.
std::string shortTimeText(double date, const std::string& languageCode, const std::string& timeZone = {});

}  // namespace foundation
