#include "platform/photos/resource_inspection.h"

#include <ctime>

#include "platform/imageio/image_source.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/movie_probe.h"

namespace photos::detail {

namespace {

PhotosError invalidResource(std::string message) { return {ErrorCode::invalidResource, std::move(message)}; }

// "YYYY:MM:DD HH:MM:SS" as the camera writes it, in UTC.
std::optional<double> exifDate(const foundation::PlistDict& properties) {
    auto exif = properties.find(imageio::property::exif);
    if (exif == properties.end()) return std::nullopt;
    const auto* dict = std::get_if<foundation::PlistDict>(&exif->second.value);
    if (!dict) return std::nullopt;
    auto date = dict->find(imageio::property::exif_key::dateTimeOriginal);
    if (date == dict->end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&date->second.value);
    std::tm tm{};
    if (!text || !strptime(text->c_str(), "%Y:%m:%d %H:%M:%S", &tm)) return std::nullopt;
    return static_cast<double>(timegm(&tm));
}

}  // namespace

bool isPhotoType(ResourceType t) {
    return t == ResourceType::photo || t == ResourceType::alternatePhoto || t == ResourceType::fullSizePhoto;
}

foundation::Expected<Content, PhotosError> inspect(const std::filesystem::path& file, ResourceType type) {
    Content c;
    if (isPhotoType(type)) {
        auto source = imageio::ImageSource::createFromFile(file);
        auto size = source ? source->pixelSize() : std::nullopt;
        if (!size)
            return foundation::unexpected(invalidResource(std::string("the ") + resourceTypeName(type) + " is not a picture"));
        c.mediaType = MediaType::image;
        c.orientation = source->orientation();
        bool swap = imageio::swapsWidthAndHeight(c.orientation);
        c.width = static_cast<int>(swap ? size->height : size->width);
        c.height = static_cast<int>(swap ? size->width : size->height);
        for (auto aux : source->auxiliaryTypes()) c.hasDepth = c.hasDepth || imageio::isDepthType(aux);
        c.uti = source->typeIdentifier();
        c.extension = imageio::fileExtension(source->format());
        c.recordedDate = exifDate(source->properties());
        return c;
    }
    auto movie = probeMovie(file);
    bool wantsSound = type == ResourceType::audio;
    if (!movie || (movie->mediaType == MediaType::audio) != wantsSound)
        return foundation::unexpected(invalidResource(std::string("the ") + resourceTypeName(type) + " is not a " +
                                                      (wantsSound ? "sound file" : "movie")));
    c.mediaType = movie->mediaType;
    c.width = movie->width;
    c.height = movie->height;
    c.duration = movie->duration;
    c.frameRate = movie->frameRate;
    c.uti = movie->uniformTypeIdentifier;
    c.extension = c.uti == "com.apple.quicktime-movie" ? "mov" : c.uti == "com.apple.m4a-audio" ? "m4a" : "mp4";
    c.recordedDate = movie->creationDate;
    return c;
}

}  // namespace photos::detail
