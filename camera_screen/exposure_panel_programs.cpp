// The exposure panel's saved programs: the add view that summarises the
// current set-up, saving it at the end of the settings' program list,
// applying one after the lens switch it needs, and deleting one after the
// user confirms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "camera_screen/button_images.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;
using T = capture::DeviceType;
constexpr double kAddViewFade = 0.5;

// The alert's button words pass through two lookups: LocalizationTool turns the short key into
// text, and that text is looked up here again.
std::string platformString(const std::string& key) { return foundation::Bundle::main().localizedString(key); }

}  // namespace

void ExposurePanelController::showProgramAddView() { screen_.setOutletAlpha(screen_.presetAddView.get(), 1); }

// The fade holds a reference to the screen instead of this controller; the screen owns the
// controller and outlives it, so the block does not depend on the controller's lifetime.
void ExposurePanelController::hideProgramAddView() {
    MainView& screen = screen_;
    ui::animate(kAddViewFade, [&screen] { screen.setOutletAlpha(screen.presetAddView.get(), 0); });
}

// Only the camera's name is chosen here; formatProgramLabel reads the numbers from the device
// itself. When no name fits, the label keeps the text it had.
void ExposurePanelController::updateProgramAddLabel() {
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    std::string name;
    switch (device->deviceType()) {
        case T::builtInWideAngleCamera: name = "Wide"; break;
        case T::builtInUltraWideCamera: name = "Ultra Wide"; break;
        case T::builtInTelephotoCamera: name = "Tele"; break;
        default: break;
    }
    // Checked after the switch so that position beats lens type: a front camera that reports
    // itself as wide-angle reads "Front", not "Wide".
    if (device->position() == capture::DevicePosition::front) name = "Front";
    // A virtual multi-lens camera has no single lens to name.
    if (!name.empty()) formatProgramLabel(name);
}

// With a bias of 0.5, a lens position of 0.25 and a zoom of 2 on the wide-angle camera the text is
// "E:0.50 F:0.25   CAM:Wide   ZOOM:2.00". Without a device it falls back to lens position 0 and
// zoom 1, the same defaults appendProgram stores.
void ExposurePanelController::formatProgramLabel(const std::string& lensName) {
    auto* device = screen_.activeVideoDevice();
    const double lens = device ? device->lensPosition() : 0;
    const double zoom = device ? device->videoZoomFactor() : 1;
    char text[160];
    std::snprintf(text, sizeof text, "E:%.2f F:%.2f   CAM:%s   ZOOM:%.2f", static_cast<double>(screen_.currentExposure),
                  lens, lensName.c_str(), zoom);
    if (screen_.programAddLabel) screen_.programAddLabel->setText(text);
}

// The program is built from the camera's state at this moment, not from the label's text, so a
// zoom changed since the label was written is saved as it now stands.
void ExposurePanelController::saveProgramAction() {
    saveProgramForActiveCamera();
    hideProgramAddView();
}

void ExposurePanelController::cancelProgramAction() { hideProgramAddView(); }

void ExposurePanelController::saveProgramForActiveCamera() {
    auto* device = screen_.activeVideoDevice();
    if (!device) return;
    // Position comes before lens type, as in updateProgramAddLabel, so the code saved and the name
    // shown describe the same camera.
    if (device->position() == capture::DevicePosition::front) return appendProgram(ProgramCameraCode::front);
    switch (device->deviceType()) {
        case T::builtInWideAngleCamera: appendProgram(ProgramCameraCode::wideAngle); break;
        case T::builtInUltraWideCamera: appendProgram(ProgramCameraCode::ultraWide); break;
        case T::builtInTelephotoCamera: appendProgram(ProgramCameraCode::telephoto); break;
        default: break;  // a virtual multi-lens camera has no code
    }
}

void ExposurePanelController::appendProgram(ProgramCameraCode cameraCode) {
    auto* device = screen_.activeVideoDevice();
    // The order of these four numbers is the stored format: bias, lens position, camera code,
    // zoom. applyProgram reads them back by index and refuses a list of another length, so a
    // reordered or added field would make programs already saved wrong or unusable.
    std::vector<float> program = {screen_.currentExposure, device ? device->lensPosition() : 0.0f,
                                  static_cast<float>(cameraCode),
                                  device ? static_cast<float>(device->videoZoomFactor()) : 1.0f};
    // The list is copied, extended and assigned back whole. The strip reloads only after that
    // assignment, and the settings are saved even when there is no panel to reload.
    auto programs = S::defaultSettings.programList.get();
    programs.push_back(std::move(program));
    S::defaultSettings.programList = programs;
    if (auto* strip = screen_.exposurePanel ? screen_.exposurePanel->programList.get() : nullptr) strip->reloadData();
    saveSettings();
}

// Checks the program, asks whether the lens may change, selects the back camera and leaves the
// rest to the callback. The camera comes from `lens`; the code stored in program[2] is not
// consulted here.
void ExposurePanelController::applyProgram(int lens, const std::vector<float>& program) {
    // Stored programs are outside input: four finite numbers or nothing.
    if (program.size() != 4 || !std::all_of(program.begin(), program.end(), [](float v) { return std::isfinite(v); })) {
        foundation::debug("ignored malformed program");
        return;
    }
    // A program selects its camera: not under a capture holding the camera.
    if (screen_.refusesChange(CaptureChange::lens)) return;
    // Both are set together for lens 0, 1 or 2; another number returns before a camera is
    // selected, so neither is read unset.
    T type;
    CameraCode code;
    switch (lens) {
        case 2: code = CameraCode::telephoto, type = T::builtInTelephotoCamera; break;
        case 1: code = CameraCode::backWideAngle, type = T::builtInWideAngleCamera; break;
        case 0: code = CameraCode::ultraWide, type = T::builtInUltraWideCamera; break;
        default: return;
    }
    // The selection reports back through a callback, by which time the controller may be gone; the
    // weak pointer turns that case into a no-op. The program is captured by value because the
    // caller's list may have changed by then.
    ui::Weak<ExposurePanelController> weak(this);
    screen_.cameraFeedManager().selectCamera(type, capture::DevicePosition::back, [weak, lens, code, program](bool ok) {
        auto* self = weak.get();
        if (!self) return;
        // The program belongs to its lens: on the camera left in place its
        // focus and zoom would mean something else.
        if (!ok) {
            foundation::debug("program not applied: its camera could not be selected");
            return;
        }
        MainView& screen = self->screen_;
        // The code must be stored before followCameraInUse, which decides by it whether the manual
        // focus ruler is usable and needs it to name the new camera.
        S::runTimeValues.currentCameraCode = storedCode(code);
        self->closeAfterLensSwitch();
        self->followCameraInUse();
        // A stored zoom below 1 is raised to 1, so 0.5 becomes 1 while 2.5 stays. The lens
        // position is held to 0 ... 1 in the same way, so 1.2 becomes 1.
        const float zoom = std::max(program[3], 1.0f);
        currentZoomFactor = zoom;
        screen.setZoomFactor(zoom);
        screen.setLensPosition(std::clamp(program[1], 0.0f, 1.0f));
        // The mode goes first because the bias shifts what automatic exposure aims for; a custom
        // exposure left from the rulers would not follow it.
        screen.setExposureMode(capture::ExposureMode::continuousAutoExposure);
        screen.setExposureTargetBias(program[0]);
        // The state line's offset reading follows the chosen bias until the
        // next status refresh reads the camera again.
        S::runTimeValues.exposureOffsetText = biasText(program[0]);
        // Kept in step with the camera because appendProgram and the add view's label take the
        // bias from here, not from the device.
        screen.currentExposure = program[0];
        auto* panel = screen.exposurePanel.get();
        if (!panel) return;
        if (auto* ruler = panel->selectionList.get()) ruler->selectDirectly(program[0], true);
        panel->markZoomPreset(lens);
    });
}

void ExposurePanelController::didLongPressProgram(ui::IndexPath indexPath) {
    startContinuousHaptic();
    ui::Weak<ExposurePanelController> weak(this);
    // The alert is raised in a later turn of the main queue, so the row is checked again in
    // confirmProgramDeletion instead of being taken as still present.
    dispatch::Queue::main().async([weak, indexPath] {
        if (auto* self = weak.get()) self->confirmProgramDeletion(indexPath, self->screen_);
    });
}

void ExposurePanelController::confirmProgramDeletion(ui::IndexPath indexPath, ui::ViewController& presenter) {
    const auto& programs = S::defaultSettings.programList.get();
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(programs.size())) return;
    // The alert names the program it was raised for; a stale one deletes nothing else.
    const std::vector<float> named = programs[static_cast<std::size_t>(indexPath.item)];
    // Rows count from 0 and the message from 1: row 0 is announced as program number 1.
    const auto message = platformString("Attention! Program number " + std::to_string(indexPath.item + 1) +
                                        " will be deleted.");
    auto alert = ui::AlertController::make(appDisplayName(), message, ui::AlertStyle::alert);
    auto& words = LocalizationTool::shared();
    alert->addAction(ui::AlertAction::make(platformString(words.lookupLocalizedString("cancelButton")),
                                           ui::AlertActionStyle::cancel));
    ui::Weak<ExposurePanelController> weak(this);
    alert->addAction(ui::AlertAction::make(platformString(words.lookupLocalizedString("deleteButton")),
                                           ui::AlertActionStyle::defaultStyle,
                                           [weak, indexPath, named](ui::AlertAction&) {
                                               if (auto* self = weak.get()) self->deleteProgram(indexPath, named);
                                           }));
    presenter.present(alert, true);
}

// Works on the list as it is when the button is pressed. If the alert was raised for row 1 of A,
// B, C and A has gone since, row 1 now holds C, which differs from the expected B, and nothing is
// deleted.
void ExposurePanelController::deleteProgram(ui::IndexPath indexPath, const std::vector<float>& expected) {
    foundation::debug("indexPath : [" + std::to_string(indexPath.section) + ", " + std::to_string(indexPath.item) + "]");
    auto programs = S::defaultSettings.programList.get();
    const int row = indexPath.item;
    // The range tests must stay ahead of the comparison, which indexes the list; the short circuit
    // keeps a negative or too large row from being read.
    if (row < 0 || row >= static_cast<int>(programs.size()) || programs[static_cast<std::size_t>(row)] != expected) {
        foundation::debug("program list changed; nothing deleted");
        return;
    }
    programs.erase(programs.begin() + row);
    S::defaultSettings.programList = programs;
    if (auto* strip = screen_.exposurePanel ? screen_.exposurePanel->programList.get() : nullptr) {
        // Rows after the erased one move up by one, so an index kept from before could mark a
        // different program; -1 matches no row.
        strip->filterListSelected = -1;
        strip->reloadData();
    }
    saveSettings();
}

}  // namespace quorin
