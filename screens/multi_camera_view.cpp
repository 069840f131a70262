/*
 * Loads the stored multi-camera choices into the controls when the view loads, sets the texts each
 * time the page appears, and writes a changed control back through the action it sends. Actions
 * are found by name: the strings defined in the constructor have to match those the nib builder
 * gives its rows and its segmented control. The settings object is the one shared state, and the
 * controls are reached through weak outlets.
 */
#include "screens/multi_camera_view.h"

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {
auto& settings() { return MainSettings::defaultSettings; }
}  // namespace

// The base receives just the nib's name; the registration in the body has to happen before the
// view is loaded from it.
MultiCameraView::MultiCameraView() : SettingsPage("MultiCameraView") {
    registerMultiCameraViewNib();
    defineAction("camera1SwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isMultiCam1CanWrite); });
    defineAction("camera2SwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isMultiCam2CanWrite); });
    defineAction("camera3SwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isMultiCam3CanWrite); });
    defineAction("mixedSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isMultiMixedCanWrite); });
    defineAction("switchValChanged:", [this](ui::Object* s) { switchValChanged(s); });
}

void MultiCameraView::viewDidLoad() {
    setSwitch(camera1Switch.get(), settings().isMultiCam1CanWrite);
    setSwitch(camera2Switch.get(), settings().isMultiCam2CanWrite);
    setSwitch(camera3Switch.get(), settings().isMultiCam3CanWrite);
    setSwitch(mixedSwitch.get(), settings().isMultiMixedCanWrite);
    if (settings().builtInTripleCamera) {
        // Segment 0 stands for true and segment 1 for false; switchValChanged applies the same
        // mapping in reverse.
        if (auto* choice = cameraSwitch.get()) choice->setSelectedSegmentIndex(settings().isMultiIsFront ? 0 : 1);
        return;
    }
    // Without a third back camera there is nothing to choose.
    if (auto* height = camera3ViewHeight.get()) height->setConstant(compactCameraChoiceHeight);
    // The note spans 52 to 90 points inside its area, so a height of 65 would cut through it.
    if (auto* note = cmeraChangeLabel.get()) note->setHidden(true);
    if (auto* control = camera1Switch.get()) control->setHidden(true);
    if (auto* choice = cameraSwitch.get()) choice->setHidden(true);
}

// The nib creates its labels without text and the segments with fixed titles, so the localized
// texts appear from here on.
void MultiCameraView::viewDidAppear(bool) {
    setLocalizedText(buttonLabel.get(), "recordCamera1");
    setLocalizedText(buttonLabel2.get(), "recordCamera2");
    setLocalizedText(buttonLabel3.get(), "recordCamera3");
    if (auto* choice = cameraSwitch.get()) {
        auto& texts = LocalizationTool::shared();
        choice->setTitle(texts.lookupLocalizedString("fronCameraSelected"), 0);
        choice->setTitle(texts.lookupLocalizedString("teleCameraSelected"), 1);
    }
    setLocalizedText(buttonLabel6.get(), "recordMixed");
    setLocalizedText(cmeraChangeLabel.get(), "pleaseRestartMultiCamDesct");
    setLocalizedText(descriptionLabel.get(), "camera1RecordingDesct");
    setLocalizedText(descriptionLabel2.get(), "camera2RecordingDesct");
    setLocalizedText(descriptionLabel3.get(), "camera3RecordingDesct");
    setLocalizedText(descriptionLabel4.get(), "mixedRecordingDesct");
    setLocalizedText(titleLabel.get(), "multiCamTitle");
}

void MultiCameraView::switchValChanged(ui::Object* sender) {
    auto* choice = dynamic_cast<ui::SegmentedControl*>(sender);
    if (!choice) return;
    // Index 0 stores true and any other index false; the value must be set before saveSettings, or
    // the old choice would be saved.
    settings().isMultiIsFront = choice->selectedSegmentIndex() == 0;
    saveSettings();
}

}  // namespace quorin
