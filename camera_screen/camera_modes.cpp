/*
 * Translates stored numbers, a preset id or a mode tag, into what the session and the menus use.
 * The mode tables are indexed directly by tag and have to keep the same order as the one in
 * cameraMode. Numbers outside a table get a fallback instead of an element.
 */
#include "camera_screen/camera_modes.h"

#include <array>

namespace quorin {

capture::SessionPreset videoSessionPreset(std::int64_t presetId, bool depthVideo) {
    using P = capture::SessionPreset;
    switch (presetId) {
        // Only id 0 looks at the flag: with depthVideo it gives the same preset as id 1.
        case 0: return depthVideo ? P::hd1920x1080 : P::hd3840x2160;
        case 1: return P::hd1920x1080;
        case 3: return P::hd1280x720;
        case 4: return P::iFrame1280x720;
        case 5: return P::iFrame960x540;
        // Id 2 lands here along with unknown ids, which agrees with "highIcon" at index 2 of the
        // icon table.
        default: return P::high;
    }
}

const char* videoPresetIcon(std::int64_t presetId) {
    static constexpr std::array<const char*, 6> icons{"hd4kIcon", "hd1080Icon", "highIcon",
                                                      "hd720Icon", "if720Icon", "if570Icon"};
    // Compared as signed 64-bit before the cast, so -1 is refused rather than becoming a huge
    // index.
    if (presetId < 0 || presetId >= static_cast<std::int64_t>(icons.size())) return nullptr;
    return icons[static_cast<std::size_t>(presetId)];
}

std::optional<QuorinHelp> modeHelpTopic(int tag) {
    using H = QuorinHelp;
    // The empty entry at tag 11 means no topic at all, unlike a tag out of range, which still gets
    // one.
    static const std::array<std::optional<H>, cameraModeCount> topics = {
        H::photographyManualMode, H::photographyGhostMode, H::photographyPanoramicMode, H::photographyDepthMode,
        H::photographyHDRMode,    H::videoManualMode,      H::videoGhostMode,           H::videoDualCameraMode,
        H::videoSlowmotionMode,   H::videoTimelapseMode,   H::videoDepthMode,           std::nullopt,
        H::microphoneMode};
    if (tag < 0 || tag >= cameraModeCount) return H::photographyMode;
    return topics[static_cast<std::size_t>(tag)];
}

const ModeIcons& modeIcons(int tag) {
    // Static, because callers receive a reference into it.
    static const std::array<ModeIcons, cameraModeCount> icons = {{
        {"photoModeOn", "photoModeOff"},
        {"ndFilterModeOn", "ndFilterModeOff"},
        {"panaromaModeOn", "panaromaModeOff"},
        {"depthPhotoModeOn", "depthPhotoModeOff"},
        {"hdrModeOn", "hdrModeOff"},
        {"videoModeOn", "videoModeOff"},
        {"ndFilterModeOn", "ndFilterModeOff"},
        {"dualVideoModeOn", "dualVideoModeOff"},
        {"slowMotionModeOn", "slowMotionModeOff"},
        {"timelapseModeOn", "timelapseModeOff"},
        {"depthVideoModeOn", "depthVideoModeOFF"},
        {"livePhotoOn", "livePhotoOff"},
        {"audioRecordingModeOn", "audioRecordingModeOff"},
    }};
    if (tag < 0 || tag >= cameraModeCount) return icons[0];
    return icons[static_cast<std::size_t>(tag)];
}

}  // namespace quorin
