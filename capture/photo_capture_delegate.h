// PhotoCaptureProcessor: the photo output's delegate for one photo request
// of the capture manager. It turns the photos of the request into results:
// the encoded still (cropped to the chosen aspect ratio in photo mode, run
// through the photo renderer when a live look is selected), RAW data as a
// temporary DNG file, the frames of an HDR bracket with their exposure
// times, the mattes as HEIF, the hand-offs to the camera screen, and the
// photo-library write (photo_library_write.cpp).
//
// Threads: the photo output calls on its own queue; will-begin, will-capture
// and the Live Photo movie reports only touch the handlers and the movie
// fields (under a lock). Everything else runs on the processor's serial
// "photo processing queue", one step at a time, so finishCapture always runs
// after every photo of the request has been processed.
//
// Every request ends exactly once (didFinish): the processing state is turned
// off if it is still on, temporary files the library did not take over are
// removed, and completionHandler releases the processor. A capture the
// library refuses (access not granted, a failed change, a library that
// cannot open) is not lost: its files are kept in Documents and reported.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/error_catalogue.h"
#include "capture/shot_settings.h"
#include "filters/core/filter_renderer.h"
#include "platform/capture/photo_output.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/photos/photos_types.h"

namespace photos {
class PhotoLibrary;
class AssetCreationRequest;
class ChangeTransaction;
}  // namespace photos

namespace quorin {

class PhotoCaptureProcessor : public capture::PhotoCaptureDelegate,
                              public std::enable_shared_from_this<PhotoCaptureProcessor> {
public:
    // What the request hands back to the camera screen.
    struct Handlers {
        std::function<void()> willCapturePhotoAnimation;
        std::function<void(bool capturing)> livePhotoCaptureHandler;
        std::function<void(PhotoCaptureProcessor&)> completionHandler;
        std::function<void(bool processing)> photoProcessingHandler;
        // Once for every panorama shot: its still, or none when the photo
        // gave none (a failed capture), so that the frame is never awaited
        // in vain.
        std::function<void(const std::optional<foundation::Data>&)> photoDataForPanaroma;
        // `saved`: the frame is in the library (or kept) already.
        std::function<void(const std::optional<imageio::Image>&, double exposureTime, bool saved)> photoDataForHDRManual;
        std::function<void(const std::vector<imageio::Image>&, const std::vector<float>&, const foundation::PlistDict&,
                           bool framesSaved)>
            photoListForHDRToneEditor;
        std::function<void(const foundation::Data&)> photoDataForDoubleStitch;
        std::function<void(const foundation::Data&)> photoDataForAudioRecording;
        // The library did not take a capture, or all of it: what failed, why,
        // and where its files are kept.
        std::function<void(QuorinErrorType type, const std::string& reason,
                           const std::vector<std::filesystem::path>& kept)>
            photoNotSaved;
    };

    // `shot`: the settings of the shutter press, by which the photo is
    // processed, handed on and saved.
    PhotoCaptureProcessor(capture::PhotoSettings requestedPhotoSettings, ShotSettings shot,
                          std::shared_ptr<FilterRenderer> photoFilter, Handlers handlers,
                          std::shared_ptr<photos::PhotoLibrary> library);
    ~PhotoCaptureProcessor() override;
    PhotoCaptureProcessor(const PhotoCaptureProcessor&) = delete;
    PhotoCaptureProcessor& operator=(const PhotoCaptureProcessor&) = delete;

    const capture::PhotoSettings& requestedPhotoSettings() const { return requestedPhotoSettings_; }
    const ShotSettings& shot() const { return shot_; }
    // Set by the request before the capture starts (geotagging).
    void setLocation(std::optional<photos::Location> location) { location_ = std::move(location); }

    // Photo-output callbacks.
    void willBeginCapture(const capture::ResolvedPhotoSettings& resolved) override;
    void willCapturePhoto(const capture::ResolvedPhotoSettings& resolved) override;
    void didFinishProcessingPhoto(const capture::CapturePhoto& photo, std::optional<capture::CaptureError> error) override;
    void didFinishRecordingLivePhotoMovie(const std::filesystem::path& url,
                                          const capture::ResolvedPhotoSettings& resolved) override;
    void didFinishProcessingLivePhotoToMovieFile(const std::filesystem::path& url, pix::MediaTime duration,
                                                 pix::MediaTime photoDisplayTime,
                                                 const capture::ResolvedPhotoSettings& resolved,
                                                 std::optional<capture::CaptureError> error) override;
    void didFinishCapture(const capture::ResolvedPhotoSettings& resolved, std::optional<capture::CaptureError> error) override;

    // The still cropped to the aspect ratio chosen in photo mode; none when
    // no crop applies or a step fails (the caller keeps its data).
    std::optional<foundation::Data> cropToAspectRatio(const std::optional<foundation::Data>& data) const;

    // A new file name in the temporary folder with the extension "dng".
    static std::filesystem::path makeTemporaryDNGURL();

private:
    void processCapturedPhoto(const capture::CapturePhoto& photo, const std::optional<capture::CaptureError>& error);
    void processBracketFrame(const capture::CapturePhoto& photo);
    void processRawPhoto(const capture::CapturePhoto& photo);
    void processProcessedPhoto();
    void encodePortraitEffectsMatte(const capture::CapturePhoto& photo);
    void encodeSemanticSegmentationMatte(const capture::CapturePhoto& photo, capture::SemanticSegmentationMatteType type);
    // The renderer's result for the encoded still, as JPEG with the photo's
    // metadata; none (with its diagnostic) when any step fails.
    std::optional<foundation::Data> filteredStill(const foundation::Data& data);
    void finishCapture(const std::optional<capture::CaptureError>& error);
    void deliverManualHDRFrame();
    // The panorama's answer for this shot, once: the still, or none.
    void answerPanoramaFrame(const std::optional<foundation::Data>& still);
    void didFinish();
    void setProcessing(bool processing);
    std::optional<double> exifExposureTime() const;

    // The library writes (photo_library_write.cpp).
    void saveCaptureToLibrary(const foundation::Data& data);
    // Whether it added an item.
    bool addPhotoResources(photos::ChangeTransaction& transaction, const foundation::Data& data);
    // A picture of its own (an unprocessed frame, an unfiltered original):
    // the library refusing it, it is kept and reported. Whether it is in the
    // library or kept.
    bool saveSinglePhotoAsset(const foundation::Data& data);
    void saveSinglePhotoFileAsset(const std::filesystem::path& file);
    // What the main write would have stored, kept in Documents and reported.
    void keepUnsavedCapture(const foundation::Data& data, const std::string& reason);
    // The RAW photo whose DNG could not be written, kept and reported;
    // `restSaved` when the library took the rest of the capture.
    void keepUnwrittenRaw(bool restSaved);
    void reportNotSaved(QuorinErrorType type, const std::string& reason, const std::vector<std::filesystem::path>& kept);

    capture::PhotoSettings requestedPhotoSettings_;
    const ShotSettings shot_;
    std::shared_ptr<FilterRenderer> photoFilter_;
    Handlers handlers_;
    std::shared_ptr<photos::PhotoLibrary> library_;

    // State of the processing queue.
    std::optional<foundation::Data> photoData_;
    foundation::PlistDict metaData_;
    std::optional<foundation::Data> hdrPhotoData1, hdrPhotoData2, hdrPhotoData3;
    std::vector<imageio::Image> images_;
    std::vector<float> imageTimes_;
    double shutterSpeed_ = 0;
    // Every frame of the bracket is in the library or kept: a bracket with
    // one that is neither is kept whole by whoever holds it next.
    bool bracketFramesSaved_ = true;
    // The RAW photo as a real DNG, and a picture made from it (cropped or
    // filtered) that the library shows in its place.
    std::optional<std::filesystem::path> rawFileURL_;
    std::optional<foundation::Data> unwrittenRaw_;  // the DNG, when it could not be written
    std::optional<foundation::Data> processedFromRawData_;
    std::optional<std::filesystem::path> rawFileURLFilterOriginal;
    std::optional<foundation::Data> compressedData;
    bool photoWasCropped_ = false;  // compressedData holds the crop
    std::optional<foundation::Data> portraitEffectsMatteData;
    std::vector<foundation::Data> semanticSegmentationMatteDataArray;
    std::optional<photos::Location> location_;

    // Shared with the photo output's queue.
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> livePhotoCompanionMovieURL;
    std::optional<std::filesystem::path> livePhotoMovieFile_;  // removed at the end unless taken over
    std::optional<double> maxPhotoProcessingTime_;
    bool processing_ = false;
    bool finished_ = false;
    bool panoramaFrameAnswered_ = false;  // set on the processing queue before the library write

    dispatch::Queue processingQueue{"photo processing queue"};
};

}  // namespace quorin
