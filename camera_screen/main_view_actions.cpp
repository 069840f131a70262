// The camera screen's button actions: each selector the nib wires, and
// what each does by camera mode (shutter, multi-purpose button, flash,
// torch, library, mode tools); what the shutter does is each mode's own
// (camera_mode.h).
#include "camera_screen/main_view.h"

#include <algorithm>
#include <optional>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_mode.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/device_format.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

namespace {

namespace S = MainSettings;
constexpr double panelAnimation = 0.5;

}  // namespace

void MainView::defineActions() {
    using Handler = void (MainView::*)(ui::Object*);
    static const std::pair<const char*, Handler> actions[] = {
        {"shutterButtonAction:", &MainView::shutterButtonAction},
        {"multiPurposeButtonAction:", &MainView::multiPurposeButtonAction},
        {"flashButtonAction:", &MainView::flashButtonAction},
        {"torchButtonAction:", &MainView::torchButtonAction},
        {"fronCamerButtonAction:", &MainView::fronCamerButtonAction},
        {"galleryButtonAction:", &MainView::galleryButtonAction},
        {"ndRulerButtonAction:", &MainView::ndRulerButtonAction},
        {"modeSelectButtonsActions:", &MainView::modeSelectButtonsActions},
        {"modesCloseButtonAction:", &MainView::modesCloseButtonAction},
        {"modeSlectionButtonAction:", &MainView::modeSlectionButtonAction},
    };
    for (const auto& [selector, handler] : actions) {
        defineAction(selector, [this, handler = handler](ui::Object* sender) { (this->*handler)(sender); });
    }
    // The shutter's touch-down and cancel do nothing.
    defineAction("shutterTouchDown:", [](ui::Object*) {});
    defineAction("shutterButtonTouchCanceled:", [](ui::Object*) {});
    defineMessageActions();
    defineMenuActions();
    defineAction("saveProgram:", [this](ui::Object*) { exposurePanelController_->saveProgramAction(); });
    defineAction("cancelProgram:", [this](ui::Object*) { exposurePanelController_->cancelProgramAction(); });
    defineAction("ndShutterTypeSelectAction:",
                 [this](ui::Object* sender) { ndExposure_->selectShutterType(tagOf(sender)); });
}

// ---- the shutter and the multi-purpose button

void MainView::shutterButtonAction(ui::Object*) {
    if (!shutter().acceptsPressFrom(ShutterController::PressSource::screen)) return;
    const auto mode = S::defaultSettings.quorinModeTag.get();
    // A shot closes the mode tools, but HDR keeps its bracket rulers open.
    if (mode != hdrMode) ui::animate(panelAnimation, [this] { setModeToolsHeight(0); });
    const int tag = mode >= 0 && mode < cameraModeCount ? static_cast<int>(mode) : -1;
    cameraMode(tag).pressShutter(*this, tag);
}

void MainView::multiPurposeButtonAction(ui::Object*) {
    switch (S::defaultSettings.quorinModeTag.get()) {
        case ndPhotoMode: ndExposure().endExposure(); break;
        case videoMode:
            foundation::debug("take photo in video mode");
            shutter().handleShutterWithTimer();
            break;
        case audioMode:
            foundation::debug("take photo audio");
            shutter().handleShutterWithTimer();
            break;
        default: break;
    }
}

// ---- flash and torch

void MainView::flashButtonAction(ui::Object*) {
    helpText(QuorinHelp::flash);
    auto& flash = S::defaultSettings.selectedFlashModeId;
    // off -> on -> auto -> off; a stored value outside the cycle stays.
    static constexpr const char* images[] = {"flashOff", "flashOn", "flashAuto"};
    if (const auto now = flash.get(); now >= 0 && now <= 2) {
        const auto next = (now + 1) % 3;
        flash = next;
        setBackgroundNamed(flashButton.get(), images[next]);
    }
    saveSettings();
}

void MainView::torchButtonAction(ui::Object*) {
    helpText(QuorinHelp::torch);
    // The torch lives for the run only: nothing is saved.
    auto& torch = S::runTimeValues.torchState;
    const auto now = torch.get();
    if (now != 0 && now != 1) return;
    torch = now == 0 ? 1 : 0;
    setTorchMode(now == 0 ? capture::TorchMode::on : capture::TorchMode::off);
    setBackgroundNamed(torchButton.get(), now == 0 ? "torchOn" : "torchOff");
}

void MainView::fronCamerButtonAction(ui::Object*) { switchFrontBackCamera(); }

// ---- the library

void MainView::galleryButtonAction(ui::Object*) {
    if (refusesChange(CaptureChange::gallery)) return;
    // The volume shutter ignores the changes the library's return brings.
    isFirstOpen = true;
    ui::Weak<MainView> self(this);
    auto open = [self](bool) {
        dispatch::Queue::main().async([self] {
            if (auto* screen = self.get()) screen->openLibrary();
        });
    };
    if (filmList) filmList->selectAnalogTab(open);
    else open(true);
}

// This screen stays the root, the album list lies one step back and the
// grid shows first.
void MainView::openLibrary() {
    auto* nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto me = std::find_if(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
    if (me == stack.end()) return;
    auto& registry = ui::ViewControllerRegistry::shared();
    nav->setViewControllers({*me, registry.make("VelmoraAlbums"), registry.make("VelmoraLite")}, true);
}

// ---- the mode-tool buttons

namespace {

// What a mode's tool button opens: the tool set, its info key and the
// panel's open height.
struct ModeTool {
    std::optional<int> tool;
    const char* infoKey = nullptr;
    double height = 94;
};

ModeTool modeTool(std::int64_t mode) {
    switch (mode) {
        case ndPhotoMode: return {0, "ndModeRulersActive", 94};
        case panoramaMode: return {1, "panoramaQualityRulerActive", 47};
        case depthPhotoMode: case depthVideoMode: return {2, "depthTypeAndAdjustActive", 94};
        case hdrMode: return {3, "hdrManualModeRulerTitle", S::defaultSettings.isHDRManual.get() != 0 ? 90.0 : 140.0};
        case videoMode: return {4, "videoFramerateSelectionRulerActive", 47};
        case ndVideoMode: return {5, "ndModeRulersActive", 94};
        case dualVideoMode: return {7, "dualVideoModeWindowSetupRuler", 94};
        case slowMotionMode: return {8, "slowMotionFramerateRuler", 47};
        case timeLapseMode: return {9, "timelapseFramerateRuler", 47};
        default: return {};
    }
}

// The ND seconds bar scrolled, animated, to the entry equal to `value`.
void showSeconds(NDsecondsList& bar, float value) {
    const auto& values = bar.timeArray;
    auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) return;
    bar.filterListSelected = static_cast<int>(found - values.begin());
    bar.scrollToItem({0, bar.filterListSelected}, ui::ScrollPosition::centeredHorizontally, true);
    bar.setNeedsLayout();
    bar.reloadData();
}

}  // namespace

void MainView::ndRulerButtonAction(ui::Object* sender) {
    auto& settings = S::defaultSettings;
    const auto mode = settings.quorinModeTag.get();
    auto* button = dynamic_cast<ui::View*>(sender);
    const bool firstTool = button && button->tag() == 0;
    if (mode == photoMode) {
        if (firstTool) setMonochromeMode(!bwMode);
        else setSaliencyOverlayActive(!S::runTimeValues.isThirdEyeOn.get());
        return;
    }
    if (mode == videoMode && !firstTool) {
        if (settings.isProResSelected.get()) {
            setProResVideoMode(!proResVideoMode);
            if (!proResVideoMode) recording().applySelectedVideoPreset();
        } else {
            setHDRVideoMode(!hdrVideoMode);
            if (!hdrVideoMode) recording().applySelectedVideoPreset();
        }
        return;
    }
    const ModeTool tool = modeTool(mode);
    if (mode == hdrMode) prepareHdrISORange();
    if (tool.tool && modeTools) modeTools->showToolPanel(*tool.tool);
    if (mode == ndPhotoMode && modeTools) {
        if (auto* seconds = modeTools->ndSecondsList.get()) showSeconds(*seconds, settings.selectedNDsecondValue.get());
        if (auto* frames = modeTools->ndFrameList.get()) frames->selectDirectly(settings.selectedNDFrameValue.get(), false);
        ui::animate(panelAnimation, [this] { ndExposure().hideNDSelectionMenu(); });
    }
    const bool opening = !modeToolsHeight || modeToolsHeight->constant() == 0;
    // The opt-out shows with the message on opening only.
    if (opening && tool.infoKey) exposurePanelController().showMessage(tool.infoKey);
    ui::animate(panelAnimation, [this, height = opening ? tool.height : 0.0] { setModeToolsHeight(height); });
}

// The HDR ISO ruler spans the camera's custom-exposure range.
void MainView::prepareHdrISORange() {
    auto* device = activeVideoDevice();
    if (!device) return;
    auto format = device->activeFormat();
    if (!device->isExposureModeSupported(capture::ExposureMode::custom) || !format) {
        foundation::warning("Manual ISO is not available in dual lens mode.");
        return;
    }
    if (auto* iso = modeTools ? modeTools->hdrISOList.get() : nullptr)
        iso->setRange(format->minISO, format->maxISO - format->minISO, 100, currentIso);
}

void MainView::setModeToolsHeight(double height) {
    if (modeToolsHeight) modeToolsHeight->setConstant(height);
    if (exposurePanelBottom) exposurePanelBottom->setConstant(height == 0 ? 0 : 2);
    view().layoutIfNeeded();
}

// The modes menu's actions are with the mode switch (main_view_modes.cpp).

}  // namespace quorin
