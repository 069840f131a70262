// Values of the photo library: media types and subtypes, authorisation,
// resource kinds, locations and errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace photos {

enum class MediaType { unknown = 0, image = 1, video = 2, audio = 3 };

// Media subtype bits of an asset.
namespace media_subtype {
inline constexpr std::uint32_t photoPanorama = 1u << 0;
inline constexpr std::uint32_t photoHDR = 1u << 1;
inline constexpr std::uint32_t photoScreenshot = 1u << 2;
inline constexpr std::uint32_t photoLive = 1u << 3;
inline constexpr std::uint32_t photoDepthEffect = 1u << 4;
inline constexpr std::uint32_t videoStreamed = 1u << 16;
inline constexpr std::uint32_t videoHighFrameRate = 1u << 17;
inline constexpr std::uint32_t videoTimelapse = 1u << 18;
inline constexpr std::uint32_t videoCinematic = 1u << 21;
}  // namespace media_subtype

enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };

enum class ResourceType {
    photo = 1,
    video = 2,
    audio = 3,
    alternatePhoto = 4,
    fullSizePhoto = 5,  // the rendered (edited) photo
    fullSizeVideo = 6,  // the rendered (edited) video
    adjustmentData = 7,
    pairedVideo = 9,    // the movie of a Live Photo
};
const char* resourceTypeName(ResourceType type);

struct Location {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double timestamp = 0;  // seconds since 1970
    friend bool operator==(const Location&, const Location&) = default;
};

enum class ErrorCode {
    accessDenied,          // authorisation is not granted
    userCancelled,         // the user refused a deletion
    invalidResource,       // a resource is missing, unreadable or of the wrong kind
    notFound,              // an asset or collection that no longer exists
    invalidRequest,        // a request that cannot be carried out as made
    networkAccessRequired, // the item is not on this device and network access was not allowed
    fileError,             // files could not be written or moved
    catalogueCorrupt,      // the catalogue file is damaged
    catalogueError,        // the catalogue refused an operation (busy, full, too new)
    unavailable,           // the library could not be opened
};

struct PhotosError {
    ErrorCode code;
    std::string message;
};

// The kind of failure and its detail, for the log.
std::string describe(const PhotosError& error);
// The kind of failure alone ("catalogue damaged"), for what users see: no
// catalogue text, no path.
std::string describeKind(const PhotosError& error);

}  // namespace photos
