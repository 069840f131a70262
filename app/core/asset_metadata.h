// The metadata properties ({Exif}, {TIFF}, {GPS}, orientation, ...) of a
// photo-library image, read from the full-size image of its content-editing
// input.
#pragma once

#include <functional>
#include <optional>

#include "platform/foundation/plist.h"
#include "platform/photos/asset.h"

namespace quorin {

// Calls `completion` once, on the queue the photo library answers on: with
// the image's properties, or with nothing when the asset has no full-size
// image (a video) or the image cannot be read. Items kept only in the cloud
// library are downloaded.
void loadContentEditingInput(const photos::AssetRef& asset,
                             std::function<void(std::optional<foundation::PlistDict>)> completion);

}  // namespace quorin
