// What the capture managers report to the camera screen. The screen is the
// only implementation; tests stand in for it with a recording one.
//
// Callers' queues: photo start and finish, panorama frames, manual HDR
// frames, the HDR bracket, sound-photo data and the two 10-bit format reports
// come on the main queue; the histogram image, the watch frame, the saliency
// result and the per-frame tick come from the video data queue; errors,
// notices, interruptions, the resume-button refresh and the interface reset
// may come from any queue. An implementation moves interface work to the main
// queue itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/error_catalogue.h"
#include "platform/capture/capture_types.h"
#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/object.h"

namespace quorin {

// The attention-based saliency of one frame: a heat map and the salient
// regions in normalised image coordinates (origin bottom left).
struct SaliencyObservation {
    struct Region {
        double x = 0, y = 0, width = 0, height = 0;
        float confidence = 0;
    };
    pix::PixelBufferRef heatMap;  // one 32-bit float channel
    std::vector<Region> salientObjects;
};

class QuorinCameraDelegate {
public:
    virtual ~QuorinCameraDelegate() = default;

    // Errors and notices made with makeError.
    virtual void showCaptureError(const QuorinError& error) = 0;
    virtual void showCaptureWarning(const QuorinError& error) = 0;

    // Photos.
    virtual void didStartTakingPhoto() = 0;
    virtual void didFinishTakingPhoto() = 0;
    virtual void didCapturePanoramaPhoto(const std::optional<imageio::Image>& image) = 0;
    // `saved`: the frame (each frame of the bracket) is in the library
    // already, as the press's "save unprocessed" asked.
    virtual void didCaptureManualHDRFrame(const std::optional<imageio::Image>& image, double exposureTime,
                                          bool saved) = 0;
    virtual void presentHDREditor(const std::vector<imageio::Image>& images, const std::vector<float>& exposureTimes,
                                  const foundation::PlistDict& metadata, bool framesSaved) = 0;
    virtual void presentPhotoAudioRecorder(const foundation::Data& photoData) = 0;

    // The frame path.
    virtual void didUpdateHistogramImage(const imageio::Image& image) = 0;
    virtual void measureFrameRate() = 0;
    virtual void sendFrameToWatch(const foundation::Data& jpeg) = 0;
    virtual void refreshSaliencyOverlay(const std::optional<SaliencyObservation>& observation) = 0;

    // The session.
    virtual void sessionWasInterrupted() = 0;
    virtual void sessionInterruptionEnded() = 0;
    virtual void scheduleResumeButtonRefresh() = 0;
    virtual void scheduleCaptureUIReset() = 0;
    virtual void reapplyCameraMode() = 0;
    // Back from the background: the gallery button shows the newest item and
    // the torch is off again, button included ("torchOff").
    virtual void updateGalleryThumbnail() {}
    virtual void setTorchMode(capture::TorchMode) {}
    virtual void setTorchButtonImage(const std::string& /*imageName*/) {}

    // Whether the current camera has a 10-bit (HDR) or a ProRes video format,
    // after set-up of the movie output, a camera switch or a photo
    // configuration. Main queue; sent only in video mode (tag 5), the ProRes
    // one only while ProRes is chosen. The manager has already written the
    // answer into isHDRVideoEnable / isProResVideoEnable; the screen shows the
    // first ruler button as that toggle when true ("HDR" on
    // "selectionButtonBlack", or "proResOFF" without a title) and hides it
    // (alpha 0) when false.
    virtual void didFindHDRVideoFormat(bool available) = 0;
    virtual void didFindProResFormat(bool available) = 0;

    // Recording: the camera screen's recording indicator comes up (main queue).
    virtual void showRecordingIndicator() {}
};

}  // namespace quorin
