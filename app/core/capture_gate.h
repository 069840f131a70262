// The one gate every source of a change on the camera asks before it acts:
// the mode menu, the camera switch and the lens presets (the screen, the
// watch, a saved program), the HDR type (the settings menu, the automatic
// camera), the gallery, a sound photo and any new work (the watch's and the
// volume keys' shutter). The answer comes from what the captures in flight
// hold fixed (the work ledger's entries), so the screen's lock and the
// watch's answer never disagree.
#pragma once

namespace quorin {

enum class CaptureChange {
    mode,        // another camera mode
    camera,      // the front / back switch
    lens,        // another back lens (a manual preset, a depth camera, a saved program)
    hdrType,     // the HDR bracket's type
    gallery,     // the library over the camera, whose session then stops
    soundPhoto,  // a sound photo's page over the camera, with its own recorder
    newWork,     // any press that starts new work
};

// Whether `change` may happen now. Nothing new is taken on while the
// application quits; otherwise a change waits for no capture in flight that
// holds what it would change.
bool captureGateLets(CaptureChange change);

// The word shown where the user pressed on the phone when the gate refused.
inline constexpr const char* captureGateRefusalKey = "savingImageLoader";

}  // namespace quorin
