/*
 * Builds the crop screen's strip of buttons and passes each tap on to the delegate. The
 * constructor registers the actions by name, and the buttons made later refer to them by the same
 * names. buildToolbar has to come before the buttons can be shown or arranged: it stores the
 * configuration that the button maker reads and creates the stack that holds the buttons. After
 * that the toolbar is only adjusted, in tint, axis and hidden buttons, and its own size follows
 * the stack. The protocol's defaults at the top serve toolbars that are sized by constraints
 * instead.
 */
#include "crop/crop_toolbar.h"

#include <utility>

#include "crop/crop_localization.h"
#include "crop/crop_toolbar_icons.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/text.h"

namespace quorin {

namespace {

// Whatever is not one of the two portrait cases is treated as landscape by the callers.
bool portraitInterface() {
    const auto o = ui::Application::shared().interfaceOrientation();
    return o == ui::InterfaceOrientation::portrait || o == ui::InterfaceOrientation::portraitUpsideDown;
}

}  // namespace

// ---- shared defaults of the protocol

void CropToolbarProtocol::makeSizeConstraints(double heightForPortrait, double widthForLandscape) {
    heightForVerticalOrientationConstraint = toolbarView().heightAnchor().constraintEqualToConstant(heightForPortrait);
    widthForHorizonOrientationConstraint = toolbarView().widthAnchor().constraintEqualToConstant(widthForLandscape);
}

void CropToolbarProtocol::activateSizeConstraintForOrientation() {
    const bool portrait = portraitInterface();
    // Either constraint may be absent: CropToolbar overrides makeSizeConstraints to create none
    // and relies on its intrinsic size.
    if (heightForVerticalOrientationConstraint) heightForVerticalOrientationConstraint->setActive(portrait);
    if (widthForHorizonOrientationConstraint) widthForHorizonOrientationConstraint->setActive(!portrait);
}

// Switches the size constraints and calls the refresh hook, which is empty by default. The axis of
// the buttons is not touched here; that takes arrangeForOrientation.
void CropToolbarProtocol::followOrientationChange() {
    activateSizeConstraintForOrientation();
    refreshForOrientation();
}

// ---- the toolbar

CropToolbar::CropToolbar() : ui::View(ui::Rect{}) { defineActions(); }

void CropToolbar::defineActions() {
    // Makes a handler for one delegate method. The delegate is looked up at the tap, not now, so
    // it can be set after construction; a tap without a delegate does nothing.
    auto tell = [this](void (CropToolbarDelegate::*requirement)()) {
        return [this, requirement](ui::Object*) {
            if (auto* d = cropToolbarDelegate.get()) (d->*requirement)();
        };
    };
    // These names must match the ones given to makeOptionButton exactly, including the colon where
    // there is one.
    defineAction("cancel", tell(&CropToolbarDelegate::toolbarDidTapCancel));
    defineAction("crop:", tell(&CropToolbarDelegate::toolbarDidTapCrop));
    defineAction("rotate:", tell(&CropToolbarDelegate::toolbarDidTapRotate));
    defineAction("reset:", tell(&CropToolbarDelegate::toolbarDidTapReset));
    defineAction("setRatio", tell(&CropToolbarDelegate::toolbarDidTapRatio));
}

void CropToolbar::buildToolbar(const CropToolbarConfig& newConfig) {
    // Stored before any button is made, because makeOptionButton takes its font size from it.
    config = newConfig;
    setBackgroundColor(ui::Color::black());
    makeButtonStack();
    pinButtonStack();

    anticlockRotateButton = makeOptionButton(std::nullopt, "rotate:");
    anticlockRotateButton->setImage(rotateLeftIcon(), ui::ControlStates::normal);
    if (config->includeFixedRatioSettingButton) {
        fixedRatioSettingButton = makeOptionButton(std::nullopt, "setRatio");
        fixedRatioSettingButton->setImage(ratioIcon(), ui::ControlStates::normal);
    }
    std::vector<std::shared_ptr<ui::Button>> order;
    // The simple mode creates no cancel or done button; those pointers stay null. Its reset button
    // carries a text, that of the other mode an icon.
    if (config->mode == CropToolbarMode::simple) {
        resetButton = makeOptionButton(cropLocalized("Reset"), "reset:");
        order = {anticlockRotateButton, resetButton, fixedRatioSettingButton};
    } else {
        resetButton = makeResetButton();
        cancelButton = makeOptionButton(cropLocalized("Cancel"), "cancel");
        cropButton = makeOptionButton(cropLocalized("Done"), "crop:");
        order = {cancelButton, anticlockRotateButton, resetButton, fixedRatioSettingButton, cropButton};
    }
    // The list gives the order on screen. Buttons that were not made, such as the ratio button
    // when the configuration leaves it out, are null and skipped.
    for (const auto& button : order) {
        if (button) optionButtonStackView->addArrangedSubview(button);
    }
    // There is nothing to reset at first; revealResetButton shows it later.
    resetButton->setHidden(true);
    // Scripts and assistive tools find the buttons by their outlet names, in
    // the crop screen's scope (the editors below have cancel and reset too).
    for (auto [button, name] : {std::pair{cancelButton.get(), "crop.cancelButton"},
                                {anticlockRotateButton.get(), "crop.anticlockRotateButton"},
                                {resetButton.get(), "crop.resetButton"},
                                {fixedRatioSettingButton.get(), "crop.fixedRatioSettingButton"},
                                {cropButton.get(), "crop.cropButton"}})
        if (button) ui::setAccessibilityIdentifier(*button, name);
}

void CropToolbar::makeButtonStack() {
    optionButtonStackView = ui::make<ui::StackView>();
    addSubview(optionButtonStackView);
    optionButtonStackView->setDistribution(ui::StackDistribution::equalCentering);
    // Makes the stack respect the layout margins that arrangeForOrientation sets; without it they
    // would have no effect on the buttons.
    optionButtonStackView->setLayoutMarginsRelativeArrangement(true);
}

void CropToolbar::pinButtonStack() {
    auto& stack = *optionButtonStackView;
    // Otherwise the constraints derived from the stack's frame would compete with the four edges
    // pinned below.
    stack.setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({stack.topAnchor().constraintEqualTo(topAnchor()),
                                    stack.bottomAnchor().constraintEqualTo(bottomAnchor()),
                                    stack.leftAnchor().constraintEqualTo(leftAnchor()),
                                    stack.rightAnchor().constraintEqualTo(rightAnchor())});
}

// Common look of the buttons. Without a title the caller is expected to set an image. The
// configuration must already be stored, since it is read unchecked.
std::shared_ptr<ui::Button> CropToolbar::makeOptionButton(std::optional<std::string> title, const std::string& action) {
    const bool pad = ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::pad;
    const double size = pad ? config->optionButtonFontSizeForPad : config->optionButtonFontSize;
    auto button = ui::make<ui::Button>(ui::Rect{}, ui::ButtonType::system);
    button->setTintColor(ui::Color::white());
    button->titleLabel().setFont(ui::Font::system(size));
    if (title) {
        button->setTitle(*title, ui::ControlStates::normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    }
    button->addTarget(this, action, ui::ControlEvent::touchUpInside);
    button->contentEdgeInsets = {4, 10, 4, 10};
    return button;
}

std::shared_ptr<ui::Button> CropToolbar::makeResetButton() {
    auto button = makeOptionButton(std::nullopt, "reset:");
    button->setImage(resetIcon(), ui::ControlStates::normal);
    return button;
}

void CropToolbar::showRatioLocked(double) {
    // An empty tint removes the button's own colour, so it takes the one inherited from its
    // surroundings; that marks the ratio as locked, against white for unlocked.
    if (fixedRatioSettingButton) fixedRatioSettingButton->setTintColor(std::nullopt);
}

void CropToolbar::showRatioUnlocked() {
    if (fixedRatioSettingButton) fixedRatioSettingButton->setTintColor(ui::Color::white());
}

void CropToolbar::arrangeForOrientation() {
    // Before buildToolbar there is no stack to arrange.
    if (!optionButtonStackView) return;
    if (portraitInterface()) {
        optionButtonStackView->setAxis(ui::StackAxis::horizontal);
        // The 20 points go to the two ends of the strip, along its axis: left and right here, top
        // and bottom in landscape.
        optionButtonStackView->setLayoutMargins({0, 20, 0, 20});
    } else {
        optionButtonStackView->setAxis(ui::StackAxis::vertical);
        optionButtonStackView->setLayoutMargins({20, 0, 20, 0});
    }
}

void CropToolbar::revealResetButton() {
    setButtonHidden(resetButton.get(), false);
}

void CropToolbar::concealResetButton() {
    setButtonHidden(resetButton.get(), true);
}

void CropToolbar::hideRotateButton() {
    setButtonHidden(anticlockRotateButton.get(), true);
}

void CropToolbar::setButtonHidden(ui::Button* button, bool hidden) {
    // A button that was not built, or that is already in the wanted state, causes no new layout.
    // Past this point the button exists, and so does the stack it was put in.
    if (!button || button->isHidden() == hidden) return;
    button->setHidden(hidden);
    // Hidden buttons take no room: the others move.
    optionButtonStackView->setNeedsLayout();
    // The toolbar's size is taken from the stack, so it has to be asked for again.
    invalidateIntrinsicContentSize();
}

ui::Size CropToolbar::intrinsicContentSize() const {
    // As large as its buttons: the screen's stack gives it what they need.
    return optionButtonStackView ? optionButtonStackView->intrinsicContentSize() : ui::View::intrinsicContentSize();
}

}  // namespace quorin
