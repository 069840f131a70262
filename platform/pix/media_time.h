// Media time values: a rational number of seconds (value / timescale) that
// keeps its timescale through arithmetic, plus invalid, infinite and
// indefinite times; and time ranges.
#pragma once

#include <cstdint>
#include <string>

namespace pix {

struct MediaTime {
    enum class Kind : std::uint8_t { invalid, numeric, positiveInfinity, negativeInfinity, indefinite };

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    Kind kind = Kind::invalid;

    static MediaTime make(std::int64_t value, std::int32_t timescale);
    // The nearest time at `preferredTimescale`.
    static MediaTime makeWithSeconds(double seconds, std::int32_t preferredTimescale);
    static MediaTime zero() { return make(0, 1); }
    static MediaTime invalid() { return MediaTime{}; }
    static MediaTime positiveInfinity() { return MediaTime{0, 0, Kind::positiveInfinity}; }
    static MediaTime indefinite() { return MediaTime{0, 0, Kind::indefinite}; }

    bool isValid() const { return kind != Kind::invalid; }
    bool isNumeric() const { return kind == Kind::numeric; }
    double seconds() const;
    // The same instant at another timescale (rounded to nearest).
    MediaTime convertScale(std::int32_t newTimescale) const;
    // "{1001/30000 = 0.033}", "INVALID", "+INFINITY", ...
    std::string text() const;
};

// Exact comparison of the rational values; invalid sorts first.
int compare(const MediaTime& a, const MediaTime& b);
inline bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
inline bool operator<(const MediaTime& a, const MediaTime& b) { return compare(a, b) < 0; }
inline bool operator<=(const MediaTime& a, const MediaTime& b) { return compare(a, b) <= 0; }
inline bool operator>(const MediaTime& a, const MediaTime& b) { return compare(a, b) > 0; }
inline bool operator>=(const MediaTime& a, const MediaTime& b) { return compare(a, b) >= 0; }
// Sums and differences at the larger timescale of the two (exact when one
// timescale divides the other, else rounded at the larger).
MediaTime operator+(const MediaTime& a, const MediaTime& b);
MediaTime operator-(const MediaTime& a, const MediaTime& b);
// Scales a time by multiplier / divisor, keeping its timescale.
MediaTime multiplyByRatio(const MediaTime& t, std::int64_t multiplier, std::int64_t divisor);
MediaTime multiply(const MediaTime& t, std::int64_t factor);

struct MediaTimeRange {
    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();
    MediaTime end() const { return start + duration; }
    bool contains(const MediaTime& t) const { return t >= start && t < end(); }
};

}  // namespace pix
