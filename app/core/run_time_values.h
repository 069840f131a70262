// The run-time values: process-wide camera state that lives for one run and
// is never stored, in one record (MainSettings::runTimeValues) beside the
// settings record. The camera screen and the panels write them; the capture
// managers read them on their queues. Each value has one name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/field.h"
#include "platform/foundation/plist.h"

namespace quorin {

struct RunTimeValues {
    template <class T>
    using Field = foundation::Field<T>;

    // Camera or lens last chosen on the camera screen; 9 is the front camera.
    Field<std::int64_t> currentCameraCode{0};
    Field<bool> isFrontCameraSelected{false};
    // Torch button state: 0 off, 1 on.
    Field<std::int64_t> torchState{0};
    // A live look is active: the frame path filters preview frames and
    // photo processing filters stills.
    Field<bool> isLiveFilterSelected{false};
    Field<bool> isFocusPeakingActive{false};
    Field<bool> isOverexposureActive{false};
    Field<bool> isDepthEffectActive{false};
    // An ND capture runs: the frame path stacks frames and writes them.
    Field<bool> isNDCaptureRunning{false};
    Field<bool> isWriterRecording{false};
    Field<bool> isThirdEyeOn{false};
    Field<bool> isFilmPanelOpen{false};
    // Depth-of-field switch of the photo modes; read when a photo capture starts.
    Field<bool> isDepthOfFieldOn{false};
    // Capture preset the camera screen last chose (the capture layer's preset
    // names; "photo" is the photo preset).
    Field<std::string> sessionPreset{std::string("photo")};
    // HDR bracket biases; the automatic bracket takes them in the order 3, 1,
    // 2, and hdrExposure1 is also the gamma of every HDR merge.
    Field<float> hdrExposure1{0.0f};
    Field<std::int64_t> hdrBracketFrameIndex{0};
    Field<float> hdrExposure2{1.0f};
    Field<float> hdrExposure3{-2.0f};
    // The bracket frames' exposure times as whole reciprocal seconds (250 for
    // 1/250 s), taken from the camera when a bias ruler reports.
    Field<float> hdrTime1{0.0f};
    Field<float> hdrTime2{0.0f};
    Field<float> hdrTime3{0.0f};
    Field<bool> isRecording{false};
    Field<bool> isMultiCam1Recording{false};
    Field<bool> isMultiCam2Recording{false};
    Field<bool> isMultiCam3Recording{false};
    Field<bool> isWatchViewActive{false};
    Field<bool> isLargeScreenLayout{false};
    Field<bool> isProResSupported{false};
    Field<bool> isHDRSupported{false};
    // Items chosen by the media-library grid's swipe selection.
    Field<std::vector<std::int64_t>> librarySelection{};

    // How the device is held, each hold its own value (app/core/device_hold.h:
    // 0 and 1 the two landscapes, 2 portrait, 3 upside down). The camera
    // screen's orientation handling writes it; the capture pipeline's
    // connections, movie transforms and JPEG encoders read it.
    Field<std::int64_t> deviceOrientationMode{2};

    Field<bool> isNDVideoRecording{false};
    // Frames per second the camera screen chose; the time-lapse clock runs at it.
    Field<double> selectedFrameRate{30.0};
    // Time-lapse recordings keep one frame in this many.
    Field<std::int64_t> timeLapseInterval{5};
    // The status readouts of the camera screen, each written by the code that
    // measures it. The size of the photo output's largest photo, as "4032x3024":
    Field<std::string> resolutionText{std::string("4038x3129")};
    Field<std::string> shutterText{std::string("0/0")};
    Field<std::string> exposureOffsetText{std::string("0.0")};
    Field<std::string> exposureBiasText{std::string("0.0")};
    Field<std::string> isoText{std::string("0")};
    Field<std::string> whiteBalanceText{std::string("0")};
    // Used and total storage in whole gigabytes, "97/119GB".
    Field<std::string> diskSpaceText{std::string("0")};
    Field<std::string> frameRateText{std::string("30")};
    Field<std::string> thermalStateText{std::string("NOMINAL")};
    // Metadata of the last photo taken; none before the first. The photo
    // processor writes it; the ND frame save tags its JPEG with it and the
    // HDR merge reads it.
    Field<std::optional<foundation::PlistDict>> lastCaptureMetadata{};
    // The manual HDR bracket's shutter slider positions (0 to 1) and ISO values.
    Field<float> hdrShutter1{0.21f};
    Field<float> hdrShutter2{0.47f};
    Field<float> hdrShutter3{0.69f};
    Field<float> hdrISO1{332.0f};
    Field<float> hdrISO2{332.0f};
    Field<float> hdrISO3{332.0f};

    // Every value back to its initial value, as at launch.
    void reset() { *this = RunTimeValues(); }
};

namespace MainSettings {

inline RunTimeValues runTimeValues;

}  // namespace MainSettings

}  // namespace quorin
