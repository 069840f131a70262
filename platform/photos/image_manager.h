// Image requests over the photo library: pictures at a target size, the
// stored bytes of a photo, the file of a video, Live Photos; and a caching
// manager that prepares pictures ahead of need (grids scrolling).
//
// Asynchronous results arrive on the main queue; synchronous requests
// answer before they return. An opportunistic request may answer twice:
// first a small degraded picture, then the final one. Pictures keep the
// file's orientation (stored pixels) and are never larger than the file.
// Items not on the device report download progress (off the main queue)
// when network access is allowed, and fail with the in-cloud flag when not.
// Movie frames need a frame provider, registered by the media area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"
#include "platform/photos/photo_library.h"

namespace photos {

using RequestID = std::int32_t;

enum class ContentMode { aspectFit, aspectFill };

// A target size that asks for the whole picture.
inline constexpr imageio::Size kMaximumSize{-1, -1};

struct ImageRequestOptions {
    enum class DeliveryMode { opportunistic, highQualityFormat, fastFormat };
    DeliveryMode deliveryMode = DeliveryMode::opportunistic;
    ContentVersion version = ContentVersion::current;
    bool networkAccessAllowed = false;
    bool synchronous = false;
    std::function<void(double)> progressHandler;
};

struct RequestInfo {
    RequestID requestID = 0;
    bool degraded = false;
    bool inCloud = false;
    std::optional<PhotosError> error;
    // The request was cancelled: no result, and the error says so.
    bool cancelled = false;
};

struct VideoRequestOptions {
    ContentVersion version = ContentVersion::current;
    bool networkAccessAllowed = false;
    std::function<void(double)> progressHandler;
};

// A movie as a file, for players, readers and export.
struct VideoFile {
    std::filesystem::path path;
    std::string uniformTypeIdentifier;
    double duration = 0;
};

struct LivePhoto {
    imageio::Image still;
    std::filesystem::path pairedVideo;
};

// What a caching manager keeps of prepared pictures unless told otherwise.
inline constexpr std::size_t kDefaultCacheLimit = std::size_t(256) << 20;

// Gives a frame of a movie no larger than `maxPixelSize` on its longer side.
using VideoFrameProvider =
    std::function<std::optional<imageio::Image>(const std::filesystem::path& movie, int maxPixelSize)>;
void setVideoFrameProvider(VideoFrameProvider provider);

class ImageManager {
public:
    using ImageHandler = std::function<void(std::optional<imageio::Image>, const RequestInfo&)>;
    using DataHandler = std::function<void(std::optional<foundation::Data>, const std::string& uniformTypeIdentifier,
                                           imageio::Orientation, const RequestInfo&)>;
    using VideoHandler = std::function<void(std::optional<VideoFile>, const RequestInfo&)>;
    using LivePhotoHandler = std::function<void(std::optional<LivePhoto>, const RequestInfo&)>;

    // Over `library`; with none, over the shared library of the moment.
    explicit ImageManager(std::shared_ptr<PhotoLibrary> library = PhotoLibrary::shared());
    virtual ~ImageManager();
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // The manager over the shared library (whichever data folder is in use).
    static ImageManager& defaultManager();

    RequestID requestImage(const AssetRef& asset, imageio::Size targetSize, ContentMode mode,
                           const ImageRequestOptions& options, ImageHandler handler);
    RequestID requestImageDataAndOrientation(const AssetRef& asset, const ImageRequestOptions& options,
                                             DataHandler handler);
    // No file (and no error) for an asset that is not a video.
    RequestID requestVideo(const AssetRef& asset, const VideoRequestOptions& options, VideoHandler handler);
    // No Live Photo (and no error) for an asset that is not one.
    RequestID requestLivePhoto(const AssetRef& asset, imageio::Size targetSize, ContentMode mode,
                               const ImageRequestOptions& options, LivePhotoHandler handler);
    // A request not answered for good yet is answered once more, on the
    // main queue, with no result and the cancelled flag (and a cancelled
    // error), and then never again; answers already on their way are
    // dropped. A synchronous request, or one answered for good, is left as
    // it is.
    void cancelImageRequest(RequestID request);

    // Called as each picture starts decoding (for a request or a
    // preparation, any manager), on the decoding thread, with the asset's
    // identifier: tests hold a decode with it. None removes it.
    static void setDecodeHookForTesting(std::function<void(const std::string& localIdentifier)> hook);

    struct Core;

protected:
    std::shared_ptr<Core> core_;
};

class CachingImageManager : public ImageManager {
public:
    explicit CachingImageManager(std::shared_ptr<PhotoLibrary> library = PhotoLibrary::shared());

    // Prepares (or forgets) the pictures that requests with the same size,
    // mode and version will ask for; prepared ones answer at once, final.
    // A request for a picture being decoded waits for it; one for a picture
    // not started yet decodes it at once (requests go first) and keeps it.
    void startCachingImages(const std::vector<AssetRef>& assets, imageio::Size targetSize, ContentMode mode,
                            const ImageRequestOptions& options = {});
    void stopCachingImages(const std::vector<AssetRef>& assets, imageio::Size targetSize, ContentMode mode,
                           const ImageRequestOptions& options = {});
    // Forgets the pictures; preparations not started yet never run.
    void stopCachingImagesForAllAssets();
    std::size_t cachedImageCount() const;
    // Preparations not finished (queued or decoding).
    std::size_t preparationsPending() const;
    // The most the prepared pictures take (4 bytes a pixel); the least
    // recently used go first.
    void setCacheLimit(std::size_t bytes);
    // Waits until the preparations asked for so far are done (tests).
    void waitForCaching() const;
};

// The pixel size a picture of `shown` pixels is delivered at.
imageio::Size deliveredSize(imageio::Size shown, imageio::Size targetSize, ContentMode mode);

}  // namespace photos
