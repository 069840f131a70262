/*
 * Carries one result per request into an Answer shared with the waiting side: both finish
 * overloads and the destructor go through give(), which stores it under the lock and then wakes
 * the waiters. make() derives an output size and picture duration from an asset.
 */
#include "platform/media/video_composition.h"

#include <cmath>

namespace media {

void VideoCompositionRequest::Answer::give(pix::PixelBufferRef picture, std::optional<Error> problem) {
    {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        image = std::move(picture);
        error = std::move(problem);
    }
    done.notify_all();
}

VideoCompositionRequest::~VideoCompositionRequest() {
    // Has no effect after a finish, since give() ignores every call but the first.
    answer_->give(nullptr, makeError(ErrorCode::operationNotAllowed,
                                     "A video composition request was dropped without an answer at " + time_.text()));
}

void VideoCompositionRequest::finish(pix::PixelBufferRef image) {
    if (!image) {
        finish(makeError(ErrorCode::invalidArgument, "A video composition request was finished without a picture"));
        return;
    }
    answer_->give(std::move(image), std::nullopt);
}

void VideoCompositionRequest::finish(const Error& error) { answer_->give(nullptr, error); }

std::shared_ptr<VideoComposition> VideoComposition::make(const Asset& asset, VideoCompositionHandler handler) {
    auto composition = std::make_shared<VideoComposition>();
    composition->handler = std::move(handler);
    if (auto track = asset.firstTrack(MediaType::video)) {
        Size upright = track->preferredTransform.applyToSize(track->naturalSize);
        // A quarter turn can leave a side negative, such as -1080 x 1920; the render size is then
        // 1080 x 1920.
        composition->renderSize = {std::fabs(upright.width), std::fabs(upright.height)};
        if (track->nominalFrameRate > 0)
            composition->frameDuration = MediaTime::makeWithSeconds(1.0 / track->nominalFrameRate, 600000);
    }
    return composition;
}

}  // namespace media
