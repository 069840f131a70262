// Content editing: the input an editor starts from (the full-size file and
// the adjustment data of an earlier edit it understands) and the output it
// hands back (new adjustment data and the rendered file).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/imageio/orientation.h"
#include "platform/photos/asset.h"

namespace photos {

struct AdjustmentData {
    std::string formatIdentifier;
    std::string formatVersion;
    foundation::Data data;
};

struct ContentEditingInput {
    std::string assetIdentifier;
    MediaType mediaType = MediaType::unknown;
    std::uint32_t mediaSubtypes = 0;
    std::optional<double> creationDate;
    std::optional<Location> location;
    std::string uniformTypeIdentifier;
    // Photos: the picture to edit. With adjustment data it is the unedited
    // original; without, the current (possibly edited) rendering.
    std::optional<std::filesystem::path> fullSizeImageURL;
    imageio::Orientation fullSizeImageOrientation = imageio::Orientation::up;
    // Videos: the movie to edit, chosen the same way.
    std::optional<std::filesystem::path> audiovisualAssetURL;
    std::optional<AdjustmentData> adjustmentData;
};

struct ContentEditingInputRequestOptions {
    // Whether the editor understands an earlier edit's data; when it does,
    // the input is the original with that data. Unset: it understands none.
    std::function<bool(const AdjustmentData&)> canHandleAdjustmentData;
    bool networkAccessAllowed = false;
    // Download progress 0...1 for items not on this device, off the main queue.
    std::function<void(double)> progressHandler;
};

// Answers that go with a content-editing input (or its absence).
struct ContentEditingInputInfo {
    bool inCloud = false;
    bool cancelled = false;
    std::optional<PhotosError> error;
};

// A placeholder for an asset made in the same change.
struct AssetPlaceholder {
    std::string localIdentifier;
};

class ContentEditingOutput {
public:
    // For an edit of an existing asset, or of one being created (placeholder).
    explicit ContentEditingOutput(const ContentEditingInput& input);
    explicit ContentEditingOutput(const AssetPlaceholder& placeholder, MediaType mediaType = MediaType::image);

    std::optional<AdjustmentData> adjustmentData;
    // Where the editor writes the rendered picture (JPEG) or movie before
    // the change is performed; a fresh file name under the temporary folder.
    const std::filesystem::path& renderedContentURL() const { return renderedContentURL_; }
    const std::string& assetIdentifier() const { return assetIdentifier_; }
    MediaType mediaType() const { return mediaType_; }

private:
    std::string assetIdentifier_;
    MediaType mediaType_;
    std::filesystem::path renderedContentURL_;
};

}  // namespace photos
