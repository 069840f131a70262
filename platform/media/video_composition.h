// Video compositions: a handler that makes each output picture of an export
// or a player from the source picture at that time. The handler gets a
// request and finishes it, at once or later from any thread, with a new
// picture or an error; a request dropped without an answer counts as an
// error, so nothing waits for ever.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/media/asset.h"
#include "platform/pix/pixel_buffer.h"

namespace media {

class VideoCompositionRequest {
public:
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        pix::PixelBufferRef image;
        std::optional<Error> error;
        void give(pix::PixelBufferRef image, std::optional<Error> error);
    };

    VideoCompositionRequest(pix::PixelBufferRef source, MediaTime time, Size renderSize, std::shared_ptr<Answer> answer)
        : source_(std::move(source)), time_(time), renderSize_(renderSize), answer_(std::move(answer)) {}
    ~VideoCompositionRequest();
    VideoCompositionRequest(const VideoCompositionRequest&) = delete;
    VideoCompositionRequest& operator=(const VideoCompositionRequest&) = delete;

    // The source picture at this time: BGRA, upright (the track's transform applied).
    const pix::PixelBufferRef& sourceImage() const { return source_; }
    MediaTime compositionTime() const { return time_; }
    Size renderSize() const { return renderSize_; }

    // The first answer counts.
    void finish(pix::PixelBufferRef image);
    void finish(const Error& error);

private:
    pix::PixelBufferRef source_;
    MediaTime time_;
    Size renderSize_;
    std::shared_ptr<Answer> answer_;
};

using VideoCompositionHandler = std::function<void(std::shared_ptr<VideoCompositionRequest>)>;

struct VideoComposition {
    Size renderSize;
    MediaTime frameDuration = MediaTime::make(1, 30);
    VideoCompositionHandler handler;

    // Render size and frame duration from the asset's first video track
    // (its size turned upright, its nominal rate).
    static std::shared_ptr<VideoComposition> make(const Asset& asset, VideoCompositionHandler handler);
};

using VideoCompositionRef = std::shared_ptr<const VideoComposition>;

}  // namespace media
