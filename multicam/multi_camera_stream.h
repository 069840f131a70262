// One camera's movie while it records: its writer, inputs and file, and the
// time its writer session opened at. Owned by the data output queue.
#pragma once

#include <filesystem>
#include <optional>

#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/media/asset_writer.h"

namespace quorin {

struct QuorinMultiCameraFeedManager::CameraStream {
    std::filesystem::path url;
    media::AssetWriterRef writer;
    media::AssetWriterInputRef video;
    media::AssetWriterInputRef audio;
    // None until the first sample reached the stream.
    std::optional<pix::MediaTime> sessionAtSourceTime;
    int picturesAppended = 0;
};

}  // namespace quorin
