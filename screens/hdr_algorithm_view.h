// HDRAlgoritrhmView: how an HDR bracket is merged. A method tab (exposure
// fusion or the traditional merge); for the traditional merge a calibration
// segment (Debevec or Robertson) shows that calibration's numbers: sample
// count, lambda and random pixels, or iterations and threshold. Each
// control writes its settings field at once and saves.
#pragma once

#include "pickers/hdr_merge_setting_rulers.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class HDRAlgoritrhmView : public SettingsPage {
public:
    HDRAlgoritrhmView();

    ui::Weak<HDRRobertsonThresholdList> robertsonThresholdList;
    ui::Weak<HDRRobertsonMaxIterList> robertsonMaxItrList;
    ui::Weak<ui::SegmentedControl> calibrationSegment, hdrMethodSelectionTab;
    ui::Weak<ui::View> calibrationView;
    ui::Weak<ui::Label> calibrationLabel, titleLabel;
    ui::Weak<ui::Switch> randomPixelSwitch;
    ui::Weak<HDRDebevecLambdaList> debevecLambdaList;
    ui::Weak<HDRDebevecSamplesList> hdrQualityList;
    ui::Weak<ui::View> debevecSetupView, robertsonSetupView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Centres the four rulers on their stored values (each only when the
    // value is one of its entries).
    void showStoredCalibrationValues();

private:
    void hdrMethodSelectionTabChanged(ui::Object* sender);
    void calibrationSegmentValueChanged(ui::Object* sender);
    // Shows the calibration area and the set-up of the stored calibration
    // for the traditional merge; hides all of it for exposure fusion.
    void applyMethodVisibility();
};

}  // namespace quorin
