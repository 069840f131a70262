/*
 * Builds the camera screen's long-lived parts, makes its single capture manager on demand and lets
 * its outlets be reached by name. Construction makes the controllers first, then the preview views
 * and renderers, then defines the actions; the manager waits for its first read, which loads the
 * view beforehand. One table, generated from the same macro as the outlet fields, serves binding,
 * listing and checking, so the three cannot drift apart. Destruction cuts off outside callers
 * while the members they reach are still alive.
 */
#include "camera_screen/main_view.h"

#include <array>
#include <mutex>
#include <utility>

#include "app/core/audio_haptic.h"
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/gestures_controller.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view_nib.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/orientation_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/shutter_controller.h"
#include "camera_screen/tool_panel_controller.h"
#include "camera_screen/watch_remote_controller.h"
#include "capture/focus_peak_filter.h"
#include "capture/histogram_display.h"
#include "crop/panorama_capture_controls.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "filters/factory/filter_factory.h"
#include "filters/looks/named_colour_looks.h"
#include "hdr/opencv_wrapper.h"
#include "platform/dispatch/clock.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/window.h"

namespace quorin {

namespace {

// Binds a weak outlet when the object is of its kind.
template <class T>
bool bind(ui::Weak<T>& outlet, ui::Object* object) {
    // The cast gives null both for a null object and for one of another kind, so the next test
    // tells them apart: null clears the outlet and succeeds, while a wrong kind fails and leaves
    // the earlier binding in place.
    auto* typed = dynamic_cast<T*>(object);
    if (object && !typed) return false;
    outlet = typed;
    return true;
}

// Type-erased access to one outlet: each entry's functions know the field's real type, so outlets
// of different types fit in one list.
struct OutletEntry {
    std::string_view name;
    bool (*set)(MainView&, ui::Object*);
    bool (*isBound)(const MainView&);
};

// The names are string literals made by the macro, so views of them stay valid for the whole run.
// The lambdas capture nothing, which lets them convert to the plain function pointers of the
// entry.
const std::vector<OutletEntry>& outletTable() {
#define QUORIN_OUTLET_ENTRY(Type, name) \
    OutletEntry{#name, [](MainView& v, ui::Object* o) { return bind(v.name, o); }, \
                [](const MainView& v) { return static_cast<bool>(v.name); }},
    static const std::vector<OutletEntry> table{QUORIN_MAIN_VIEW_OUTLETS(QUORIN_OUTLET_ENTRY)};
#undef QUORIN_OUTLET_ENTRY
    return table;
}

}  // namespace

// Each controller receives the screen before this constructor's body runs: the renderers and
// preview views are not made yet, and controllers further down the list are still null. A
// controller's constructor may therefore keep the reference but must not use those parts through
// it.
MainView::MainView() : ui::ViewController("MainView"), watchRemote_(std::make_unique<WatchRemoteController>(*this)),
      hdrBracket_(std::make_unique<HdrBracketController>(*this)),
      ndExposure_(std::make_unique<NDExposureController>(*this)),
      shutter_(std::make_unique<ShutterController>(*this)),
      toolPanel_(std::make_unique<ToolPanelController>(*this)),
      settingsMenu_(std::make_unique<SettingsMenuController>(*this)),
      orientation_(std::make_unique<OrientationController>(*this)),
      gestures_(std::make_unique<GesturesController>(*this)),
      recording_(std::make_unique<RecordingController>(*this)),
      dualVideo_(std::make_unique<DualVideoController>(*this)),
      depthEffects_(std::make_unique<DepthEffectsController>(*this)),
      exposurePanelController_(std::make_unique<ExposurePanelController>(*this)) {
    startTimeFps = dispatch::date();
    backCameraVideoPreviewView = ui::make<PreviewView>();
    backUltraCameraVideoPreviewView = ui::make<PreviewView>();
    frontCameraVideoPreviewView = ui::make<PreviewView>();
    imghdr = std::make_unique<OpencvWrapper>();

    // Every renderer is built now, so that choosing a look never builds one.
    auto blackAndWhite = makeBlackAndWhiteRenderers();
    bwFilter = std::move(blackAndWhite.video);
    bwPhotoFilter = std::move(blackAndWhite.photo);
    focusPeak = std::make_shared<FocusPeakFilter>();
    exposurePeak = std::make_shared<ChromaKeyBlendFilter>();
    // The factory is called once per list with the same look code, giving live frames and stills
    // their own lists, as with the black-and-white pair above.
    filterRenderersVideo = makeFilterRenderers(cameraLastFilterCode);
    filterRenderersPhoto = makeFilterRenderers(cameraLastFilterCode);

    histogramDisplay = ui::make<HistogramDisplay>(ui::Rect{0, 0, 100, 30});
    saliencyOverlay = std::make_unique<SaliencyOverlay>();

    defineActions();
    defineGestureActions();
    defineCaptureActions();
}

// The body runs before any member is destroyed, so a callback that arrives while a manager
// finishes still finds the controllers and views.
MainView::~MainView() {
    // The watch session outlives the screen.
    watchRemote_->disconnect();
    // The managers' queues call back into the screen: they finish before any
    // part of it goes (the dual-video manager is declared early, so it would
    // otherwise outlive most of the screen's members).
    multiCameraFeedManager.reset();
    // Declared ahead of the controllers, this manager would be destroyed after them if it were
    // left to the implicit member clean-up.
    cameraFeedManager_.reset();
    volumeObservation_.remove();
    thermalObservation_.remove();
    if (timerLoop) timerLoop->invalidate();
}

// The first call can re-enter itself: loading the view runs viewDidLoad, whose own read finds no
// manager and makes it.
QuorinCameraFeedManager& MainView::cameraFeedManager() {
    if (!cameraFeedManager_) {
        // Loading the view reads the manager (viewDidLoad), which makes it.
        loadViewIfNeeded();
        // Without this second look the outer call would replace the manager just made inside the
        // load, and references already handed out would dangle.
        if (cameraFeedManager_) return *cameraFeedManager_;
        int orientation = 0;
        if (isViewLoaded()) {
            if (auto* window = view().window()) orientation = static_cast<int>(window->interfaceOrientation());
        }
        // The orientation is fixed here from the window; it stays 0 when the view is in no window
        // yet. An empty preview outlet passes a null view.
        cameraFeedManager_ = std::make_unique<QuorinCameraFeedManager>(
            std::static_pointer_cast<PreviewMetalView>(previewMetalView ? previewMetalView->shared() : nullptr),
            orientation);
    }
    return *cameraFeedManager_;
}

// A linear search by exact name. The first match decides, so a wrong kind and an unknown name both
// come back as false and the caller cannot tell which it was.
bool MainView::setOutlet(std::string_view name, ui::Object* object) {
    for (const auto& entry : outletTable()) {
        if (entry.name == name) return entry.set(*this, object);
    }
    return false;
}

// Built once, in table order, since the set of names is fixed at compile time.
const std::vector<std::string_view>& MainView::outletNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const auto& entry : outletTable()) all.push_back(entry.name);
        return all;
    }();
    return names;
}

// Computed anew at each call, unlike the names, because bindings change while the screen lives.
std::vector<std::string_view> MainView::unboundOutlets() const {
    std::vector<std::string_view> unbound;
    for (const auto& entry : outletTable()) {
        if (!entry.isBound(*this)) unbound.push_back(entry.name);
    }
    return unbound;
}

// Repeated or simultaneous calls are harmless: one runs the registration and the others wait for
// it to end.
void registerMainView() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerMainViewNib();
        // The factory makes a new screen for each request, so no state is shared between two
        // screens made by name.
        ui::ViewControllerRegistry::shared().registerClass("MainView", [] { return std::make_shared<MainView>(); });
    });
}

}  // namespace quorin
