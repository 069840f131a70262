// Implementation detail of photos: what a resource file holds, read from the
// file itself, for a change that adds it and for an opening that finds it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/expected.h"
#include "platform/imageio/orientation.h"
#include "platform/photos/photos_types.h"

namespace photos::detail {

struct Content {
    MediaType mediaType = MediaType::unknown;
    int width = 0, height = 0;  // as shown
    imageio::Orientation orientation = imageio::Orientation::up;
    double duration = 0, frameRate = 0;
    bool hasDepth = false;
    std::string uti, extension;
    std::optional<double> recordedDate;  // when the file says it was taken, seconds since 1970
    std::optional<Location> location;    // where the file says it was taken
};

bool isPhotoType(ResourceType type);

// The file's content, checked against what the resource says it is.
foundation::Expected<Content, PhotosError> inspect(const std::filesystem::path& file, ResourceType type);

}  // namespace photos::detail
