/*
 * Shows the stored video settings on four pages and writes the user's choices back. The
 * constructors register the nibs and define the actions that the nibs' controls name; viewDidLoad
 * then connects the pickers, sets them up and fills in the texts. On the pages with pickers,
 * viewDidAppear marks the stored rows. A choice comes back through a delegate method or an action,
 * which changes the shared default settings and saves them. Ids are range-checked on the way in
 * and again on the way out, because a stored id may have no row.
 */
#include "screens/video_settings_pages.h"

#include <algorithm>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

// Returns a reference, so assignments through it change the shared settings themselves and not a
// copy.
auto& settings() { return MainSettings::defaultSettings; }

// Clears the mark a list's set-up gave it: a stored id it has no row for.
void markNothing(SelectionBarList& list) {
    // Rows count from 0, so -1 matches none. The reload follows the change so that cells are
    // filled with the new state.
    list.filterListSelected = -1;
    list.reloadData();
}

// Marks the stored row of a list and centres it (animated); an id with no
// row marks nothing and is not scrolled to.
void selectStoredRow(SelectionBarList* list, long long id) {
    if (!list) return;
    // The test runs on the long long, before the cast to int: 4294967296 is refused here, whereas
    // narrowing it first could turn it into row 0. In a list of four rows, ids 0 to 3 pass and 4
    // clears the mark.
    if (id < 0 || id >= list->numberOfItemsIn(*list, 0)) {
        markNothing(*list);
        return;
    }
    list->filterListSelected = int(id);
    list->scrollToItem({0, int(id)}, ui::ScrollPosition::centeredHorizontally, true);
    list->setNeedsLayout();
    list->reloadData();
}

}  // namespace

// The search compares floats with ==, so nothing is rounded to the nearest step: 0.15 finds no row
// on a ruler that holds only 0.1 and 0.2, and NaN matches nothing. The row is the distance of the
// match from the start of valuesArray, and the first of equal values wins.
void selectRulerValue(RulerList& ruler, float value) {
    auto found = std::find(ruler.valuesArray.begin(), ruler.valuesArray.end(), value);
    if (found == ruler.valuesArray.end()) return;
    int row = int(found - ruler.valuesArray.begin());
    ruler.filterListSelected = row;
    ruler.scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
    ruler.setNeedsLayout();
    ruler.reloadData();
}

// ---- zoom

VideoZoomView::VideoZoomView() : SettingsPage("VideoZoomView") { registerVideoSettingsNibs(); }

void VideoZoomView::viewDidLoad() {
    if (auto* ruler = videoZoomRateList.get()) {
        ruler->selectDelegate = this;
        // setUpRuler takes no arguments, so the limits and the step have to be in the fields
        // before it is called.
        ruler->pcMinValue = 0.1f;
        ruler->pcMaxValue = 100;
        ruler->step = 0.1f;
        ruler->setUpRuler();
    }
    setLocalizedText(descriptionLabel.get(), "videoZoomSpeed");
    setLocalizedText(titleLabel.get(), "videoZoomTitle");
}

void VideoZoomView::viewDidAppear(bool) { selectStoredRate(); }

void VideoZoomView::selectStoredRate() {
    if (auto* ruler = videoZoomRateList.get()) selectRulerValue(*ruler, settings().selectedZoomRate);
}

void VideoZoomView::didSelectTorchLevel(float value) {
    settings().selectedZoomRate = value;
    saveSettings();
}

// ---- quality

VideoQualityView::VideoQualityView() : SettingsPage("VideoQualityView") {
    registerVideoSettingsNibs();
    // The handler ignores the sender and reads the selector through its outlet.
    defineAction("proResHDRSelectorValueChanged:", [this](ui::Object*) { proResHDRSelectorValueChanged(); });
}

// The caption and the container change together; the list needs no call of its own, being a
// subview of the container.
void VideoQualityView::showProResList(bool shown) {
    if (auto* view = proResCodecView.get()) view->setHidden(!shown);
    if (auto* label = proResCodecLabel.get()) label->setHidden(!shown);
}

void VideoQualityView::viewDidLoad() {
    if (auto* list = videoQualityList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    if (auto* list = codecTypeList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    if (auto* list = proResCodecs.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    // The steps from here rely on their order. The list starts hidden, is shown if ProRes is
    // stored, and is hidden again when the camera lacks either ProRes or HDR, so the capability
    // test has the last word. With ProRes stored but HDR unsupported, the list ends hidden and the
    // stored choice stays true.
    showProResList(false);
    bool proRes = settings().isProResSelected;
    if (auto* selector = proResHDRSelector.get()) selector->setSelectedSegmentIndex(proRes ? 1 : 0);
    if (proRes) showProResList(true);
    localizeTexts();
    auto& runTime = MainSettings::runTimeValues;
    if (!(runTime.isProResSupported && runTime.isHDRSupported)) {
        showProResList(false);
        if (auto* selector = proResHDRSelector.get()) selector->setHidden(true);
        if (auto* label = advancedLabel.get()) label->setHidden(true);
    }
}

void VideoQualityView::viewDidAppear(bool) { selectStoredRows(); }

void VideoQualityView::selectStoredRows() {
    selectStoredRow(videoQualityList.get(), settings().selectedVideoPresetId);
    selectStoredRow(codecTypeList.get(), settings().selectedVideoCodecId);
    // This field holds a row of the ProRes list, 0 to 3, and not the codec id that the list
    // reports.
    selectStoredRow(proResCodecs.get(), settings().selectedVideoCodecIdProRes);
}

void VideoQualityView::proResHDRSelectorValueChanged() {
    showProResList(false);
    auto* selector = proResHDRSelector.get();
    // Index 0 or a missing selector means HDR; any other index counts as ProRes. Both outcomes are
    // saved.
    if (!selector || selector->selectedSegmentIndex() == 0) {
        settings().isProResSelected = false;
    } else {
        settings().isProResSelected = true;
        showProResList(true);
    }
    saveSettings();
}

void VideoQualityView::localizeTexts() {
    setLocalizedText(descriptionLabel.get(), "videoPresetDesctiprion");
    setLocalizedText(descriptionLabel2.get(), "videoCodecDesctiprion");
    setLocalizedText(titleLabel.get(), "videoQualityTitle");
}

void VideoQualityView::didSelectVideoPreset(int preset) {
    // An id outside 0 to 5 leaves the stored preset as it was; the save runs either way.
    if (preset >= 0 && preset <= 5) settings().selectedVideoPresetId = preset;
    saveSettings();
}

void VideoQualityView::didSelectVideoCodec(int codec) {
    if (codec < 0 || codec > 3) return;
    settings().selectedVideoCodecId = codec;
    saveSettings();
}

void VideoQualityView::didSelectProResCodec(int codec) {
    // ProRes codecs are reported as 4 to 7, following the 0 to 3 of the ordinary codecs, and
    // stored less 4. Codec 6 is stored as 2, which selectStoredRows then uses directly as the row.
    if (codec < 4 || codec > 7) return;
    settings().selectedVideoCodecIdProRes = codec - 4;
    saveSettings();
}

// ---- stabilisation

VideoStabilizationView::VideoStabilizationView() : SettingsPage("VideoStabilizationView") { registerVideoSettingsNibs(); }

void VideoStabilizationView::viewDidLoad() {
    if (auto* list = videoStabilizationList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    // The list must be set up before a mode is marked. The same call runs again when the page
    // appears.
    selectStoredMode();
    setLocalizedText(descriptionLabel.get(), "videoStabilizationDescription");
    setLocalizedText(titleLabel.get(), "videoStabilizationTitle");
}

void VideoStabilizationView::viewDidAppear(bool) { selectStoredMode(); }

void VideoStabilizationView::selectStoredMode() {
    long long mode = settings().selectedVideoStabilizationId;
    auto* list = videoStabilizationList.get();
    if (!list) return;
    // Modes run from 0 to 4, the range didSelectStabilizationMode accepts; checking before the
    // cast keeps a large stored number from being cut down to a valid one.
    if (mode < 0 || mode > 4) markNothing(*list);
    else list->selectMode(int(mode));
}

void VideoStabilizationView::didSelectStabilizationMode(int mode) {
    if (mode >= 0 && mode <= 4) settings().selectedVideoStabilizationId = mode;
    saveSettings();
}

// ---- volume buttons

VolumeButtonsView::VolumeButtonsView() : SettingsPage("VolumeButtonsView") {
    registerVideoSettingsNibs();
    // Unlike the quality page's action, this one works on the sender it is given and needs no
    // capture of the page.
    defineAction("volumeButtonSwitchValueChanged:", [](ui::Object* s) { storeSwitch(s, settings().isVolumeButtonShutterOn); });
}

void VolumeButtonsView::viewDidLoad() {
    setSwitch(volumeButtonSwitch.get(), settings().isVolumeButtonShutterOn);
    setLocalizedText(buttonLabel.get(), "volumeButtonButtonTitle");
    setLocalizedText(descriptionLabel.get(), "volumeButtonDesc");
    setLocalizedText(titleLabel.get(), "volumeButtonTitle");
}

}  // namespace quorin
