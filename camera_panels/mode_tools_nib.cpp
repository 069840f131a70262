// The nib "ModeTools": a clear band the width of the panel with one tool set
// in each place. Sets that hold two pickers split the band; the single HDR
// shots show three thumbnails between the reset and finish buttons.
#include <mutex>

#include "camera_panels/mode_tools.h"
#include "camera_panels/panel_layout.h"
#include "pickers/depth_effect_table.h"
#include "pickers/ruler_cells.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::Rect;

// A tool set's place; it follows the panel's height, which changes with the
// mode's open height (and is 0 while the panel is closed).
ui::View* band(ui::View& root, const Rect& frame, ui::Weak<ui::View>& outlet) {
    auto v = ui::make<ui::View>(frame);
    v->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    v->setAlpha(0);
    root.addSubview(v);
    outlet = v.get();
    return v.get();
}

ui::Button* button(ui::View& parent, const Rect& frame, const char* image, const char* title, ModeTools& owner,
                   const char* action) {
    auto b = ui::make<ui::Button>(frame);
    if (image) b->setImage(ui::Image::named(image), ui::ControlStates::normal);
    if (title) {
        b->setTitle(title, ui::ControlStates::normal);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        b->titleLabel().setFont(ui::Font::boldSystem(12));
        b->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
    }
    b->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
    parent.addSubview(b);
    return b.get();
}

void buildSingleShots(ModeTools& owner, ui::View& shots, double width) {
    owner.hdrResetButton = button(shots, {8, 12, 64, 36}, nullptr, "Reset", owner, "hdrResetButtonAction:");
    owner.hdrFinishButton = button(shots, {width - 72, 12, 64, 36}, nullptr, "Finish", owner, "hdrFinishButtonAction:");
    ui::Weak<ui::Button>* buttons[] = {&owner.hdrButton1, &owner.hdrButton2, &owner.hdrButton3};
    ui::Weak<ui::ImageView>* thumbs[] = {&owner.hdrImgView1, &owner.hdrImgView2, &owner.hdrImgView3};
    const char* actions[] = {"hdrButton1Action:", "hdrButton2Action:", "hdrButton3Action:"};
    double x = width / 2 - 84;
    for (int i = 0; i < 3; ++i) {
        Rect frame{x + 58.0 * i, 4, 52, 52};
        auto thumb = ui::make<ui::ImageView>(frame);
        thumb->setBackgroundColor(ui::Color::gray(0.15, 0.9));
        thumb->layer().setCornerRadius(6);
        thumb->setClipsToBounds(true);
        thumb->setContentMode(ui::ContentMode::scaleAspectFill);
        shots.addSubview(thumb);
        *thumbs[i] = thumb.get();
        auto* b = button(shots, frame, nullptr, nullptr, owner, actions[i]);
        b->setTitle(std::to_string(i + 1), ui::ControlStates::normal);
        b->setTitleColor(ui::Color::gray(0.8), ui::ControlStates::normal);
        *buttons[i] = b;
    }
    shots.setBackgroundColor(ui::Color::gray(0, 0.45));
}

// The depth tools, laid out for the panel's open height from the top: the
// effect strip, the strength ruler, then the parameter row. The row places
// its rulers by constraints, so that swapping the two priorities of the
// first ruler's leading edge moves it between the whole row and the
// trailing half.
void buildDepthTools(ModeTools& owner, ui::View& root, double width) {
    // Opaque bands, edge to edge: the open tools cover the exposure rulers under them.
    auto plate = [](ui::View* v) {
        v->setBackgroundColor(ui::Color::gray(0.06, 0.94));
        return v;
    };
    const auto strip = addPicker<DepthFilterList>(*plate(band(root, {0, 0, width, 60}, owner.depthTypeView)),
                                                  Rect{0, 4, width, 52});
    owner.depthFilterTypeList = strip;
    owner.depthRulerList = addPicker<DepthRulerList>(*plate(band(root, {0, 60, width, 56}, owner.depthRulerView)),
                                                     Rect{0, 3, width, 50});
    auto* row = plate(band(root, {0, 116, width, ModeTools::depthToolsHeight - 116}, owner.depthFilterCont));
    const DepthParameterRow parameters = buildDepthParameterRow(*row, 3, 50, ui::Color{1, 0.8, 0.2, 1});
    owner.depthFilterList1 = parameters.first;
    owner.depthFilterList2 = parameters.second;
    owner.centerView = parameters.divider;
    owner.depthFilterListSuperViewConstrait = parameters.firstToSuperview;
    owner.depthFilterList1CenterContrait = parameters.firstToCentre;
    // Laid out for the open height: the bands keep theirs however high the panel is.
    for (auto* v : {owner.depthTypeView.get(), owner.depthRulerView.get(), owner.depthFilterCont.get()})
        v->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
}

ui::NibContents buildModeTools(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<ModeTools*>(&ownerObject);
    if (!owner) return {};
    registerPickerNibs();
    registerDepthPickerNibs();
    registerDualWindowPickerNibs();
    // Built at a working height when the panel starts closed: the bands and
    // their pickers then stretch to whatever height the panel opens to.
    double width = owner->bounds().width();
    double height = owner->bounds().height() > 0 ? owner->bounds().height() : ModeTools::builtHeight;
    auto root = ui::make<ui::View>(Rect{0, 0, width, height});
    double half = width / 2;
    Rect whole{0, 0, width, height}, left{0, 0, half, height}, right{half, 0, width - half, height};

    owner->ndFrameList = addPicker<NDFrameList>(*band(*root, left, owner->NDFrameView), Rect{0, 0, half, height});
    owner->ndSecondsList = addPicker<NDsecondsList>(*band(*root, right, owner->NSSecondsView), Rect{0, 0, width - half, height});
    owner->panoramaList = addPicker<PanaromaQualitySelectorList>(*band(*root, whole, owner->panoramaView), whole);
    buildDepthTools(*owner, *root, width);
    auto* rate = band(*root, whole, owner->cameraFramerateView);
    owner->cameraFramerateList = addPicker<CameraFramerateList>(*rate, Rect{0, 0, width - 56, height});
    owner->flipButton = button(*rate, {width - 50, height / 2 - 20, 40, 40}, "switchCameraIcon", nullptr, *owner,
                               "flipButtonAction:");
    owner->flipButton->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    owner->DualWindowModeList =
        addPicker<DualWindowSelectionList>(*band(*root, left, owner->DualWindowModeView), Rect{0, 0, half, height});
    owner->DualWindowRulerList = addPicker<DualWindowSizeRuler>(*band(*root, right, owner->DualWindowRulerView),
                                                                Rect{0, 0, width - half, height});
    owner->timeLapseInterval = addPicker<TimeLapseInterval>(*band(*root, whole, owner->TimeLapseIntervalView), whole);
    // The manual bracket: the frame strip, then the shutter and ISO rulers
    // of the frame it centres.
    double third = width / 3;
    Rect firstThird{0, 0, third, height}, lastTwo{third, 0, width - third, height};
    owner->hdrMainSetsList =
        addPicker<HdrModeSelectorList>(*band(*root, firstThird, owner->hdrMainSetsView), Rect{0, 0, third, height});
    auto* shutterAndIso = band(*root, lastTwo, owner->hdrShutterSpeedView);
    double rulerWidth = lastTwo.width() / 2;
    owner->hdrShutterSpeedList = addPicker<HdrShutterSpeedList>(*shutterAndIso, Rect{0, 0, rulerWidth, height});
    owner->hdrISOList = addPicker<HdrISOList>(*shutterAndIso, Rect{rulerWidth, 0, lastTwo.width() - rulerWidth, height});
    owner->hdrISOList->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleLeftMargin);
    // The automatic bracket's three exposure biases.
    owner->HdrExposure1List = addPicker<HdrExposure1List>(*band(*root, firstThird, owner->hdrExposure1View), firstThird);
    owner->hdrExposure2List =
        addPicker<HdrExposure2List>(*band(*root, {third, 0, third, height}, owner->hdrExposure2View), firstThird);
    owner->hdrExposure3List = addPicker<HdrExposure3List>(
        *band(*root, {2 * third, 0, width - 2 * third, height}, owner->hdrExposure3View), Rect{0, 0, width - 2 * third, height});
    owner->slowMotionList = addPicker<SlowMotionList>(*band(*root, whole, owner->slowMotionView), whole);
    buildSingleShots(*owner, *band(*root, whole, owner->hdrManualView), width);
    return {{root}};
}

}  // namespace

void registerModeToolsNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("ModeTools", buildModeTools); });
}

}  // namespace quorin
