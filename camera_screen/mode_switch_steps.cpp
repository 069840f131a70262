/*
 * Provides the shared steps of a camera mode switch: starting the session, choosing a camera,
 * applying a preset and bringing the screen into line. ModeSwitch starts the work, and copies of
 * its ModeSwitchCompletion travel into the callbacks that finish it, with the manager, a weak
 * screen and the serial of their switch. Comparing that serial with the running counter lets a
 * late answer skip steps that would disturb a newer mode. Completions store run-time values
 * directly but change the screen through onMain, whose blocks run in the order they were queued.
 */
#include "camera_screen/mode_switch_steps.h"

#include <string>
#include <utility>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "platform/ui/device.h"

namespace quorin {

namespace S = MainSettings;

namespace {

using capture::DevicePosition;
using capture::DeviceType;

// The lens adapter switched off, as every camera change does.
void clearDepthOfField(MainView& screen) {
    // The flag and the icon change together, so the button cannot show an adapter that is off.
    S::runTimeValues.isDepthOfFieldOn = false;
    setImageNamed(screen.dofButton.get(), "doficonOff");
}

void setResolution(capture::Dimensions size) {
    S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace

std::string presetName(capture::SessionPreset preset) { return std::string(capture::name(preset)); }

// The front camera counts through its own flag, whatever camera code is stored.
bool isDepthCameraActive() {
    const auto code = currentCameraType();
    return code == CameraCode::dual || code == CameraCode::dualWide || code == CameraCode::lidarDepth ||
           S::runTimeValues.isFrontCameraSelected.get();
}

// Only the front camera is mirrored. The answer comes from the stored camera code, so that code
// must be set before this runs.
void mirrorByCamera(MainView& screen) {
    screen.previewMetalView->setMirroring(currentCameraType() == CameraCode::front);
}

void dimFilmControls(MainView& screen) {
    screen.filmSlotView->setAlpha(0.3);
    screen.filmOpenButton->setUserInteractionEnabled(false);
}

// Only hides: passing false leaves the TIFF button as it was, it does not show it.
void hideCaptureFormats(MainView& screen, bool withTiff) {
    screen.rawButton->setHidden(true);
    screen.rawPlusJpgButton->setHidden(true);
    screen.proRawButton->setHidden(true);
    if (withTiff) screen.tifButton->setHidden(true);
}

// Besides locking the controls this stores the dual-wide code. selectDepthCamera asks for that
// camera without storing its code, and changes the code only when it falls back to the dual one.
void lockDepthControls(MainView& screen) {
    screen.filmSlotView->setAlpha(0);
    screen.filmSlotView->setUserInteractionEnabled(false);
    hideCaptureFormats(screen, true);
    setCurrentCameraType(CameraCode::dualWide);
    screen.manualButton->setUserInteractionEnabled(false);
    screen.dofButton->setUserInteractionEnabled(false);
    screen.ManualCont->setAlpha(0.3);
    screen.DOFContView->setAlpha(0.3);
}

// ---- the session-queue completion

void ModeSwitchCompletion::onMain(std::function<void(MainView&)> work) const {
    // The work is queued even when called on the main thread, and dropped if the screen has gone
    // by then. It gets the live screen as its argument, so callers need not capture one.
    dispatch::Queue::main().async([screen = screen, work = std::move(work)] {
        if (auto* live = screen.get()) work(*live);
    });
}

void ModeSwitchCompletion::hideBlur() const {
    onMain([](MainView& s) { s.setBlurVisible(false); });
}

void ModeSwitchCompletion::mirror() const {
    onMain([](MainView& s) { mirrorByCamera(s); });
}

void ModeSwitchCompletion::showProRAW() const {
    if (!S::defaultSettings.isApplePRoRawSupported.get()) return;
    onMain([](MainView& s) { s.proRawButton->setHidden(false); });
}

// Without a rate both the list and the manager's frame rate stay as they are. A highest rate of 60
// gives the list a range from 1 to 60, while the manager is set to 30.
void ModeSwitchCompletion::frameRateRange(std::optional<double> rate) const {
    if (!rate) return;
    // Copied to a local so the block holds the manager pointer itself; using the member would
    // capture this completion, which may be gone when the block runs.
    auto* target = manager;
    onMain([target, highest = *rate](MainView& s) {
        if (auto* list = s.modeTools->cameraFramerateList.get()) list->setRange(1, float(highest), 1, 30);
        target->setFrameRate(30);
    });
}

// Builds the callback for applyPhotoConfiguration. It owns copies of the completion and the steps,
// so both outlive the mode switch that made them.
QuorinCameraFeedManager::PhotoConfigurationCompletion ModeSwitchCompletion::configured(capture::SessionPreset preset,
                                                                                     Steps steps) const {
    return [self = *this, preset, steps = std::move(steps)](capture::Dimensions size, std::optional<double> rate) {
        // Checked before anything is stored: an overtaken switch must not write its preset or
        // resolution over those of the newer mode.
        if (self.stale()) return;
        S::runTimeValues.sessionPreset = presetName(preset);
        if (steps.previewBuffers) self.manager->setVideoBufferSize(false);
        if (steps.resolution) {
            setResolution(size);
            // Now, not at the status timer's next run: a line naming the
            // mode before's size and rate would stand for up to two seconds.
            self.onMain([](MainView& s) { s.showStatusLines(); });
        }
        if (steps.frameRates) self.frameRateRange(rate);
        if (steps.mirror) self.mirror();
        // Queued after the list and mirroring updates, so the blur lifts only once those are in
        // place.
        self.hideBlur();
        if (steps.proRAW) self.showProRAW();
        if (steps.maxDimensions) self.manager->updateMaxPhotoDimensions();
        // Last, so a mode's own step finds the preset stored and the manager's settings made. It
        // receives the rate as it came, possibly empty.
        if (steps.then) steps.then(self, rate);
    };
}

// The video form of configured: it fills the frame rate list, leaves mirroring alone and sets the
// movie output once the preset has been applied.
QuorinCameraFeedManager::PhotoConfigurationCompletion ModeSwitchCompletion::video(capture::SessionPreset preset,
                                                                                bool removeMovieOutput) const {
    return configured(preset, {.frameRates = true,
                               .mirror = false,
                               .then = [removeMovieOutput](const ModeSwitchCompletion& c, std::optional<double>) {
                                   c.manager->setMovieOutput(removeMovieOutput);
                               }});
}

// ---- what a mode's steps work with

void ModeSwitch::startPhotoSession() const {
    // The microphone goes before the session starts; the video variant below adds it after the
    // start.
    manager.removeMicrophoneInput();
    manager.startSession();
}

void ModeSwitch::startVideoSession() const {
    manager.startSession();
    manager.addMicrophoneInput();
}

// The caller names its menu button by member pointer, so one function serves each mode. The same
// picture goes on that button and on the mode selection button.
void ModeSwitch::showIcons(ui::Weak<ui::Button> MainView::*menuButton) const {
    const char* on = modeIcons(tag).on;
    setImageNamed((screen.*menuButton).get(), on);
    screen.modeSlectionButton->setBackgroundImage(ui::Image::named(on), ui::ControlStates::normal);
}

void ModeSwitch::showHelp() const {
    // Stored even when the mode has no topic, which clears the one left by the previous mode.
    screen.shownHelpTopic = modeHelpTopic(tag);
    if (screen.shownHelpTopic) screen.helpText(*screen.shownHelpTopic);
}

// Asks for the back wide-angle camera and finishes in the callback. The steps passed in run after
// a refusal too, as long as the screen exists and no newer switch has begun.
void ModeSwitch::returnToWideCamera(capture::SessionPreset preset, std::function<void()> then) const {
    S::runTimeValues.sessionPreset = presetName(preset);
    manager.selectCamera(
        DeviceType::builtInWideAngleCamera, DevicePosition::back,
        [weak = done.screen, then = std::move(then), switches = done.switches, serial = done.serial](bool selected) {
            auto* screen = weak.get();
            if (!screen) return;
            screen->setBlurVisible(false);
            // A refused camera was reported by the manager: the screen keeps
            // claiming the camera it still has.
            if (selected) {
                // The flag and the camera code are stored first, so the panel steps below already
                // run with the new camera on record.
                S::runTimeValues.isFrontCameraSelected = false;
                setCurrentCameraType(CameraCode::backWideAngle);
                screen->exposurePanelController().followCameraInUse();
                screen->exposurePanel->selectWideZoomPreset();
                screen->previewMetalView->setMirroring(false);
                clearDepthOfField(*screen);
            }
            // The mode's own steps, unless a newer switch has its own coming.
            if (then && switches->load() == serial) then();
        });
}

// The screen steps are kept in one lambda because three paths end in them: an older system, the
// dual-wide camera and the dual camera.
void ModeSwitch::selectDepthCamera() const {
    auto selected = [](MainView& shown) {
        shown.setBlurVisible(false);
        shown.previewMetalView->setMirroring(false);
        clearDepthOfField(shown);
        shown.exposurePanelController().followCameraInUse();
    };
    // On 15.3 no camera is requested and the steps run at once; 15.4.0 passes the check.
    // mirrorByCamera then sets the mirroring again from the stored code, as the camera in use has
    // not changed.
    if (!ui::ProcessInfo::shared().isOperatingSystemAtLeast({15, 4, 0})) {
        selected(screen);
        mirrorByCamera(screen);
        return;
    }
    // The dual-wide camera, else the dual one. A mode chosen before a camera
    // answers has its own camera coming: neither the fallback nor these
    // steps run under it.
    const ModeSwitchCompletion switched = done;
    // Answer to the second and last attempt: a refusal here is reported to the user instead of
    // trying another camera.
    auto dualAnswered = [switched, selected](bool ok) {
        auto* shown = switched.screen.get();
        if (!shown || switched.stale()) return;
        if (ok) return selected(*shown);
        shown->showErrorMessage(LocalizationTool::shared().lookupLocalizedString("cannotconnectDualCamera"));
    };
    manager.selectCamera(DeviceType::builtInDualWideCamera, DevicePosition::back,
                         [switched, selected, dualAnswered](bool ok) {
                             auto* shown = switched.screen.get();
                             if (!shown || switched.stale()) return;
                             if (ok) return selected(*shown);
                             // Stored before the second request, so the code already names the
                             // dual camera when its answer runs the screen steps.
                             setCurrentCameraType(CameraCode::dual);
                             switched.manager->selectCamera(DeviceType::builtInDualCamera, DevicePosition::back,
                                                            dualAnswered);
                         });
}

}  // namespace quorin
