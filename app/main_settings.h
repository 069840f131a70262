// Process-wide values: the settings record and the run-time values that live
// for one run and are never stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/default_settings_store.h"
#include "platform/foundation/field.h"

namespace quorin::MainSettings {

template <class T>
using Field = foundation::Field<T>;

inline DefaultSettingsStore defaultSettings = makeDefaultSettings();

// Camera or lens last chosen on the camera screen; 9 is the front camera.
inline Field<std::int64_t> currentCameraCode{0};
inline Field<bool> isFrontCameraSelected{false};
// Torch button state: 0 off, 1 on.
inline Field<std::int64_t> torchState{0};
inline Field<bool> isLiveFilterSelected{false};
inline Field<bool> isFocusPeakingActive{false};
inline Field<bool> isOverexposureActive{false};
inline Field<bool> isDepthEffectActive{false};
inline Field<bool> isNDCaptureRunning{false};
inline Field<bool> isWriterRecording{false};
inline Field<bool> isThirdEyeOn{false};
inline Field<bool> isFilmPanelOpen{false};
inline Field<bool> isDepthOfFieldOn{false};
// Capture preset the camera screen last chose (the capture layer's preset
// names; "photo" is the photo preset).
inline Field<std::string> sessionPreset{std::string("photo")};
// HDR bracket biases; the automatic bracket takes them in the order 3, 1, 2,
// and hdrExposure1 is also the gamma of every HDR merge.
inline Field<float> hdrExposure1{0.0f};
inline Field<std::int64_t> hdrBracketFrameIndex{0};
inline Field<float> hdrExposure2{1.0f};
inline Field<float> hdrExposure3{-2.0f};
inline Field<bool> isRecording{false};
inline Field<bool> isMultiCam1Recording{false};
inline Field<bool> isMultiCam2Recording{false};
inline Field<bool> isMultiCam3Recording{false};
inline Field<bool> isWatchViewActive{false};
inline Field<bool> isLargeScreenLayout{false};
inline Field<bool> isProResSupported{false};
inline Field<bool> isHDRSupported{false};
// Items chosen by the media-library grid's swipe selection.
inline Field<std::vector<std::int64_t>> librarySelection{};

}  // namespace quorin::MainSettings
