/*
 * Turns dates, positions and orientations into property dictionary entries and reads positions and
 * orientations back. Signed coordinates are split into a magnitude and a reference on writing and
 * joined again on reading, while orientation may sit in two places that are written together.
 * Reading goes through one number conversion that tolerates missing values, and no state is kept
 * between calls.
 */
#include "platform/imageio/metadata.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace imageio {

using foundation::PlistDict;
using foundation::PlistValue;

std::optional<double> numberValue(const PlistValue* value) {
    if (!value) return std::nullopt;
    if (auto i = value->get<std::int64_t>()) return static_cast<double>(*i);
    if (auto d = value->get<double>()) return *d;
    // A boolean counts as 1 or 0; a value of another kind, such as a string, gives none.
    if (auto b = value->get<bool>()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::string exifDateText(double secondsSince1970) {
    // Floor goes to the earlier second before 1970 too: -0.5 becomes -1, where a bare cast would
    // give 0.
    std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &utc);
    return text;
}

PlistDict makeGPSDictionary(double latitude, double longitude, double altitude, double date) {
    PlistDict gps;
    // The sign moves into the reference: -33.5 is stored as 33.5 with "S", and zero takes "N".
    gps[property::gps_key::latitude] = std::fabs(latitude);
    gps[property::gps_key::latitudeRef] = std::string(latitude < 0 ? "S" : "N");
    gps[property::gps_key::longitude] = std::fabs(longitude);
    gps[property::gps_key::longitudeRef] = std::string(longitude < 0 ? "W" : "E");
    gps[property::gps_key::altitude] = std::fabs(altitude);
    gps[property::gps_key::altitudeRef] = std::int64_t{altitude < 0 ? 1 : 0};
    std::time_t seconds = static_cast<std::time_t>(std::floor(date));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    // The fraction dropped by the floor is added back to the seconds: a date of 3.25 gives
    // "00:00:03.25".
    std::snprintf(text, sizeof text, "%02d:%02d:%05.2f", utc.tm_hour, utc.tm_min, utc.tm_sec + (date - std::floor(date)));
    gps[property::gps_key::timeStamp] = std::string(text);
    // tm_year counts from 1900 and tm_mon from 0.
    std::snprintf(text, sizeof text, "%04d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    gps[property::gps_key::dateStamp] = std::string(text);
    return gps;
}

std::optional<GeoPosition> positionFromGPSDictionary(const PlistDict& gps) {
    auto find = [&](const char* key) -> const PlistValue* {
        auto it = gps.find(key);
        return it == gps.end() ? nullptr : &it->second;
    };
    auto lat = numberValue(find(property::gps_key::latitude));
    auto lon = numberValue(find(property::gps_key::longitude));
    if (!lat || !lon) return std::nullopt;
    auto ref = [&](const char* key) {
        const PlistValue* v = find(key);
        const std::string* s = v ? v->get<std::string>() : nullptr;
        // Only the first character counts. A missing, empty or non-string reference gives a space,
        // which leaves the coordinate's sign unchanged.
        return s && !s->empty() ? (*s)[0] : ' ';
    };
    GeoPosition position{ref(property::gps_key::latitudeRef) == 'S' ? -*lat : *lat,
                         ref(property::gps_key::longitudeRef) == 'W' ? -*lon : *lon, std::nullopt};
    if (auto alt = numberValue(find(property::gps_key::altitude))) {
        auto below = numberValue(find(property::gps_key::altitudeRef));
        // A missing reference counts as above sea level; 12 with reference 1 reads as -12.
        position.altitude = below && *below == 1 ? -*alt : *alt;
    }
    return position;
}

std::optional<Orientation> orientationInProperties(const PlistDict& properties) {
    auto it = properties.find(property::orientation);
    // A top-level entry decides alone: if it is not a number or is out of range, the result is
    // none and {TIFF} is not consulted.
    if (it != properties.end()) {
        if (auto n = numberValue(&it->second)) return orientationFromEXIF(static_cast<long>(*n));
        return std::nullopt;
    }
    auto tiff = properties.find(property::tiff);
    if (tiff == properties.end()) return std::nullopt;
    if (auto n = numberValue(tiff->second.find(property::orientation))) return orientationFromEXIF(static_cast<long>(*n));
    return std::nullopt;
}

PlistDict withOrientation(PlistDict properties, Orientation orientation) {
    properties[property::orientation] = std::int64_t{exifValue(orientation)};
    auto tiff = properties.find(property::tiff);
    // An existing {TIFF} dictionary is updated too, so the two places cannot disagree; an entry of
    // another kind stays as it is.
    if (tiff != properties.end())
        if (auto* dict = std::get_if<PlistDict>(&tiff->second.value))
            (*dict)[property::orientation] = std::int64_t{exifValue(orientation)};
    return properties;
}

}  // namespace imageio
