// The photo output: stills from the simulated camera. A request's settings
// are checked when it is made (an unusable request is refused with an error
// and no callback); a usable one runs on the output's own queue, in time on
// the program clock, and tells its delegate, in this order:
//
//   willBeginCapture, willCapturePhoto           at once
//   didCapturePhoto                              after the exposure
//   didFinishProcessingPhoto                     after processing, once per
//                                                photo (a RAW photo before its
//                                                processed companion; a
//                                                bracket's frames in order)
//   didFinishRecordingLivePhotoMovie and
//   didFinishProcessingLivePhotoToMovieFile      Live Photos, once the movie's
//                                                second half has been recorded
//   didFinishCapture                             last
//
// Stills are rendered at the resolved size in the sensor's orientation and
// tagged with the orientation of the output's connection. Depth and the
// figure's mattes come with a photo when the output and the settings both
// enable them; Live Photo movies (1.5 s around the still) are written by the
// media layer. A flash lights the scene like the torch at full strength.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/capture/captured_photo.h"
#include "platform/capture/capture_error.h"
#include "platform/capture/capture_output.h"
#include "platform/foundation/field.h"

namespace capture {

class PhotoCaptureDelegate {
public:
    virtual ~PhotoCaptureDelegate() = default;
    virtual void willBeginCapture(const ResolvedPhotoSettings&) {}
    virtual void willCapturePhoto(const ResolvedPhotoSettings&) {}
    virtual void didCapturePhoto(const ResolvedPhotoSettings&) {}
    virtual void didFinishProcessingPhoto(const CapturePhoto&, std::optional<CaptureError>) {}
    virtual void didFinishRecordingLivePhotoMovie(const std::filesystem::path& /*url*/, const ResolvedPhotoSettings&) {}
    virtual void didFinishProcessingLivePhotoToMovieFile(const std::filesystem::path& /*url*/, pix::MediaTime /*duration*/,
                                                         pix::MediaTime /*photoDisplayTime*/, const ResolvedPhotoSettings&,
                                                         std::optional<CaptureError>) {}
    virtual void didFinishCapture(const ResolvedPhotoSettings&, std::optional<CaptureError>) {}
};

class PhotoOutput : public Output {
public:
    PhotoOutput();
    ~PhotoOutput() override;

    std::string text() const override { return "<PhotoOutput>"; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::video; }

    // What the current camera offers.
    std::vector<PhotoCodec> availablePhotoCodecTypes() const;
    std::vector<pix::PixelFormat> availablePhotoPixelFormatTypes() const;
    std::vector<pix::PixelFormat> availableRawPhotoPixelFormatTypes() const;
    static bool isBayerRAWPixelFormat(pix::PixelFormat format) { return format == pix::PixelFormat::bayerRGGB14; }
    static bool isAppleProRAWPixelFormat(pix::PixelFormat format) { return format == pix::PixelFormat::linearRGBA16; }
    std::vector<FlashMode> supportedFlashModes() const;

    bool isAppleProRAWSupported() const;
    bool isAppleProRAWEnabled() const;
    void setAppleProRAWEnabled(bool enabled);  // only while supported

    // The largest still the output will take; one of the active format's sizes.
    Dimensions maxPhotoDimensions() const;
    bool setMaxPhotoDimensions(Dimensions dimensions);

    bool isLivePhotoCaptureSupported() const;
    bool isLivePhotoCaptureEnabled() const;
    void setLivePhotoCaptureEnabled(bool enabled);
    bool isDepthDataDeliverySupported() const;
    bool isDepthDataDeliveryEnabled() const;
    void setDepthDataDeliveryEnabled(bool enabled);
    bool isPortraitEffectsMatteDeliverySupported() const;
    bool isPortraitEffectsMatteDeliveryEnabled() const;
    void setPortraitEffectsMatteDeliveryEnabled(bool enabled);
    std::vector<SemanticSegmentationMatteType> availableSemanticSegmentationMatteTypes() const;
    std::vector<SemanticSegmentationMatteType> enabledSemanticSegmentationMatteTypes() const;
    void setEnabledSemanticSegmentationMatteTypes(std::vector<SemanticSegmentationMatteType> types) {
        mattes_ = std::move(types);
    }

    QualityPrioritization maxPhotoQualityPrioritization() const { return quality_; }
    void setMaxPhotoQualityPrioritization(QualityPrioritization quality) { quality_ = quality; }
    int maxBracketedCapturePhotoCount() const { return 5; }
    bool isLensStabilizationDuringBracketedCaptureSupported() const;

    // Takes a photo; an error (and no callback) when the request cannot be
    // carried out. The delegate is kept until didFinishCapture.
    std::optional<CaptureError> capturePhoto(const PhotoSettings& settings, std::shared_ptr<PhotoCaptureDelegate> delegate);
    // Requests not yet finished.
    int capturesInProgress() const;

protected:
    VideoOrientation defaultVideoOrientation() const override { return VideoOrientation::portrait; }
    bool uniquePerSession() const override { return true; }

private:
    struct Job;
    std::optional<CaptureError> validate(const PhotoSettings& settings, const CaptureDevice& device) const;
    void run(std::shared_ptr<Job> job);
    CaptureDeviceRef device() const;

    foundation::Field<bool> proRAW_{false};
    foundation::Field<Dimensions> maxDimensions_;
    foundation::Field<bool> livePhoto_{false};
    foundation::Field<bool> depth_{false};
    foundation::Field<bool> portraitMatte_{false};
    foundation::Field<std::vector<SemanticSegmentationMatteType>> mattes_;
    foundation::Field<QualityPrioritization> quality_{QualityPrioritization::balanced};
    mutable std::mutex mutex_;  // the identifiers used
    std::set<std::int64_t> usedIDs_;
    std::shared_ptr<std::atomic<int>> inProgress_ = std::make_shared<std::atomic<int>>(0);
    dispatch::Queue queue_{"photo output queue"};
};

}  // namespace capture
