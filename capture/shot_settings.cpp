/*
 * Copies the stored settings and three run-time values, field by field, into one plain struct.
 * Later steps read that copy, so a setting changed after the call does not reach a shot already
 * under way. Every field is a value, and nothing in the result points back at the live settings.
 */
#include "capture/shot_settings.h"

#include "app/core/main_settings.h"

namespace quorin {

ShotSettings ShotSettings::current() {
    const auto& d = MainSettings::defaultSettings;
    const auto& r = MainSettings::runTimeValues;
    ShotSettings s;
    // The mode tag and hdrManual are read as a pair: tag 4 with hdrManual 0 or 2 makes isBracket()
    // true, tag 4 with 1 makes isManualHDRFrame() true.
    s.modeTag = d.quorinModeTag.get();
    s.hdrManual = d.isHDRManual.get();
    s.fileFormat = d.selectedFileFormatId.get();
    s.depthFileFormat = d.selectedDepthFileFormatId.get();
    s.videoPhotoFileFormat = d.selectedVideoPhotoCaptureFileFormatId.get();
    s.liveFileFormat = d.selectedLiveFileFormatId.get();
    s.aspectRatioId = d.currentAspectratioId.get();
    s.flashModeId = d.selectedFlashModeId.get();
    // These three come from the run-time values, not from the settings record.
    s.deviceOrientationMode = r.deviceOrientationMode.get();
    s.liveLook = r.isLiveFilterSelected.get();
    s.depthEffectActive = r.isDepthEffectActive.get();
    s.proRaw48mpWanted = d.isApplePRoRawSupport48mpEnabled.get();
    s.saveLookOriginal = d.isSaveFilterOriginalImageON.get();
    s.saveNDOriginal = d.isSaveNDOriginalImageON.get();
    s.savePanoramaOriginal = d.isSaveFilterOriginalPanoramaOn.get();
    s.saveSoundPhotoOriginal = d.isAudioPhotoCaptureSaveOriginal.get();
    s.saveHDRUnprocessed = d.isSaveHDRUnprocessed.get();
    s.advancedToneMapping = d.useAdvancedToneMapping.get();
    s.saveDepthFiltered = d.isSaveDepthFilteredOn.get();
    s.saveDepthMatte = d.isSaveDepthMatteOn.get();
    s.saveDepthSemantic = d.isSaveDepthSemanticOn.get();
    s.geoTagging = d.isGeoTaggingOn.get();
    s.hdrImageQuality = d.hdrImageQuality.get();
    s.hdrImageCompression = d.hdrImageCompression.get();
    // lookValues is not filled here and leaves empty; a caller that needs the look's numbers has
    // to set it.
    return s;
}

}  // namespace quorin
