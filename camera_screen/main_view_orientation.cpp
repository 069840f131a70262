// How the device is held, from the accelerometer: the interface stays in
// portrait and, turned to either landscape, the controls turn a quarter in
// place while the panels and pickers lay out for landscape. The same samples
// drive the tilt meter, a dot moving against a still ring over the preview.
#include <cmath>
#include <numbers>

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
constexpr double pointsPerG = 80;
constexpr double levelTolerance = 3;
constexpr double tiltAnimation = 1.0;
constexpr double turnAnimation = 0.5;

// The device-orientation code of a sample: landscape right or left by x,
// portrait or upside down by y, 0 when none is clear (lying flat).
int orientationCode(const motion::Acceleration& a, double threshold) {
    if (a.x >= threshold) return landscapeRight;
    if (a.x <= -threshold) return landscapeLeft;
    if (a.y <= -threshold) return 1;
    if (a.y >= threshold) return 2;
    return 0;
}

// Rounded to the nearest point, halves away from zero.
double nearest(double v) { return std::round(v); }

bool isLevel(double dot, double ring) {
    return nearest(dot) >= nearest(ring - levelTolerance) && nearest(dot) <= nearest(ring + levelTolerance);
}

const char* levelImage(ui::Point dot, ui::Point ring) {
    const int level = int(isLevel(dot.x, ring.x)) + int(isLevel(dot.y, ring.y));
    return level == 2 ? "targetGreen" : level == 1 ? "targetYellow" : "targetWhite";
}

}  // namespace

void MainView::handleAccelerometerData(const std::optional<motion::AccelerometerData>& data,
                                       const std::optional<motion::MotionError>& error, double threshold) {
    if (error) {
        foundation::error("error : " + error->message);
        return;
    }
    if (!data) return;
    const auto a = data->acceleration;
    if (const int code = orientationCode(a, threshold); code != 0 && code != orientationLast) {
        orientationLast = code;
        rotatedWithOrinetation(code);
    }
    if (!centerView || !centerViewBack || !previewContainer) return;
    // The colour comes from where the marks are now: it follows the dot a
    // sample late.
    centerView->setImage(ui::Image::named(levelImage(centerView->center(), centerViewBack->center())));
    ui::Weak<MainView> self(this);
    const bool landscape = orientationLast == landscapeLeft || orientationLast == landscapeRight;
    dispatch::Queue::main().async([self, a, landscape] {
        auto* screen = self.get();
        if (!screen || !screen->centerView || !screen->centerViewBack || !screen->previewContainer) return;
        ui::animate(tiltAnimation, [screen, a, landscape] {
            // The marks live in the preview container: its own centre.
            const auto bounds = screen->previewContainer->bounds();
            const ui::Point centre{bounds.width() / 2, bounds.height() / 2};
            screen->centerViewBack->setCenter(centre);
            const double across = landscape ? a.z : a.x;
            const double down = landscape ? a.y : a.z;
            screen->centerView->setCenter({centre.x + pointsPerG * across, centre.y + pointsPerG * down});
        });
    });
}

void MainView::rotatedWithOrinetation(int orientation) {
    auto& mode = S::runTimeValues.deviceOrientationMode;
    mode = orientation == landscapeLeft || orientation == landscapeRight ? 0 : 2;
    if (S::defaultSettings.quorinModeTag.get() == 1) cameraFeedManager().setVideoBufferSize(true);
    // In either landscape the controls turn a quarter against the phone's
    // turn, so they read upright to the person holding it; the pickers and
    // panels turn their labels the same way.
    if (orientation == landscapeLeft || orientation == landscapeRight) {
        const double angle = orientation == landscapeLeft ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        setLandscapeTurn(angle);
        ui::animate(turnAnimation, [this, angle] { applyOrientationLayout(true, true, angle, 750, 250); });
    } else if (mode.get() == 2) {
        ui::animate(turnAnimation, [this] { applyOrientationLayout(false, false, 0, 250, 750); });
    }
}

void MainView::applyOrientationLayout(bool landscape, bool listFlag, double angle, float priorityA, float priorityB) {
    ui::View* const turning[] = {
        flashButton.get(), torchButton.get(), fronCamerButton.get(), modeSlectionButton.get(), timerButton.get(),
        menuButton.get(), thumbGalleryImage.get(), presetAddView.get(), panaromaButtonContainer.get(), liveCont.get(),
        depthVideoCont.get(), audioCont.get(), videoModeCont.get(), videoNDCont.get(), timelapseCont.get(),
        slowMotionCont.get(), dualVideoCont.get(), photoModeCont.get(), photoNDCont.get(), hdrCont.get(),
        photoDepthCont.get(), sec30Cont.get(), sec15Cont.get(), sec5Cont.get(), BulbButtonCont.get(),
        nsRulerButton1.get(), nsRulerButton2.get(), timerView.get(), multiPurposeButton.get(), supportCont.get(),
        settingsCont.get(), timerCont.get(), brightnessCont.get(), infoCont.get(), helpCont.get(), ManualCont.get(),
        videoQulity.get(), FileFormatCont.get(), camCaseCon.get(), gridCont.get(), hdriCont.get(), micTypeCont.get(),
        gridOffCont.get(), gridGoldenCont.get(), gridTargetCont.get(), grid2Cont.get(), grid1Cont.get(),
        proRawButton.get(), rawPlusJpgButton.get(), rawButton.get(), tifButton.get(), heicButton.get(),
        jpgButton.get(), frontMicView.get(), backMicView.get(), monoMicView.get(),
        settingsContinuousTimerButton.get(), seetingsSelfTimerButton.get(), torchLevelCont.get(),
        selfTimerLabel.get(), progressLoaderView.get(), shutterButton.get(), DOFContView.get()};
    const auto turn = ui::AffineTransform::rotation(angle);
    for (ui::View* view : turning)
        if (view) view->setTransform(turn);
    // The record clock moves from the top centre to the side: both places
    // stay active, the higher priority wins.
    for (auto* constraint : {timerViewCenterY.get(), timerViewTrailing.get()}) {
        if (!constraint) continue;
        constraint->setPriority(priorityA);
        constraint->setActive(true);
    }
    for (auto* constraint : {timerViewTop.get(), timerViewCenter.get()}) {
        if (!constraint) continue;
        constraint->setPriority(priorityB);
        constraint->setActive(true);
    }
    if (exposurePanel) exposurePanel->setLandscape(landscape);
    if (filmList) filmList->setLandscape(landscape);
    if (modeTools) modeTools->setLandscape(landscape);
    auto* timer = settingsShutterTimer.get();
    for (SelectionBarList* bar : {static_cast<SelectionBarList*>(timer ? timer->selectionList.get() : nullptr),
                                  static_cast<SelectionBarList*>(settingsVideoQualitySelectorList.get())}) {
        if (!bar) continue;
        bar->isLandscape = listFlag;
        bar->reloadData();
    }
    if (auto* brightness = settingsBrightnessControlList.get()) {
        brightness->isLandscape = listFlag;
        brightness->reloadData();
    }
}

}  // namespace quorin
