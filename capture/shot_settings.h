// What a shutter press asked for: the camera mode, the file formats and the
// save switches in force at the press. The request builds its photo settings
// from it and the photo's processor hands the photo on and writes it to the
// library by it, however the user changes the settings while the photo is
// still on its way.
#pragma once

#include <cstdint>
#include <optional>

#include "filters/core/filter_renderer.h"

namespace quorin {

struct ShotSettings {
    std::int64_t modeTag = 0;
    std::int64_t hdrManual = 0;             // 0 automatic bracket, 1 single frames, 2 manual bracket
    std::int64_t fileFormat = 0;            // 0 JPEG, 1 HEIF, 2 TIFF, 3 RAW, 4 RAW plus processed, 5 ProRAW
    std::int64_t depthFileFormat = 1;
    std::int64_t videoPhotoFileFormat = 1;  // stills beside a video or a sound recording
    std::int64_t liveFileFormat = 1;
    std::int64_t aspectRatioId = 3;
    std::int64_t flashModeId = 0;
    std::int64_t deviceOrientationMode = 2;
    bool liveLook = false;
    bool depthEffectActive = false;
    // 48 MP ProRAW wanted; whether the camera offers it is read when the
    // request is built, after the mode's preset.
    bool proRaw48mpWanted = false;
    bool saveLookOriginal = false;
    bool saveNDOriginal = false;
    bool savePanoramaOriginal = false;
    bool saveSoundPhotoOriginal = true;
    bool saveHDRUnprocessed = false;
    bool advancedToneMapping = true;
    bool saveDepthFiltered = true;
    bool saveDepthMatte = true;
    bool saveDepthSemantic = true;
    bool geoTagging = false;
    // The live look's numbers at the press (its strength on the ruler): the
    // still is rendered with them, whatever the ruler holds by then.
    std::optional<FilterRenderer::Values> lookValues;
    double hdrImageQuality = 1.5;
    double hdrImageCompression = 0.5;

    // The settings record and the run-time values as they stand now.
    static ShotSettings current();

    // The three frames of an HDR bracket.
    bool isBracket() const { return modeTag == 4 && hdrManual != 1; }
    // One frame of manual HDR, handed to the camera screen.
    bool isManualHDRFrame() const { return modeTag == 4 && hdrManual == 1; }
};

}  // namespace quorin
