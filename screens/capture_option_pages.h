// Small pages of capture options, each a few switches of the settings
// record: AdvancedSettingsView (the camera screen's display aids and the
// over-exposure colour), GeoTaggingView, and three pages no row opens yet
// (CopyrightView, DatestampView, StabilizationView) whose fields are only
// stored.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "screens/settings_page.h"

namespace quorin {

class AdvancedSettingsView : public SettingsPage {
public:
    AdvancedSettingsView();

    ui::Weak<ui::Label> descriptionLabel2;
    // The five swatches by over-exposure colour id: red 0, green 1, blue 2,
    // orange 3 and black 4 (`backButton`).
    ui::Weak<ui::Button> redButton, greenButton, blueButton, orangeButton, backButton;
    ui::Weak<ui::Label> titleLabel, buttonLabel, descriptionLabel, buttonLabel3, descriptionLabel3, buttonLabel4,
        descriptionLabel4;
    ui::Weak<ui::Switch> tiltmeterSwitch, overExposureSwitch, focusPeakSwtch, histogramSwitch;

    void viewDidLoad() override;
    void updateOverexposureColorButtons();
    void selectOverexposureColorButtonAction(ui::Object* sender);
};

class GeoTaggingView : public SettingsPage {
public:
    GeoTaggingView();
    ui::Weak<ui::Label> buttonLabel, descriptionLabel, titleLabel;
    ui::Weak<ui::Switch> geoTagSwitch;
    void viewDidLoad() override;
    void localizeTexts();
};

// The copyright text is taken when editing ends, exactly as typed.
class CopyrightView : public SettingsPage, public ui::TextFieldDelegate {
public:
    CopyrightView();
    ui::Weak<ui::TextField> copyRightTextField;
    ui::Weak<ui::Switch> copyrightSwitch;
    void viewDidLoad() override;
    void textFieldDidEndEditing(ui::TextField& field) override;
};

class DatestampView : public SettingsPage {
public:
    DatestampView();
    ui::Weak<ui::Switch> datestampSwitch;
    void viewDidLoad() override;
};

class StabilizationView : public SettingsPage {
public:
    StabilizationView();
    ui::Weak<ui::Label> buttonLabel, descriptionLabel, titleLabel;
    ui::Weak<ui::Switch> stabilizationSwitch;
    void viewDidLoad() override;
    void localizeTexts();
};

void registerCaptureOptionNibs();

}  // namespace quorin
