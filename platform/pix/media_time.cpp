/*
 * Does arithmetic on times held as an integer value over an integer timescale, so that sums and
 * comparisons don't pass through floating point. Sums and differences share one routine, which
 * brings both operands to a common timescale, and infinite, indefinite and invalid times are
 * settled by their kind alone.
 */
#include "platform/pix/media_time.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace pix {

MediaTime MediaTime::make(std::int64_t value, std::int32_t timescale) {
    // Numeric times made here have a positive timescale. The divisions in seconds() and
    // convertScale, and the cross-multiplication in compare, rely on it.
    if (timescale <= 0) return invalid();
    return MediaTime{value, timescale, Kind::numeric};
}

MediaTime MediaTime::makeWithSeconds(double seconds, std::int32_t preferredTimescale) {
    if (preferredTimescale <= 0 || std::isnan(seconds)) return invalid();
    // Infinities must be caught before llround, which has no defined result for them.
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : MediaTime{0, 0, Kind::negativeInfinity};
    return make(static_cast<std::int64_t>(std::llround(seconds * preferredTimescale)), preferredTimescale);
}

double MediaTime::seconds() const {
    switch (kind) {
    case Kind::numeric: return static_cast<double>(value) / timescale;
    case Kind::positiveInfinity: return INFINITY;
    case Kind::negativeInfinity: return -INFINITY;
    default: return NAN;
    }
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const {
    if (!isNumeric() || newTimescale <= 0) return *this;
    if (newTimescale == timescale) return *this;
    // A 64-bit value times a 32-bit timescale can pass 64 bits, hence the wider type.
    __int128 scaled = static_cast<__int128>(value) * newTimescale;
    __int128 half = timescale / 2;
    // Division truncates towards zero, so half the divisor is added with the sign of the value.
    // 1001/30000 at 600 gives (600600 + 15000) / 30000 = 20, and -1001 gives -20.
    __int128 q = scaled >= 0 ? (scaled + half) / timescale : (scaled - half) / timescale;
    return make(static_cast<std::int64_t>(q), newTimescale);
}

std::string MediaTime::text() const {
    switch (kind) {
    case Kind::invalid: return "INVALID";
    case Kind::positiveInfinity: return "+INFINITY";
    case Kind::negativeInfinity: return "-INFINITY";
    case Kind::indefinite: return "INDEFINITE";
    case Kind::numeric: break;
    }
    char text[96];
    std::snprintf(text, sizeof text, "{%lld/%d = %.3f}", static_cast<long long>(value), timescale, seconds());
    return text;
}

namespace {
int rank(const MediaTime& t) {
    switch (t.kind) {
    case MediaTime::Kind::invalid: return 0;
    case MediaTime::Kind::negativeInfinity: return 1;
    case MediaTime::Kind::numeric: return 2;
    case MediaTime::Kind::positiveInfinity: return 3;
    case MediaTime::Kind::indefinite: return 4;
    }
    return 0;
}

MediaTime negated(const MediaTime& t) {
    switch (t.kind) {
    case MediaTime::Kind::positiveInfinity: return MediaTime{0, 0, MediaTime::Kind::negativeInfinity};
    case MediaTime::Kind::negativeInfinity: return MediaTime::positiveInfinity();
    case MediaTime::Kind::numeric: return MediaTime::make(-t.value, t.timescale);
    default: return t;
    }
}

MediaTime combine(const MediaTime& a, const MediaTime& b0, int sign) {
    if (!a.isValid() || !b0.isValid()) return MediaTime::invalid();
    MediaTime b = sign > 0 ? b0 : negated(b0);
    if (a.isNumeric() && b.isNumeric()) {
        // 1/30 + 1/600 is added at 600: 20 + 1 = 21/600.
        std::int32_t scale = std::max(a.timescale, b.timescale);
        return MediaTime::make(a.convertScale(scale).value + b.convertScale(scale).value, scale);
    }
    if (a.kind == MediaTime::Kind::indefinite || b.kind == MediaTime::Kind::indefinite) return MediaTime::indefinite();
    // For a difference, b is already negated here, so +inf - +inf also ends as indefinite.
    if (!a.isNumeric() && !b.isNumeric() && a.kind != b.kind) return MediaTime::indefinite();  // +inf + -inf
    // What is left is one infinity with a number, or two equal infinities: the infinity is the
    // result.
    return a.isNumeric() ? b : a;
}
}  // namespace

int compare(const MediaTime& a, const MediaTime& b) {
    int ra = rank(a), rb = rank(b);
    // Only two numeric times (rank 2) need their values looked at. Other times of the same kind
    // count as equal, so invalid == invalid holds, unlike NaN.
    if (ra != rb || ra != 2) return ra < rb ? -1 : ra > rb ? 1 : 0;
    // Cross-multiplied to avoid rounding: 1/2 against 300/600 compares 600 with 600.
    __int128 l = static_cast<__int128>(a.value) * b.timescale;
    __int128 r = static_cast<__int128>(b.value) * a.timescale;
    return l < r ? -1 : l > r ? 1 : 0;
}

MediaTime operator+(const MediaTime& a, const MediaTime& b) { return combine(a, b, 1); }
MediaTime operator-(const MediaTime& a, const MediaTime& b) { return combine(a, b, -1); }

MediaTime multiplyByRatio(const MediaTime& t, std::int64_t multiplier, std::int64_t divisor) {
    if (!t.isNumeric()) return t;
    if (divisor == 0) return MediaTime::invalid();
    __int128 v = static_cast<__int128>(t.value) * multiplier;
    __int128 d = divisor;
    // The sign moves to the numerator, because the rounding below needs a positive divisor. 5/600
    // by 1 / -2 becomes -5 over 2, then (-5 - 1) / 2 = -3.
    if (d < 0) {
        v = -v;
        d = -d;
    }
    __int128 q = v >= 0 ? (v + d / 2) / d : (v - d / 2) / d;  // nearest, halves away from zero
    return MediaTime::make(static_cast<std::int64_t>(q), t.timescale);
}

MediaTime multiply(const MediaTime& t, std::int64_t factor) { return multiplyByRatio(t, factor, 1); }

}  // namespace pix
