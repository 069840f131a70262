// EditView: a video's timeline. The timeline lies in its container without
// trim handles; every seek grabs the frame at the scrubbing position (upright)
// and renders it through the edit.
#include "app/core/image_helpers.h"
#include "editor/edit_view.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

constexpr double timelineHeight = 50;
// The knobs stand here whatever the video's length; trimming is off.
constexpr double trimKnobEnd = 10;

}  // namespace

void EditView::setUpVideoTimeline(const std::filesystem::path& url) {
    if (!timeLineContainer) return;
    auto asset = media::Asset::make(url);
    videoTimelineView = ui::make<VideoTimelineView>(ui::Rect{0, 0, timeLineContainer->frame().width(), timelineHeight});
    auto& timeline = *videoTimelineView;
    timeline.loadAsset(asset);
    timeline.playStatusReceiver = this;
    timeline.repeatOn = true;
    timeline.trimEnabled = false;
    auto& trim = *timeline.timelineView->scroller->trimView;
    trim.setAlpha(0.5);
    trim.startKnob->setUserInteractionEnabled(false);
    trim.endKnob->setUserInteractionEnabled(false);
    trim.setHidden(true);
    timeLineContainer->addSubview(videoTimelineView);
    timeline.previousSeektime = 0;
    timeline.seekToTime(0, false);
    timeline.timelineView->scrollToTime(0, true);
    timeline.setTrimRange(0, trimKnobEnd, std::nullopt, false);
}

void EditView::timelineSeek(const pix::MediaTime& time, const pix::MediaTime& tolerance) {
    if (mediaFile) grabVideoFrame(*mediaFile, time, tolerance);
}

void EditView::grabVideoFrame(const std::filesystem::path& url, const pix::MediaTime& time,
                              const pix::MediaTime& tolerance) {
    foundation::debug("timeScale : " + std::to_string(time.value));
    // The grab, the texture and the render go in order on the render queue,
    // so scrubbing never renders over a render.
    renderQueue_.async([this, url, time, tolerance, model = adjustmentModel] {
        auto asset = media::Asset::make(url);
        auto generator = media::AssetImageGenerator::make(asset);
        // Past the end the timeline shows the last frame.
        pix::MediaTime at = time;
        if (const auto end = asset->duration(); end.isNumeric() && at > end) at = end;
        generator->appliesPreferredTrackTransform = true;
        generator->requestedTimeToleranceBefore = tolerance;
        generator->requestedTimeToleranceAfter = tolerance;
        auto frame = generator->copyImage(at);
        if (!frame || !*frame) {
            foundation::error("The video frame could not be grabbed: " +
                              (frame ? std::string("no picture") : frame.error().description()));
            return;
        }
        if (!loadVideoFrameTexture(**frame)) return;
        display_->setMetalTexture(editMetalTexture);
        display_->setDrawing(true);
        renderChain(model, false);
    });
}

bool EditView::loadVideoFrameTexture(const pix::PixelBuffer& frame) {
    auto picture = imageio::imageFromPixelBuffer(frame);
    gpu::TextureRef texture = picture ? makeTexture(*picture, gpu::PixelFormat::rgba32) : nullptr;
    if (!texture) {
        foundation::error("image cannot be loaded");
        return false;
    }
    postToMain([picture = *picture](EditView& self) { self.uiImageForCrop = picture; });
    display_->setMirroring(false);
    display_->setRotation(EditMetalView::Rotation::rotate0Degrees);
    editMetalTexture = texture;
    return true;
}

}  // namespace quorin
