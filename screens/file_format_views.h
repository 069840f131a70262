// The photo file-format pages. FileFormatView chooses the still format of
// the photo modes (`selectedFileFormatId`: 0 JPEG, 1 HEIF, 2 TIFF, 3 RAW,
// 4 JPEG + RAW, 5 ProRAW), the ProRAW resolution and four switches that
// save extra versions. DepthFileFormatView chooses the depth modes' format
// (`selectedDepthFileFormatId`: 0 JPEG, 1 HEIF) and three switches.
//
// The ProRAW button shows only while the capture pipeline reports ProRAW
// support; the resolution row only for ProRAW on a camera with 48 MP
// ProRAW. Both support flags are read, never written, here.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class FileFormatView : public SettingsPage {
public:
    FileFormatView();

    ui::Weak<ui::Button> proRawButton48mp;  // tag 1
    ui::Weak<ui::Button> proRawButton12mp;  // tag 0
    // The vertical offset of the block under the resolution row: -50 while
    // the row is hidden, 25 while it shows (the nib moves the block by it).
    double filterLabelTopConstant = -50;
    ui::Weak<ui::View> resolutionSelectionView;
    ui::Weak<ui::Label> resolutionLabel;
    ui::Weak<ui::Label> buttonLabel, buttonLabel2, buttonLabel3;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, descriptionLabel3, descriptionLabel4;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ui::Switch> panoramaUncroppedSwitch;
    ui::Weak<ui::Switch> panoramaSwitch;
    ui::Weak<ui::Switch> ndSaveOriginalSwtch;
    ui::Weak<ui::Switch> filterSaveAlternateSwitch;
    ui::Weak<ui::Button> proRawButton, rawJpegButton, rawButton, tiffButton, heicButton, jpgButton;
    // The block under the resolution row, moved by filterLabelTopConstant.
    ui::Weak<ui::View> lowerBlock;

    void viewDidLoad() override;
    void updateFileFormatButtons();
    void selectFileFormatButtonAction(ui::Object* sender);
    void selectResolutionButtonAction(ui::Object* sender);
    void localizeTexts();

private:
    void setTopConstant(double constant);
};

class DepthFileFormatView : public SettingsPage {
public:
    DepthFileFormatView();

    ui::Weak<ui::Label> buttonLabel, buttonLabel2, buttonLabel3;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, descriptionLabel3, descriptionLabel4;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ui::Switch> matteSwtich, semanticSwitch, filteredVersionSwitch;
    ui::Weak<ui::Button> heifButton;  // tag 1
    ui::Weak<ui::Button> jpegButton;  // tag 0

    void viewDidLoad() override;
    void updateFileFormatButtons();
    void selectFileFormatButtonAction(ui::Object* sender);
    void localizeTexts();
};

void registerFileFormatNibs();

}  // namespace quorin
