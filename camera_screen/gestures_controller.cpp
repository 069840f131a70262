/*
 * Turns touches on the preview and the menus into layout changes and camera requests. Gestures
 * arrive by selector name: the screen is registered as the target, and the table from actions()
 * leads each name to its handler. Focus and exposure touches, whether a tap, a dragged indicator
 * or a reset, meet in requestPoint, which does the camera work on the session queue and returns to
 * the main queue to update the focus ruler. Pinches take a separate path through applyZoomFactor,
 * with lastZoomFactor_ holding the zoom the gesture began from.
 */
#include "camera_screen/gestures_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_panels/exposure_panel.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_controller.h"
#include "capture/preview_view.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/device_format.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"

namespace quorin {

namespace {

namespace S = MainSettings;
constexpr double menuAnimation = 0.5;
constexpr double indicatorAnimation = 0.2;
constexpr double tapAnimation = 0.5;
// An upper limit of the pinch itself; the active format's own maximum applies as well, and the
// smaller one wins.
constexpr double maximumZoom = 100;
// Released below this a dragged menu closes, else it snaps open.
constexpr double releaseThreshold = -100;
// A drag step below this closes the menu at once.
constexpr double dragThreshold = -140;
// The touch target is offset 10 points more than the mark, which keeps the 70-point button centred
// on the 50-point icon: with the finger at x 200 the icon spans 150 to 200 and the button 140 to
// 210, both centred on 175.
constexpr double indicatorOffset = 50;
constexpr double indicatorButtonOffset = 60;

// A value as the rulers show it: printed with two decimals and read back.
float twoDecimals(double value) {
    // For example 2.347 becomes 2.35. The rounding is for the rulers alone; the camera receives
    // the full value.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::strtof(text, nullptr);
}

// What one request asks of the camera; an empty mode leaves that side alone.
struct PointRequest {
    // Both sides are optional so that one request type can serve focus, exposure or the two
    // together. The monitoring flag is applied in each case, once the device is locked.
    std::optional<capture::FocusMode> focus;
    std::optional<capture::ExposureMode> exposure;
    bool monitor = true;
    ui::Point point;
};

// The handler of a recogniser's selector: the sender is the recogniser.
GesturesController::Action onGesture(std::function<void(ui::GestureRecognizer&)> handler) {
    // A sender that is null or not a recogniser is dropped by the cast, so the handlers can take a
    // reference.
    return [handler = std::move(handler)](ui::Object* sender) {
        if (auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender)) handler(*recognizer);
    };
}

}  // namespace

GesturesController::GesturesController(MainView& screen)
    : screen_(screen),
      focusIcon_(ui::make<ui::ImageView>(ui::Image::named("focusIcon"))),
      exposureTapIcon_(ui::make<ui::ImageView>(ui::Image::named("exposureTapIcon"))),
      // The indicators' touch targets reach 10 points past the 50-point marks.
      focusIconButton_(ui::make<ui::Button>(ui::Rect{0, 0, 70, 70}, ui::ButtonType::system)),
      exposureTapIconButton_(ui::make<ui::Button>(ui::Rect{0, 0, 70, 70}, ui::ButtonType::system)) {}

GesturesController::~GesturesController() = default;

// The names are matched as text with those given to addTarget, so both places must agree letter
// for letter, odd spellings included. The handlers hold `this` and the screen, so the table must
// not be used after the controller is gone. Menu views are fetched when a gesture arrives, not
// when the table is built.
std::vector<std::pair<std::string, GesturesController::Action>> GesturesController::actions() {
    auto& s = screen_;
    return {
        {"draggedView:", onGesture([this, &s](ui::GestureRecognizer& r) {
             dragMenu(r, s.modesMenuView.get(), s.modesMenuBottom.get(), true);
         })},
        {"draggedViewSettings:", onGesture([this, &s](ui::GestureRecognizer& r) {
             dragMenu(r, s.settingsMenuView.get(), s.settingsMenuBottom.get(), false);
         })},
        {"draggedViewFocus:",
         onGesture([this](ui::GestureRecognizer& r) { dragIndicator(r, *focusIcon_, *focusIconButton_, true); })},
        {"draggedViewExposure:", onGesture([this](ui::GestureRecognizer& r) {
             dragIndicator(r, *exposureTapIcon_, *exposureTapIconButton_, false);
         })},
        {"focusAndExposeTap:", onGesture([this](ui::GestureRecognizer& r) { focusAndExposeTap(r); })},
        {"pincgGesture:", onGesture([this](ui::GestureRecognizer& r) { pinch(r); })},
        {"focusActionWithSender:", [this](ui::Object*) { resetFocusAndExposure(); }},
    };
}

void GesturesController::installIndicators() {
    // The order sets the stacking: the buttons lie above the icons and so receive the touches, and
    // the focus button is added last and lies on top. After a tap both buttons share one place, so
    // the first drag moves the focus mark and uncovers the exposure mark beneath it.
    for (auto* indicator : {static_cast<ui::View*>(focusIcon_.get()), static_cast<ui::View*>(exposureTapIcon_.get()),
                            static_cast<ui::View*>(exposureTapIconButton_.get()),
                            static_cast<ui::View*>(focusIconButton_.get())}) {
        indicator->setAlpha(0);
        if (screen_.previewContainer) screen_.previewContainer->addSubview(indicator->shared());
    }
    // A touch on either button resets focus and exposure together, through the same selector.
    focusIconButton_->addTarget(&screen_, "focusActionWithSender:", ui::ControlEvent::touchUpInside);
    exposureTapIconButton_->addTarget(&screen_, "focusActionWithSender:", ui::ControlEvent::touchUpInside);
}

void GesturesController::attachPans() {
    // This array and `selectors` are parallel: entry 2, the focus button, goes with
    // "draggedViewFocus:". A new entry belongs at the same position in both. The menu views must
    // exist before this runs.
    const std::pair<ui::View*, std::shared_ptr<ui::PanGestureRecognizer>*> targets[] = {
        {screen_.modesMenuView.get(), &panGesture},
        {screen_.settingsMenuView.get(), &panGestureSettings},
        {focusIconButton_.get(), &panGestureFocus},
        {exposureTapIconButton_.get(), &panGestureExposure},
    };
    const char* const selectors[] = {"draggedView:", "draggedViewSettings:", "draggedViewFocus:",
                                     "draggedViewExposure:"};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        auto& [target, pan] = targets[i];
        *pan = std::make_shared<ui::PanGestureRecognizer>();
        (*pan)->addTarget(&screen_, selectors[i]);
        // Image views and some other views ignore touches by default, and a recogniser on a view
        // with interaction off receives nothing.
        target->setUserInteractionEnabled(true);
        target->addGestureRecognizer(*pan);
    }
}

// ---- the menus' pans

void GesturesController::dragMenu(ui::GestureRecognizer& recognizer, ui::View* menu, ui::LayoutConstraint* bottom,
                                  bool resetsOnRelease) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan || !menu || !bottom) return;
    auto& view = screen_.view();
    view.bringSubviewToFront(menu);
    // Positive when the finger moves down, which lowers the bottom constant: from 0, a step of 30
    // gives -30. An open menu rests at 0.
    const double dy = pan->translation(&view).y;
    if (pan->state() == ui::GestureState::ended) {
        // The last step counts before the decision: at -90 a final step of 15 gives -105 and
        // closes the menu, while a step of 5 gives -95 and lets it spring back to 0.
        if (bottom->constant() - dy < releaseThreshold) {
            closeDraggedMenu(*menu, *bottom);
        } else {
            ui::animate(menuAnimation, [&view, bottom] {
                bottom->setConstant(0);
                view.layoutIfNeeded();
            });
        }
        if (resetsOnRelease) pan->setTranslation({0, 0}, &view);
        return;
    }
    // Began, changed and cancelled move the menu alike: a cancelled drag
    // stays where it was left.
    ui::animate(menuAnimation, [this, &view, menu, bottom, dy] {
        // Dragging may leave the menu anywhere from just under 0 down to -140; between -100 and
        // -140 it stays with the finger and closes on release. Further down it closes without
        // waiting for the release.
        const double offset = bottom->constant() - dy;
        foundation::debug("translation: " + std::to_string(offset));
        if (offset >= 0) return;  // never above its open place
        if (offset < dragThreshold) {
            closeDraggedMenu(*menu, *bottom);
            return;
        }
        bottom->setConstant(offset);
        view.layoutIfNeeded();
    });
    // Makes the next translation count from here. Without it, a drag of 30 and then on to 50 would
    // subtract 30 and 50, ending at -80 instead of -50.
    pan->setTranslation({0, 0}, &view);
}

// Serves both menus: the submenus are closed and the modes container faded out whichever one was
// dragged. The parking place is worked out from the menu passed in.
void GesturesController::closeDraggedMenu(ui::View& menu, ui::LayoutConstraint& bottom) {
    auto& s = screen_;
    ui::animate(menuAnimation, [&s] { s.settingsMenu().closeSettingsSubmenus(); });
    ui::animate(menuAnimation, [&s, &menu, &bottom] {
        if (s.modesMenuContainer) s.modesMenuContainer->setAlpha(0);
        // Parked wholly below the screen, as closing the menus parks it.
        bottom.setConstant(s.parkedMenuBottom(menu));
        s.view().layoutIfNeeded();
    });
}

// ---- the indicators

void GesturesController::dragIndicator(ui::GestureRecognizer& recognizer, ui::View& indicator, ui::View& button,
                                       bool focus) {
    // The indicator is placed in its own superview (the preview container),
    // so the finger is read there, not in the screen's view.
    const ui::Point finger = recognizer.location(indicator.superview());
    auto& view = screen_.view();
    // Only the origins change; the sizes are read back from the current frames, so the mark and
    // its touch target keep their distance from each other during the drag.
    ui::animate(indicatorAnimation, [&view, &indicator, &button, finger] {
        const auto size = indicator.frame().size;
        indicator.setFrame({finger.x - indicatorOffset, finger.y - indicatorOffset, size.width, size.height});
        const auto buttonSize = button.frame().size;
        button.setFrame({finger.x - indicatorButtonOffset, finger.y - indicatorButtonOffset, buttonSize.width,
                         buttonSize.height});
        view.layoutIfNeeded();
    });
    // The camera is asked once, on release. While the finger moves, or if the drag is cancelled,
    // only the indicator changes place.
    if (recognizer.state() != ui::GestureState::ended) return;
    // The camera needs the point in its own coordinates, so the location is read again through the
    // preview; `finger` is in the container's coordinates and would not do.
    const ui::Point devicePoint = devicePointAt(recognizer);
    if (focus)
        focusAtPoint(capture::FocusMode::autoFocus, true, devicePoint);
    else
        exposeAtPoint(capture::ExposureMode::continuousAutoExposure, true, devicePoint);
}

void GesturesController::focusAndExposeTap(ui::GestureRecognizer& recognizer) {
    auto& s = screen_;
    // The flag and the film list's height change together, so the state agrees with what is on
    // screen.
    S::runTimeValues.isFilmPanelOpen = false;
    ui::animate(tapAnimation, [&s] {
        if (s.filmListHeight) s.filmListHeight->setConstant(0);
        if (s.exposurePanelBottom) s.exposurePanelBottom->setConstant(0);
        s.view().layoutIfNeeded();
    });
    // In these modes a tap without a camera stops here, with the panels closed but no indicator
    // shown.
    if (isMetalPreviewInUse()) {
        auto input = s.cameraFeedManager().videoDeviceInput();
        if (!input || !input->device()) return;
    }
    // The indicators live in the preview container: their place is read there.
    const ui::Point marker = recognizer.location(s.previewContainer.get());
    const ui::Point devicePoint = devicePointAt(recognizer);
    // The mark's top left corner goes to the tapped point and the button starts 10 points before
    // it: a tap at x 100 gives an icon from 100 to 150 and a button from 90 to 160.
    ui::animate(tapAnimation, [this, marker] {
        for (auto* icon : {focusIcon_.get(), exposureTapIcon_.get()}) {
            icon->setFrame({marker.x, marker.y, 50, 50});
            icon->setAlpha(1);
        }
        for (auto* button : {focusIconButton_.get(), exposureTapIconButton_.get()}) {
            auto frame = button->frame();
            button->setFrame({marker.x - 10, marker.y - 10, frame.width(), frame.height()});
            button->setAlpha(1);
        }
    });
    focusAndExposeAtPoint(capture::FocusMode::autoFocus, capture::ExposureMode::continuousAutoExposure, true,
                          devicePoint);
}

// Hides the marks through alpha alone. Their frames stay where they were until the next tap, which
// places them again before showing them.
void GesturesController::resetFocusAndExposure() {
    ui::animate(tapAnimation, [this] {
        for (ui::View* indicator : std::initializer_list<ui::View*>{focusIcon_.get(), exposureTapIcon_.get(),
                                                                    focusIconButton_.get(),
                                                                    exposureTapIconButton_.get()})
            indicator->setAlpha(0);
    });
    // Automatic focus and exposure again, metered over the whole picture.
    focusAndExposeAtPoint(capture::FocusMode::autoFocus, capture::ExposureMode::autoExpose, true, {0.5, 0.5});
}

// ---- touch focus

bool GesturesController::isMetalPreviewInUse() {
    // One flag is enough. The values are read at the time of the call, so the answer should not be
    // kept across a mode change.
    const auto& rt = S::runTimeValues;
    return rt.isLiveFilterSelected.get() || rt.isDepthEffectActive.get() || rt.isNDCaptureRunning.get() ||
           rt.isNDVideoRecording.get();
}

ui::Point GesturesController::devicePointAt(const ui::GestureRecognizer& recognizer) const {
    // The preview layer converts points of its own view, so the location is
    // read there, whatever inset the framed preview has.
    auto* preview = screen_.previewView.get();
    // Device points run from 0 to 1 over the picture, so this fallback is its centre, the same
    // point the reset uses.
    if (!preview) return {0.5, 0.5};
    return preview->previewLayer().captureDevicePointOfInterestForPoint(recognizer.location(preview));
}

void GesturesController::requestPoint(const PointRequestKind kind, capture::FocusMode focusMode,
                                      capture::ExposureMode exposureMode, bool monitor, ui::Point devicePoint) {
    // `kind` decides which modes survive: the side not asked for becomes empty, and the mode
    // passed for it never reaches the camera.
    PointRequest request{kind != PointRequestKind::exposure ? std::optional(focusMode) : std::nullopt,
                         kind != PointRequestKind::focus ? std::optional(exposureMode) : std::nullopt, monitor,
                         devicePoint};
    auto& manager = screen_.cameraFeedManager();
    ui::Weak<GesturesController> self(this);
    // The request is captured by value since the block runs after this method has returned. The
    // input is looked up inside the block, so a camera switch that ran earlier on the queue is
    // taken into account.
    manager.sessionQueue().async([&manager, request, self] {
        auto input = manager.videoDeviceInput();
        if (!input || !input->device()) return;
        auto device = input->device();
        // Focus and exposure may be changed only while the configuration lock is held. If it is
        // refused nothing is set; once it is granted, the code has to reach the unlock at the end,
        // so an early return added in between must unlock first.
        if (auto error = device->lockForConfiguration()) {
            foundation::error("Could not lock device for configuration: " + error->text());
            return;
        }
        // The user's focus lock skips this half only; exposure below is still set. The point goes
        // before the mode because setting a point alone starts nothing: it is the mode set
        // afterwards that makes the camera focus there.
        if (request.focus && !S::defaultSettings.isFocusLocked && device->isFocusPointOfInterestSupported() &&
            device->isFocusModeSupported(*request.focus)) {
            (void)device->setFocusPointOfInterest(request.point);
            (void)device->setFocusMode(*request.focus);
            // The ruler belongs to the main queue. The captured device stays alive until the block
            // runs, while the controller is held weakly and may have gone.
            dispatch::Queue::main().async([self, device] {
                if (auto* gestures = self.get()) gestures->showLensPositionOnRuler(*device);
            });
        }
        // Tested separately from focus, so a camera with fixed focus can still be metered at the
        // point. The point comes before the mode for the same reason as above.
        if (request.exposure && device->isExposurePointOfInterestSupported() &&
            device->isExposureModeSupported(*request.exposure)) {
            (void)device->setExposurePointOfInterest(request.point);
            (void)device->setExposureMode(*request.exposure);
        }
        (void)device->setSubjectAreaChangeMonitoringEnabled(request.monitor);
        device->unlockForConfiguration();
    });
}

void GesturesController::focusAndExposeAtPoint(capture::FocusMode focusMode, capture::ExposureMode exposureMode,
                                               bool monitor, ui::Point devicePoint) {
    foundation::debug("focus and exposure");
    requestPoint(PointRequestKind::both, focusMode, exposureMode, monitor, devicePoint);
}

// The locked exposure mode only fills the parameter; requestPoint drops it for a focus request, so
// exposure is not locked. exposeAtPoint fills the focus mode in the same way.
void GesturesController::focusAtPoint(capture::FocusMode focusMode, bool monitor, ui::Point devicePoint) {
    foundation::debug("focus");
    requestPoint(PointRequestKind::focus, focusMode, capture::ExposureMode::locked, monitor, devicePoint);
}

void GesturesController::exposeAtPoint(capture::ExposureMode exposureMode, bool monitor, ui::Point devicePoint) {
    foundation::debug("focus and exposure");
    requestPoint(PointRequestKind::exposure, capture::FocusMode::locked, exposureMode, monitor, devicePoint);
}

// Brings the manual focus ruler to the position the lens reports, so 0.4567 shows as 0.46. Nothing
// happens when the panel or its ruler does not exist.
void GesturesController::showLensPositionOnRuler(const capture::CaptureDevice& device) {
    const float lens = device.lensPosition();
    foundation::debug("device.lensPosition : " + std::to_string(lens));
    auto& panel = screen_.exposurePanel;
    if (panel && panel->manualFocusList) panel->manualFocusList->selectDirectly(twoDecimals(lens), false);
}

// ---- pinch to zoom

void GesturesController::pinch(ui::GestureRecognizer& recognizer) {
    if (S::defaultSettings.selectedFlashModeId == 7) return;
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer);
    auto input = screen_.cameraFeedManager().videoDeviceInput();
    if (!pinch || !input || !input->device()) return;
    // Stands in when the device reports no active format, leaving the general limit as the only
    // one.
    double formatMaximum = maximumZoom;
    if (auto format = input->device()->activeFormat()) formatMaximum = format->videoMaxZoomFactor;
    // A pinch starts from the camera's zoom, whatever set it since the last
    // pinch (a preset, the ruler, a lens switch, the watch).
    if (recognizer.state() == ui::GestureState::began) lastZoomFactor_ = input->device()->videoZoomFactor();
    // The scale counts from the start of the pinch, so it multiplies the zoom found at the
    // beginning, not the last one applied: a start at 2 with a scale of 1.5 gives 3.
    double factor = pinch->scale() * lastZoomFactor_;
    if (!(factor >= 1)) factor = 1;  // also a scale that is not a number
    // With a format maximum of 16 a factor of 20 becomes 16. A format maximum below 1 is taken as
    // 1, so the result stays at 1 or above.
    factor = std::min({factor, maximumZoom, std::max(1.0, formatMaximum)});
    auto& panel = screen_.exposurePanel;
    switch (recognizer.state()) {
    case ui::GestureState::began:
    case ui::GestureState::changed:
        // A refused zoom leaves the ruler too: its value would zoom the camera.
        if (applyZoomFactor(factor) && panel && panel->ManualZoomList)
            panel->ManualZoomList->selectDirectly(twoDecimals(factor), false);
        foundation::debug("changed");
        break;
    // The final factor is sent once more, without moving the ruler. A cancelled pinch falls to the
    // default case and keeps the zoom last applied.
    case ui::GestureState::ended:
        foundation::debug("ended");
        lastZoomFactor_ = factor;
        applyZoomFactor(factor);
        break;
    default:
        break;
    }
}

// The result tells the pinch whether the zoom was passed on, so the ruler moves only with the
// camera. A refusal shows the info message and leaves the zoom unchanged.
bool GesturesController::applyZoomFactor(double factor) {
    if (!ExposurePanelController::refusesRawZoom(screen_)) {
        screen_.setZoomFactor(factor);
        return true;
    }
    // The info card keeps a recording's lock.
    screen_.showInfoMessage(LocalizationTool().lookupLocalizedString("bayerRawZoomError"));
    return false;
}

}  // namespace quorin
