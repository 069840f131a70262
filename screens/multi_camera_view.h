// MultiCameraView: the dual-video settings page. Four switches choose which
// recordings the camera screen's record button starts (camera 1, 2, 3 and
// the picture-in-picture mix); on a triple-camera device a choice sets the
// third camera (front or telephoto), which takes effect at the next
// multi-camera set-up. Every change is stored and saved at once.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_constraint.h"
#include "screens/settings_page.h"

namespace quorin {

class MultiCameraView : public SettingsPage {
public:
    // Height of the camera-choice area without a triple camera.
    static constexpr double compactCameraChoiceHeight = 65;

    MultiCameraView();

    ui::Weak<ui::Label> buttonLabel, buttonLabel2, buttonLabel3, buttonLabel6;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, descriptionLabel3, descriptionLabel4;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ui::LayoutConstraint> camera3ViewHeight;
    ui::Weak<ui::Label> cmeraChangeLabel;
    ui::Weak<ui::Switch> camera1Switch;
    ui::Weak<ui::SegmentedControl> cameraSwitch;  // 0 front, 1 telephoto
    ui::Weak<ui::Switch> mixedSwitch, camera3Switch, camera2Switch;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void switchValChanged(ui::Object* sender);
};

void registerMultiCameraViewNib();

}  // namespace quorin
