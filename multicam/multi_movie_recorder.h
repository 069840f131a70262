// The recorder of the mixed picture-in-picture movie: one writer with a
// video and an audio input, in the temporary folder under a new UUID name
// (".mov"), written in one-second fragments so that a take the storage
// cuts short keeps what it recorded.
//
// Writing starts with the first video frame, which opens the writer's
// session at its time and is appended as every frame after it; sound only
// once the writer writes (sound before the first frame is dropped). Used on one
// queue (the manager's data output queue); the finish completes on the
// writer's own queue.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/capture/capture_types.h"
#include "platform/capture/writer_append.h"
#include "platform/graphics/geometry.h"
#include "platform/media/asset_writer.h"
#include "platform/media/output_settings.h"

namespace quorin {

class MultiMovieRecorder {
public:
    MultiMovieRecorder(media::AudioSettings audioSettings, media::VideoSettings videoSettings,
                       graphics::AffineTransform videoTransform,
                       capture::LateFramePolicy policy = capture::LateFramePolicy::dropWhenBusy);
    // Without a writer (a file that cannot be made) it stays not recording.
    void startRecording();
    // False when there is nothing to finish: no writer, or no video frame
    // ever arrived (the writer is dropped, no file is left). Otherwise the
    // movie is finished (a failed writer too, keeping what its fragments
    // hold) and `completion` gets the writer on the writer's queue.
    bool stopRecording(std::function<void(const media::AssetWriter& writer)> completion);
    void recordVideo(const pix::SampleBufferRef& sample);
    void recordAudio(const pix::SampleBufferRef& sample);

    bool isRecording() const { return isRecording_; }
    // Whether its writer failed (the storage filled): the take is over and
    // is to be stopped. Nothing is appended to it any more.
    bool hasFailed() const { return assetWriter && assetWriter->status() == media::WriterStatus::failed; }
    const std::filesystem::path& url() const { return url_; }

private:
    media::AssetWriterRef assetWriter;
    media::AssetWriterInputRef assetWriterVideoInput;
    media::AssetWriterInputRef assetWriterAudioInput;
    graphics::AffineTransform videoTransform_;
    media::VideoSettings videoSettings_;
    media::AudioSettings audioSettings_;
    capture::LateFramePolicy policy_;
    capture::FrameTally frames_;
    std::filesystem::path url_;
    bool isRecording_ = false;
};

}  // namespace quorin
