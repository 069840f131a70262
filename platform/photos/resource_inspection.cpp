/*
 * Turns a resource file into one Content record, or into an invalidResource error when the file
 * does not read as the type it is given as. Still pictures go through the image source, whose
 * properties give the size, orientation, date and position; other types go through the movie
 * probe. The picture's date is worked out before its position, which falls back on it. The
 * property helpers answer none for a value that is missing or of the wrong kind, so a picture
 * without a date or position is still accepted, while one without a pixel size is not.
 */
#include "platform/photos/resource_inspection.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/imageio/image_source.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/movie_probe.h"

namespace photos::detail {

namespace {

PhotosError invalidResource(std::string message) { return {ErrorCode::invalidResource, std::move(message)}; }

// Null both when the key is missing and when its value is not a dictionary, so callers need one
// test. The pointer looks into the given properties and must not outlive them.
const foundation::PlistDict* dictionary(const foundation::PlistDict& properties, const char* key) {
    auto found = properties.find(key);
    return found == properties.end() ? nullptr : std::get_if<foundation::PlistDict>(&found->second.value);
}

// "YYYY:MM:DD HH:MM:SS" as the camera writes it, in UTC, with the fraction
// of the second the sub-second tag gives (pictures saved within one second
// keep their order).
std::optional<double> exifDate(const foundation::PlistDict& properties) {
    const auto* dict = dictionary(properties, imageio::property::exif);
    if (!dict) return std::nullopt;
    auto date = dict->find(imageio::property::exif_key::dateTimeOriginal);
    if (date == dict->end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&date->second.value);
    std::tm tm{};
    if (!text || !strptime(text->c_str(), "%Y:%m:%d %H:%M:%S", &tm)) return std::nullopt;
    // timegm reads the fields as UTC, so the result does not depend on the time zone of the
    // machine.
    double seconds = static_cast<double>(timegm(&tm));
    // The digits are a decimal fraction, not a count: "5" adds 0.5 and "050" adds 0.05. Text that
    // is empty, longer than nine characters or not all digits is passed over, and the whole second
    // stands.
    if (auto sub = dict->find(imageio::property::exif_key::subsecTimeOriginal); sub != dict->end())
        if (const auto* digits = std::get_if<std::string>(&sub->second.value);
            digits && !digits->empty() && digits->size() <= 9 &&
            std::all_of(digits->begin(), digits->end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            seconds += std::stod("0." + *digits);
    return seconds;
}

// The {GPS} position, with the moment its date and time stamps give (else
// when the picture was taken) and its stated error.
std::optional<Location> gpsLocation(const foundation::PlistDict& properties, std::optional<double> taken) {
    const auto* gps = dictionary(properties, imageio::property::gps);
    if (!gps) return std::nullopt;
    auto position = imageio::positionFromGPSDictionary(*gps);
    if (!position) return std::nullopt;
    // An altitude or date that is not known becomes 0, as does the accuracy until it is read
    // below, so 0 can also mean not stated.
    Location l{position->latitude, position->longitude, position->altitude.value_or(0), 0, taken.value_or(0)};
    if (auto error = gps->find("HPositioningError"); error != gps->end())
        l.horizontalAccuracy = imageio::numberValue(&error->second).value_or(0);
    auto day = gps->find(imageio::property::gps_key::dateStamp), time = gps->find(imageio::property::gps_key::timeStamp);
    const auto* dayText = day == gps->end() ? nullptr : std::get_if<std::string>(&day->second.value);
    const auto* timeText = time == gps->end() ? nullptr : std::get_if<std::string>(&time->second.value);
    std::tm tm{};
    // Both stamps are needed, since a time without its day gives no moment. strptime stops after
    // the seconds, so "12:30:15.00" still parses and loses its fraction. When parsing fails, the
    // moment set above stays.
    if (dayText && timeText && strptime((*dayText + " " + *timeText).c_str(), "%Y:%m:%d %H:%M:%S", &tm))
        l.timestamp = static_cast<double>(timegm(&tm));
    return l;
}

std::optional<std::int64_t> integerProperty(const foundation::PlistDict& properties, const std::string& key) {
    auto found = properties.find(key);
    if (found == properties.end()) return std::nullopt;
    const auto* value = std::get_if<std::int64_t>(&found->second.value);
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

}  // namespace

bool isPhotoType(ResourceType t) {
    return t == ResourceType::photo || t == ResourceType::alternatePhoto || t == ResourceType::fullSizePhoto;
}

foundation::Expected<Content, PhotosError> inspect(const std::filesystem::path& file, ResourceType type) {
    Content c;
    if (isPhotoType(type)) {
        auto source = imageio::ImageSource::createFromFile(file);
        // The properties carry the pixel size and the orientation: the
        // header and the metadata are parsed once, not once for each.
        const auto properties = source ? source->properties() : foundation::PlistDict{};
        const auto width = integerProperty(properties, imageio::property::pixelWidth);
        const auto height = integerProperty(properties, imageio::property::pixelHeight);
        // A file that did not open has empty properties and is refused here too, so the lines
        // below can use the source without another test.
        if (!width || !height)
            return foundation::unexpected(invalidResource(std::string("the ") + resourceTypeName(type) + " is not a picture"));
        c.mediaType = MediaType::image;
        c.orientation = imageio::orientationInProperties(properties).value_or(imageio::Orientation::up);
        bool swap = imageio::swapsWidthAndHeight(c.orientation);
        // Sizes are kept as shown: a file of 4032 by 3024 pixels whose orientation is a quarter
        // turn is recorded as 3024 by 4032.
        c.width = static_cast<int>(swap ? *height : *width);
        c.height = static_cast<int>(swap ? *width : *height);
        for (auto aux : source->auxiliaryTypes()) c.hasDepth = c.hasDepth || imageio::isDepthType(aux);
        c.uti = source->typeIdentifier();
        c.extension = imageio::fileExtension(source->format());
        c.recordedDate = exifDate(properties);
        c.location = gpsLocation(properties, c.recordedDate);
        return c;
    }
    auto movie = probeMovie(file);
    bool wantsSound = type == ResourceType::audio;
    // The test works in both directions: a movie given as audio is refused, and so is a sound file
    // given as a video.
    if (!movie || (movie->mediaType == MediaType::audio) != wantsSound)
        return foundation::unexpected(invalidResource(std::string("the ") + resourceTypeName(type) + " is not a " +
                                                      (wantsSound ? "sound file" : "movie")));
    // Orientation, depth and location keep their defaults for movies and sound.
    c.mediaType = movie->mediaType;
    c.width = movie->width;
    c.height = movie->height;
    c.duration = movie->duration;
    c.frameRate = movie->frameRate;
    c.uti = movie->uniformTypeIdentifier;
    // The extension follows the type found in the file, never the file's own name; types other
    // than these two become mp4.
    c.extension = c.uti == "com.apple.quicktime-movie" ? "mov" : c.uti == "com.apple.m4a-audio" ? "m4a" : "mp4";
    c.recordedDate = movie->creationDate;
    return c;
}

}  // namespace photos::detail
