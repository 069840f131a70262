// The video settings pages' nibs: explanations over the pickers, which run
// across the whole width; the quality page ends with its advanced section
// (caption, HDR/ProRes selector, ProRes caption and list).
#include <mutex>

#include "app/core/localization_tool.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"
#include "screens/picker_host.h"
#include "screens/video_settings_pages.h"

namespace quorin {

namespace {

// The page's bars run across the screen: at rest none cuts a tile (and its
// name) at the screen's edges, whichever row is chosen.
void placeWholeTiles(PageLayout& page, const std::shared_ptr<SelectionBarList>& bar, double height) {
    bar->showWholeTiles();
    page.place(bar, height);
}

// The page being built is the owner: the builder fills its outlets and returns what the layout
// holds. An owner of another class gives empty contents before any view is made, so the name must
// stay registered for the page that uses it.
ui::NibContents buildVideoZoomView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VideoZoomView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto description = page.description(3);
    page.skip(20);
    auto ruler = makePicker<TorchLevelControlList>("TorchLevelControlList", *owner);
    // makePicker can give null; the outlet below is then null too, which the page's viewDidLoad
    // tests for.
    if (ruler) page.place(ruler, 60);
    owner->titleLabel = &page.title();
    owner->descriptionLabel = description.get();
    owner->videoZoomRateList = ruler.get();
    return page.contents();
}

// The order of the calls is the order down the page. Each picker is placed only if it could be
// made, while its explanation is placed either way.
ui::NibContents buildVideoQualityView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VideoQualityView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto presetText = page.description(2);
    auto presets = makePicker<VideoPresetSelectionList>("VideoPresetSelectionList", *owner);
    if (presets) placeWholeTiles(page, presets, 70);
    auto codecText = page.description(2);
    auto codecs = makePicker<CodecTypeList>("CodecTypeList", *owner);
    if (codecs) placeWholeTiles(page, codecs, 60);
    page.skip(10);
    auto advanced = page.heading("HDR · ProRes");
    // The segment order carries meaning: the page reads index 0 as HDR and 1 as ProRes.
    auto selector = ui::make<ui::SegmentedControl>(std::vector<std::string>{"HDR", "ProRes"});
    // The page's constructor defines this action under the same string, so the two spellings must
    // change together.
    selector->addTarget(owner, "proResHDRSelectorValueChanged:", ui::ControlEvent::valueChanged);
    page.place(selector, 32);
    // Insetting works on the frame that place has given, so it has to follow it. A selector 390
    // points wide becomes 350, with 20 off each side.
    selector->setFrame(selector->frame().insetBy(20, 0));
    auto proResText = page.heading("ProRes 422");
    // The ProRes list gets a container of its own, placed even when the list could not be made.
    // The page hides and shows the container, and the list inside goes with it.
    auto proResView = ui::make<ui::View>();
    page.place(proResView, 60);
    auto proRes = makePicker<CodecTypeListProRes>("CodecTypeListProRes", *owner);
    if (proRes) {
        proRes->showWholeTiles();
        // A subview's frame is in its parent's coordinates, hence bounds and not frame. The
        // container must already have its size from place; later changes are followed by the mask.
        proRes->setFrame(proResView->bounds());
        proRes->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
        proResView->addSubview(proRes);
    }
    owner->titleLabel = &page.title();
    owner->descriptionLabel = presetText.get();
    owner->descriptionLabel2 = codecText.get();
    owner->videoQualityList = presets.get();
    owner->codecTypeList = codecs.get();
    owner->advancedLabel = advanced.get();
    owner->proResHDRSelector = selector.get();
    owner->proResCodecLabel = proResText.get();
    owner->proResCodecView = proResView.get();
    owner->proResCodecs = proRes.get();
    return page.contents();
}

ui::NibContents buildVideoStabilizationView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VideoStabilizationView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto description = page.description(3);
    page.skip(20);
    auto list = makePicker<VideoStabilizationModeList>("VideoStabilizationModeList", *owner);
    if (list) placeWholeTiles(page, list, 60);
    owner->titleLabel = &page.title();
    owner->descriptionLabel = description.get();
    owner->videoStabilizationList = list.get();
    return page.contents();
}

// One switchRow call makes the caption, the switch and the description; the action string is the
// one the page's constructor defines.
ui::NibContents buildVolumeButtonsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VolumeButtonsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto row = page.switchRow("volumeButtonSwitchValueChanged:");
    owner->titleLabel = &page.title();
    owner->buttonLabel = row.caption.get();
    owner->descriptionLabel = row.description.get();
    owner->volumeButtonSwitch = row.control.get();
    return page.contents();
}

}  // namespace

void registerVideoSettingsNibs() {
    static std::once_flag once;
    // Every page's constructor calls this, so the first page made registers all four builders and
    // later calls do nothing. Each name must equal the one its page hands to SettingsPage.
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib("VideoZoomView", buildVideoZoomView);
        nibs.registerNib("VideoQualityView", buildVideoQualityView);
        nibs.registerNib("VideoStabilizationView", buildVideoStabilizationView);
        nibs.registerNib("VolumeButtonsView", buildVolumeButtonsView);
    });
}

}  // namespace quorin
