// The crop screen's video mode: no dial and no quarter turns, a trimming
// timeline over the screen, the frame under the timeline's centre line
// grabbed into the crop view at every seek, and the trim range handed on
// with the crop.
#include <cmath>

#include "app/core/run_time_values.h"
#include "crop/crop_view_controller.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

double trimEndForDuration(const pix::MediaTime& duration) {
    const double seconds = duration.seconds();
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void CropViewController::setUpVideoMode() {
    cropView().angleDashboardHeight = 0;
    cropToolbar->hideRotateButton();
    if (!videoUrl) {
        foundation::print("Video crop without a video file");
        return;
    }
    setUpVideoTimeline(*videoUrl);
}

void CropViewController::setUpVideoTimeline(const std::filesystem::path& url) {
    auto asset = media::Asset::make(url);
    videoTimelineView = ui::make<VideoTimelineView>(videoLayoutFrames());
    auto& timeline = *videoTimelineView;
    timeline.loadAsset(asset);
    timeline.playStatusReceiver = this;
    timeline.repeatOn = true;
    timeline.trimEnabled = true;
    auto& trim = *timeline.timelineView->scroller->trimView;
    trim.setAlpha(1);
    for (auto* knob : {trim.startKnob.get(), trim.endKnob.get()}) {
        knob->setUserInteractionEnabled(true);
        knob->setAlpha(1);
    }
    trim.setHidden(false);
    view().addSubview(videoTimelineView);
    timeline.previousSeektime = 0;
    timeline.seekToTime(0, false);
    timeline.timelineView->scrollToTime(0, true);
    const double seconds = trimEndForDuration(asset->duration());
    foundation::print("videoTimelineView.asset.duration : " + cropNumberText(seconds));
    timeline.setTrimRange(0, seconds, std::nullopt, false);
}

ui::Rect CropViewController::videoLayoutFrames() {
    const ui::Rect frame = view().frame();
    const bool landscape = MainSettings::runTimeValues.deviceOrientationMode.get() == 0;
    return {60, frame.height() - frame.height() / 6, landscape ? frame.width() - 180 : frame.width(), 60};
}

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
        foundation::print(frame.error().description());
        return;
    }
    auto picture = *frame ? imageio::imageFromPixelBuffer(**frame) : std::nullopt;
    if (!picture) {
        foundation::print("The video frame could not be read");
        return;
    }
    // Box, zoom and angle stay: only the picture changes.
    setImage(std::move(picture));
}

void CropViewController::performVideoCrop() { reportCrop(cropView().cropImage(cropView().image), true); }

}  // namespace quorin
