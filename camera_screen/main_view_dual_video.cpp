// The dual-video mode of the camera screen: the three camera windows over
// the preview area (one fills it, the picture-in-picture window and the
// ultra-wide window sit at one of five places), the layout and size the
// tool panel's pickers choose, the instant swap of the two main cameras,
// and the record button that starts and stops the chosen recordings.
#include <cstdio>

#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "pickers/ruler_values.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/layer.h"

namespace quorin {

namespace {

constexpr double kMargin = 10;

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

void MainView::startMultiCameraManager() {
    const bool running = hasCameraFeedManager() && cameraFeedManager().session().isRunning();
    foundation::debug(std::string("self.session.isRunning : ") + (running ? "true" : "false"));
    if (multiCameraFeedManager) {
        multiCameraFeedManager->startMultiCamSession();
        return;
    }
    multiCameraFeedManager = std::make_unique<QuorinMultiCameraFeedManager>(
        backCameraVideoPreviewView, frontCameraVideoPreviewView, backUltraCameraVideoPreviewView);
    multiCameraFeedManager->setDelegate(ui::Weak<QuorinCameraDelegate>(this));
}

void MainView::showDualVideoControls(bool on) {
    ui::Weak<ui::Button> ruler1 = nsRulerButton1, ruler2 = nsRulerButton2;
    if (on) {
        if (auto* button = nsRulerButton2.get()) {
            button->setTitle("", ui::ControlStates::normal);
            button->setBackgroundImage(ui::Image::named("multiIcon2On_2"), ui::ControlStates::normal);
        }
        if (auto* shutter = shutterButton.get()) shutter->setImage(ui::Image::named("shutterButtonVideo"), ui::ControlStates::normal);
    }
    ui::animate(0.5, [ruler1, ruler2, on] {
        if (auto* b = ruler1.get()) b->setAlpha(0);
        if (auto* b = ruler2.get()) b->setAlpha(on ? 1 : 0);
    });
}

void MainView::applyMultiCameraLayout(int layout, capture::DevicePosition position, float size) {
    auto* preview = previewView.get();
    auto* container = dualContainer.get();
    if (!preview || !container) {
        foundation::debug("applyMultiCameraLayout : no preview or dual container");
        return;
    }
    const ui::Rect area = preview->frame();
    foundation::debug("multiCamSize : " + shortestText(size));
    foundation::debug("previewView.frame : " + rectText(area));
    const double w = area.width(), h = area.height(), s = static_cast<double>(size);

    const bool frontIsSmall = position == capture::DevicePosition::front;
    PreviewView& full = frontIsSmall ? *backCameraVideoPreviewView : *frontCameraVideoPreviewView;
    PreviewView& pip = frontIsSmall ? *frontCameraVideoPreviewView : *backCameraVideoPreviewView;
    full.setFrame({0, 0, w, h});
    if (layout >= 0 && layout < int(std::size(kLayouts))) {
        const auto& places = kLayouts[layout];
        pip.setFrame(smallWindowFrame(places.pip, w, h, s));
        if (places.ultraWide) backUltraCameraVideoPreviewView->setFrame(smallWindowFrame(*places.ultraWide, w, h, s));
    }
    container->sendSubviewToBack(&full);
    if (multiCameraFeedManager) {
        multiCameraFeedManager->setPipDevicePosition(position);
        multiCameraFeedManager->updateNormalizedPipFrames();
    }
}

void MainView::layoutMultiCameraPreviews() {
    auto* container = dualContainer.get();
    if (!container) return;
    for (const auto& window : {backCameraVideoPreviewView, frontCameraVideoPreviewView, backUltraCameraVideoPreviewView})
        if (!window->isDescendantOf(container)) container->addSubview(window);
    applyMultiCameraLayout(multiCamSelectionType, pipDevicePosition, multiCamSize);
}

void MainView::didselectDualWindow(int layout) {
    foundation::debug("didselectDualWindow : " + std::to_string(layout));
    // Layouts 0 to 4 show the ultra-wide window, 5 to 9 hide it and stop its stream.
    const bool known = layout >= 0 && layout < DualWindowSelectionList::layoutCount;
    const bool withUltraWide = !known || layout < 5;
    if (known) {
        multiCamSelectionType = layout;
        applyMultiCameraLayout(layout, pipDevicePosition, multiCamSize);
    }
    if (multiCameraFeedManager) {
        if (withUltraWide) multiCameraFeedManager->startUltraWideCamera();
        else multiCameraFeedManager->stopUltraWideCamera();
    }
    backUltraCameraVideoPreviewView->setHidden(!withUltraWide);
    if (known)
        if (auto* button = nsRulerButton2.get())
            button->setBackgroundImage(ui::Image::named(DualWindowSelectionList::iconName(layout, true)),
                                       ui::ControlStates::normal);
}

void MainView::didselectDualWindowSizeValue(float size) {
    foundation::debug("didselectDualWindowSizeValue : " + shortestText(size));
    if (MainSettings::defaultSettings.quorinModeTag != 7) return;
    multiCamSize = size;
    applyMultiCameraLayout(multiCamSelectionType, pipDevicePosition, size);
}

void MainView::togglePiP() {
    // Instant: neither the views nor their layers animate the swap.
    ui::Transaction transaction;
    transaction.setDisableActions(true);
    ui::performWithoutAnimation([this] {
        pipDevicePosition = pipDevicePosition == capture::DevicePosition::back ? capture::DevicePosition::front
                                                                               : capture::DevicePosition::back;
        applyMultiCameraLayout(multiCamSelectionType, pipDevicePosition, multiCamSize);
    });
}

bool MainView::isMultiCameraRecording() {
    const auto& values = MainSettings::runTimeValues;
    if (values.isMultiCam1Recording.get() || values.isMultiCam2Recording.get() || values.isMultiCam3Recording.get())
        return true;
    return multiCameraFeedManager && multiCameraFeedManager->recordingStarted();
}

void MainView::toggleMultiCameraRecording() {
    auto& settings = MainSettings::defaultSettings;
    auto& values = MainSettings::runTimeValues;
    // The streams themselves say whether this press stops: an error in one
    // of them must not turn the next press into a second start.
    const bool stopping = isMultiCameraRecording();
    auto* manager = multiCameraFeedManager.get();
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
        else manager->startRecording(stream.camera);
    }
    if (!stopping && !settings.isMultiMixedCanWrite && !settings.isMultiCam1CanWrite &&
        !settings.isMultiCam2CanWrite && !settings.isMultiCam3CanWrite)
        return;
    if (auto* secondary = secondaryRecordTimerView.get()) secondary->setAlpha(0);
    ui::Weak<ui::View> weakClock = timerView;
    ui::Weak<ui::Button> shutter = shutterButton;
    if (stopping) {
        stopPrimaryRecordClock();
        setControlsLocked(false);
        ui::animate(0.5, [weakClock, shutter] {
            if (auto* c = weakClock.get()) c->setAlpha(0);
            if (auto* b = shutter.get()) b->setImage(ui::Image::named("shutterButtonVideo"), ui::ControlStates::normal);
        });
        return;
    }
    setControlsLocked(true);
    startPrimaryRecordClock();
    ui::animate(0.5, [weakClock, shutter] {
        if (auto* c = weakClock.get()) c->setAlpha(1);
        if (auto* b = shutter.get()) b->setImage(ui::Image::named("shutterButtonVideoStop"), ui::ControlStates::normal);
    });
}

}  // namespace quorin
