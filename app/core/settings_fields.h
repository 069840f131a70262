// The settings record's fields, in declaration order: one line per field
// with its kind, name (= JSON key), default, and the fallback a tolerant load
// gives it when its stored member is missing or unreadable. The record, its
// encodable mirror, the coding keys and the JSON store are all made from
// this one list.
//
// Kinds: Bool (bool), Int (64-bit), Float (32-bit), CGFloat (64-bit),
// String, Programs (list of lists of Float).
#pragma once

// Lists every stored setting once and lets the including code decide what a line turns into. The
// user defines a macro of four arguments (kind, name, initial, fallback), passes it as X and
// undefines it afterwards. The snapshot uses the name to copy the live record into its plain
// mirror, the encoder turns the name into a JSON key, and the decoder uses kind, name and fallback
// to fill a new record. A line added here therefore joins copying, saving and loading together,
// with no second list to keep in step.
#define QUORIN_SETTINGS_FIELDS(X)                                                  \
    X(Bool, isFocusLocked, false, false)                                            \
    X(String, languageCode, "0", "0")                                               \
    X(Float, numberOfCamera, 0.0f, 0.0f)                                            \
    X(Programs, programList, ProgramList(), ProgramList())                                             \
    X(Int, quorinModeTag, 0, 0)                                                     \
    X(Float, selectedNDFrameValue, 24.0f, 24.0f)                                    \
    X(Float, selectedNDsecondValue, 5.0f, 5.0f)                                     \
    X(Bool, isInfoOn, true, true)                                                   \
    X(Bool, isHelpOn, true, true)                                                   \
    X(Bool, isHDRVideoEnable, false, false)                                         \
    X(Bool, isProResVideoEnable, false, false)                                      \
    X(Bool, isProResSelected, false, false)                                         \
    X(Int, selectedFilterCode, 0, 0)                                                \
    X(Int, selectedGridId, 3, 3)                                                    \
    X(Bool, isHoodFullScreen, false, false)                                         \
    X(Int, selectedFileFormatId, 0, 0)                                              \
    X(Int, selectedDepthFileFormatId, 1, 1)                                         \
    X(Int, selectedVideoPhotoCaptureFileFormatId, 1, 1)                             \
    X(Int, selectedLiveFileFormatId, 1, 1)                                          \
    X(Bool, isCameraManual, true, true)                                             \
    X(Float, selectedSelfTimerValue, 3.0f, 3.0f)                                    \
    X(Int, selectedSelfTimerId, 0, 0)                                               \
    X(Bool, isLedBlinkIsOn, true, true)                                             \
    X(Int, selectedMicTypeId, 0, 0)                                                 \
    X(Int, isHDRManual, 0, 0)                                                       \
    X(Int, selectedHDRMethod, 0, 0)                                                 \
    X(Bool, isSaveHDRUnprocessed, false, false)                                     \
    X(Bool, isApplyAutoColorCorrection, false, false)                               \
    X(Bool, useImageAlingment, false, false)                                        \
    X(Bool, useDebevec, true, true)                                                 \
    X(Int, debevecSamples, 70, 70)                                                  \
    X(Float, debevecLambda, 10.0f, 10.0f)                                           \
    X(Bool, isDebevecRandom, false, false)                                          \
    X(Bool, useAdvancedToneMapping, true, true)                                     \
    X(Int, robertsonMax_iter, 30, 30)                                               \
    X(Float, robertsonThreshold, 0.01f, 0.01f)                                      \
    X(Int, selectedVideoPresetId, 2, 2)                                             \
    X(Bool, isAISOn, false, false)                                                  \
    X(Bool, isDatestampOn, false, false)                                            \
    X(Int, selectedVideoStabilizationId, 0, 0)                                      \
    X(Bool, isVolumeButtonShutterOn, false, false)                                  \
    X(Bool, isGeoTaggingOn, false, false)                                           \
    X(Bool, isCopyRightOn, false, false)                                            \
    X(String, copyrightText, "", "")                                                \
    X(Int, selectedThemeId, 0, 0)                                                   \
    X(Int, selectedVideoCodecId, 0, 0)                                              \
    X(Int, selectedVideoCodecIdProRes, 0, 0)                                        \
    X(Int, selectedFlashModeId, 0, 0)                                               \
    X(Int, selectedLowLightModeId, 0, 0)                                            \
    X(Bool, isLowLightBoostSupported, false, false)                                 \
    X(Bool, isLowLightBoostEnabled, false, false)                                   \
    X(Bool, automaticallyEnablesLowLightBoostWhenAvailable, false, false)           \
    X(Float, selectedZoomRate, 10.0f, 10.0f)                                        \
    X(Bool, isApplePRoRawSupported, true, false)                                    \
    X(Bool, isApplePRoRawSupport48mp, false, false)                                 \
    X(Bool, isApplePRoRawSupport48mpEnabled, false, false)                          \
    X(Bool, isHapticsOn, false, false)                                              \
    X(Bool, isSoundFXOn, false, false)                                              \
    X(Float, initialIntensity, 0.25f, 0.25f)                                        \
    X(Float, initialSharpness, 0.25f, 0.25f)                                        \
    X(Bool, isSaveFilterOriginalImageON, false, true)                               \
    X(Bool, isSaveNDOriginalImageON, false, true)                                   \
    X(Bool, isSaveFilterOriginalPanoramaOn, false, true)                            \
    X(Bool, isSaveFilterUncroppedPanoramaOn, true, true)                            \
    X(Bool, isSaveDepthFilteredOn, true, true)                                      \
    X(Bool, isSaveDepthMatteOn, true, true)                                         \
    X(Bool, isSaveDepthSemanticOn, true, true)                                      \
    X(Bool, builtInWideAngleCamera, false, false)                                   \
    X(Bool, builtInTelephotoCamera, false, false)                                   \
    X(Bool, builtInUltraWideCamera, false, false)                                   \
    X(Bool, builtInTripleCamera, false, false)                                      \
    X(Bool, builtInDualCamera, false, true)                                         \
    X(Bool, builtInDualWideCamera, false, false)                                    \
    X(Bool, builtInTrueDepthCamera, false, false)                                   \
    X(Bool, builtInLiDARDepthCamera, false, false)                                  \
    X(CGFloat, hdrImageQuality, 1.0, 1.5)                                           \
    X(CGFloat, hdrImageCompression, 0.75, 0.5)                                      \
    X(Bool, autoCalculateHDRImageQuality, true, true)                               \
    X(Int, hdrQualityValue, 85, 85)                                                 \
    X(Int, hdrCompressionValue, 85, 85)                                             \
    X(CGFloat, panaromaImageQuality, 1.15, 1.15)                                    \
    X(Int, panaromaQualityValue, 85, 85)                                            \
    X(Bool, isAudioPhotoCaptureSaveOriginal, true, true)                            \
    X(Bool, isMultiCam1CanWrite, true, true)                                        \
    X(Bool, isMultiCam2CanWrite, true, true)                                        \
    X(Bool, isMultiCam3CanWrite, true, true)                                        \
    X(Bool, isMultiMixedCanWrite, true, true)                                       \
    X(Bool, isMultiIsFront, true, true)                                             \
    X(Int, thumbDivider, 3, 3)                                                      \
    X(Int, currentAspectratioId, 3, 3)                                              \
    X(Bool, isHistorgramOn, true, true)                                             \
    X(Bool, isFocusPeakOn, true, true)                                              \
    X(Bool, isOverexposureOn, true, true)                                           \
    X(Bool, isTiltmeterOn, true, true)                                              \
    X(Int, overexposureColor, 0, 0)
