// The crop screen's video mode: no dial and no quarter turns, a trimming
// timeline over the screen, the frame under the timeline's centre line
// grabbed into the crop view at every seek, and the trim range handed on
// with the crop.
#include "crop/crop_view_controller.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

void CropViewController::setUpVideoMode() {
    cropView().angleDashboardHeight = 0;
    cropToolbar->hideRotateButton();
    if (!videoUrl) {
        foundation::debug("Video crop without a video file");
        return;
    }
    setUpVideoTimeline(*videoUrl);
}

void CropViewController::setUpVideoTimeline(const std::filesystem::path& url) {
    videoTimelineView = cropscreen::addTrimmingTimeline(url, videoLayoutFrames(), this, view());
}

ui::Rect CropViewController::videoLayoutFrames() { return cropscreen::videoLayoutFrames(view().frame()).timeline; }

void CropViewController::layOutVideoTimeline() {
    if (!videoTimelineView) return;
    videoTimelineView->setFrame(videoLayoutFrames());
    videoTimelineView->timelineView->layoutTimeline();
}

void CropViewController::timelineSeek(const pix::MediaTime& time, const pix::MediaTime& tolerance) {
    if (videoUrl) grabVideoFrame(*videoUrl, time, tolerance);
}

void CropViewController::grabVideoFrame(const std::filesystem::path& url, const pix::MediaTime& time,
                                        const pix::MediaTime& tolerance) {
    auto generator = media::AssetImageGenerator::make(media::Asset::make(url));
    generator->appliesPreferredTrackTransform = true;
    generator->requestedTimeToleranceBefore = tolerance;
    generator->requestedTimeToleranceAfter = tolerance;
    auto frame = generator->copyImage(time);
    if (!frame) {
        foundation::error(frame.error().description());
        return;
    }
    auto picture = *frame ? imageio::imageFromPixelBuffer(**frame) : std::nullopt;
    if (!picture) {
        foundation::error("The video frame could not be read");
        return;
    }
    // Box, zoom and angle stay: only the picture changes.
    setImage(std::move(picture));
}

void CropViewController::performVideoCrop() { reportCrop(cropView().cropImage(cropView().image), true); }

}  // namespace quorin
