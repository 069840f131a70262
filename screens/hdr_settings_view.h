// HDRSettingsView: the HDR capture settings page. The capture mode
// (automatic, manual, semi-manual), image alignment, keeping the unprocessed
// frames, automatic colour correction, and the bracket frames' working size
// and JPEG compression: from the device's memory while the automatic
// quality is on, else by hand on two rulers. Every control writes its field
// of the settings record at once and saves. The calibration button pushes
// the HDR algorithm page.
#pragma once

#include "pickers/hdr_merge_setting_rulers.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class HDRSettingsView : public SettingsPage {
public:
    HDRSettingsView();

    ui::Weak<ui::View> imageQualityView;
    ui::Weak<ui::Switch> hdrImageQualityAutoSwitch;
    ui::Weak<ui::Label> buttonLabel, descriptionLabel, descriptionLabel2, descriptionLabel3;
    ui::Weak<ui::Switch> useimageAlingmentSwitch;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<quorin::HDRImageCompressionQualityList> HDRImageCompressionQualityList;
    ui::Weak<HDRImageQualityList> hdrQualityList;
    ui::Weak<ui::Switch> saveUnprocessedSwitch, autoColorCorrectionSwitch;
    ui::Weak<ui::Button> semiManualButton, manualButton, audoButton;
    ui::Weak<ui::Button> calibrationButton;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The stored mode's button green, the others black (all black for a
    // mode outside 0 to 2).
    void updateModeButtons();
    // With the automatic quality on: the memory tier into the record (not
    // saved) and the quality area dimmed and locked; off: the area freed.
    void applyAutoImageQuality();
    // Centres each ruler on its stored percentage when it is an entry.
    void showStoredQualityValues();

private:
    void selectHdriButtonAction(ui::Object* sender);
    void hdrImageQulityAutoValue(ui::Object* sender);
    void askToTurnAutoQualityOff();
    void openCameraCalibration();
};

}  // namespace quorin
