// The camera screen's messages: the error, notification and help cards as
// composed text, the unlock rule while recording, the self-fading info text
// and its single timer, the two switches and the manual link.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/localization_tool.h"
#include "platform/foundation/device_profile.h"
#include "platform/haptics/simulated_haptics.h"
#include "platform/ui/animation.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::QuorinHelp;

// An image in attributed text takes up one character of the plain string, so the expected texts of
// cards with an icon begin with it.
const std::string icon(ui::AttributedString::attachmentCharacter);

// A missing button or image gives an empty name, so a comparison fails with a readable message
// instead of a crash.
std::string imageOf(const ui::Button* button) {
    auto image = button ? button->image(ui::ControlStates::normal) : std::nullopt;
    return image ? image->name() : "";
}

bool calledAtLeastOnce(const haptics::SimulatedHaptics& hardware, const std::string& line) {
    // The calls are fetched once and kept, so that both iterators of the search belong to the same
    // container.
    auto calls = hardware.calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

class Messages : public testcamera::ShownCameraScreen {
protected:
    // A label without attributed text counts as an empty card, which the test with help turned off
    // relies on.
    std::string cardText() const { return screen->helperLabel->attributedText().value_or(ui::AttributedString{}).string(); }
    // The menu button stands for the controls a lock takes away in photo mode.
    bool locked() const { return !screen->menuButton->isUserInteractionEnabled(); }
};

TEST_F(Messages, ErrorAndNotificationCardsComposeIconHeadingAndBody) {
    haptics::SimulatedHaptics hardware;
    hardware.setSupportsHaptics(true);
    // Haptics and sound are both turned on before the screen is shown, so that a setting cannot
    // silence the pattern checked at the end.
    S::defaultSettings.isHapticsOn = true;
    S::defaultSettings.isSoundFXOn = true;
    showStill();
    struct Case {
        // The two cards differ in the method called and in their looks, so a member pointer lets
        // one loop body check both.
        void (quorin::MainView::*show)(const std::string&);
        const char* icon;
        const char* heading;
        ui::Color background;
        const char* pattern;
    };
    const Case cases[] = {
        {&quorin::MainView::showErrorMessage, "errorInfoIcon", " Error \n", ui::Color::systemRed(), "error1"},
        {&quorin::MainView::showNotificationMessage, "notificati\xC4\xB1nIcon", " Notification \n", ui::Color::systemBlue(),
         "notification3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        // The button is shown and the controls are locked beforehand. Otherwise the checks below,
        // that the card hides the one and frees the other, could pass without the card having done
        // anything.
        screen->doNotShowThisMessageAgain->setHidden(false);
        screen->setControlsLocked(true);
        (screen.get()->*c.show)("Disk full");
        clock.advance(0.5);

        auto text = screen->helperLabel->attributedText();
        ASSERT_TRUE(text);
        // For the error this is the icon, " Error \n", then "\nDisk full \n": the two line breaks
        // in a row leave an empty line between heading and body.
        EXPECT_EQ(text->string(), icon + c.heading + "\nDisk full \n");
        const auto& runs = text->runs();
        // The three runs are icon, heading and body. Their number is asserted because they are
        // read by index below.
        ASSERT_EQ(runs.size(), 3u);
        ASSERT_TRUE(runs[0].attributes.attachment);
        EXPECT_EQ(runs[0].attributes.attachment->imageName, c.icon);
        EXPECT_EQ(runs[0].attributes.attachment->bounds, (ui::Rect{0, -6, 25, 25}));
        EXPECT_EQ(runs[1].attributes.font, ui::Font::boldSystem(18));
        EXPECT_EQ(runs[2].attributes, ui::TextAttributes{}) << "the body keeps the label's own font";

        EXPECT_EQ(screen->messageBackgrounView->backgroundColor(), c.background);
        EXPECT_EQ(screen->helperLabel->textColor(), ui::Color::white());
        // Messages of these two kinds have no manual page, so the link, its picture and the box
        // for not showing the message again are all hidden.
        EXPECT_TRUE(screen->readUserManualButton->isHidden());
        EXPECT_TRUE(screen->userManualImage->isHidden());
        EXPECT_TRUE(screen->doNotShowThisMessageAgain->isHidden());
        EXPECT_EQ(screen->helperInfoView->alpha(), 1);
        EXPECT_FALSE(locked());
        // The pattern may start more than once. The two cards use different patterns, so a call
        // left over from the first cannot satisfy the second.
        EXPECT_TRUE(calledAtLeastOnce(hardware, std::string("player.start ") + c.pattern + " at 0"));
    }
}

TEST_F(Messages, CardHeadingsAreInTheInterfaceLanguage) {
    showStill();
    // The language is changed after the screen is shown, so the headings must be looked up when a
    // card is composed. The body is passed through as given.
    quorin::LocalizationTool().loadLanguageTable("ar");
    screen->showErrorMessage("x");
    EXPECT_EQ(cardText(), icon + " خطأ \n\nx \n");
    screen->showNotificationMessage("x");
    EXPECT_EQ(cardText(), icon + " إشعار \n\nx \n");
    // The language table is shared, so English is put back for later tests.
    quorin::LocalizationTool().loadLanguageTable("en");
}

TEST_F(Messages, HelpShowsTitleAndTheTopicsOwnTrailerOrFixedBody) {
    showStill();
    struct Case {
        QuorinHelp topic;
        const char* title;
        const char* description;  // null: the fixed body below
        const char* ending;
    };
    // The endings differ in plain and non-breaking spaces and are compared exactly, so tidying the
    // white space of a text breaks its row.
    const Case cases[] = {
        {QuorinHelp::exposure, "helpExposureTitle", "helpExposureDesc", " \n\n"},                // A
        {QuorinHelp::whiteBalance, "helpWhiteBalance", "helpWhiteBalanceDesc", "\n\n"},          // B
        {QuorinHelp::zoomBar, "helpZoomBar", "helpZoomBarDesc", "\u00A0 \n\n"},                  // C
        {QuorinHelp::flash, "helpFlash", "helpFlashDesc", "\u00A0\u00A0 \n\n"},                  // D
        {QuorinHelp::torch, "helpTorch", "helpTorchDesc", "  \n\n"},                             // E
        {QuorinHelp::photographyMode, "helpPhotographyMode", nullptr, "\n . \n"},                // F1
        {QuorinHelp::hdriModeExposureSelector, "helpHDRiModeExposureSelector", nullptr, "\n  \n"},  // F2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string title = quorin::localizedText(c.title);
        // An empty title would make both sides of the comparison equally wrong, so it stops the
        // test.
        ASSERT_FALSE(title.empty());
        screen->helpText(c.topic);
        // With a description the body is a line break, the text and the ending; without one it is
        // the fixed ending alone. For photographyMode the title line is thus followed by just "\n
        // . \n".
        std::string body = c.description ? "\n" + quorin::localizedText(c.description) + c.ending : c.ending;
        EXPECT_EQ(cardText(), icon + " " + title + " \n" + body);
        EXPECT_EQ(screen->helperLabel->attributedText()->runs()[0].attributes.attachment->imageName, "helpInfoIcon");
        EXPECT_EQ(screen->messageBackgrounView->backgroundColor(), ui::Color::white());
        EXPECT_EQ(screen->helperLabel->textColor(), ui::Color::black());
        // Unlike errors and notifications, a help card offers the link to the manual.
        EXPECT_FALSE(screen->readUserManualButton->isHidden());
        EXPECT_EQ(screen->helperInfoView->alpha(), 1);
    }
    screen->helpText(QuorinHelp::videoManualMode);
    // The text is copied before the second call replaces it on the same label.
    std::string videoHelp = cardText();
    screen->helpText(QuorinHelp::videoManualModeAlternate);
    EXPECT_EQ(cardText(), videoHelp);
}

TEST_F(Messages, HelpOffOnlyUnlocks) {
    S::defaultSettings.isHelpOn = false;  // the stored mode's switch shows no help card either
    showStill();
    // The lock is set first, because callers count on a help request to free the controls even
    // when no card appears.
    screen->setControlsLocked(true);
    screen->helpText(QuorinHelp::grid);
    clock.advance(1);
    EXPECT_FALSE(locked());
    EXPECT_EQ(screen->helperInfoView->alpha(), 0);
    EXPECT_EQ(cardText(), "");
}

// While the record clock shows, help, notifications and settings info leave
// the controls locked (a tap must not free the mode buttons mid-recording);
// an error still frees them.
TEST_F(Messages, TheRecordLookKeepsTheLockUntilAnError) {
    showStill();
    // The visible clock is itself the sign of a recording, so setting its alpha is enough and no
    // clip has to be recorded.
    screen->timerView->setAlpha(1);
    screen->setControlsLocked(true);
    screen->helpText(QuorinHelp::grid);
    screen->showNotificationMessage("Saved");
    screen->showSettingsInfo("text", "title");
    // One check covers the three calls: nothing locks the controls again between them, so a single
    // one that unlocked would show here.
    EXPECT_TRUE(locked());
    screen->showErrorMessage("Recording stopped");
    EXPECT_FALSE(locked());

    // With the clock hidden again, the same notification does unlock, so it was the clock that
    // held the lock before.
    screen->timerView->setAlpha(0);
    screen->setControlsLocked(true);
    screen->showNotificationMessage("Saved");
    EXPECT_FALSE(locked());
}

TEST_F(Messages, SettingsInfoHasNoIconAndNoLeadingSpace) {
    showStill();
    screen->showSettingsInfo("Lines over the preview.", "Grid");
    clock.advance(0.5);
    auto text = screen->settingsInfoLabel->attributedText();
    ASSERT_TRUE(text);
    // The body is the first argument and the title the second, but the title is drawn first. With
    // no icon before it, run 0 is the heading.
    EXPECT_EQ(text->string(), "Grid \n\nLines over the preview. \n");
    EXPECT_EQ(text->runs()[0].attributes.font, ui::Font::boldSystem(18));
    EXPECT_EQ(screen->settingsInfoView->alpha(), 1);
    EXPECT_FALSE(screen->readUserManualButton->isHidden());

    // The action is called by the name the nib uses for it, colon included, and the result tells
    // whether such an action was found.
    EXPECT_TRUE(screen->performAction("settingsInfoCloseButtonAction:", nullptr));
    EXPECT_EQ(screen->settingsInfoView->alpha(), 0);
}

TEST_F(Messages, AnInfoTextShowsForTwoTicksThenFadesOverHalfASecond) {
    showStill();
    // Showing the text and starting its countdown are separate calls; the text fades only because
    // the timer runs.
    screen->showInfoText("EV +1.0");
    screen->startInfoTimer();
    EXPECT_EQ(screen->infoView->alpha(), 1);
    EXPECT_EQ(screen->infoLabel->text(), "EV +1.0");
    clock.advance(1.0);
    EXPECT_EQ(screen->infoView->alpha(), 1);
    clock.advance(1.0);
    // An animated property takes its end value at once, so alpha already reads 0 while the fade is
    // still visible. The duration has to be read from the layer's animation instead.
    EXPECT_EQ(screen->infoView->alpha(), 0) << "the fade's end value";
    const ui::Animation* fade = nullptr;
    // The animation is found by the property it changes, so the test does not depend on the key it
    // was added under.
    for (const auto& key : screen->infoView->layer().animationKeys()) {
        if (auto* a = screen->infoView->layer().animation(key); a && a->keyPath == "opacity") fade = a;
    }
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration, 0.55);
    EXPECT_FALSE(screen->infoTimer);
    // The tick counter is back at 2, ready for the next text.
    EXPECT_EQ(screen->infoTimerTime, 2);
}

// Two texts close together leave one timer: a later text is again shown for
// two full ticks, not cut short by a timer left running.
TEST_F(Messages, ASecondInfoTextReplacesTheRunningTimer) {
    showStill();
    screen->showInfoText("ISO 100");
    screen->startInfoTimer();
    // The first timer is kept here, because starting the second replaces the screen's own pointer
    // to it.
    auto first = screen->infoTimer;
    clock.advance(0.3);
    screen->showInfoText("ISO 200");
    screen->startInfoTimer();
    EXPECT_FALSE(first->isValid());
    clock.advance(3.0);
    EXPECT_EQ(screen->infoView->alpha(), 0);

    screen->showInfoText("ISO 400");
    screen->startInfoTimer();
    // After 1.9 seconds just one tick of the new timer has come, and at 2.1 the second one starts
    // the fade. A leftover timer would add ticks of its own and hide the text before that.
    clock.advance(1.9);
    EXPECT_EQ(screen->infoView->alpha(), 1) << "no stray tick fades the new text";
    clock.advance(0.2);
    EXPECT_EQ(screen->infoView->alpha(), 0);
}

TEST_F(Messages, TheSwitchesFlipTheirImagesAndAreSaved) {
    showStill();
    struct Case {
        void (quorin::MainView::*toggle)();
        ui::Weak<ui::Button> quorin::MainView::*button;
        // A plain function reads the setting, because the two settings are fields of a shared
        // object and not members of the screen.
        bool (*stored)();
        const char* off;
        const char* on;
    };
    const Case cases[] = {
        {&quorin::MainView::toggleInfoDisplay, &quorin::MainView::infoButton, [] { return bool(S::defaultSettings.isInfoOn); },
         "infoOff", "infoOn"},
        {&quorin::MainView::toggleHelpDisplay, &quorin::MainView::helpButton, [] { return bool(S::defaultSettings.isHelpOn); },
         "help_icon", "help_iconOn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        // Both switches start turned on, so the first toggle must turn them off.
        ASSERT_TRUE(c.stored());
        (screen.get()->*c.toggle)();
        EXPECT_EQ(imageOf((screen.get()->*c.button).get()), c.off);
        // Loading overwrites the values in memory with the saved ones, so a toggle that changed
        // only the memory would be undone here and fail the next check.
        quorin::loadSettings();
        EXPECT_FALSE(c.stored()) << "saved";
        (screen.get()->*c.toggle)();
        EXPECT_EQ(imageOf((screen.get()->*c.button).get()), c.on);
        quorin::loadSettings();
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(Messages, TheManualLinkOpensTheManualOverTheSettingsScreen) {
    showStill();
    screen->helpText(QuorinHelp::grid);
    // The flag is cleared so that the last check shows the link setting it again; leaving for the
    // manual starts the volume countdown anew.
    screen->isFirstOpen = false;
    screen->readUserManualButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    // The stack is camera, settings, manual, so going back from the manual leads to the settings.
    // The size is asserted before the entries are read.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->viewControllers()[0], screen);
    EXPECT_EQ(nav->viewControllers()[1]->className(), "SettingsView");
    EXPECT_EQ(nav->viewControllers()[2]->className(), "UserManualView");
    EXPECT_TRUE(screen->isFirstOpen);
}

TEST_F(Messages, AnyOtherTagOfTheLinkTurnsHelpOffAndClosesTheCard) {
    showStill();
    screen->helpText(QuorinHelp::grid);
    // The button belongs to no view, which shows that the handler goes by the sender's tag alone.
    ui::Button helpOff;
    helpOff.setTag(1);
    screen->handleUserManualButton(&helpOff);
    EXPECT_FALSE(S::defaultSettings.isHelpOn);
    EXPECT_EQ(screen->helperInfoView->alpha(), 0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace

namespace {

// Pixels in [x0, x1) x [y0, y1) of a picture at one pixel a point that pass `test`.
template <class Test>
int countPixels(const imageio::Image& picture, int x0, int y0, int x1, int y1, Test test) {
    // The right and bottom edges are clipped to the picture, so a region may reach beyond it
    // there; x0 and y0 must not be negative.
    int n = 0;
    for (int y = y0; y < std::min(y1, picture.pixelHeight()); ++y)
        for (int x = x0; x < std::min(x1, picture.pixelWidth()); ++x) n += test(picture.colorAt(x, y));
    return n;
}

// The cards as drawn over the preview: the helper card spans 20 ... 410
// across and 130 ... 350 down on the 430 x 932 screen.
TEST_F(Messages, TheCardsAreDrawnInTheirColoursOverThePreview) {
    showStill();
    // The limits leave room for blended edges but keep the colours apart: white has too much green
    // to count as red.
    auto red = [](ui::Color c) { return c.red > 0.9 && c.green < 0.4 && c.blue < 0.35; };
    auto white = [](ui::Color c) { return c.red > 0.97 && c.green > 0.97 && c.blue > 0.97; };
    auto dark = [](ui::Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; };

    screen->showErrorMessage("The photo could not be saved.");
    clock.advance(1);
    // At a scale of 1 a point is one pixel, so the regions can be given in the screen's own
    // coordinates.
    auto error = ui::render(*window, 1);
    // The region has 370 x 200 = 74000 pixels, so more than half of it must be red; the text and
    // the icon take some of the rest.
    EXPECT_GT(countPixels(error, 30, 140, 400, 340, red), 40000) << "the red card";
    EXPECT_GT(countPixels(error, 30, 140, 400, 200, white), 80) << "its white text";

    screen->helpText(QuorinHelp::grid);
    clock.advance(1);
    auto help = ui::render(*window, 1);
    EXPECT_GT(countPixels(help, 30, 140, 400, 340, white), 40000) << "the white card";
    EXPECT_GT(countPixels(help, 30, 140, 400, 300, dark), 300) << "its dark text";
    // No red may be left, which shows that the help card recoloured the same card and did not
    // blend with the error.
    EXPECT_EQ(countPixels(help, 30, 140, 400, 340, red), 0);
}

// The pinch's refusal for a RAW format shows whole on the info line: the
// line wraps and grows where the sentence is wider than the screen (the
// phone, a long language, right to left), and keeps its one-line height
// where it fits (the large screen).
TEST_F(Messages, ThePinchsRawRefusalShowsWholeOnTheInfoLine) {
    struct Case {
        const char* device;
        const char* language;
        bool drawnOnTwoLines;
    };
    const Case cases[] = {{"pro", "en", true}, {"pro", "de", true}, {"pro", "ar", false}, {"pad", "en", false},
                          {"pad", "de", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.language);
        // Device, language and format are all set before the screen is shown, so the line is laid
        // out for them from the start.
        foundation::setDeviceProfile(c.device);
        quorin::LocalizationTool().loadLanguageTable(c.language);
        S::defaultSettings.selectedFileFormatId = 3;
        S::defaultSettings.isHelpOn = false;
        showStill();
        const auto centre = ui::TouchDriver::centreInWindow(*screen->previewContainer);
        // The refusal is brought up by a real pinch on the preview, so the path from the gesture
        // to the info line is tested too.
        ui::TouchDriver(*window).pinch(centre, 100, 200, 8);
        clock.advance(1.0);
        const ui::Label& label = *screen->infoLabel;
        const std::string sentence = quorin::localizedText("bayerRawZoomError");
        // Measuring makes sense only if the refusal is the text shown, so another text ends the
        // test.
        ASSERT_EQ(label.text(), sentence);
        ASSERT_EQ(screen->infoView->alpha(), 1);

        // What the sentence needs at the label's width, wrapped.
        ui::Label probe;
        probe.setFont(label.font());
        // Zero lines means no limit, so the probe gives the height of the whole sentence whatever
        // limit the real label has.
        probe.setNumberOfLines(0);
        probe.setText(sentence);
        const double width = label.bounds().width();
        const ui::Size needed = probe.sizeThatFits({width, 0});
        EXPECT_LE(label.sizeThatFits({width, 0}).width, width) << "drawn within the line";
        EXPECT_GE(label.sizeThatFits({width, 0}).height, needed.height) << "every line of it";
        EXPECT_GE(label.bounds().height(), needed.height);
        EXPECT_LE(label.frame().maxY(), screen->infoView->bounds().height()) << "inside the line's box";
        // With no width given the sentence is not wrapped, which yields the height of a single
        // line for comparison.
        const double oneLine = probe.sizeThatFits({0, 0}).height;
        // Two yes-or-no answers are compared: the box is taller than 44 exactly when the sentence
        // needs more than one line. A box that grew without need fails as well.
        EXPECT_EQ(screen->infoView->bounds().height() > 44, needed.height > oneLine) << "grown only for more lines";

        // Drawn: the white text spans two lines' height in the box when it
        // wraps (the dimmed preview behind it has no white).
        const auto picture = screenshot(std::string("info_line_raw_refusal_") + c.device + "_" + c.language);
        // The box is converted to window coordinates, because the picture shows the whole window.
        const ui::Rect box = screen->infoView->convertRect(screen->infoView->bounds(), nullptr);
        auto white = [](ui::Color p) { return p.red > 0.9 && p.green > 0.9 && p.blue > 0.9; };
        int top = -1, bottom = -1;
        // The box is scanned one pixel row at a time. The first row with white becomes the top and
        // the latest one the bottom, so gaps between lines do not matter.
        for (int y = int(box.minY()); y < int(box.maxY()); ++y)
            if (countPixels(picture, int(box.minX()), y, int(box.maxX()), y + 1, white) > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0) << "text in the box";
        // Both end rows count, hence the added 1: white from row 100 to row 117 is 18 pixels high
        // and still passes as one line.
        EXPECT_EQ(bottom - top + 1 > 18, c.drawnOnTwoLines) << "the text's height in pixels: " << bottom - top + 1;

        // The next row may use another device, so this screen is released and its waiting work run
        // out first.
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
    }
    quorin::LocalizationTool().loadLanguageTable("en");
}

}  // namespace
