/*
 * Turns accelerometer samples into two results on the camera screen: a tilt meter, whose dot
 * drifts around a fixed ring, and a layout that turns the controls with the phone. A sample goes
 * first through the hold check, which rearranges the screen only when a clear new hold appears,
 * and then to the meter. The last clear hold is shared by both, as it also picks the axes the dot
 * follows. install must come before startUpdates, which does nothing until the motion manager
 * exists.
 */
#include "camera_screen/orientation_controller.h"

#include <cmath>
#include <numbers>

#include "app/core/device_hold.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "pickers/ruler_cells.h"
#include "platform/foundation/console.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr int landscapeLeft = 3;
constexpr int landscapeRight = 4;
// A full g moves the dot 80 points, the width of the mark itself, so a sideways 0.1 g shows as 8
// points.
constexpr double pointsPerG = 80;
constexpr double levelTolerance = 3;
constexpr double tiltAnimation = 1.0;
constexpr double turnAnimation = 0.5;
// In g. A phone at rest at 45 degrees reads about 0.71 on both axes, below 0.75, so between two
// holds neither is clear and the layout does not flicker. A value under 0.71 would let both axes
// qualify at once.
constexpr double tiltThreshold = 0.75;
constexpr double sampleInterval = 0.5;

// The device-orientation code of a sample: landscape right or left by x,
// portrait or upside down by y, 0 when none is clear (lying flat).
int orientationCode(const motion::Acceleration& a, double threshold) {
    // x is tested before y, so a jolt that passes the threshold on both axes counts as landscape.
    if (a.x >= threshold) return landscapeRight;
    if (a.x <= -threshold) return landscapeLeft;
    if (a.y <= -threshold) return 1;
    if (a.y >= threshold) return 2;
    return 0;
}

// Rounded to the nearest point, halves away from zero.
double nearest(double v) { return std::round(v); }

// One axis at a time, with both ends included. For a ring at 200 the rounded dot may be 197 to
// 203: 203.4 is level, 203.5 rounds to 204 and is not.
bool isLevel(double dot, double ring) {
    return nearest(dot) >= nearest(ring - levelTolerance) && nearest(dot) <= nearest(ring + levelTolerance);
}

// Green needs both axes level, yellow exactly one, in either direction.
const char* levelImage(ui::Point dot, ui::Point ring) {
    const int level = int(isLevel(dot.x, ring.x)) + int(isLevel(dot.y, ring.y));
    return level == 2 ? "targetGreen" : level == 1 ? "targetYellow" : "targetWhite";
}

// The caller adds the mark to the container. The centre set here is only a starting place, since
// moveTiltMarks computes it again from the container's bounds.
std::shared_ptr<ui::ImageView> makeMark(ui::View& container) {
    auto mark = ui::make<ui::ImageView>(ui::Rect{0, 0, 80, 80});
    mark->setImage(ui::Image::named("targetWhite"));
    mark->setBackgroundColor(ui::Color::clear());
    mark->setCenter({container.bounds().width() / 2, container.bounds().height() / 2});
    return mark;
}

}  // namespace

OrientationController::OrientationController(MainView& screen) : screen_(screen) {}

OrientationController::~OrientationController() = default;

// Without a preview container the marks stay null and the motion manager is still made, so the
// controls go on turning with the phone and only the meter is missing.
void OrientationController::install() {
    if (auto* container = screen_.previewContainer.get()) {
        // The ring is added before the dot, so the dot is drawn over it; half opacity tells the
        // two apart, as both start with the same image.
        centerViewBack_ = makeMark(*container);
        centerViewBack_->setAlpha(0.5);
        container->addSubview(centerViewBack_);
        centerView_ = makeMark(*container);
        centerView_->setContentMode(ui::ContentMode::scaleAspectFit);
        container->addSubview(centerView_);
    }
    motionManager = std::make_unique<motion::MotionManager>();
    motionManager->setGyroUpdateInterval(sampleInterval);
    motionManager->setAccelerometerUpdateInterval(sampleInterval);
}

// Samples are delivered on the main queue because the handler changes views directly. The weak
// reference drops a sample that arrives after the controller is gone.
void OrientationController::startUpdates() {
    if (!motionManager) return;
    ui::Weak<OrientationController> weak(this);
    motionManager->startAccelerometerUpdates(
        dispatch::Queue::main(),
        [weak](std::optional<motion::AccelerometerData> data, std::optional<motion::MotionError> error) {
            if (auto* self = weak.get()) self->handleAccelerometerData(data, error, tiltThreshold);
        });
}

// The last hold is kept, so restarting in the same hold does not lay the screen out again.
void OrientationController::stopUpdates() {
    if (motionManager) motionManager->stopAccelerometerUpdates();
}

// Hiding does not stop the samples: the marks keep moving unseen and the controls still turn.
void OrientationController::setTiltMeterHidden(bool hidden) {
    if (centerViewBack_) centerViewBack_->setHidden(hidden);
    if (centerView_) centerView_->setHidden(hidden);
}

void OrientationController::handleAccelerometerData(const std::optional<motion::AccelerometerData>& data,
                                                    const std::optional<motion::MotionError>& error,
                                                    double threshold) {
    if (error) {
        foundation::error("error : " + error->message);
        return;
    }
    if (!data) return;
    const auto a = data->acceleration;
    // Code 0 (lying flat) leaves the last hold standing, so a phone laid down from landscape keeps
    // its landscape layout. The comparison keeps the layout from being animated again at each
    // sample.
    if (const int code = orientationCode(a, threshold); code != 0 && code != orientationLast_) {
        orientationLast_ = code;
        rotatedWithOrinetation(code);
    }
    // Checked only after the hold, which must be followed even when there are no marks to move.
    if (!centerView_ || !centerViewBack_ || !screen_.previewContainer) return;
    // The colour comes from where the marks are now: it follows the dot a
    // sample late.
    centerView_->setImage(ui::Image::named(levelImage(centerView_->center(), centerViewBack_->center())));
    moveTiltMarks(a, orientationLast_ == landscapeLeft || orientationLast_ == landscapeRight);
}

void OrientationController::moveTiltMarks(const motion::Acceleration& a, bool landscape) {
    ui::Weak<OrientationController> weak(this);
    dispatch::Queue::main().async([weak, a, landscape] {
        auto* self = weak.get();
        // Checked again because this block runs later than the sample that queued it, and the
        // screen may have changed in between.
        if (!self || !self->centerView_ || !self->centerViewBack_ || !self->screen_.previewContainer) return;
        // The move lasts 1 s while samples come every 0.5 s, so the next one normally starts
        // before this one has ended.
        ui::animate(tiltAnimation, [self, a, landscape] {
            // The marks live in the preview container: its own centre.
            const auto bounds = self->screen_.previewContainer->bounds();
            const ui::Point centre{bounds.width() / 2, bounds.height() / 2};
            self->centerViewBack_->setCenter(centre);
            // The axis that carries gravity in the current hold is left out: y in portrait, x in
            // landscape. In a 400 by 600 container held in portrait, x = 0.1 and z = 0 put the dot
            // at (208, 300) against a ring at (200, 300): level down but not across, so yellow.
            const double across = landscape ? a.z : a.x;
            const double down = landscape ? a.y : a.z;
            self->centerView_->setCenter({centre.x + pointsPerG * across, centre.y + pointsPerG * down});
        });
    });
}

void OrientationController::rotatedWithOrinetation(int orientation) {
    // Each hold its own value: the captures are stored the way they were taken.
    auto& mode = S::runTimeValues.deviceOrientationMode;
    // Stored before the layout, because the branch for the upright holds below reads it back. A
    // code without a mode of its own counts as portrait.
    mode = device_hold::modeForDeviceOrientation(orientation).value_or(device_hold::portrait);
    // Tag 1 is ND photo mode, which makes this same call on entry; here it is repeated at a change
    // of hold.
    if (S::defaultSettings.quorinModeTag.get() == 1) screen_.cameraFeedManager().setVideoBufferSize(true);
    // In either landscape the controls turn a quarter against the phone's
    // turn, so they read upright to the person holding it; the pickers and
    // panels turn their labels the same way.
    if (orientation == landscapeLeft || orientation == landscapeRight) {
        const double angle = orientation == landscapeLeft ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        // Set ahead of the layout, whose setLandscape calls and list flags say only that the hold
        // is landscape, not which way to turn.
        setLandscapeTurn(angle);
        ui::animate(turnAnimation, [this, angle] { applyOrientationLayout(true, true, angle, 750, 250); });
    } else if (!device_hold::isLandscape(mode.get())) {
        ui::animate(turnAnimation, [this] { applyOrientationLayout(false, false, 0, 250, 750); });
    }
}

// priorityA goes to the record clock's side constraints and priorityB to its top ones: 750 and 250
// in landscape, swapped when upright.
void OrientationController::applyOrientationLayout(bool landscape, bool listFlag, double angle, float priorityA,
                                                   float priorityB) {
    auto& s = screen_;
    // A control that should turn with the phone has to be listed here. Null entries are allowed,
    // as the loop below skips them.
    ui::View* const turning[] = {
        s.flashButton.get(), s.torchButton.get(), s.fronCamerButton.get(), s.modeSlectionButton.get(),
        s.timerButton.get(), s.menuButton.get(), s.thumbGalleryImage.get(), s.presetAddView.get(),
        s.panaromaButtonContainer.get(), s.liveCont.get(), s.depthVideoCont.get(), s.audioCont.get(),
        s.videoModeCont.get(), s.videoNDCont.get(), s.timelapseCont.get(), s.slowMotionCont.get(),
        s.dualVideoCont.get(), s.photoModeCont.get(), s.photoNDCont.get(), s.hdrCont.get(), s.photoDepthCont.get(),
        s.sec30Cont.get(), s.sec15Cont.get(), s.sec5Cont.get(), s.BulbButtonCont.get(), s.nsRulerButton1.get(),
        s.nsRulerButton2.get(), s.timerView.get(), s.multiPurposeButton.get(), s.supportCont.get(),
        s.settingsCont.get(), s.timerCont.get(), s.brightnessCont.get(), s.infoCont.get(), s.helpCont.get(),
        s.ManualCont.get(), s.videoQulity.get(), s.FileFormatCont.get(), s.camCaseCon.get(), s.gridCont.get(),
        s.hdriCont.get(), s.micTypeCont.get(), s.gridOffCont.get(), s.gridGoldenCont.get(), s.gridTargetCont.get(),
        s.grid2Cont.get(), s.grid1Cont.get(), s.proRawButton.get(), s.rawPlusJpgButton.get(), s.rawButton.get(),
        s.tifButton.get(), s.heicButton.get(), s.jpgButton.get(), s.frontMicView.get(), s.backMicView.get(),
        s.monoMicView.get(), s.settingsContinuousTimerButton.get(), s.seetingsSelfTimerButton.get(),
        s.torchLevelCont.get(), s.selfTimerLabel.get(), s.progressLoaderView.get(), s.shutterButton.get(),
        s.DOFContView.get(),
        // The depth modes' effect name ("Empty" before one is chosen), the
        // help card and the menu's aspect-ratio entry (whose cell has no
        // outlet) read the same way as the rest.
        s.selectedDepthLabel.get(),
        s.helperInfoView.get(), s.ratioMainButton ? s.ratioMainButton->superview() : nullptr};
    // The angle is absolute and replaces the previous transform, so going straight from one
    // landscape to the other sets the new quarter turn instead of adding to the old one, and 0
    // restores upright.
    const auto turn = ui::AffineTransform::rotation(angle);
    for (ui::View* view : turning)
        if (view) view->setTransform(turn);
    // The record clock moves from the top centre to the side: both places
    // stay active, the higher priority wins.
    for (auto* constraint : {s.timerViewCenterY.get(), s.timerViewTrailing.get()}) {
        if (!constraint) continue;
        // Both priorities stay below the required 1000, so the two places can be active together
        // without a conflict.
        constraint->setPriority(priorityA);
        constraint->setActive(true);
    }
    for (auto* constraint : {s.timerViewTop.get(), s.timerViewCenter.get()}) {
        if (!constraint) continue;
        constraint->setPriority(priorityB);
        constraint->setActive(true);
    }
    if (s.exposurePanel) s.exposurePanel->setLandscape(landscape);
    if (s.filmList) s.filmList->setLandscape(landscape);
    if (s.modeTools) s.modeTools->setLandscape(landscape);
    auto* timer = s.settingsShutterTimer.get();
    for (SelectionBarList* bar : {static_cast<SelectionBarList*>(timer ? timer->selectionList.get() : nullptr),
                                  static_cast<SelectionBarList*>(s.settingsVideoQualitySelectorList.get())}) {
        if (!bar) continue;
        // The flag is set before the reload so that the rebuilt rows can take the new hold.
        bar->isLandscape = listFlag;
        bar->reloadData();
    }
    if (auto* brightness = s.settingsBrightnessControlList.get()) {
        brightness->isLandscape = listFlag;
        brightness->reloadData();
    }
}

}  // namespace quorin
