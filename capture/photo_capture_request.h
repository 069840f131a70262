// The photo settings of one shutter press: what the capture manager's photo
// request asks the photo output for in each camera mode and file format,
// with the fallbacks when the camera cannot give what was chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/capture_device.h"
#include "platform/capture/photo_output.h"
#include "capture/shot_settings.h"
#include "platform/foundation/expected.h"

namespace quorin {

struct PhotoRequestContext {
    const capture::PhotoOutput& output;
    capture::CaptureDeviceRef device;  // may be null
    bool livePhoto = false;
    bool depthDelivery = false;
    bool portraitEffectsMatteDelivery = false;
    std::vector<capture::SemanticSegmentationMatteType> selectedMatteTypes;
    // The exposure duration of a shutter slider position; none without a camera.
    std::function<std::optional<pix::MediaTime>(double sliderValue)> exposureDuration;
    // What the press asked for, taken when the shutter was pressed.
    ShotSettings shot = ShotSettings::current();
};

struct PhotoRequest {
    // The processor's settings; the capture uses `bracket` instead when set.
    capture::PhotoSettings settings;
    std::optional<capture::PhotoSettings> bracket;
    bool rawFormatMissing = false;   // the choice fell back to JPEG
    bool saveFilteredDepth = false;  // the next filtered depth frame is to be saved
    // The press's settings as the photo is taken: JPEG where RAW fell back.
    ShotSettings shot;
};

enum class PhotoRequestFailure {
    noExposureDuration,       // manual bracket without a camera
    noRawThumbnailCodec,      // ProRAW without an embedded-thumbnail codec
};

// Where a mode's photo takes its format from: the photo file format
// (selectedFileFormatId, RAW possible), the HDR bracket (HEIF), the depth
// format, the format of stills beside a video or a sound recording, or
// Live Photo's.
enum class PhotoFormatSource { fileFormat, hdrBracket, depth, videoPhoto, livePhoto };
PhotoFormatSource photoFormatSource(std::int64_t modeTag, std::int64_t hdrManual);

// Whether a photo asked for now (settings record) from `output` would be a
// Bayer RAW: RAW or RAW plus processed chosen where the mode's photo follows
// the file format, and a camera that gives Bayer RAW (else the photo falls
// back to JPEG). No output, no camera: no RAW.
bool photoWouldBeBayerRaw(const capture::PhotoOutput* output);

// Whether `device` offers 48 MP ProRAW through `output` as it is set up now.
bool offersProRAW48mp(const capture::PhotoOutput& output, const capture::CaptureDevice& device);

// Builds the settings for the current camera mode (settings record and
// run-time values). A RAW choice the camera cannot meet becomes JPEG here and
// in the settings record; ProRAW sets resolutionText.
foundation::Expected<PhotoRequest, PhotoRequestFailure> makePhotoRequest(const PhotoRequestContext& context);

// A number as the photo diagnostics print it: the shortest text that reads
// back, with at least one decimal.
std::string photoLogNumber(double value);

// The connection orientation of a photo: the one of the hold
// (heldVideoOrientation), upside down with the depth-of-field turn.
capture::VideoOrientation photoCaptureOrientation(std::int64_t deviceOrientationMode, bool dofOn);

}  // namespace quorin
