// Implementation detail of photos: bringing an item that is only in the
// cloud onto the device.
//
// The item's resource files arrive a chunk at a time on the library's
// download queue (a serial queue of its own), one chunk each
// kCloudChunkSeconds of the program's clock, into partial files in the
// temporary folder; after each chunk the caller hears the share of
// the bytes that has arrived (0 to 1, on the download queue). When every
// byte is in, each partial file replaces its resource file (a rename:
// readers see the whole old file or the whole new one) and the item is
// marked as on the device. A download asked to stop (the request was
// cancelled) removes its partial files and leaves the item in the cloud.
// Called from the main thread (a synchronous request), the chunks follow
// one another at once: the main thread cannot wait for the clock it runs.
#pragma once

#include <functional>
#include <optional>

#include "platform/photos/asset.h"
#include "platform/photos/photos_types.h"

namespace photos {

class PhotoLibrary;

namespace detail {

inline constexpr double kCloudChunkSeconds = 0.25;
// At most this much a chunk; every download takes at least four chunks.
inline constexpr std::size_t kCloudChunkBytes = std::size_t(256) << 10;

enum class DownloadOutcome { downloaded, cancelled, failed };

struct CloudDownload {
    DownloadOutcome outcome = DownloadOutcome::failed;
    std::optional<PhotosError> error;  // none when downloaded
};

// Waits on the calling thread until the download has ended.
CloudDownload downloadFromCloud(PhotoLibrary& library, const AssetRef& asset,
                                const std::function<void(double)>& progress, const std::function<bool()>& stop);

}  // namespace detail
}  // namespace photos
