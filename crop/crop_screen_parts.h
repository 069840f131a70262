// What the photo and the video crop screens share: the stack of crop view
// and toolbar pinned to the safe area and arranged by the status-bar
// orientation, the toolbar set up for the screen's mode, the ratio lock and
// the ratio sheet, the reset, and the trimming timeline laid over a movie.
// Each screen keeps its own fields; these work on what it hands them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "crop/crop_config.h"
#include "crop/crop_surface.h"
#include "crop/crop_toolbar.h"
#include "crop/fixed_ratio_manager.h"
#include "crop/ratio_presenter.h"
#include "platform/dispatch/notification_center.h"
#include "platform/pix/media_time.h"
#include "platform/ui/application.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class VideoTimelineView;
class TimelinePlayStatusReceiver;

// The trim end of a movie of `duration`: its length in seconds, whatever
// its timescale; 0 for a duration that is not a usable length.
double trimEndForDuration(const pix::MediaTime& duration);

namespace cropscreen {

// Seconds after a rotation before the crop is restored for the new size.
inline constexpr double restoreDelay = 0.1;
// The animation fitting the box to a newly locked ratio.
inline constexpr double fixedRatioDuration = 0.5;

// A new stack on `root`, pinned to its safe area; the toolbar and the crop
// view stop translating their autoresizing masks.
std::shared_ptr<ui::StackView> setUpStackView(ui::View& root, CropToolbarProtocol& toolbar, ui::View& cropView);
// Vertical in portrait, horizontal in landscape; unknown keeps the axis.
void updateStackAxis(ui::StackView& stack);
// Crop view first, except landscape left, where the toolbar comes first.
void arrangeStack(ui::StackView& stack, ui::View& cropView, CropToolbarProtocol& toolbar);
// A pinned stack arranged for the current status-bar orientation, the
// toolbar arranged with it.
std::shared_ptr<ui::StackView> layOutStack(ui::View& root, CropToolbarProtocol& toolbar, ui::View& cropView);
// `rotated` runs at each change of the status-bar orientation while the token lives.
[[nodiscard]] dispatch::ObserverToken observeOrientation(std::function<void()> rotated);
// The configuration's dial, mask shape and forced ratio on `surface`, clipped to its bounds.
void configureSurface(CropSurface& surface, const Config& config);
// The configuration's stored transformation, when it has one, on `surface`.
void replayPresetTransformation(CropSurface& surface, const Config& config);
// The toolbar's rotate: a quarter turn, unless one is running (a second
// would start from a half-turned box); a restore still waiting after a size
// change is made first.
void turnCounterclockwise(CropSurface& surface);
// Stack and toolbar follow a new status-bar orientation; on a phone upside
// down they stay as they are. False when there is nothing to restore
// (unknown or unchanged); otherwise the crop view, which hid its box and
// dial as the size change began, is to be restored.
bool followOrientation(ui::InterfaceOrientation& handled, ui::StackView& stack, ui::View& cropView,
                       CropToolbarProtocol& toolbar, ui::View& root);

// The toolbar's configuration handed to the toolbar, in `mode`'s flavour.
void buildToolbar(CropToolbarProtocol& toolbar, CropToolbarConfig& toolbarConfig, CropViewControllerMode mode);
// Locks the ratio and, when it is new, fits the box to it in an animation.
void applyFixedRatio(CropToolbarProtocol& toolbar, CropSurface& surface, double ratio);
// A locked ratio is unlocked; true when that happened.
bool unlockRatio(CropToolbarProtocol& toolbar, CropSurface& surface);
// The manager's entries: none does nothing, one is applied at once, more
// open the ratio sheet from `screen` at `anchor` (kept in `presenter`).
void offerRatios(const FixedRatioManager& manager, ui::ViewController& screen, ui::View& anchor,
                 std::shared_ptr<RatioPresenter>& presenter, const std::function<void(double)>& apply);
// The toolbar's reset: the lock off, then the crop as it first was.
void resetCrop(CropToolbarProtocol& toolbar, CropSurface& surface);

// Where the movie controls lie over a screen of `viewFrame`: the timeline
// five sixths down, 60 high, narrower while the device is held in
// landscape; the play button at the left edge, lower in landscape.
struct VideoLayoutFrames {
    ui::Rect timeline;
    ui::Rect playButton;
};
VideoLayoutFrames videoLayoutFrames(const ui::Rect& viewFrame);

// A looping, trimming timeline of the movie at `url` added to `host`: the
// trim bar shown with both knobs live, at time 0, its range the whole
// movie in seconds (logged).
std::shared_ptr<VideoTimelineView> addTrimmingTimeline(const std::filesystem::path& url, const ui::Rect& frame,
                                                       TimelinePlayStatusReceiver* receiver, ui::View& host);

}  // namespace cropscreen
}  // namespace quorin
