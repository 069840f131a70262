/*
 * Supplies the steps from which a crop screen is assembled and driven, as free functions working
 * on the toolbar, crop surface and stack passed in. layOutStack does the first arrangement, and
 * followOrientation repeats it when the status bar has turned. The ratio functions change the
 * surface's lock flag and the toolbar's display together, so that the two agree. For movies,
 * addTrimmingTimeline builds a timeline whose trim range covers the whole clip.
 */
#include "crop/crop_screen_parts.h"

#include <cmath>
#include <variant>

#include "app/core/device_hold.h"
#include "app/core/run_time_values.h"
#include "crop/crop_geometry.h"
#include "platform/foundation/console.h"
#include "platform/media/asset.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

// NaN, infinite, zero and negative durations all become 0, so callers can use the result as a
// range end without checking it.
double trimEndForDuration(const pix::MediaTime& duration) {
    const double seconds = duration.seconds();
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

namespace cropscreen {

namespace {

using Orientation = ui::InterfaceOrientation;

Orientation statusBarOrientation() { return ui::Application::shared().interfaceOrientation(); }

}  // namespace

std::shared_ptr<ui::StackView> setUpStackView(ui::View& root, CropToolbarProtocol& toolbar, ui::View& cropView) {
    auto stack = ui::make<ui::StackView>();
    root.addSubview(stack);
    // Frames derived from autoresizing masks would become constraints of their own and conflict
    // with the ones activated below and those set by the stack.
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    toolbar.toolbarView().setTranslatesAutoresizingMaskIntoConstraints(false);
    cropView.setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto safe = ui::LayoutGuide::safeArea;
    ui::LayoutConstraint::activate({stack->topAnchor().constraintEqualTo(root.topAnchor(safe)),
                                    stack->bottomAnchor().constraintEqualTo(root.bottomAnchor(safe)),
                                    stack->leftAnchor().constraintEqualTo(root.leftAnchor(safe)),
                                    stack->rightAnchor().constraintEqualTo(root.rightAnchor(safe))});
    return stack;
}

// An unknown orientation keeps the axis as it is.
void updateStackAxis(ui::StackView& stack) {
    switch (statusBarOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown: stack.setAxis(ui::StackAxis::vertical); break;
    case Orientation::landscapeRight:
    case Orientation::landscapeLeft: stack.setAxis(ui::StackAxis::horizontal); break;
    case Orientation::unknown: break;
    }
}

void arrangeStack(ui::StackView& stack, ui::View& cropView, CropToolbarProtocol& toolbar) {
    // These handles hold both views while they are taken out of the stack and put back in a new
    // order.
    auto cropPart = cropView.shared();
    auto toolbarPart = toolbar.toolbarView().shared();
    stack.removeArrangedSubview(cropPart.get());
    stack.removeArrangedSubview(toolbarPart.get());
    switch (statusBarOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown:
    case Orientation::landscapeRight:
        stack.addArrangedSubview(cropPart);
        stack.addArrangedSubview(toolbarPart);
        break;
    // The order is reversed only here: the toolbar comes first in the horizontal stack, whereas in
    // landscapeRight it comes last.
    case Orientation::landscapeLeft:
        stack.addArrangedSubview(toolbarPart);
        stack.addArrangedSubview(cropPart);
        break;
    // Neither view is added in this case; followOrientation returns before calling with it.
    case Orientation::unknown: break;
    }
}

// followOrientation repeats the last three steps in the same order, so a change to one usually
// belongs in the other.
std::shared_ptr<ui::StackView> layOutStack(ui::View& root, CropToolbarProtocol& toolbar, ui::View& cropView) {
    auto stack = setUpStackView(root, toolbar, cropView);
    updateStackAxis(*stack);
    toolbar.arrangeForOrientation();
    arrangeStack(*stack, cropView, toolbar);
    return stack;
}

dispatch::ObserverToken observeOrientation(std::function<void()> rotated) {
    // The callback is moved into the observer and may run long after this returns, so whatever it
    // captures by reference must live as long as the registration.
    return dispatch::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationNotification::didChangeStatusBarOrientation, nullptr, nullptr,
        [rotated = std::move(rotated)](const dispatch::Notification&) { rotated(); });
}

void configureSurface(CropSurface& surface, const Config& config) {
    // Without a dial its strip takes no height; otherwise the surface keeps the height it already
    // has.
    if (!config.showRotationDial) surface.angleDashboardHeight = 0;
    surface.setClipsToBounds(true);
    surface.cropShapeType = config.cropShapeType;
    // The ratio is forced when the config holds this alternative, whatever ratio it carries.
    surface.forceFixedRatio =
        std::holds_alternative<PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(config.presetFixedRatioType.value);
}

void replayPresetTransformation(CropSurface& surface, const Config& config) {
    // Does nothing for any other kind of preset, leaving the surface as it was.
    if (auto* preset = std::get_if<PresetTransformationType::PresetInfo>(&config.presetTransformationType.value)) {
        const auto& info = preset->info;
        surface.applyStoredTransformation(info.manualZoomed, info.offset, info.rotation, info.scale, info.maskFrame);
    }
}

void turnCounterclockwise(CropSurface& surface) {
    // A tap during a running turn is dropped, not queued. The test comes before settle(), so such
    // a tap leaves the running turn alone.
    if (surface.isQuarterTurnRunning()) return;
    surface.settle();
    surface.turnCounterclockwise();
}

// Returns true when the orientation is known and differs from `handled`, which it then updates;
// repeated notifications for the same orientation cost nothing.
bool followOrientation(Orientation& handled, ui::StackView& stack, ui::View& cropView, CropToolbarProtocol& toolbar,
                       ui::View& root) {
    const Orientation o = statusBarOrientation();
    if (o == Orientation::unknown || o == handled) return false;
    handled = o;
    // An upside-down phone counts as handled but keeps its arrangement: coming from landscapeLeft,
    // the stack stays horizontal with the toolbar first, and the caller still gets true.
    if (ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::phone &&
        o == Orientation::portraitUpsideDown) {
        return true;
    }
    updateStackAxis(stack);
    toolbar.arrangeForOrientation();
    arrangeStack(stack, cropView, toolbar);
    root.setNeedsLayout();
    // Forces the layout now, so that the caller finds the new frames in place when this returns.
    root.layoutIfNeeded();
    return true;
}

void buildToolbar(CropToolbarProtocol& toolbar, CropToolbarConfig& toolbarConfig, CropViewControllerMode mode) {
    // Written into the caller's config, and before buildToolbar, which receives it. Every mode
    // other than `normal` gets the simple toolbar.
    toolbarConfig.mode = mode == CropViewControllerMode::normal ? CropToolbarMode::normal : CropToolbarMode::simple;
    toolbar.buildToolbar(toolbarConfig);
    toolbar.makeSizeConstraints(toolbarConfig.cropToolbarHeightForVertialOrientation,
                                toolbarConfig.cropToolbarWidthForHorizontalOrientation);
}

void applyFixedRatio(CropToolbarProtocol& toolbar, CropSurface& surface, double ratio) {
    // Fitted to the picture as it will rest, not half turned or before its restore.
    surface.settle();
    toolbar.showRatioLocked(ratio);
    surface.aspectRatioLockEnabled = true;
    // The lock and the toolbar are already set by now, so choosing the current ratio again still
    // locks it but skips the animation.
    if (surface.viewModel().aspectRatio == ratio) return;
    surface.viewModel().aspectRatio = ratio;
    ui::animate(fixedRatioDuration, [&surface] { surface.applyFixedAspectRatio(); });
}

// The result tells whether a lock was released; without one, the toolbar is not touched.
bool unlockRatio(CropToolbarProtocol& toolbar, CropSurface& surface) {
    if (!surface.aspectRatioLockEnabled) return false;
    surface.aspectRatioLockEnabled = false;
    toolbar.showRatioUnlocked();
    return true;
}

void offerRatios(const FixedRatioManager& manager, ui::ViewController& screen, ui::View& anchor,
                 std::shared_ptr<RatioPresenter>& presenter, const std::function<void(double)>& apply) {
    if (manager.ratios.empty()) return;
    // A single ratio leaves nothing to choose, so it is applied directly and `presenter` keeps its
    // old value.
    if (manager.ratios.size() == 1) {
        const auto& only = manager.ratios.front();
        apply(manager.type == RatioType::vertical ? only.ratioV : only.ratioH);
        return;
    }
    // Stored in the caller's pointer so that the presenter outlives this call while its sheet is
    // open. The callback is set before the sheet is shown, so no choice can come too early for it.
    presenter = std::make_shared<RatioPresenter>(manager.type, manager.originalRatioH, manager.ratios);
    presenter->didGetRatio = apply;
    presenter->showRatioSheet(screen, anchor);
}

void resetCrop(CropToolbarProtocol& toolbar, CropSurface& surface) {
    // The lock is cleared before the surface resets, so resetCrop runs with no ratio locked.
    // Unlike unlockRatio, this updates the toolbar even if nothing was locked.
    surface.aspectRatioLockEnabled = false;
    toolbar.showRatioUnlocked();
    surface.resetCrop();
}

VideoLayoutFrames videoLayoutFrames(const ui::Rect& viewFrame) {
    const double w = viewFrame.width(), h = viewFrame.height();
    // Taken from the app's stored orientation mode, not from the shape of `viewFrame`. In
    // landscape an 840 x 390 view gives {60, 325, 660, 60} and {10, 320, 60, 60}.
    const bool landscape = device_hold::isLandscape(MainSettings::runTimeValues.deviceOrientationMode.get());
    return {{60, h - h / 6, landscape ? w - 180 : w, 60}, {10, landscape ? h - 70 : h - 150, 60, 60}};
}

std::shared_ptr<VideoTimelineView> addTrimmingTimeline(const std::filesystem::path& url, const ui::Rect& frame,
                                                       TimelinePlayStatusReceiver* receiver, ui::View& host) {
    auto asset = media::Asset::make(url);
    auto timeline = ui::make<VideoTimelineView>(frame);
    timeline->loadAsset(asset);
    timeline->playStatusReceiver = receiver;
    timeline->repeatOn = true;
    timeline->trimEnabled = true;
    // Reached through the timeline's inner views, since the trim view and both knobs need their
    // alpha set separately to show, and the knobs must also accept touches.
    auto& trim = *timeline->timelineView->scroller->trimView;
    trim.setAlpha(1);
    for (auto* knob : {trim.startKnob.get(), trim.endKnob.get()}) {
        knob->setUserInteractionEnabled(true);
        knob->setAlpha(1);
    }
    trim.setHidden(false);
    host.addSubview(timeline);
    // The remembered seek time is cleared before the seek to the start, so none from earlier is
    // left when it runs.
    timeline->previousSeektime = 0;
    timeline->seekToTime(0, false);
    timeline->timelineView->scrollToTime(0, true);
    // A duration that can't be used arrives here as 0 and gives the empty range 0 to 0.
    const double seconds = trimEndForDuration(asset->duration());
    foundation::debug("videoTimelineView.asset.duration : " + cropNumberText(seconds));
    timeline->setTrimRange(0, seconds, std::nullopt, false);
    return timeline;
}

}  // namespace cropscreen
}  // namespace quorin
