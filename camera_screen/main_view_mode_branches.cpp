// Each camera mode's own steps after the common reset: its controls, its
// help topic and the reconfiguration of the capture session (microphone,
// stabilisation, preset, camera, movie output, buffers, frame rate, Live
// Photo). Every branch ends with finishModeSwitch right after it issued its
// reconfiguration; the completion that follows hides the blur.
//
// Photo-configuration completions run on the manager's session queue: there
// they write the run-time values and call the manager, and send every view
// change to the main queue.
#include <string>
#include <utility>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/device.h"

namespace quorin {

namespace S = MainSettings;

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using Preset = capture::SessionPreset;

std::string presetName(Preset preset) { return std::string(capture::name(preset)); }

// Also true for the front camera, despite the name: callers use it to decide that a mode must
// first go back to the wide back camera. Code 6, as lockDepthControls leaves it, gives true; code
// 0 with the front flag off gives false, and the mode then configures the session directly.
bool isDepthCameraActive() {
    auto code = S::runTimeValues.currentCameraCode.get();
    return code == 4 || code == 6 || code == 7 || S::runTimeValues.isFrontCameraSelected.get();
}

// Code 9 mirrors the preview and every other code turns mirroring off, so this also clears what an
// earlier camera left. The code is read when the call runs, not when it was queued.
void mirrorByCamera(MainView& screen) {
    screen.previewMetalView->setMirroring(S::runTimeValues.currentCameraCode.get() == 9);
}

void dimFilmControls(MainView& screen) {
    screen.filmSlotView->setAlpha(0.3);
    screen.filmOpenButton->setUserInteractionEnabled(false);
}

// The TIFF button goes only on request, which the depth modes make. Among the steps here, only
// showProRAW brings a button back, so a mode that hides the formats must not also ask for the
// proRAW step.
void hideCaptureFormats(MainView& screen, bool withTiff = false) {
    screen.rawButton->setHidden(true);
    screen.rawPlusJpgButton->setHidden(true);
    screen.proRawButton->setHidden(true);
    if (withTiff) screen.tifButton->setHidden(true);
}

// The menu entry and the mode selection button take the same "on" image, so the two cannot
// disagree about the current mode.
void showModeIcons(MainView& screen, int tag, ui::Button* menuButton) {
    const char* on = modeIcons(tag).on;
    setImageNamed(menuButton, on);
    screen.modeSlectionButton->setBackgroundImage(ui::Image::named(on), ui::ControlStates::normal);
}

// The depth modes lock the manual and lens-adapter controls.
void lockDepthControls(MainView& screen) {
    screen.filmSlotView->setAlpha(0);
    screen.filmSlotView->setUserInteractionEnabled(false);
    hideCaptureFormats(screen, true);
    // This must come before selectDepthCamera, which mirrors by this code and changes it to 4 only
    // when it falls back to the second camera. Both values make isDepthCameraActive true, so the
    // next mode knows it has to return to the wide camera.
    S::runTimeValues.currentCameraCode = 6;
    screen.manualButton->setUserInteractionEnabled(false);
    screen.dofButton->setUserInteractionEnabled(false);
    screen.ManualCont->setAlpha(0.3);
    screen.DOFContView->setAlpha(0.3);
}

// The lens adapter switched off, as every camera change does.
void clearDepthOfField(MainView& screen) {
    // The flag and the icon change together, so the button does not show an adapter that is off.
    S::runTimeValues.isDepthOfFieldOn = false;
    setImageNamed(screen.dofButton.get(), "doficonOff");
}

void setResolution(capture::Dimensions size) {
    // A width of 1920 and a height of 1080 give "1920x1080".
    S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
}

// What a session-queue completion may touch: the run-time values, the
// manager, and the screen only through the main queue.
struct Completion {
    // Held weakly because a completion can arrive after the screen is gone; onMain then drops its
    // work.
    ui::Weak<MainView> screen;
    // A plain pointer that keeps nothing alive: the manager has to outlive the completions that
    // carry it.
    QuorinCameraFeedManager* manager;
    // The counter is shared with the screen rather than read through it, so stale() can be asked
    // on any queue without touching the screen.
    std::shared_ptr<std::atomic<int>> switches;
    // The counter's value when the branch began. If that was 7 and another switch has raised the
    // counter to 8, stale() is true and the late completion stops.
    int serial;

    // A newer switch came: its own steps follow, these would undo them.
    bool stale() const { return switches->load() != serial; }

    // The weak screen is resolved inside the queued work, on the main queue, not by the caller.
    // The work is queued even when the caller is already there, so nothing after an onMain call
    // may count on its effect.
    void onMain(std::function<void(MainView&)> work) const {
        dispatch::Queue::main().async([screen = screen, work = std::move(work)] {
            if (auto* live = screen.get()) work(*live);
        });
    }
    void hideBlur() const {
        onMain([](MainView& s) { s.setBlurVisible(false); });
    }
    void mirror() const {
        onMain([](MainView& s) { mirrorByCamera(s); });
    }
    void showProRAW() const {
        // Without support the button stays as it is; this never hides it.
        if (!S::defaultSettings.isApplePRoRawSupported.get()) return;
        onMain([](MainView& s) { s.proRawButton->setHidden(false); });
    }
    // Frame rates 1 to the format's highest in the list, 30 chosen.
    void frameRateRange(std::optional<double> rate) const {
        // Without a rate both the list and the camera's frame rate stay as they were. With 60 the
        // list runs from 1 to 60 and the camera is set to 30.
        if (!rate) return;
        auto* target = manager;
        // The pointer is copied out so that the queued work does not need this object. The list
        // and the manager's rate are set in the same piece of work, so both are skipped if the
        // screen is gone.
        onMain([target, highest = *rate](MainView& s) {
            if (auto* list = s.modeTools->cameraFramerateList.get()) list->setRange(1, float(highest), 1, 30);
            target->setFrameRate(30);
        });
    }
    // The steps a photo configuration's completion takes, in this order,
    // after it has written the preset it applied.
    struct Steps {
        // The defaults suit a mode without extras: HDR passes empty steps and gets preview-sized
        // buffers, the size text and mirroring. Hiding the blur has no switch here, because every
        // configuration that is still current must do it.
        bool previewBuffers = true;  // preview-sized video buffers
        bool resolution = true;      // the status line's capture size
        bool frameRates = false;     // the frame-rate list and 30 fps
        bool mirror = true;          // the Metal preview mirrored by camera
        bool proRAW = false;         // the ProRAW button where supported
        bool maxDimensions = false;  // the photo output's largest stills
        // The mode's last steps, with the highest frame rate found.
        std::function<void(const Completion&, std::optional<double>)> then = {};
    };
    QuorinCameraFeedManager::PhotoConfigurationCompletion configured(Preset preset, Steps steps) const {
        // The object and the steps are copied into the closure, because runModeBranch has usually
        // returned, and its local completion is gone, by the time the manager calls back.
        return [self = *this, preset, steps = std::move(steps)](capture::Dimensions size, std::optional<double> rate) {
            // Checked before anything is written: a late completion must not replace the newer
            // mode's preset or uncover the preview while that mode is still changing.
            if (self.stale()) return;
            // Written once the manager reports back, so it names the preset applied.
            // returnToWideCamera differs: it stores the preset before it asks for the camera.
            S::runTimeValues.sessionPreset = presetName(preset);
            if (steps.previewBuffers) self.manager->setVideoBufferSize(false);
            if (steps.resolution) setResolution(size);
            if (steps.frameRates) self.frameRateRange(rate);
            if (steps.mirror) self.mirror();
            self.hideBlur();
            if (steps.proRAW) self.showProRAW();
            if (steps.maxDimensions) self.manager->updateMaxPhotoDimensions();
            // Runs last, so a mode can override what the common steps set. It is still on the
            // completion's queue, so view changes in it have to go through onMain.
            if (steps.then) steps.then(self, rate);
        };
    }
    // V(remove) of the video, ND video and time-lapse modes.
    QuorinCameraFeedManager::PhotoConfigurationCompletion video(Preset preset, bool removeMovieOutput) const {
        // Mirroring is left out because the video branch has already called mirrorByCamera itself
        // before it asks for the configuration.
        return configured(preset, {.frameRates = true,
                                   .mirror = false,
                                   .then = [removeMovieOutput](const Completion& c, std::optional<double>) {
                                       c.manager->setMovieOutput(removeMovieOutput);
                                   }});
    }
};

}  // namespace

void MainView::returnToWideCamera(const std::string& preset, std::function<void()> done) {
    // Stored before the request, and not put back if the camera is refused.
    S::runTimeValues.sessionPreset = preset;
    ui::Weak<MainView> weak(this);
    // The completion below changes views directly, unlike those built by configured(), so it
    // relies on being called on the main queue. The serial is read now, at the request, so that a
    // switch made while the camera changes can be noticed.
    cameraFeedManager().selectCamera(
        DeviceType::builtInWideAngleCamera, DevicePosition::back,
        [weak, done = std::move(done), switches = modeSwitchSerial, serial = modeSwitchSerial->load()](bool selected) {
            auto* screen = weak.get();
            if (!screen) return;
            // The blur goes whether or not the camera was granted, so a refusal does not leave the
            // picture covered.
            screen->setBlurVisible(false);
            // A refused camera was reported by the manager: the screen keeps
            // claiming the camera it still has.
            if (selected) {
                // These values change together with the controls that show them. After a refusal
                // the old code and front flag remain, so isDepthCameraActive stays true and the
                // next mode tries the wide camera again.
                auto& rt = S::runTimeValues;
                rt.isFrontCameraSelected = false;
                rt.currentCameraCode = 0;
                screen->exposurePanel->selectWideZoomPreset();
                screen->previewMetalView->setMirroring(false);
                clearDepthOfField(*screen);
            }
            // The mode's own steps, unless a newer switch has its own coming.
            if (done && switches->load() == serial) done();
        });
}

void MainView::selectDepthCamera() {
    ui::Weak<MainView> weak(this);
    // Shared by each route that ends with a usable picture, including the fallback camera. It
    // captures nothing and takes the screen as an argument, so the callbacks can copy it and use
    // it once their weak pointer has been checked.
    auto selected = [](MainView& screen) {
        screen.setBlurVisible(false);
        screen.previewMetalView->setMirroring(false);
        clearDepthOfField(screen);
    };
    // Below 15.4 no camera is requested here: the screen is settled at once, and mirroring then
    // follows the stored code. With the 6 from lockDepthControls it stays off.
    if (!ui::ProcessInfo::shared().isOperatingSystemAtLeast({15, 4, 0})) {
        selected(*this);
        mirrorByCamera(*this);
        return;
    }
    auto& manager = cameraFeedManager();
    // The dual wide camera is tried first and the dual camera only when that is refused. The
    // screen is looked up again in each callback because it may have closed between the two
    // requests.
    manager.selectCamera(DeviceType::builtInDualWideCamera, DevicePosition::back, [weak, selected, &manager](bool ok) {
        auto* screen = weak.get();
        if (!screen) return;
        if (ok) return selected(*screen);
        // Set before the second request, so the stored code already names the fallback while it is
        // being selected.
        S::runTimeValues.currentCameraCode = 4;
        manager.selectCamera(DeviceType::builtInDualCamera, DevicePosition::back, [weak, selected](bool dualOk) {
            auto* again = weak.get();
            if (!again) return;
            if (dualOk) return selected(*again);
            // Reached only when both cameras were refused. The error card also unlocks the
            // controls.
            again->showErrorMessage(LocalizationTool::shared().lookupLocalizedString("cannotconnectDualCamera"));
        });
    });
}

void MainView::runModeBranch(int tag) {
    auto& settings = S::defaultSettings;
    auto& rt = S::runTimeValues;
    auto& manager = cameraFeedManager();
    // Takes the switch counter as it stands, so the counter must already have been raised for this
    // switch. Raised later, it would make this mode's own completions stale.
    const Completion done{ui::Weak<MainView>(this), &manager, modeSwitchSerial, modeSwitchSerial->load()};
    // Read once at the start, so it describes the camera the previous mode left, whatever the
    // branch then does to the code.
    const bool depthActive = isDepthCameraActive();
    const auto photo = Preset::photo;
    // The user's chosen video preset, for the video, ND video, time-lapse and audio modes. Slow
    // motion and dual video use the high preset instead.
    const Preset p = videoSessionPreset(settings.selectedVideoPresetId.get());
    // Takes a pointer to the member, so a branch names only its button and the tag picks the
    // image.
    auto icons = [this, tag](ui::Weak<ui::Button> MainView::*button) { showModeIcons(*this, tag, (this->*button).get()); };
    // The topic is remembered even when help is switched off, in which case helpText shows no
    // card. A mode without a topic clears the remembered one.
    auto help = [this, tag] {
        shownHelpTopic = modeHelpTopic(tag);
        if (shownHelpTopic) helpText(*shownHelpTopic);
    };

    switch (tag) {
        case photoMode: {
            manager.removeMicrophoneInput();
            manager.startSession();
            histogramContainer->setHidden(false);
            setPhotoRulerButtonsVisible(true);
            // True removes the movie output and false provides it, as removeMovieOutput further
            // down spells out.
            manager.setMovieOutput(true);
            foundation::debug("selected camera : " + std::to_string(rt.currentCameraCode.get()));
            icons(&MainView::photoModeButton);
            help();
            setTimerButtonDimmed(false);
            ratioGrid->setHidden(false);
            if (depthActive) {
                // This route skips configured(), so the ProRAW button, the largest still size and
                // the volume shutter flag have to be handled here as well.
                returnToWideCamera(presetName(photo), [done, &manager] {
                    done.showProRAW();
                    manager.updateMaxPhotoDimensions();
                    if (auto* screen = done.screen.get()) screen->isVolumeShutterActive = false;
                });
            } else {
                // The photo preset after a second; a quicker switch elsewhere drops it.
                dispatch::Queue::main().asyncAfter(1.0, [done] {
                    // A switch after 0.4 seconds raises the counter, so this returns at 1.0 and
                    // the photo configuration is never requested. The completion checks again,
                    // because a switch can also come while the configuration runs.
                    if (done.stale() || !done.screen) return;
                    done.manager->applyPhotoConfiguration(
                        Preset::photo, done.configured(Preset::photo, {.previewBuffers = false,
                                                                       .resolution = false,
                                                                       .proRAW = true,
                                                                       .maxDimensions = true,
                                                                       .then = [](const Completion& c, auto) {
                                                                           c.onMain([](MainView& s) {
                                                                               s.isVolumeShutterActive = false;
                                                                           });
                                                                       }}));
                });
            }
            break;
        }
        case ndPhotoMode: {
            manager.removeMicrophoneInput();
            manager.startSession();
            icons(&MainView::photoNDButton);
            setNDRulerButtonsVisible(true);
            help();
            if (depthActive) {
                // returnToWideCamera takes this blur away when the camera answers.
                setBlurVisible(true);
                returnToWideCamera(presetName(photo), [done] { done.showProRAW(); });
            } else {
                // The configuration below turns its previewBuffers step off, since that step would
                // set the size back to false.
                manager.setVideoBufferSize(true);
                // The ND frame list offers 1 to the highest rate.
                auto ndFrames = [](const Completion& c, std::optional<double> rate) {
                    // Only the list's range changes here. Unlike frameRateRange, this leaves the
                    // camera's own rate alone.
                    if (!rate) return;
                    c.onMain([highest = *rate](MainView& s) {
                        if (auto* list = s.modeTools->ndFrameList.get()) list->setRange(1, float(highest), 1, 30);
                    });
                };
                manager.applyPhotoConfiguration(photo, done.configured(photo, {.previewBuffers = false, .proRAW = true, .then = ndFrames}));
            }
            break;
        }
        case panoramaMode: {
            manager.removeMicrophoneInput();
            manager.startSession();
            icons(&MainView::panaromaButton);
            setPanoramaPanelVisible(true);
            help();
            if (depthActive) {
                // Both routes end with the ProRAW button and the largest still size; a step added
                // to one belongs in the other.
                returnToWideCamera(presetName(photo), [done, &manager] {
                    done.showProRAW();
                    manager.updateMaxPhotoDimensions();
                });
            } else {
                manager.applyPhotoConfiguration(photo, done.configured(photo, {.proRAW = true, .maxDimensions = true}));
            }
            break;
        }
        case depthPhotoMode:
        case depthVideoMode: {
            const bool video = tag == depthVideoMode;
            if (video) {
                manager.startSession();
                manager.addMicrophoneInput();
            } else {
                manager.removeMicrophoneInput();
                manager.startSession();
            }
            icons(video ? &MainView::videoDepthButton : &MainView::photoDepthButton);
            help();
            setDepthFilmViewVisible(true);
            setTimerButtonDimmed(false);
            // Sets the camera code that selectDepthCamera relies on, so it has to stay ahead of
            // that call.
            lockDepthControls(*this);
            manager.setVideoBufferSize(false);
            if (video) manager.setMovieOutput(false);
            // Written here because selectDepthCamera takes no preset and no photo configuration
            // follows to record one.
            rt.sessionPreset = presetName(video ? videoSessionPreset(settings.selectedVideoPresetId.get(), true) : photo);
            selectDepthCamera();
            break;
        }
        case hdrMode: {
            manager.removeMicrophoneInput();
            manager.startSession();
            dimFilmControls(*this);
            icons(&MainView::hdrButton);
            help();
            setHdrRulerButtonVisible(true);
            setTimerButtonDimmed(false);
            if (depthActive) {
                returnToWideCamera(presetName(photo), {});
            } else {
                manager.applyPhotoConfiguration(photo, done.configured(photo, {}));
            }
            break;
        }
        case videoMode:
        case ndVideoMode:
        case timeLapseMode: {
            manager.startSession();
            if (tag == videoMode) manager.setVideoStabilization(true);
            manager.addMicrophoneInput();
            if (tag == timeLapseMode) dimFilmControls(*this);
            icons(tag == videoMode ? &MainView::videoModeButton
                  : tag == ndVideoMode ? &MainView::videoNDButton
                                       : &MainView::timeLapseButton);
            help();
            if (tag == videoMode) setVideoModeControls(true);
            if (tag == ndVideoMode) {
                prepareNDVideoControls();
                setExposurePeakingActive(true);
            }
            if (tag == timeLapseMode) prepareTimeLapseControls();
            // Needed here because video() leaves mirroring out. If the camera is then changed,
            // returnToWideCamera turns it off.
            mirrorByCamera(*this);
            hideCaptureFormats(*this);
            // The movie-file output serves plain video only.
            const bool removeMovieOutput = tag != videoMode;
            if (depthActive) {
                returnToWideCamera(presetName(p), [&manager, removeMovieOutput] { manager.setMovieOutput(removeMovieOutput); });
            } else {
                manager.applyPhotoConfiguration(p, done.video(p, removeMovieOutput));
            }
            break;
        }
        case dualVideoMode: {
            dimFilmControls(*this);
            icons(&MainView::dualVideoButton);
            help();
            showDualVideoControls(true);
            dualContainer->setHidden(false);
            previewView->setHidden(true);
            previewMetalView->setHidden(true);
            // The presets drive the single camera, which stops here.
            if (auto* presets = exposurePanel->zoomPresetView.get()) presets->setHidden(true);
            // Once the single session has stopped, the multi-camera one starts.
            auto stopThenStartDual = [done](bool) {
                done.manager->stopSession([done](bool) {
                    done.onMain([](MainView& s) { s.startMultiCameraManager(); });
                });
            };
            if (depthActive) {
                manager.selectCamera(DeviceType::builtInWideAngleCamera, DevicePosition::back, stopThenStartDual);
            } else {
                manager.applyVideoPreset(Preset::high, stopThenStartDual);
            }
            break;
        }
        case slowMotionMode: {
            manager.startSession();
            manager.addMicrophoneInput();
            manager.setVideoStabilization(true);
            if (!settings.isCameraManual.get())
                showNotificationMessage(localizedText("autoModeSlowMotionFrontCameraWarning"));
            dimFilmControls(*this);
            icons(&MainView::slowMotionButton);
            help();
            showSlowMotionControls(true);
            mirrorByCamera(*this);
            hideCaptureFormats(*this);
            if (depthActive) {
                returnToWideCamera(presetName(Preset::high), [&manager] {
                    manager.setMovieOutput(false);
                    manager.setFrameRate(120);
                });
            } else {
                // 120 fps once a format with rates was found.
                auto slowMotion = [](const Completion& c, std::optional<double> rate) {
                    // Without a rate the 120 is not requested, but the movie output is provided
                    // either way.
                    if (rate) c.onMain([target = c.manager](MainView&) { target->setFrameRate(120); });
                    c.manager->setMovieOutput(false);
                };
                // The frameRates step stays off because it would set the camera to 30, against the
                // 120 this mode runs at.
                manager.applyPhotoConfiguration(Preset::high,
                                                done.configured(Preset::high, {.mirror = false, .then = slowMotion}));
            }
            break;
        }
        case livePhotoMode: {
            manager.removeMicrophoneInput();
            manager.startSession();
            icons(&MainView::liveBUtton);
            setTimerButtonDimmed(false);
            hideCaptureFormats(*this);
            dimFilmControls(*this);
            // The movie output is removed first, and Live Photo is turned on as the last step of
            // either route, after the camera or the preset has changed.
            manager.setMovieOutput(true);
            using Live = QuorinCameraFeedManager::LivePhotoMode;
            if (depthActive) {
                // Live Photo is on after the return to the wide camera too.
                returnToWideCamera(presetName(photo), [&manager] { manager.setLivePhotoMode(Live::on); });
            } else {
                manager.applyPhotoConfiguration(
                    photo, done.configured(photo, {.then = [](const Completion& c, auto) {
                                                       c.manager->setLivePhotoMode(Live::on);
                                                   }}));
            }
            break;
        }
        case audioMode: {
            // The microphone input stays as it is: the recorder has its own.
            manager.startSession();
            dimFilmControls(*this);
            icons(&MainView::audioButton);
            help();
            setupAudioModeControls(true);
            mirrorByCamera(*this);
            hideCaptureFormats(*this);
            if (depthActive) {
                // The recorder is set up directly here, as returnToWideCamera's callback already
                // works on the screen. The other route goes through onMain, because its completion
                // runs on the session queue.
                returnToWideCamera(presetName(p), [done] {
                    if (auto* screen = done.screen.get()) screen->setupStereoRecorderForMicType();
                });
            } else {
                manager.applyPhotoConfiguration(
                    p, done.configured(p, {.frameRates = true, .mirror = false, .then = [](const Completion& c, auto) {
                                               c.onMain([](MainView& s) { s.setupStereoRecorderForMicType(); });
                                           }}));
            }
            break;
        }
        default: {
            // An unknown stored tag reconfigures nothing: the photo icons, the
            // general help, and no blur left over the picture.
            showModeIcons(*this, photoMode, photoModeButton.get());
            help();
            // No reconfiguration was issued, so no completion will come to hide the blur.
            setBlurVisible(false);
            break;
        }
    }
    // Shared by all the cases, so a new one must leave with break, not return. The camera and
    // session completions may still be pending here, so nothing in this call can depend on their
    // results.
    finishModeSwitch();
}

}  // namespace quorin
