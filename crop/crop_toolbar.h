// The strip of buttons under (or beside) the crop picture: cancel, a quarter
// turn to the left, reset, the aspect ratio and done. Screens talk to it
// through CropToolbarProtocol; it reports taps to a CropToolbarDelegate.
#pragma once

#include <memory>
#include <optional>

#include "crop/crop_config.h"
#include "platform/ui/button.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/view.h"

namespace quorin {

class CropToolbarDelegate {
public:
    virtual ~CropToolbarDelegate() = default;
    virtual void toolbarDidTapCancel() = 0;
    virtual void toolbarDidTapCrop() = 0;
    virtual void toolbarDidTapRotate() = 0;
    virtual void toolbarDidTapReset() = 0;
    virtual void toolbarDidTapRatio() = 0;
};

class CropToolbarProtocol {
public:
    virtual ~CropToolbarProtocol() = default;

    ui::ConstraintPtr heightForVerticalOrientationConstraint;
    ui::ConstraintPtr widthForHorizonOrientationConstraint;
    // Not owned: the screen owns the toolbar.
    ui::Weak<CropToolbarDelegate> cropToolbarDelegate;

    // The view the screen places beside the crop view.
    virtual ui::View& toolbarView() = 0;
    virtual void buildToolbar(const CropToolbarConfig& config) = 0;
    virtual void showRatioLocked(double ratio) = 0;
    virtual void showRatioUnlocked() = 0;
    virtual ui::View* ratioSheetAnchorView() = 0;
    // Shared default: a fixed height for portrait and width for landscape,
    // stored, not activated.
    virtual void makeSizeConstraints(double heightForPortrait, double widthForLandscape);
    virtual void arrangeForOrientation() = 0;
    // Shared default: the height constraint in portrait, the width constraint otherwise.
    virtual void activateSizeConstraintForOrientation();
    virtual void refreshForOrientation() {}
    void followOrientationChange();
    virtual void revealResetButton() = 0;
    virtual void concealResetButton() = 0;
    virtual void hideRotateButton() = 0;
};

class CropToolbar : public ui::View, public CropToolbarProtocol {
public:
    CropToolbar();

    std::shared_ptr<ui::Button> fixedRatioSettingButton;
    std::shared_ptr<ui::Button> cancelButton;
    std::shared_ptr<ui::Button> resetButton;
    std::shared_ptr<ui::Button> anticlockRotateButton;
    std::shared_ptr<ui::Button> cropButton;
    std::optional<CropToolbarConfig> config;
    std::shared_ptr<ui::StackView> optionButtonStackView;

    ui::View& toolbarView() override { return *this; }
    void buildToolbar(const CropToolbarConfig& config) override;
    void showRatioLocked(double ratio) override;
    void showRatioUnlocked() override;
    ui::View* ratioSheetAnchorView() override { return fixedRatioSettingButton.get(); }
    void makeSizeConstraints(double, double) override {}
    void arrangeForOrientation() override;
    void revealResetButton() override;
    void concealResetButton() override;
    void hideRotateButton() override;

    ui::Size intrinsicContentSize() const override;

private:
    void makeButtonStack();
    void pinButtonStack();
    std::shared_ptr<ui::Button> makeOptionButton(std::optional<std::string> title, const std::string& action);
    std::shared_ptr<ui::Button> makeResetButton();
    void defineActions();
    void setButtonHidden(ui::Button* button, bool hidden);
};

}  // namespace quorin
