// The steps the camera modes share when the screen switches to one: the
// session-queue completion of a photo configuration, the return to the wide
// camera, the depth camera, and the small view changes several modes make.
//
// Photo-configuration completions run on the manager's session queue: there
// they write the run-time values and call the manager, and send every view
// change to the main queue.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/quorin_camera_feed_manager.h"
#include "platform/ui/object.h"

namespace ui {
class Button;
}

namespace quorin {

class MainView;

std::string presetName(capture::SessionPreset preset);

// What a session-queue completion may touch: the run-time values, the
// manager, and the screen only through the main queue.
struct ModeSwitchCompletion {
    ui::Weak<MainView> screen;
    QuorinCameraFeedManager* manager;
    std::shared_ptr<std::atomic<int>> switches;
    int serial;

    // A newer switch came: its own steps follow, these would undo them.
    bool stale() const { return switches->load() != serial; }

    void onMain(std::function<void(MainView&)> work) const;
    void hideBlur() const;
    void mirror() const;
    // The ProRAW button where the device supports it.
    void showProRAW() const;
    // Frame rates 1 to the format's highest in the list, 30 chosen.
    void frameRateRange(std::optional<double> rate) const;

    // The steps a photo configuration's completion takes, in this order,
    // after it has written the preset it applied.
    struct Steps {
        bool previewBuffers = true;  // preview-sized video buffers
        bool resolution = true;      // the status line's capture size
        bool frameRates = false;     // the frame-rate list and 30 fps
        bool mirror = true;          // the Metal preview mirrored by camera
        bool proRAW = false;         // the ProRAW button where supported
        bool maxDimensions = false;  // the photo output's largest stills
        // The mode's last steps, with the highest frame rate found.
        std::function<void(const ModeSwitchCompletion&, std::optional<double>)> then = {};
    };
    QuorinCameraFeedManager::PhotoConfigurationCompletion configured(capture::SessionPreset preset, Steps steps) const;
    // The video modes' completion: frame rates, then the movie output added
    // or removed.
    QuorinCameraFeedManager::PhotoConfigurationCompletion video(capture::SessionPreset preset,
                                                                bool removeMovieOutput) const;
};

// What one mode's steps work with: the screen, its manager, the completion
// of this switch and whether a depth camera was active when it began.
struct ModeSwitch {
    MainView& screen;
    QuorinCameraFeedManager& manager;
    ModeSwitchCompletion done;
    bool depthCameraActive;
    int tag;

    // The photo modes run the session without the microphone input.
    void startPhotoSession() const;
    // The recording modes run it with the microphone input.
    void startVideoSession() const;
    // The mode's menu button and the mode button show the mode's "on" icon.
    void showIcons(ui::Weak<ui::Button> MainView::*menuButton) const;
    // The mode's help topic (none for Live Photo).
    void showHelp() const;
    // Returns to the back wide-angle camera with `preset`; `then` runs on the
    // main queue after the common steps, on success and unless a newer
    // switch came.
    void returnToWideCamera(capture::SessionPreset preset, std::function<void()> then = {}) const;
    // The dual-wide camera, else the dual camera (before system 15.4: none).
    void selectDepthCamera() const;
};

// A depth camera is in use (dual, dual-wide, LiDAR, or the depth front camera).
bool isDepthCameraActive();
// The Metal preview mirrored for the front camera only.
void mirrorByCamera(MainView& screen);
// The film slot dimmed and its open button without touches.
void dimFilmControls(MainView& screen);
// The RAW, RAW + JPEG and ProRAW buttons hidden (with the TIFF one too).
void hideCaptureFormats(MainView& screen, bool withTiff = false);
// The depth modes lock the manual and lens-adapter controls.
void lockDepthControls(MainView& screen);

}  // namespace quorin
