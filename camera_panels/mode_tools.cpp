#include "camera_panels/mode_tools.h"

#include <algorithm>

#include "app/core/main_settings.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace S = MainSettings;

ModeTools::ModeTools(const ui::Rect& frame) : ui::View(frame) {
    registerModeToolsNib();
    defineAction("hdrResetButtonAction:", [this](ui::Object*) {
        if (auto* d = delegate.get()) d->hdrReset();
    });
    defineAction("hdrFinishButtonAction:", [this](ui::Object*) {
        if (auto* d = delegate.get()) d->hdrFinish();
    });
    defineAction("flipButtonAction:", [this](ui::Object*) {
        if (auto* d = delegate.get()) d->flip();
    });
    // The shot buttons only show the shots taken.
    for (const char* action : {"hdrButton1Action:", "hdrButton2Action:", "hdrButton3Action:"})
        defineAction(action, [](ui::Object*) {});
    loadContentView();
}

void ModeTools::loadContentView() {
    setBackgroundColor(ui::Color::clear());
    auto contents = ui::NibRegistry::shared().instantiate("ModeTools", *this);
    if (contents && !contents->topLevelViews.empty()) {
        auto root = contents->topLevelViews.front();
        root->setFrame(bounds());
        root->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
        addSubview(root);
        view = root.get();
    }
    // Each list knows the panel as its parent before it is set up.
    auto setUp = [this](auto* list, auto&& step) {
        if (!list) return;
        list->parent = this;
        step(*list);
    };
    setUp(ndSecondsList.get(), [](NDsecondsList& l) { l.setUpList(); });
    setUp(ndFrameList.get(), [](NDFrameList& l) { l.setUpRuler(); });
    setUp(panoramaList.get(), [](PanaromaQualitySelectorList& l) { l.setUpRuler(); });
    setUp(cameraFramerateList.get(), [](CameraFramerateList& l) { l.setUpRuler(); });
    setUp(DualWindowRulerList.get(), [](DualWindowSizeRuler& l) { l.setUpRuler(); });
    setUp(DualWindowModeList.get(), [](DualWindowSelectionList& l) { l.setUpList(); });
    // The HDR bracket: the panel answers the shutter and ISO rulers itself,
    // the camera screen the three exposure rulers.
    setUp(hdrShutterSpeedList.get(), [this](HdrShutterSpeedList& l) {
        l.selectDelegate = this;
        l.setUpRuler();
    });
    setUp(hdrISOList.get(), [this](HdrISOList& l) {
        l.selectDelegate = this;
        l.setUpRuler();
    });
    setUp(HdrExposure1List.get(), [](quorin::HdrExposure1List& l) { l.setUpRuler(); });
    setUp(hdrExposure2List.get(), [](HdrExposure2List& l) { l.setUpRuler(); });
    setUp(hdrExposure3List.get(), [](HdrExposure3List& l) { l.setUpRuler(); });
    setUp(hdrMainSetsList.get(), [this](HdrModeSelectorList& l) {
        l.selectDelegate = this;
        l.setUpList();
    });
    setUp(timeLapseInterval.get(), [](TimeLapseInterval& l) { l.setUpList(); });
    setUp(slowMotionList.get(), [](SlowMotionList& l) { l.setUpList(); });
    // The depth tools: the strip, the strength ruler (0 to 3 while set up),
    // the two parameter rulers; one ruler shows until an effect asks for two.
    setUp(depthFilterTypeList.get(), [](DepthFilterList& l) { l.setUpList(); });
    setUp(depthRulerList.get(), [](DepthRulerList& l) {
        l.pcMinValue = 0;
        l.pcMaxValue = 3;
        l.setUpRuler();
    });
    setUp(depthFilterList1.get(), [](DepthFilterList1& l) { l.setUpRuler(); });
    setUp(depthFilterList2.get(), [](DepthFilterList2& l) { l.setUpRuler(); });
    if (centerView) centerView->setHidden(true);
    if (depthFilterList2) depthFilterList2->setHidden(true);
}

DepthParameterRow ModeTools::depthParameterRow() const {
    return {depthFilterList1.get(), depthFilterList2.get(), centerView.get(), depthFilterList1CenterContrait.get(),
            depthFilterListSuperViewConstrait.get()};
}

void ModeTools::layoutSubviews() {
    ui::View::layoutSubviews();
    // The pickers leave autoresizing at their set-up; each takes its band's
    // height here, which follows the panel's open height, but no more than
    // one row of tiles: the taller panels (ND, dual video, HDR) would wrap
    // a picker's tiles into a second row, and the tile under its middle,
    // the one it chooses, into the gap between the rows.
    for (auto* place : toolViews()) {
        // The depth tools keep the fixed layout they were built with.
        if (!place || place == depthTypeView.get() || place == depthRulerView.get() || place == depthFilterCont.get())
            continue;
        for (const auto& tool : place->subviews()) {
            if (!dynamic_cast<ui::CollectionView*>(tool.get())) continue;
            auto frame = tool->frame();
            tool->setFrame({frame.minX(), 0, frame.width(), std::min(place->bounds().height(), pickerRowHeight)});
        }
    }
}

std::vector<ui::View*> ModeTools::toolViews() const {
    return {panoramaView.get(),         NDFrameView.get(),        NSSecondsView.get(),        depthRulerView.get(),
            depthTypeView.get(),        depthFilterCont.get(),    cameraFramerateView.get(),  DualWindowModeView.get(),
            DualWindowRulerView.get(),  TimeLapseIntervalView.get(), hdrMainSetsView.get(),   hdrShutterSpeedView.get(),
            hdrExposure1View.get(),     hdrExposure2View.get(),   hdrExposure3View.get(),     slowMotionView.get(),
            hdrManualView.get()};
}

void ModeTools::showToolPanel(int toolId) {
    for (auto* v : toolViews())
        if (v) v->setAlpha(0);
    std::vector<ui::View*> shown;
    switch (toolId) {
        case 0: case 5: shown = {NDFrameView.get(), NSSecondsView.get()}; break;
        case 1: shown = {panoramaView.get()}; break;
        case 2: case 6: shown = {depthRulerView.get(), depthTypeView.get(), depthFilterCont.get()}; break;
        case 3:
            switch (S::defaultSettings.isHDRManual.get()) {
                case 0: shown = {hdrExposure1View.get(), hdrExposure2View.get(), hdrExposure3View.get()}; break;
                case 1: shown = {hdrManualView.get()}; break;
                case 2: shown = {hdrMainSetsView.get(), hdrShutterSpeedView.get()}; break;
                default: break;
            }
            break;
        case 4: shown = {cameraFramerateView.get()}; break;
        case 7: shown = {DualWindowModeView.get(), DualWindowRulerView.get()}; break;
        case 8: shown = {slowMotionView.get()}; break;
        case 9: shown = {TimeLapseIntervalView.get()}; break;
        default: break;
    }
    for (auto* v : shown)
        if (v) v->setAlpha(1);
}

void ModeTools::setLandscape(bool landscape) {
    auto turn = [landscape](auto* list) {
        if (!list) return;
        list->isLandscape = landscape;
        list->reloadData();
    };
    turn(ndFrameList.get());
    turn(ndSecondsList.get());
    turn(timeLapseInterval.get());
    turn(DualWindowRulerList.get());
    turn(DualWindowModeList.get());
    turn(panoramaList.get());
    turn(cameraFramerateList.get());
    turn(hdrShutterSpeedList.get());
    turn(hdrISOList.get());
    turn(HdrExposure1List.get());
    turn(hdrExposure2List.get());
    turn(hdrExposure3List.get());
    turn(hdrMainSetsList.get());
    turn(depthRulerList.get());
    turn(depthFilterList1.get());
    turn(depthFilterList2.get());
    turn(ndSecondsList.get());
}

void ModeTools::didSelectHdrShutterSpeed(float value) {
    if (auto* d = delegate.get()) d->didSelectHdrShutterSpeed(value);
    auto& values = S::runTimeValues;
    switch (values.hdrBracketFrameIndex.get()) {
        // The first frame keeps its last real shutter: a ruler at rest on 0
        // would otherwise leave it without an exposure.
        case 0: if (value > 0) values.hdrShutter1 = value; break;
        case 1: values.hdrShutter2 = value; break;
        case 2: values.hdrShutter3 = value; break;
        default: break;
    }
    // The strip shows the shutter the bracket will take, the kept one too.
    const float taken = values.hdrBracketFrameIndex.get() == 0 ? values.hdrShutter1.get() : value;
    showOnFrameStrip(&HdrModeSelectorList::shrt1val, &HdrModeSelectorList::shrt2val, &HdrModeSelectorList::shrt3val, taken);
}

void ModeTools::didSelectHdrISO(float iso) {
    if (auto* d = delegate.get()) d->didSelectHdrISO(iso);
    auto& values = S::runTimeValues;
    switch (values.hdrBracketFrameIndex.get()) {
        case 0: values.hdrISO1 = iso; break;
        case 1: values.hdrISO2 = iso; break;
        case 2: values.hdrISO3 = iso; break;
        default: break;
    }
    showOnFrameStrip(&HdrModeSelectorList::iso1val, &HdrModeSelectorList::iso2val, &HdrModeSelectorList::iso3val, iso);
}

void ModeTools::showOnFrameStrip(float HdrModeSelectorList::*first, float HdrModeSelectorList::*second,
                                 float HdrModeSelectorList::*third, float value) {
    auto* strip = hdrMainSetsList.get();
    if (!strip) return;
    switch (S::runTimeValues.hdrBracketFrameIndex.get()) {
        case 0: strip->*first = value; break;
        case 1: strip->*second = value; break;
        case 2: strip->*third = value; break;
        default: return;
    }
    strip->reloadData();
}

}  // namespace quorin
