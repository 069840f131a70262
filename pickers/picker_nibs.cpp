// The nibs of the picker cells, of every ruler and bar (named after its
// class, one row of cells high) and of the two host views. A cell nib makes
// its cell as the only top-level view with the outlets bound on the cell.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "pickers/brightness_control_list.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/exposure_rulers.h"
#include "pickers/frame_count_rulers.h"
#include "pickers/hdr_bracket_rulers.h"
#include "pickers/hdr_merge_setting_rulers.h"
#include "pickers/hdr_mode_selector_list.h"
#include "pickers/hdr_tone_map_rulers.h"
#include "pickers/panorama_quality_ruler.h"
#include "pickers/ruler_cells.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "pickers/white_balance_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// A picker's frame in its nib: the panel's width, one row of cells high
// (the bars' tiles sit inside 5-point insets).
const ui::Rect rulerFrame{0, 0, 375, 35};
const ui::Rect barFrame{0, 0, 375, 55};

// A value label over a tick at the bottom centre; `tickHeight` tall.
template <class Cell>
ui::NibContents buildRulerCell(double width, double tickHeight, const char* tickImage) {
    // The cell is made at the nib's own size, 35 points high like the default ruler frame; the
    // width and the tick height are what the two ruler cells differ in.
    auto cell = ui::make<Cell>(ui::Rect{0, 0, width, 35});
    auto label = ui::make<ui::Label>(ui::Rect{0, 0, width, 20});
    label->setFont(ui::Font::system(11, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    // A long text shrinks to fit instead of being cut, down to half of the 11 points, which is
    // 5.5.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    // Half the width less 1 centres the 2-point tick, and 35 less its height stands it on the
    // bottom edge. For a 45-point cell with a tick of 12 that is x 21.5 and y 23, which leaves 3
    // points below the label's end at 20.
    auto tick = ui::make<ui::ImageView>(ui::Rect{width / 2 - 1, 35 - tickHeight, 2, tickHeight});
    tick->setImage(ui::Image::named(tickImage));
    cell->contentView().addSubview(label);
    cell->contentView().addSubview(tick);
    // The outlets are weak and do not own the views. Once the local pointers go at the end of this
    // function, the content view is what holds the label and the tick, so both must have been
    // added to it.
    cell->cellLabel = label.get();
    cell->cellBar = tick.get();
    return {{cell}};
}

ui::NibContents buildWbRulerCell(ui::Object&) {
    auto cell = ui::make<WbRulerCell>(ui::Rect{0, 0, 35, 35});
    auto background = ui::make<ui::ImageView>(ui::Rect{0, 0, 35, 35});
    background->setImage(ui::Image::named("selectionButton"));
    // The icon keeps a margin of 5 points on each side: 5 + 25 + 5 fills the 35-point background.
    // It gets no picture here; the list sets one through wbType.
    auto icon = ui::make<ui::ImageView>(ui::Rect{5, 5, 25, 25});
    icon->setContentMode(ui::ContentMode::scaleAspectFit);
    // The background goes in first so that the icon is drawn over it.
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(icon);
    cell->cellBg = background.get();
    cell->wbType = icon.get();
    return {{cell}};
}

// A tile picture under a centred text.
ui::NibContents buildSelectionBarCell(ui::Object&) {
    auto cell = ui::make<SelectionBarCell>(ui::Rect{0, 0, 45, 45});
    auto background = ui::make<ui::ImageView>(cell->contentView().bounds());
    // The tile is built at 45 by 45, but a bar may give its cells another size; the flexible width
    // and height let the background follow the content view. The label below does the same and
    // keeps its 3-point inset.
    background->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    background->setImage(ui::Image::named("selectionButton"));
    auto label = ui::make<ui::Label>(cell->contentView().bounds().insetBy(3, 3));
    label->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    label->setFont(ui::Font::system(13, ui::FontWeight::semibold));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    // Adding order is drawing order: the label must come after the picture or it would be covered.
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(label);
    cell->cellBg = background.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

// A plain view holding one self-timer bar, bound to the owner's selectionList.
ui::NibContents buildShutterTimerSelector(ui::Object& owner) {
    auto root = ui::make<ui::View>(barFrame);
    // The bar starts at the full size of the root, and its mask keeps it filling the root when the
    // host resizes that view.
    auto bar = ui::make<ShutterTimerSelectorList>(PickerNibKey{}, root->bounds());
    bar->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(bar);
    // Only an owner of this class has the outlet to bind. With another owner the cast gives null
    // and the view is still returned, with the bar inside it but no outlet set.
    if (auto* host = dynamic_cast<ShutterTimerSelector*>(&owner)) host->selectionList = bar.get();
    return {{root}};
}

// Registers a builder that makes a new picker on each instantiation, with the picker itself as the
// top-level view; makePicker casts exactly that view to the class it wants. The frame is captured
// by value because the builder runs later, when a temporary passed for the reference parameter no
// longer exists.
template <class Picker>
void registerPicker(const char* name, const ui::Rect& frame = rulerFrame) {
    ui::NibRegistry::shared().registerNib(
        name, [frame](ui::Object&) { return ui::NibContents{{ui::make<Picker>(PickerNibKey{}, frame)}}; });
}

// A plain view holding one preset bar, bound to the owner's selectionList.
ui::NibContents buildVideoPresetSelection(ui::Object& owner) {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 375, 70});
    auto bar = ui::make<VideoPresetSelectionList>(PickerNibKey{}, root->bounds());
    bar->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(bar);
    // Bound as in the self-timer view: an owner of another class gets the view without an outlet.
    if (auto* host = dynamic_cast<VideoPresetSelection*>(&owner)) host->selectionList = bar.get();
    return {{root}};
}

}  // namespace

// Callers on several threads may arrive together: call_once makes the others wait until the first
// has finished, so the registrations below are complete for whoever returns from here.
void registerPickerNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib(RulerCell::nibName, [](ui::Object&) { return buildRulerCell<RulerCell>(45, 12, "rulerTick"); });
        nibs.registerNib(HRulerCell::nibName, [](ui::Object&) { return buildRulerCell<HRulerCell>(35, 8, "rulerTick"); });
        nibs.registerNib(WbRulerCell::nibName, buildWbRulerCell);
        // The string is the lookup key and the template argument is the class that gets built. The
        // compiler does not compare them, so a mismatch shows only at run time, when makePicker's
        // cast fails and it returns null.
        registerPicker<ExposurePanelList>("ExposurePanelList");
        registerPicker<ISOPanelList>("ISOPanelList");
        registerPicker<ShutterSpeedPanelList>("ShutterSpeedPanelList");
        registerPicker<TorchLevelControlList>("TorchLevelControlList");
        registerPicker<WhiteBalanceList>("WhiteBalanceList");
        registerPicker<TiltRulerList>("TiltRulerList");
        registerPicker<WbRulerList>("WbRulerList");
        registerPicker<ZoomPanelList>("ZoomPanelList");
        registerPicker<ManualFocusList>("ManualFocusList");
        registerPicker<BrightnessControlList>("BrightnessControlList");
        registerPicker<PanaromaQualitySelectorList>("PanaromaQualitySelectorList");
        nibs.registerNib(SelectionBarCell::nibName, buildSelectionBarCell);
        // This name gives a plain view with the bar inside, for a host that binds selectionList.
        // The next name gives the bar itself as the top-level view, which is what makePicker
        // needs; the two video preset names are paired in the same way.
        nibs.registerNib("ShutterTimerSelector", buildShutterTimerSelector);
        registerPicker<ShutterTimerSelectorList>("ShutterTimerSelectorList", barFrame);
        registerPicker<TimeLapseInterval>("TimeLapseInterval", barFrame);
        registerPicker<NDsecondsList>("NDsecondsList", barFrame);
        nibs.registerNib("VideoPresetSelection", buildVideoPresetSelection);
        // A frame given here replaces the 35-point default height.
        registerPicker<VideoPresetSelectionList>("VideoPresetSelectionList", {0, 0, 375, 70});
        registerPicker<CodecTypeList>("CodecTypeList", {0, 0, 375, 60});
        registerPicker<CodecTypeListProRes>("CodecTypeListProRes", {0, 0, 375, 60});
        registerPicker<VideoStabilizationModeList>("VideoStabilizationModeList", {0, 0, 375, 60});
        registerPicker<SlowMotionList>("SlowMotionList", {0, 0, 375, 45});
        registerPicker<NDFrameList>("NDFrameList", barFrame);
        registerPicker<CameraFramerateList>("CameraFramerateList");
        // The HDR rulers, the frame strip and the tone-map rulers.
        registerPicker<HdrISOList>("HdrISOList");
        registerPicker<HdrShutterSpeedList>("HdrShutterSpeedList");
        registerPicker<HdrExposure1List>("HdrExposure1List");
        registerPicker<HdrExposure2List>("HdrExposure2List");
        registerPicker<HdrExposure3List>("HdrExposure3List");
        registerPicker<HdrModeSelectorList>("HdrModeSelectorList", {0, 0, 375, 45});
        registerPicker<HDRImageQualityList>("HDRImageQualityList");
        registerPicker<HDRImageCompressionQualityList>("HDRImageCompressionQualityList");
        registerPicker<HDRDebevecSamplesList>("HDRDebevecSamplesList");
        registerPicker<HDRDebevecLambdaList>("HDRDebevecLambdaList");
        registerPicker<HDRRobertsonMaxIterList>("HDRRobertsonMaxIterList");
        registerPicker<HDRRobertsonThresholdList>("HDRRobertsonThresholdList");
        registerPicker<DragoGammaRuler>("DragoGammaRuler");
        registerPicker<DragoSaturationRuler>("DragoSaturationRuler");
        registerPicker<DragoBiasRuler>("DragoBiasRuler");
        registerPicker<ReinhardGammaRuler>("ReinhardGammaRuler");
        // The key repeats the spelling of the class name letter for letter; a caller has to ask
        // for it in the same spelling.
        registerPicker<ReinhardIntencityRuler>("ReinhardIntencityRuler");
        registerPicker<ReinhardLightAdaptationRuler>("ReinhardLightAdaptationRuler");
        registerPicker<ReinhardColorAdaptationRuler>("ReinhardColorAdaptationRuler");
        registerPicker<MantiukGammaRuler>("MantiukGammaRuler");
        registerPicker<MantiukScaleRuler>("MantiukScaleRuler");
        registerPicker<MantiukSaturation>("MantiukSaturation");
        registerPicker<ToneMapGammeList>("ToneMapGammeList");
    });
}

namespace {
// One angle for the whole process, shared by the pickers and panels that turn by it. Being atomic,
// it can be set on one thread and read on another without a torn value.
std::atomic<double> currentLandscapeTurn{std::numbers::pi / 2};
}

// Only stores the angle. A view that is already turned keeps its transform until turnForLandscape
// runs on it again, so the angle has to be set before the layout change.
void setLandscapeTurn(double radians) { currentLandscapeTurn = radians; }
double landscapeTurn() { return currentLandscapeTurn; }

void turnForLandscape(ui::View& view, bool landscape) {
    // The animation block holds the view weakly, so it neither keeps a discarded label alive nor
    // touches one that is gone.
    ui::Weak<ui::View> weak(&view);
    // The angle is read at the call, so a later setLandscapeTurn does not change an animation
    // already requested.
    const double angle = landscapeTurn();
    // The transform is set outright, not added to the present one, so repeated calls for the same
    // orientation do not turn the view further.
    ui::animate(0.5, [weak, landscape, angle] {
        if (auto v = weak.get())
            v->setTransform(landscape ? ui::AffineTransform::rotation(angle) : ui::AffineTransform::identity());
    });
}

// The point is in the list's own coordinates, with bounds as the visible window: if it starts at x
// 100 and is 375 wide, the middle is at 287.5.
std::optional<int> itemUnderCentre(ui::CollectionView& list) {
    ui::Rect visible = list.bounds();
    auto path = list.indexPathForItemAt({visible.midX(), visible.midY()});
    if (!path) return std::nullopt;
    // The section is dropped, so the number identifies an item only in a list with a single
    // section, as the rulers are.
    return path->item;
}

void stopProgram(const std::string& message) {
    foundation::debug(message);
    // The console may be captured; a stop must still be readable.
    std::fprintf(stderr, "%s\n", message.c_str());
    // Abort ends the process without running destructors or exit handlers, so the message has to
    // be written before it.
    std::abort();
}

}  // namespace quorin
