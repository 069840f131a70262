#include "camera_screen/dual_video_controller.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_panels/mode_tools.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "pickers/ruler_values.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/layer.h"

namespace quorin {

namespace {

constexpr double kMargin = 10;

// The status line names what the next capture writes: in this mode the
// recording, whose mixed movie (and camera 1's own) has camera 1's size.
// Read on the session queue, behind the set-up and the start queued before;
// a mode chosen meanwhile keeps the size its own switch shows.
// Shown at once, not at the status timer's next run.
void showRecordingSize(QuorinMultiCameraFeedManager& manager, MainView& screen) {
    manager.sessionQueue().async([&manager, weak = ui::Weak<MainView>(&screen)] {
        if (MainSettings::defaultSettings.quorinModeTag.get() != dualVideoMode) return;
        auto settings = manager.createVideoSettings();
        if (!settings) return;
        MainSettings::runTimeValues.resolutionText =
            std::to_string(settings->width) + "x" + std::to_string(settings->height);
        dispatch::Queue::main().async([weak] {
            if (auto* live = weak.get()) live->showStatusLines();
        });
    });
}

// Why dual video cannot record: access to the camera or the microphone
// was denied, else the phone could not set its cameras up.
const char* cannotStartKey() {
    auto denied = [](capture::MediaType media) {
        const auto status = capture::authorizationStatus(media);
        return status == capture::AuthorizationStatus::denied || status == capture::AuthorizationStatus::restricted;
    };
    if (denied(capture::MediaType::video)) return "dualVideoCameraDenied";
    if (denied(capture::MediaType::audio)) return "dualVideoMicrophoneDenied";
    return "dualVideoCannotStart";
}

std::string rectText(const ui::Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.minX(), r.minY(), r.width(), r.height());
    return text;
}

enum class Place { topLeft, topRight, bottomRight, bottomLeft, centre };

struct LayoutPlaces {
    Place pip;
    std::optional<Place> ultraWide;  // none: the ultra-wide window is not moved
};

// By layout 0 to 9.
constexpr LayoutPlaces kLayouts[] = {
    {Place::topRight, Place::topLeft},    {Place::bottomRight, Place::topRight}, {Place::bottomLeft, Place::bottomRight},
    {Place::topLeft, Place::bottomLeft},  {Place::centre, Place::topLeft},       {Place::topLeft, std::nullopt},
    {Place::topRight, std::nullopt},      {Place::bottomRight, std::nullopt},    {Place::bottomLeft, std::nullopt},
    {Place::centre, std::nullopt},
};

ui::Rect smallWindowFrame(Place place, double w, double h, double s) {
    const double sw = w * s, sh = h * s;
    switch (place) {
        case Place::topLeft: return {kMargin, kMargin, sw, sh};
        case Place::topRight: return {w - sw - kMargin, kMargin, sw, sh};
        case Place::bottomRight: return {w - sw - kMargin, h - sh - kMargin, sw, sh};
        case Place::bottomLeft: return {kMargin, h - sh - kMargin, sw, sh};
        case Place::centre: return {w * 0.5 - sw * 0.5, h * 0.5 - sh * 0.5, sw, sh};
    }
    return {};
}

}  // namespace

DualVideoController::DualVideoController(MainView& screen) : screen_(screen) {}

void DualVideoController::connectPickers(ModeTools& tools) {
    if (auto* bar = tools.DualWindowModeList.get()) bar->selectDelegate = static_cast<DualWindowSelectionListDelegate*>(this);
    if (auto* ruler = tools.DualWindowRulerList.get())
        ruler->selectDelegate = static_cast<DualWindowSizeRulerDelegate*>(this);
}

void DualVideoController::startDualVideoCapture() {
    const bool running = screen_.hasCameraFeedManager() && screen_.cameraFeedManager().session().isRunning();
    foundation::debug(std::string("self.session.isRunning : ") + (running ? "true" : "false"));
    auto& manager = screen_.multiCameraFeedManager;
    if (manager) {
        manager->startMultiCamSession();
        showRecordingSize(*manager, screen_);
        return;
    }
    manager = std::make_unique<QuorinMultiCameraFeedManager>(
        screen_.backCameraVideoPreviewView, screen_.frontCameraVideoPreviewView, screen_.backUltraCameraVideoPreviewView);
    manager->setDelegate(ui::Weak<QuorinCameraDelegate>(&screen_));
    showRecordingSize(*manager, screen_);
}

void DualVideoController::showDualVideoControls(bool on) {
    ui::Weak<ui::Button> ruler1 = screen_.nsRulerButton1, ruler2 = screen_.nsRulerButton2;
    if (on) {
        if (auto* button = ruler2.get()) {
            button->setTitle("", ui::ControlStates::normal);
            button->setBackgroundImage(ui::Image::named("multiIcon2On_2"), ui::ControlStates::normal);
        }
        if (auto* shutter = screen_.shutterButton.get())
            shutter->setImage(ui::Image::named("shutterButtonVideo"), ui::ControlStates::normal);
    }
    ui::animate(0.5, [ruler1, ruler2, on] {
        if (auto* b = ruler1.get()) b->setAlpha(0);
        if (auto* b = ruler2.get()) b->setAlpha(on ? 1 : 0);
    });
}

void DualVideoController::applyLayout(int layout, capture::DevicePosition position, float size) {
    auto* preview = screen_.previewView.get();
    auto* container = screen_.dualContainer.get();
    if (!preview || !container) {
        foundation::debug("applyMultiCameraLayout : no preview or dual container");
        return;
    }
    const ui::Rect area = preview->frame();
    foundation::debug("multiCamSize : " + shortestText(size));
    foundation::debug("previewView.frame : " + rectText(area));
    const double w = area.width(), h = area.height(), s = static_cast<double>(size);

    const bool frontIsSmall = position == capture::DevicePosition::front;
    PreviewView& back = *screen_.backCameraVideoPreviewView;
    PreviewView& front = *screen_.frontCameraVideoPreviewView;
    PreviewView& full = frontIsSmall ? back : front;
    PreviewView& pip = frontIsSmall ? front : back;
    full.setFrame({0, 0, w, h});
    if (layout >= 0 && layout < int(std::size(kLayouts))) {
        const auto& places = kLayouts[layout];
        pip.setFrame(smallWindowFrame(places.pip, w, h, s));
        if (places.ultraWide)
            screen_.backUltraCameraVideoPreviewView->setFrame(smallWindowFrame(*places.ultraWide, w, h, s));
    }
    container->sendSubviewToBack(&full);
    if (auto* manager = screen_.multiCameraFeedManager.get()) {
        manager->setPipDevicePosition(position);
        manager->updateNormalizedPipFrames();
    }
}

void DualVideoController::layoutMultiCameraPreviews() {
    auto* container = screen_.dualContainer.get();
    if (!container) return;
    for (const auto& window : {screen_.backCameraVideoPreviewView, screen_.frontCameraVideoPreviewView,
                               screen_.backUltraCameraVideoPreviewView})
        if (!window->isDescendantOf(container)) container->addSubview(window);
    applyLayout(multiCamSelectionType_, pipDevicePosition_, multiCamSize_);
}

void DualVideoController::didselectDualWindow(int layout) {
    foundation::debug("didselectDualWindow : " + std::to_string(layout));
    // Layouts 0 to 4 show the ultra-wide window, 5 to 9 hide it and stop its stream.
    const bool known = layout >= 0 && layout < DualWindowSelectionList::layoutCount;
    const bool withUltraWide = !known || layout < 5;
    if (known) {
        multiCamSelectionType_ = layout;
        applyLayout(layout, pipDevicePosition_, multiCamSize_);
    }
    if (auto* manager = screen_.multiCameraFeedManager.get()) {
        if (withUltraWide) manager->startUltraWideCamera();
        else manager->stopUltraWideCamera();
    }
    screen_.backUltraCameraVideoPreviewView->setHidden(!withUltraWide);
    if (known)
        if (auto* button = screen_.nsRulerButton2.get())
            button->setBackgroundImage(ui::Image::named(DualWindowSelectionList::iconName(layout, true)),
                                       ui::ControlStates::normal);
}

void DualVideoController::didselectDualWindowSizeValue(float size) {
    foundation::debug("didselectDualWindowSizeValue : " + shortestText(size));
    if (MainSettings::defaultSettings.quorinModeTag.get() != dualVideoMode) return;
    multiCamSize_ = size;
    applyLayout(multiCamSelectionType_, pipDevicePosition_, size);
}

void DualVideoController::togglePiP() {
    // Instant: neither the views nor their layers animate the swap.
    ui::Transaction transaction;
    transaction.setDisableActions(true);
    ui::performWithoutAnimation([this] {
        pipDevicePosition_ = pipDevicePosition_ == capture::DevicePosition::back ? capture::DevicePosition::front
                                                                                 : capture::DevicePosition::back;
        applyLayout(multiCamSelectionType_, pipDevicePosition_, multiCamSize_);
    });
}

// ---- recording

bool DualVideoController::isRecording() const {
    const auto& values = MainSettings::runTimeValues;
    if (values.isMultiCam1Recording.get() || values.isMultiCam2Recording.get() || values.isMultiCam3Recording.get())
        return true;
    return screen_.multiCameraFeedManager && screen_.multiCameraFeedManager->recordingStarted();
}

void DualVideoController::toggleMultiCameraRecording() {
    auto& settings = MainSettings::defaultSettings;
    auto& values = MainSettings::runTimeValues;
    // The streams themselves say whether this press stops: an error in one
    // of them must not turn the next press into a second start. Nor must a
    // take that ended by itself (a writer failed) while its look still
    // shows: that press only stops.
    const bool stopping = isRecording() || screen_.isRecordLookShown();
    auto* manager = screen_.multiCameraFeedManager.get();
    // Cameras that could not be set up (one the phone lacks) record nothing:
    // no clock runs over their windows, and the user is told.
    using Setup = QuorinMultiCameraFeedManager::SessionSetupResult;
    if (!stopping && (!manager || manager->setupResult() != Setup::success)) {
        screen_.showErrorMessage(localizedText(cannotStartKey()));
        return;
    }
    if (manager && (stopping || settings.isMultiMixedCanWrite)) manager->toggleMixedRecording(!stopping);
    struct Stream {
        bool canWrite;
        foundation::Field<bool>& recording;
        int camera;
    };
    Stream streams[] = {{settings.isMultiCam1CanWrite, values.isMultiCam1Recording, 1},
                        {settings.isMultiCam2CanWrite, values.isMultiCam2Recording, 2},
                        {settings.isMultiCam3CanWrite, values.isMultiCam3Recording, 3}};
    for (auto& stream : streams) {
        // A stop ends every stream that records; a start begins the chosen ones.
        if (stopping ? !stream.recording.get() : !stream.canWrite) continue;
        stream.recording = !stopping;
        if (!manager) continue;
        if (stopping) manager->stopRecording(stream.camera);
        // A camera whose writer could not be made records nothing (its
        // error is told): it is no part of the take.
        else if (!manager->startRecording(stream.camera)) stream.recording = false;
    }
    if (!stopping && !settings.isMultiMixedCanWrite && !settings.isMultiCam1CanWrite &&
        !settings.isMultiCam2CanWrite && !settings.isMultiCam3CanWrite)
        return;
    // Nothing could start (no writer could be made, the mix's included):
    // the take is over at once, with no clock running over it.
    if (!stopping && !isRecording()) return;
    showRecording(!stopping);
}

void DualVideoController::showRecording(bool recording) {
    if (auto* secondary = screen_.secondaryRecordTimerView.get()) secondary->setAlpha(0);
    if (recording) screen_.recording().startPrimaryClock();
    else screen_.recording().stopPrimaryClock();
    ui::Weak<ui::View> clock = screen_.timerView;
    ui::Weak<ui::Button> shutter = screen_.shutterButton;
    ui::animate(0.5, [clock, shutter, recording] {
        if (auto* c = clock.get()) c->setAlpha(recording ? 1 : 0);
        if (auto* b = shutter.get())
            b->setImage(ui::Image::named(recording ? "shutterButtonVideoStop" : "shutterButtonVideo"),
                        ui::ControlStates::normal);
    });
    // After the clock: a stopped take being saved keeps the screen locked.
    screen_.setControlsLocked(recording);
}

}  // namespace quorin
