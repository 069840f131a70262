// What the camera screen tells the user over the preview: the self-fading
// info text, the helper card (errors in red, notifications in blue, help in
// white with a link to the manual), the settings-info card, and the two
// switches that turn info texts and help on and off.
#include <algorithm>

#include "app/core/audio_haptic.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/settings_reset_notice.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double overlayFade = 0.5;
constexpr double infoFade = 0.55;
constexpr int infoTicks = 2;
// The info line's one-line height, and the room above and below wrapped text.
constexpr double infoLineHeight = 44;
constexpr double infoTextMargin = 10;

// Icon (when named), heading in bold 18 points, then the body in the label's
// own font.
ui::AttributedString helperMessage(const char* icon, const std::string& heading, const std::string& body) {
    ui::AttributedString message;
    if (icon) message.append(ui::AttributedString::withAttachment({icon, ui::Rect{0, -6, 25, 25}}));
    ui::TextAttributes bold;
    bold.font = ui::Font::boldSystem(18);
    message.append(heading, bold);
    message.append(body);
    return message;
}

// " Error \n" and " Notification \n", in the interface language.
std::string cardHeading(std::string_view key) {
    return " " + LocalizationTool::shared().lookupLocalizedString(key) + " \n";
}

}  // namespace

void MainView::setManualLinkShown(bool shown) {
    if (userManualImage) userManualImage->setHidden(!shown);
    if (readUserManualButton) readUserManualButton->setHidden(!shown);
}

bool MainView::isRecordLookShown() const { return recording_->isClockShown(); }

void MainView::unlockControlsUnlessRecording() {
    if (!isRecordLookShown()) setControlsLocked(false);
}

void MainView::setOutletAlpha(ui::View* outlet, double alpha) {
    if (outlet) outlet->setAlpha(alpha);
}

void MainView::fadeOutOverlay(ui::View* outlet) {
    ui::Weak<ui::View> weak(outlet);
    ui::animate(overlayFade, [this, weak] { setOutletAlpha(weak.get(), 0); });
}

// ---- the info text

void MainView::showInfoMessage(const std::string& text) {
    // The recording look keeps its lock: panels stay usable while recording.
    unlockControlsUnlessRecording();
    if (doNotShowThisMessageAgain) doNotShowThisMessageAgain->setHidden(false);
    if (dontShowThisMessageAgainIcon) dontShowThisMessageAgainIcon->setHidden(false);
    if (!S::defaultSettings.isInfoOn.get()) return;
    if (infoTimer) infoTimer->invalidate();
    ui::Weak<MainView> weak(this);
    ui::animate(
        infoFade, [this, text] { showInfoText(text); },
        [weak](bool) {
            if (auto* screen = weak.get()) screen->startInfoTimer();
        });
}

void MainView::showInfoText(const std::string& text) {
    setOutletAlpha(infoView.get(), 1);
    if (!infoLabel) return;
    infoLabel->setText(text);
    // The line grows to show a long sentence whole (a narrow screen, a long
    // language), and keeps its one-line height for a short one.
    if (!infoView) return;
    const double needed = infoLabel->sizeThatFits({infoLabel->bounds().width(), 0}).height + 2 * infoTextMargin;
    const double height = std::max(infoLineHeight, needed);
    ui::Rect line = infoView->frame();
    line.size.height = height;
    infoView->setFrame(line);
    ui::Rect label = infoLabel->frame();
    label.size.height = height;
    infoLabel->setFrame(label);
}

void MainView::startInfoTimer() {
    // A second text within the countdown restarts it: one timer runs at most.
    if (infoTimer) infoTimer->invalidate();
    infoTimerTime = infoTicks;
    ui::Weak<MainView> weak(this);
    infoTimer = dispatch::Timer::scheduled(1.0, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->infoTimerTick();
    });
}

void MainView::infoTimerTick() {
    int taken = infoTimerTime--;
    if (taken != 1) return;
    if (infoTimer) infoTimer->invalidate();
    infoTimer.reset();
    infoTimerTime = infoTicks;
    ui::animate(infoFade, [this] { setOutletAlpha(infoView.get(), 0); });
}

// ---- the helper card

void MainView::showErrorMessage(const std::string& message) {
    // An error frees the controls even while recording: the recording failed.
    setControlsLocked(false);
    if (doNotShowThisMessageAgain) doNotShowThisMessageAgain->setHidden(true);
    if (dontShowThisMessageAgainIcon) dontShowThisMessageAgainIcon->setHidden(true);
    if (audioHaptic) audioHaptic->playPattern(audioHaptic->error1.get());
    if (messageBackgrounView) messageBackgrounView->setBackgroundColor(ui::Color::systemRed());
    setManualLinkShown(false);
    if (helperLabel) {
        helperLabel->setTextColor(ui::Color::white());
        helperLabel->setAttributedText(helperMessage("errorInfoIcon", cardHeading("errorCardTitle"), "\n" + message + " \n"));
    }
    ui::animate(overlayFade, [this] { setOutletAlpha(helperInfoView.get(), 1); });
}

void MainView::showNotificationMessage(const std::string& message) {
    unlockControlsUnlessRecording();
    if (doNotShowThisMessageAgain) doNotShowThisMessageAgain->setHidden(true);
    if (dontShowThisMessageAgainIcon) dontShowThisMessageAgainIcon->setHidden(true);
    if (audioHaptic) audioHaptic->playPattern(audioHaptic->notification3.get());
    setManualLinkShown(false);
    if (messageBackgrounView) messageBackgrounView->setBackgroundColor(ui::Color::systemBlue());
    if (helperLabel) {
        helperLabel->setTextColor(ui::Color::white());
        helperLabel->setAttributedText(
            helperMessage("notificati\xC4\xB1nIcon", cardHeading("notificationCardTitle"), "\n" + message + " \n"));
    }
    ui::animate(overlayFade, [this] { setOutletAlpha(helperInfoView.get(), 1); });
}

void MainView::showSettingsResetNotice() {
    if (auto notice = takeSettingsResetNotice()) showNotificationMessage(settingsResetMessage(*notice));
}

void MainView::helpText(QuorinHelp topic) {
    unlockControlsUnlessRecording();
    if (!S::defaultSettings.isHelpOn) return;
    setManualLinkShown(true);
    if (messageBackgrounView) messageBackgrounView->setBackgroundColor(ui::Color::white());
    if (helperLabel) {
        helperLabel->setTextColor(ui::Color::black());
        helperLabel->setAttributedText(helperMessage("helpInfoIcon", helpHeading(topic), helpBody(topic)));
    }
    ui::animate(overlayFade, [this] { showHelperInfoView(); });
}

void MainView::showHelperInfoView() {
    setOutletAlpha(helperInfoView.get(), 1);
    if (audioHaptic) audioHaptic->playPattern(audioHaptic->notification2.get());
}

void MainView::showSettingsInfo(const std::string& text, const std::string& title) {
    unlockControlsUnlessRecording();
    setManualLinkShown(true);
    if (settingsInfoLabel) settingsInfoLabel->setAttributedText(helperMessage(nullptr, title + " \n", "\n" + text + " \n"));
    ui::animate(overlayFade, [this] { setOutletAlpha(settingsInfoView.get(), 1); });
}

// ---- the manual link and the switches

void MainView::handleUserManualButton(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (button && button->tag() != 0) {
        // Help switched off from inside the help card.
        toggleHelpDisplay();
        fadeOutOverlay(helperInfoView.get());
        return;
    }
    isFirstOpen = true;
    auto* navigation = navigationController();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    auto self = std::find_if(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
    if (self == stack.end()) return;
    auto& registry = ui::ViewControllerRegistry::shared();
    navigation->setViewControllers({*self, registry.make("SettingsView"), registry.make("UserManualView")}, true);
}

void MainView::toggleInfoDisplay() {
    bool on = !S::defaultSettings.isInfoOn;
    S::defaultSettings.isInfoOn = on;
    if (infoButton) infoButton->setImage(ui::Image::named(on ? "infoOn" : "infoOff"), ui::ControlStates::normal);
    saveSettings();
}

void MainView::toggleHelpDisplay() {
    bool on = !S::defaultSettings.isHelpOn;
    S::defaultSettings.isHelpOn = on;
    if (helpButton) helpButton->setImage(ui::Image::named(on ? "help_iconOn" : "help_icon"), ui::ControlStates::normal);
    saveSettings();
}

void MainView::defineMessageActions() {
    defineAction("closeInfoViewAction:", [this](ui::Object*) { fadeOutOverlay(helperInfoView.get()); });
    defineAction("settingsInfoCloseButtonAction:", [this](ui::Object*) { fadeOutOverlay(settingsInfoView.get()); });
    defineAction("readUserManualButtonAction:", [this](ui::Object* sender) { handleUserManualButton(sender); });
    // The do-not-show-again controls keep no choice yet.
    defineAction("quorinHelperOffButtonAction:", [](ui::Object*) {});
    defineAction("quorinHelperCloseButtonAction:", [](ui::Object*) {});
}

}  // namespace quorin
