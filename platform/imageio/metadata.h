// Image properties: the metadata dictionary that travels with a picture.
//
// Top-level keys hold the orientation and the pixel size; the sub-dictionaries
// "{Exif}", "{TIFF}" and "{GPS}" hold EXIF tags by their tag names
// ("ExposureTime", "ISOSpeedRatings", "LensModel" in {Exif}; "Make", "Model",
// "Orientation" in {TIFF}; in {GPS} the names without their "GPS" prefix,
// with latitude and longitude as unsigned decimal degrees beside their
// "N"/"S" and "E"/"W" references and the time stamp as "HH:MM:SS.ss").
// Rational values read as doubles, counts as integers, several values as
// arrays. Other dictionaries (maker notes and the like) are passed over when
// a file is written. Reading and writing go through exiv2.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image_format.h"
#include "platform/imageio/orientation.h"

namespace imageio {

namespace property {
inline constexpr const char* exif = "{Exif}";
inline constexpr const char* tiff = "{TIFF}";
inline constexpr const char* gps = "{GPS}";
inline constexpr const char* orientation = "Orientation";
inline constexpr const char* pixelWidth = "PixelWidth";
inline constexpr const char* pixelHeight = "PixelHeight";
// Consumed by the encoder, never written: JPEG and HEIF quality in 0...1.
inline constexpr const char* lossyCompressionQuality = "LossyCompressionQuality";

namespace exif_key {
inline constexpr const char* exposureTime = "ExposureTime";
inline constexpr const char* isoSpeedRatings = "ISOSpeedRatings";
inline constexpr const char* fNumber = "FNumber";
inline constexpr const char* focalLength = "FocalLength";
inline constexpr const char* lensModel = "LensModel";
inline constexpr const char* lensMake = "LensMake";
inline constexpr const char* dateTimeOriginal = "DateTimeOriginal";
inline constexpr const char* subsecTimeOriginal = "SubSecTimeOriginal";
inline constexpr const char* exposureBiasValue = "ExposureBiasValue";
}  // namespace exif_key

namespace gps_key {
inline constexpr const char* latitude = "Latitude";
inline constexpr const char* latitudeRef = "LatitudeRef";
inline constexpr const char* longitude = "Longitude";
inline constexpr const char* longitudeRef = "LongitudeRef";
inline constexpr const char* altitude = "Altitude";
inline constexpr const char* altitudeRef = "AltitudeRef";
inline constexpr const char* timeStamp = "TimeStamp";
inline constexpr const char* dateStamp = "DateStamp";
}  // namespace gps_key
}  // namespace property

// "YYYY:MM:DD HH:MM:SS" of a moment (seconds since 1970), in UTC, as the
// date tags hold it.
std::string exifDateText(double secondsSince1970);

// The {GPS} dictionary of a position (signed degrees, metres above sea
// level) at a moment (seconds since 1970, UTC).
foundation::PlistDict makeGPSDictionary(double latitude, double longitude, double altitude, double date);

// Signed degrees back out of a {GPS} dictionary; none when incomplete.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
};
std::optional<GeoPosition> positionFromGPSDictionary(const foundation::PlistDict& gps);

// The orientation a properties dictionary asks for: the top-level value,
// else the {TIFF} one; none when absent or out of range.
std::optional<Orientation> orientationInProperties(const foundation::PlistDict& properties);
// A copy with the orientation set at the top level and in {TIFF} (when
// that dictionary exists).
foundation::PlistDict withOrientation(foundation::PlistDict properties, Orientation orientation);

// A number held as an integer or a double.
std::optional<double> numberValue(const foundation::PlistValue* value);

// Reads the metadata of an encoded file (any format of ImageFormat);
// an empty dictionary when it has none or cannot be parsed.
foundation::PlistDict readMetadata(const foundation::Data& encoded);

}  // namespace imageio
