/*
 * Carries metadata between property dictionaries and the EXIF data of image files, using exiv2. On
 * the way out, applyProperties turns each value into exiv2's text form and completeRequiredTags
 * fills gaps, after which the result is either encoded as a bare block or written into an encoded
 * file. On the way in, propertiesFromExif sorts tags into TIFF, EXIF and GPS dictionaries, with
 * HEIF taking its block and its orientation by a separate route. The public functions set up exiv2
 * first and turn its exceptions into empty results.
 */
#include "platform/imageio/exif_bridge.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <set>
#include <string>

#include "platform/imageio/codecs.h"
#include "platform/imageio/heif_boxes.h"
#include "platform/imageio/metadata.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace imageio {

using foundation::Data;
using foundation::PlistArray;
using foundation::PlistDict;
using foundation::PlistValue;

namespace {

// Global exiv2 setup that must happen before parsing and must not race, hence the once flag. Every
// entry point calls it. Enabling BMFF lets exiv2 open that family of containers, and muting the
// log keeps its warnings off stderr.
void initialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

// ---- properties -> EXIF --------------------------------------------------

double rationalValue(const Exiv2::Exifdatum& d, long i) {
    // A zero denominator reads as 0 rather than dividing by it.
    Exiv2::Rational r = d.toRational(i);
    return r.second == 0 ? 0.0 : static_cast<double>(r.first) / r.second;
}


// The sign sits in the numerator; the denominator is positive.
struct Rational {
    std::int64_t numerator, denominator;
};

// Zero, NaN and infinities all become 0/1. Other values try the 1/n form first and then a fixed
// denominator reduced by the common divisor: 0.008 gives 1/125, while 2.8 gives 2800000/1000000,
// reduced to 14/5.
Rational toRational(double v) {
    if (v == 0 || !std::isfinite(v)) return {0, 1};
    double a = std::fabs(v);
    std::int64_t sign = v < 0 ? -1 : 1;
    if (a < 1) {
        // Exposure times and the like: 1/n when that is what the value is.
        double inverse = 1 / a;
        double whole = std::round(inverse);
        // The tolerance is relative, so a decimal such as 0.008333333 still becomes 1/120. The
        // limit of 4e9 keeps n within an unsigned 32-bit field, which is what an EXIF rational
        // has.
        if (whole <= 4e9 && std::fabs(inverse - whole) <= 1e-6 * inverse)
            return {sign, static_cast<std::int64_t>(whole)};
    }
    // The denominator shrinks as the value grows, so that below 2e6 the numerator is at most 2e9
    // and fits 32 bits.
    std::int64_t denominator = a < 2000 ? 1000000 : a < 2e6 ? 1000 : 1;
    std::int64_t numerator = std::llround(a * static_cast<double>(denominator));
    // A value too small for the denominator rounds to a numerator of 0, and the division then
    // makes it 0/1.
    std::int64_t g = std::gcd(numerator, denominator);
    if (g > 1) numerator /= g, denominator /= g;
    return {sign * numerator, denominator};
}

// Counts the TIFF floating types as well, so a caller that needs a fraction must rule those two
// out, as appendText does.
bool isRationalType(Exiv2::TypeId type) {
    return type == Exiv2::unsignedRational || type == Exiv2::signedRational || type == Exiv2::tiffFloat ||
           type == Exiv2::tiffDouble;
}

// One value as exiv2's text form for the tag's type.
void appendText(const PlistValue& value, Exiv2::TypeId type, std::string& out) {
    // Exiv2 separates the components of a value by spaces, so nothing may add a second separator
    // or a leading one.
    auto add = [&](const std::string& s) {
        if (!out.empty()) out += ' ';
        out += s;
    };
    if (auto s = value.get<std::string>()) {
        add(*s);
    } else if (auto array = value.get<PlistArray>()) {
        // Recursion over the same output flattens nested arrays into one list of components.
        for (const auto& item : *array) appendText(item, type, out);
    } else if (auto bytes = value.get<Data>()) {
        // Bytes are written as decimal numbers, so 0x30 0x32 becomes "48 50".
        for (auto b : *bytes) add(std::to_string(b));
    } else if (auto n = numberValue(&value)) {
        if (isRationalType(type) && type != Exiv2::tiffFloat && type != Exiv2::tiffDouble) {
            Rational r = toRational(*n);
            add(std::to_string(r.numerator) + "/" + std::to_string(r.denominator));
        } else if (isRationalType(type)) {
            char text[40];
            // Seventeen significant digits are enough to restore any double exactly.
            std::snprintf(text, sizeof text, "%.17g", *n);
            add(text);
        } else {
            add(std::to_string(std::llround(*n)));
        }
    }
}

// Parses the text for the tag's default type into a separate value and stores it only on success.
// Looking up exif[key] creates the entry, so doing that before the parse would leave an empty tag
// behind on failure.
void setTag(Exiv2::ExifData& exif, const std::string& key, const PlistValue& value) {
    try {
        Exiv2::ExifKey exifKey(key);
        Exiv2::TypeId type = exifKey.defaultTypeId();
        std::string text;
        appendText(value, type, text);
        if (text.empty()) return;
        Exiv2::Value::AutoPtr v = Exiv2::Value::create(type);
        if (v->read(text) != 0) return;
        // setValue stores a clone, so v keeps ownership of its own object.
        exif[key].setValue(v.get());
    } catch (const std::exception&) {
        // A name exiv2 does not know is passed over.
    }
}

std::string degreesText(double degrees) {
    double a = std::fabs(degrees);
    double whole = std::floor(a);
    double minutes = std::floor((a - whole) * 60);
    double seconds = ((a - whole) * 60 - minutes) * 60;
    return std::to_string(static_cast<long long>(whole)) + "/1 " + std::to_string(static_cast<long long>(minutes)) +
           "/1 " + std::to_string(std::llround(seconds * 10000)) + "/10000";
}

void setGPS(Exiv2::ExifData& exif, const PlistDict& gps) {
    if (gps.empty()) return;
    // Written ahead of the loop so that a VersionID among the properties replaces it.
    exif["Exif.GPSInfo.GPSVersionID"].setValue("2 2 0 0");
    for (const auto& [key, value] : gps) {
        std::string exifKey = "Exif.GPSInfo.GPS" + key;
        bool isCoordinate = key == "Latitude" || key == "Longitude" || key == "DestLatitude" || key == "DestLongitude";
        if (isCoordinate) {
            if (auto n = numberValue(&value)) exif[exifKey].setValue(degreesText(*n));
        } else if (key == "TimeStamp") {
            const std::string* s = value.get<std::string>();
            int h = 0, m = 0;
            double sec = 0;
            // All three fields must parse or the tag is left out. "12:34:56.5" becomes "12/1 34/1
            // 56500/1000".
            if (s && std::sscanf(s->c_str(), "%d:%d:%lf", &h, &m, &sec) == 3)
                exif[exifKey].setValue(std::to_string(h) + "/1 " + std::to_string(m) + "/1 " +
                                       std::to_string(std::llround(sec * 1000)) + "/1000");
        } else {
            setTag(exif, exifKey, value);
        }
    }
}

void applyProperties(const PlistDict& properties, Exiv2::ExifData& exif) {
    auto dict = [&](const char* key) -> const PlistDict* {
        auto it = properties.find(key);
        return it == properties.end() ? nullptr : it->second.get<PlistDict>();
    };
    if (const PlistDict* tiff = dict(property::tiff))
        for (const auto& [key, value] : *tiff) setTag(exif, "Exif.Image." + key, value);
    if (const PlistDict* e = dict(property::exif))
        for (const auto& [key, value] : *e) setTag(exif, "Exif.Photo." + key, value);
    if (const PlistDict* gps = dict(property::gps)) setGPS(exif, *gps);
    // Comes after the TIFF dictionary, so the orientation found for the properties as a whole has
    // the last word over a tag copied from there.
    if (auto orientation = orientationInProperties(properties))
        exif["Exif.Image.Orientation"].setValue(std::to_string(exifValue(*orientation)));
    // A phone's lens has one aperture, so it is the widest one too: raw
    // readers show the lens from MaxApertureValue (an APEX value), f/0.0
    // without it.
    const Exiv2::ExifKey maxAperture("Exif.Photo.MaxApertureValue");
    auto fNumber = exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"));
    if (fNumber != exif.end() && exif.findKey(maxAperture) == exif.end()) {
        const double f = rationalValue(*fNumber, 0);
        // APEX aperture is twice the base-2 logarithm of the f-number, so f/2 gives 2. The check
        // for at least 1 keeps the result from going negative, which the unsigned tag can't hold,
        // and also rejects the 0 that stands for a zero denominator.
        if (f >= 1) setTag(exif, maxAperture.key(), PlistValue(2 * std::log2(f)));
    }
}

// The tags a validator expects of an EXIF block, where the properties left
// them out: versions, colour space and resolution for every picture; the
// order and siting of the colour components for YCbCr pictures (JPEG,
// HEIF), a tag TIFF does not allow; in TIFF, how a GPS position was found.
// Raw files are left as made.
void completeRequiredTags(Exiv2::ExifData& exif, ImageFormat format) {
    // An empty block stays empty: defaults alone would otherwise give metadata to a picture that
    // had none.
    if (exif.empty() || format == ImageFormat::dng || format == ImageFormat::png) return;
    // Fills only tags that are absent, so values from the properties or already in the file are
    // kept.
    auto setDefault = [&](const char* key, const char* text) {
        if (exif.findKey(Exiv2::ExifKey(key)) != exif.end()) return;
        Exiv2::Value::AutoPtr v = Exiv2::Value::create(Exiv2::ExifKey(key).defaultTypeId());
        if (v->read(text) == 0) exif[key].setValue(v.get());
    };
    setDefault("Exif.Photo.ExifVersion", "48 50 51 50");      // "0232"
    setDefault("Exif.Photo.FlashpixVersion", "48 49 48 48");  // "0100"
    setDefault("Exif.Photo.ColorSpace", "1");                 // sRGB
    setDefault("Exif.Image.XResolution", "72/1");
    setDefault("Exif.Image.YResolution", "72/1");
    setDefault("Exif.Image.ResolutionUnit", "2");  // inches
    const bool ycbcr = format == ImageFormat::jpeg || format == ImageFormat::heif;
    if (ycbcr) {
        setDefault("Exif.Photo.ComponentsConfiguration", "1 2 3 0");
        setDefault("Exif.Image.YCbCrPositioning", "1");  // centred
    }
    const bool located = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) != exif.end();
    // The charset prefix is exiv2's syntax for naming the character code of a comment value; the
    // text proper is what follows it.
    if (format == ImageFormat::tiff && located) setDefault("Exif.GPSInfo.GPSProcessingMethod", "charset=Ascii GPS");
}

// ---- EXIF -> properties --------------------------------------------------

const std::set<std::string> kTIFFTags = {"Make",      "Model",       "Software",     "DateTime",
                                         "Artist",    "Copyright",   "HostComputer", "ImageDescription",
                                         "XResolution", "YResolution", "ResolutionUnit", "Orientation"};

// Tags that may hold several values read as arrays even when they hold one.
const std::set<std::string> kListTags = {"ISOSpeedRatings", "LensSpecification", "SubjectArea", "SubjectLocation",
                                         "ComponentsConfiguration", "VersionID"};

// Turns one tag into a property value, choosing by its stored type. Types without a case give
// none, and the callers then leave the tag out.
std::optional<PlistValue> convert(const Exiv2::Exifdatum& d) {
    long count = d.count();
    // The tag name still has its GPS prefix here, so the version tag is matched by its full name.
    bool list = kListTags.count(d.tagName()) > 0 || d.tagName() == "GPSVersionID";
    switch (d.typeId()) {
    case Exiv2::asciiString: {
        // Stored strings may be padded, so trailing NULs and spaces are trimmed.
        std::string s = d.toString();
        while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
        return PlistValue(s);
    }
    case Exiv2::comment: {
        // comment() gives the text without the charset prefix that toString() would include.
        auto* c = dynamic_cast<const Exiv2::CommentValue*>(&d.value());
        return PlistValue(c ? c->comment() : d.toString());
    }
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble: {
        auto one = [&](long i) {
            return d.typeId() == Exiv2::tiffFloat || d.typeId() == Exiv2::tiffDouble ? double(d.toFloat(i))
                                                                                     : rationalValue(d, i);
        };
        // A single value becomes a plain number unless the tag is a list tag, which keeps an array
        // of one so that readers see the same shape whatever the count.
        if (count == 1 && !list) return PlistValue(one(0));
        PlistArray a;
        for (long i = 0; i < count; ++i) a.emplace_back(one(i));
        return PlistValue(a);
    }
    case Exiv2::undefined:
        // Longer undefined data is taken as opaque and left out; up to 16 bytes it falls through
        // and reads as numbers.
        if (count > 16) return std::nullopt;
        [[fallthrough]];
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong: {
        // Undefined data is excluded here so that even one byte of it comes back as an array.
        if (count == 1 && !list && d.typeId() != Exiv2::undefined) return PlistValue(std::int64_t{d.toLong(0)});
        PlistArray a;
        for (long i = 0; i < count; ++i) a.emplace_back(std::int64_t{d.toLong(i)});
        return PlistValue(a);
    }
    default: return std::nullopt;
    }
}

void readGPS(const Exiv2::Exifdatum& d, PlistDict& gps) {
    std::string tag = d.tagName();
    // Strips the prefix that setGPS adds, so keys match in both directions.
    std::string key = tag.rfind("GPS", 0) == 0 ? tag.substr(3) : tag;
    if ((key == "Latitude" || key == "Longitude" || key == "DestLatitude" || key == "DestLongitude") &&
        d.count() == 3) {
        // Undoes degreesText: 48, 51 and 30.24 give 48 + 0.85 + 0.0084 = 48.8584. The result
        // carries no sign; the hemisphere stays in its own reference key.
        gps[key] = rationalValue(d, 0) + rationalValue(d, 1) / 60 + rationalValue(d, 2) / 3600;
    } else if (key == "TimeStamp" && d.count() == 3) {
        char text[32];
        // Seconds are padded to two digits and two decimals, as in "12:34:56.50", a form that
        // setGPS can parse again.
        std::snprintf(text, sizeof text, "%02d:%02d:%05.2f", static_cast<int>(rationalValue(d, 0)),
                      static_cast<int>(rationalValue(d, 1)), rationalValue(d, 2));
        gps[key] = std::string(text);
    } else if (auto v = convert(d)) {
        gps[key] = *v;
    }
}

PlistDict propertiesFromExif(const Exiv2::ExifData& exif) {
    PlistDict properties, tiff, photo, gps;
    for (const auto& d : exif) {
        std::string group = d.groupName(), tag = d.tagName();
        if (group == "Image") {
            // The Image group also holds tags that describe how the file stores its pixels, so
            // only the listed ones pass.
            if (!kTIFFTags.count(tag)) continue;
            if (auto v = convert(d)) {
                tiff[tag] = *v;
                // Orientation is repeated at the top level, beside the group dictionaries.
                if (tag == "Orientation") properties[property::orientation] = *v;
            }
        } else if (group == "Photo") {
            if (tag == "MakerNote" || tag == "InteroperabilityTag") continue;
            if (auto v = convert(d)) photo[tag] = *v;
        } else if (group == "GPSInfo") {
            readGPS(d, gps);
        }
    }
    // A group without tags gets no key, so an empty result means that nothing was read.
    if (!tiff.empty()) properties[property::tiff] = tiff;
    if (!photo.empty()) properties[property::exif] = photo;
    if (!gps.empty()) properties[property::gps] = gps;
    return properties;
}

}  // namespace

namespace detail {

// Builds a block from the properties alone. Empty data means either that there was nothing to
// write or that exiv2 failed; the caller can't tell which.
Data exifBlock(const PlistDict& properties, ImageFormat format) {
    initialiseExiv2();
    try {
        Exiv2::ExifData exif;
        applyProperties(properties, exif);
        completeRequiredTags(exif, format);
        if (exif.empty()) return {};
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return Data(blob.begin(), blob.end());
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Data> writeMetadataIntoFile(const Data& encoded, const PlistDict& properties) {
    initialiseExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        // Applied over the metadata already in the file, so tags that the properties don't mention
        // survive.
        applyProperties(properties, image->exifData());
        // Completion depends on the format, so a file whose format isn't recognised gets only the
        // given properties.
        if (auto format = sniffImageFormat(encoded)) completeRequiredTags(image->exifData(), *format);
        image->writeMetadata();
        // The rewritten file lives in exiv2's own memory stream, which is read back from the start
        // after writeMetadata has finished with it.
        Exiv2::BasicIo& io = image->io();
        io.open();
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
        io.close();
        if (buffer.size_ <= 0) return std::nullopt;
        // Copies the bytes out, because the buffer frees its memory at the end of the block.
        return Data(buffer.pData_, buffer.pData_ + buffer.size_);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace detail

// Returns an empty dictionary both for a picture without metadata and for one that exiv2 can't
// read.
PlistDict readMetadata(const Data& encoded) {
    initialiseExiv2();
    try {
        if (sniffImageFormat(encoded) == ImageFormat::heif) {
            PlistDict properties;
            Data block = detail::heifExifBlock(encoded);
            if (!block.empty()) {
                Exiv2::ExifData exif;
                // Decodes the bare block directly, without opening the HEIF file through exiv2's
                // image classes.
                Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size()));
                properties = propertiesFromExif(exif);
            }
            // The transform properties are what HEIF readers turn the picture
            // by, with or without an EXIF tag.
            if (auto turned = detail::transformOrientation(encoded))
                properties = withOrientation(std::move(properties), *turned);
            return properties;
        }
        auto image = Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
        if (!image.get()) return {};
        image->readMetadata();
        return propertiesFromExif(image->exifData());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace imageio
