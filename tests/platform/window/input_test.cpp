// The pointer and keys standing in for fingers and buttons, and scripts
// played against a window on the manual clock.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/renderer.h"
#include "platform/window/pointer_input.h"
#include "platform/window/script_player.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// A view that writes down the touches it receives.
class TouchLog : public ui::View {
public:
    using ui::View::View;
    // The phase is the callback that ran, and the place is copied, so later movement of the same
    // touch leaves earlier entries as they were.
    struct Entry {
        ui::TouchPhase phase;
        ui::Point at;
    };
    std::vector<Entry> entries;
    // Like the three callbacks below, this adds one entry a call, for the first touch in the set,
    // however many fingers there are.
    void touchesBegan(const ui::Touches& t, const ui::Event&) override { entries.push_back({ui::TouchPhase::began, t[0]->locationInWindow}); }
    void touchesMoved(const ui::Touches& t, const ui::Event&) override { entries.push_back({ui::TouchPhase::moved, t[0]->locationInWindow}); }
    void touchesEnded(const ui::Touches& t, const ui::Event&) override { entries.push_back({ui::TouchPhase::ended, t[0]->locationInWindow}); }
    void touchesCancelled(const ui::Touches& t, const ui::Event&) override { entries.push_back({ui::TouchPhase::cancelled, t[0]->locationInWindow}); }
};

// Sets a touch log over the window with a button on top of it. A press on the button counts in
// `taps` and leaves no entry in the log; a press elsewhere is written down by the log. The clock
// and the window come from the base fixture.
class InputTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        // The base goes first, because the views below are added to the window it provides.
        uitest::WindowTest::SetUp();
        log = ui::make<TouchLog>(ui::Rect{0, 0, 400, 800});
        window->addSubview(log);
        // Spans 100 to 200 across and 100 to 150 down, so its centre is (150, 125), the point the
        // tests press. It is added after the log and therefore lies over it.
        button = ui::make<ui::Button>(ui::Rect{100, 100, 100, 50});
        button->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { ++taps; });
        window->addSubview(button);
    }
    void TearDown() override {
        // The input is dropped while the base fixture is still up, since it looks for its window
        // through the application.
        input.reset();
        uitest::WindowTest::TearDown();
    }
    std::unique_ptr<window::PointerInput> makeInput() {
        // The key window is looked up on each call of the function, not stored, so the input holds
        // no pointer to a window that may have gone. The `window::` in front names the namespace
        // even though the fixture has a member of the same name.
        return std::make_unique<window::PointerInput>([] { return ui::Application::shared().keyWindow(); });
    }

    std::shared_ptr<TouchLog> log;
    std::shared_ptr<ui::Button> button;
    std::unique_ptr<window::PointerInput> input;
    int taps = 0;
};

TEST_F(InputTest, LeftButtonIsAFinger) {
    input = makeInput();
    input->press({150, 125});
    input->release({150, 125});
    EXPECT_EQ(taps, 1);
    input->press({10, 10});
    input->move({20, 30});
    input->release({40, 50});
    // Three calls give four entries: the release at (40, 50) is away from the last place, so the
    // finger is first moved there and then lifted. The press on the button before them added none.
    ASSERT_EQ(log->entries.size(), 4u);
    EXPECT_EQ(log->entries[0].phase, ui::TouchPhase::began);
    EXPECT_EQ(log->entries[1].at, (ui::Point{20, 30}));
    EXPECT_EQ(log->entries[3].phase, ui::TouchPhase::ended);
    EXPECT_EQ(log->entries[3].at, (ui::Point{40, 50}));
    // A release without a press, or a move without a button, touches nothing.
    input->release({5, 5});
    input->move({6, 6});
    EXPECT_EQ(log->entries.size(), 4u);
}

TEST_F(InputTest, WheelDragsAFingerUntilItRests) {
    input = makeInput();
    // The last argument is the time of the notch, from which the rest is counted.
    input->wheel({200, 400}, 0, 1, clock.now());  // away from the user: content moves down
    clock.advance(0.05);
    input->wheel({200, 400}, 1, 0, clock.now());  // to the right: content moves left
    EXPECT_TRUE(input->isWheelTouching());
    // The time is passed in and the clock itself stays put, so both ticks are measured from the
    // second notch: half the rest keeps the finger down, the full rest lifts it.
    input->tick(clock.now() + window::PointerInput::wheelRest / 2);
    EXPECT_TRUE(input->isWheelTouching());
    input->tick(clock.now() + window::PointerInput::wheelRest);
    EXPECT_FALSE(input->isWheelTouching());
    const double notch = window::PointerInput::pointsPerNotch;
    ASSERT_EQ(log->entries.size(), 4u);
    EXPECT_EQ(log->entries[0].at, (ui::Point{200, 400}));
    EXPECT_EQ(log->entries[1].at, (ui::Point{200, 400 + notch}));
    // The notches add up on one finger: it keeps the distance down from the first notch while the
    // second moves it left.
    EXPECT_EQ(log->entries[2].at, (ui::Point{200 - notch, 400 + notch}));
    EXPECT_EQ(log->entries[3].phase, ui::TouchPhase::ended);
}

TEST_F(InputTest, KeysPressTheVolumeButtons) {
    input = makeInput();
    auto& buttons = ui::HardwareButtons::shared();
    // One step below the top, as a key moves the volume by a sixteenth. Sixteenths are exact in a
    // float, so the volumes heard can be compared with plain equality.
    buttons.setOutputVolume(15.0f / 16);
    std::vector<std::pair<ui::HardwareButton, float>> heard;
    auto token = dispatch::NotificationCenter::defaultCenter().addObserver(
        ui::HardwareButtons::pressedNotification, nullptr, nullptr, [&](const dispatch::Notification& n) {
            heard.push_back({std::any_cast<ui::HardwareButton>(n.userInfo.at("button")),
                             std::any_cast<float>(n.userInfo.at("outputVolume"))});
        });
    input->key(ui::HardwareButton::volumeUp);
    input->key(ui::HardwareButton::volumeUp);  // at the top already: still a press
    input->key(ui::HardwareButton::volumeDown);
    ASSERT_EQ(heard.size(), 3u);
    // The volume sent is the one after the press: 15/16 goes up to 1, stays at 1 for the second
    // press, then comes back down to 15/16.
    EXPECT_EQ(heard[0], std::make_pair(ui::HardwareButton::volumeUp, 1.0f));
    EXPECT_EQ(heard[1], std::make_pair(ui::HardwareButton::volumeUp, 1.0f));
    EXPECT_EQ(heard[2], std::make_pair(ui::HardwareButton::volumeDown, 15.0f / 16));
    // The buttons are shared by the whole process, so the volume is not left where this test moved
    // it.
    buttons.setOutputVolume(0.5f);
}

TEST_F(InputTest, ScriptTapsWaitsAndTakesScreenshots) {
    // The button turns green a second after a tap.
    button->setBackgroundColor(ui::Color::redColor());
    // This is added beside the action that counts taps. The delayed block keeps a reference to the
    // button, which is sound because the fixture holds the button until the test is over.
    button->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control& b) {
        dispatch::Queue::main().asyncAfter(1, [&b] { b.setBackgroundColor(ui::Color::greenColor()); });
    });
    testsupport::TempFolder folder;
    // The drag starts at (10, 10), outside the button, so its touches end up in the log and can be
    // counted there.
    auto steps = window::parseScript("tap 150 125\nscreenshot early\nwait 1\nscreenshot late\ndrag 10 10 10 110 0.5\n");
    ASSERT_TRUE(steps);
    foundation::ConsoleCapture console;
    // At scale 1 a pixel is a point, so the colours below are read at the button's own centre.
    auto written = window::ScriptPlayer(clock, folder.path(), 1).play(*steps);
    ASSERT_TRUE(written) << written.error();
    ASSERT_EQ(written->size(), 2u);
    EXPECT_TRUE(console.contains("Screenshot: " + (folder.path() / "early.png").string()));
    auto early = imageio::decodeImage(*foundation::readFile((*written)[0]));
    auto late = imageio::decodeImage(*foundation::readFile((*written)[1]));
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->pixelWidth(), 400);
    EXPECT_EQ(early->colorAt(150, 125), ui::Color::redColor());
    // The change is due exactly when the wait ends, so work due at that moment has to run before
    // the picture is taken.
    EXPECT_EQ(late->colorAt(150, 125), ui::Color::greenColor());
    // The drag took half a second of clock time, in steady moves.
    ASSERT_GE(log->entries.size(), 3u);
    EXPECT_EQ(log->entries.back().at, (ui::Point{10, 110}));
    // Thirty entries in half a second stand for roughly sixty moves a second; a drag that jumped
    // to its end would leave only a few.
    EXPECT_GE(log->entries.size(), 30u);
}

// On a window's stage the script's time moves a frame at a time, each frame
// shown with the clock where it stands; a screenshot keeps what the stage
// shows, and a stage that closes stops the script.
TEST_F(InputTest, ScriptOnAStageShowsEachFrameAndKeepsWhatItShowed) {
    button->setBackgroundColor(ui::Color::redColor());
    button->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control& b) {
        dispatch::Queue::main().asyncAfter(0.5, [&b] { b.setBackgroundColor(ui::Color::greenColor()); });
    });
    std::vector<double> shownAt;
    std::vector<ui::Color> shownColours;
    window::ScriptStage stage;
    // A coarse frame keeps the times easy to follow: a wait of 0.6 s splits into 0.25, 0.25 and a
    // last 0.1.
    stage.frameInterval = 0.25;
    stage.showFrame = [&] {
        shownAt.push_back(clock.now());
        // At half a pixel a point the button's centre (150, 125) is found at (75, 62).
        shownColours.push_back(ui::render(*window, 0.5).colorAt(75, 62));
        return true;
    };
    // Differs from the player's own scale of 1 on purpose: a picture 200 pixels wide can only have
    // come from the stage, as the player's own would be 400.
    stage.shownPicture = [&] { return ui::render(*window, 0.5); };
    testsupport::TempFolder folder;
    double start = clock.now();
    auto written = window::ScriptPlayer(clock, folder.path(), 1, stage)
                       .play(*window::parseScript("tap 150 125\nwait 0.6\nscreenshot late\n"));
    ASSERT_TRUE(written) << written.error();
    // After the tap; three frames of the wait (the last one short); after
    // the wait and after the screenshot.
    std::vector<double> expected = {0, 0.25, 0.5, 0.6, 0.6, 0.6};
    ASSERT_EQ(shownAt.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shownAt[i] - start, expected[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(clock.now() - start, 0.6);
    // Frame 1 stands at 0.25 s and frame 2 at 0.5 s, just when the change is due, so due work runs
    // before the frame is shown.
    EXPECT_EQ(shownColours[1], ui::Color::redColor());
    EXPECT_EQ(shownColours[2], ui::Color::greenColor()) << "the frame at half a second shows the change";
    auto late = imageio::decodeImage(*foundation::readFile(written->at(0)));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->pixelWidth(), 200) << "the stage's picture, at its scale";

    int frames = 0;
    stage.showFrame = [&] { return ++frames < 3; };
    auto closed = window::ScriptPlayer(clock, folder.path(), 1, stage).play(*window::parseScript("tap 1 1\nwait 5\nwait 1"));
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), "line 2: the window was closed");
    EXPECT_EQ(frames, 3);
}

// A tap by name lands on the centre of the named control that a finger can
// reach: not one hidden, nor one covered by another view, and of two the
// one nearest the top left.
TEST_F(InputTest, ScriptTapsAControlByItsName) {
    auto covered = ui::make<ui::Button>(ui::Rect{100, 300, 100, 50});
    int coveredTaps = 0, lowerTaps = 0;
    covered->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++coveredTaps; });
    window->addSubview(covered);
    // Added after the covered button and larger than it on each side, so no point of that button
    // is left to touch.
    window->addSubview(ui::make<ui::View>(ui::Rect{90, 290, 200, 100}));  // over it
    auto lower = ui::make<ui::Button>(ui::Rect{20, 500, 60, 40});
    lower->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++lowerTaps; });
    window->addSubview(lower);
    // All three share one name, so the choice between them rests on whether they can be reached
    // and where they stand.
    for (auto* named : {button.get(), covered.get(), lower.get()}) ui::setAccessibilityIdentifier(*named, "okButton");
    EXPECT_EQ(ui::accessibilityIdentifier(*lower), "okButton");

    foundation::ConsoleCapture console;
    // No folder is needed, because the script takes no screenshot.
    auto played = window::ScriptPlayer(clock, {}, 1).play(*window::parseScript("tap okButton"));
    ASSERT_TRUE(played) << played.error();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(coveredTaps + lowerTaps, 0);
    EXPECT_TRUE(console.contains("Tap okButton: 100 100 100 50")) << "the control's frame, for the screenshot's checks";

    button->setAlpha(0);  // faded out: the next one down
    ASSERT_TRUE(window::ScriptPlayer(clock, {}, 1).play(*window::parseScript("tap okButton")));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(coveredTaps, 0);
    // The covered button is higher up but still cannot be reached, so the tap goes past it to the
    // one at y 500.
    EXPECT_EQ(lowerTaps, 1);

}

// `waitfor` moves the clock in tenths of a second until the named control can
// be tapped (here shown 2.45 s on), then the script goes on; a control that
// never comes stops the script once the limit has passed.
TEST_F(InputTest, ScriptWaitsForAControlToComeThenTapsIt) {
    ui::setAccessibilityIdentifier(*button, "okButton");
    button->setHidden(true);
    // Placed between two tenths on purpose: the look at 2.4 s still finds nothing and the one at
    // 2.5 s finds the button.
    dispatch::Queue::main().asyncAfter(2.45, [this] { button->setHidden(false); });
    double start = clock.now();
    foundation::ConsoleCapture console;
    auto played = window::ScriptPlayer(clock, {}, 1).play(*window::parseScript("waitfor okButton 10\ntap okButton"));
    ASSERT_TRUE(played) << played.error();
    EXPECT_EQ(taps, 1);
    EXPECT_NEAR(clock.now() - start, 2.5, 1e-6) << "the first tenth at which it showed";
    EXPECT_TRUE(console.contains("Waited 2.5 s for okButton"));

    // Already there: no time passes.
    start = clock.now();
    ASSERT_TRUE(window::ScriptPlayer(clock, {}, 1).play(*window::parseScript("waitfor okButton")));
    // Exact equality, because the control is looked for before the clock is first moved.
    EXPECT_EQ(clock.now(), start);

    button->setHidden(true);
    start = clock.now();
    auto late = window::ScriptPlayer(clock, {}, 1).play(*window::parseScript("wait 1\nwaitfor okButton 3\ntap okButton"));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "line 2: no control named okButton could be tapped within 3.0 s");
    // One second of wait and the full three of the limit; the tolerance allows for the rounding of
    // many added tenths.
    EXPECT_NEAR(clock.now() - start, 4, 1e-6);
    EXPECT_EQ(taps, 1);
}

// A pinch recogniser on the whole window: the scales it reported, where its
// fingers were centred, and whether it ended.
struct PinchLog {
    std::vector<double> scales;
    std::optional<ui::Point> at;
    bool ended = false;
    std::shared_ptr<ui::PinchGestureRecognizer> recogniser = std::make_shared<ui::PinchGestureRecognizer>();
    // The action keeps a pointer to this object, so a PinchLog must stay where it was made,
    // neither copied nor moved, for as long as the view can receive touches.
    explicit PinchLog(ui::View& view) {
        recogniser->addAction([this](ui::GestureRecognizer& r) {
            if (r.state() == ui::GestureState::began || r.state() == ui::GestureState::changed) {
                scales.push_back(recogniser->scale());
                at = r.location(nullptr);
            }
            // Once set this stays true, so it speaks only for the first pinch unless a test clears
            // it.
            if (r.state() == ui::GestureState::ended) ended = true;
        });
        view.addGestureRecognizer(recogniser);
    }
};

TEST_F(InputTest, TheWheelWithTheModifierPinchesAboutThePointerUntilItRests) {
    PinchLog pinch(*log);
    input = makeInput();
    input->pinchWheel({200, 400}, 1, clock.now());
    input->pinchWheel({200, 400}, 1, clock.now());
    EXPECT_TRUE(input->isPinching());
    input->tick(clock.now() + window::PointerInput::wheelRest);
    EXPECT_FALSE(input->isPinching());
    ASSERT_FALSE(pinch.scales.empty());
    EXPECT_NEAR(pinch.scales.back(), 1.21, 1e-9) << "two notches spread the fingers 1.1 times each";
    EXPECT_TRUE(pinch.ended);
    EXPECT_EQ(pinch.at, (ui::Point{200, 400}));
    // Turned towards the user the fingers close.
    pinch.scales.clear();
    // A new pinch after the rest starts again from 1, not from 1.21: three notches in one call
    // give 1.1 to the power of -3, about 0.75.
    input->pinchWheel({200, 600}, -3, clock.now());
    input->tick(clock.now() + window::PointerInput::wheelRest);
    ASSERT_FALSE(pinch.scales.empty());
    EXPECT_NEAR(pinch.scales.back(), std::pow(1.1, -3), 1e-9);
}

TEST_F(InputTest, ScriptPinchesTiltsAndTurnsTheSensorsAndHeatsThePhone) {
    PinchLog pinch(*log);
    testsupport::TempFolder folder;
    auto steps = window::parseScript("pinch 200 300 2.5\ntilt -1 0.25 -0.5\nturn 15\nturn 30\nthermal critical\n");
    ASSERT_TRUE(steps) << steps.error();
    auto played = window::ScriptPlayer(clock, folder.path(), 1).play(*steps);
    ASSERT_TRUE(played) << played.error();
    ASSERT_FALSE(pinch.scales.empty());
    EXPECT_NEAR(pinch.scales.back(), 2.5, 1e-9);
    EXPECT_TRUE(pinch.ended);
    EXPECT_EQ(pinch.at, (ui::Point{200, 300}));
    const auto gravity = motion::SimulatedMotion::shared().acceleration();
    EXPECT_EQ(gravity.x, -1);
    EXPECT_EQ(gravity.y, 0.25);
    EXPECT_EQ(gravity.z, -0.5);
    // Gravity lies mostly along x (-1 against 0.25 and -0.5), and that side decides how the phone
    // is held.
    EXPECT_EQ(motion::SimulatedMotion::shared().orientation(), motion::DeviceOrientation::landscapeLeft);
    EXPECT_EQ(motion::SimulatedMotion::shared().heading(), 30) << "a turn sets the heading, it does not add to it";
    EXPECT_EQ(ui::ProcessInfo::shared().thermalState(), foundation::ThermalState::critical);
    // The sensors and the thermal state are shared by the process, so both are put back for the
    // tests that follow.
    motion::SimulatedMotion::shared().reset();
    ui::ProcessInfo::shared().setThermalState(foundation::ThermalState::nominal);
}

TEST_F(InputTest, TheTurnKeysTurnThePhoneAQuarterAtATime) {
    using O = motion::DeviceOrientation;
    input = makeInput();
    struct Case {
        bool left;
        O held;
    };
    // The order matters, as each turn starts from where the last one left the phone: four to the
    // left go full circle back to portrait, then two to the right go the other way round.
    for (Case c : {Case{true, O::landscapeLeft}, Case{true, O::portraitUpsideDown}, Case{true, O::landscapeRight},
                   Case{true, O::portrait}, Case{false, O::landscapeRight}, Case{false, O::portraitUpsideDown}}) {
        input->turn(c.left);
        EXPECT_EQ(motion::SimulatedMotion::shared().orientation(), c.held);
        // The two orientations are separate enum types, so they are compared by number; the device
        // must follow the sensors at each turn.
        EXPECT_EQ(int(ui::Device::current().orientation()), int(c.held));
    }
    motion::SimulatedMotion::shared().reset();
    ui::Device::current().reset();
}

TEST_F(InputTest, ScriptStopsWhereAStepCannotBeDone) {
    testsupport::TempFolder folder;
    // A plain file stands where the player expects its folder, so the picture cannot be written.
    auto blocked = folder.path() / "file";
    ASSERT_TRUE(foundation::writeFileAtomically(blocked, foundation::dataFromString("x")));
    auto written = window::ScriptPlayer(clock, blocked, 1).play(*window::parseScript("wait 1\nscreenshot shot"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "line 2: cannot write " + (blocked / "shot.png").string());

    // A named control that is not on the screen, or hidden.
    ui::setAccessibilityIdentifier(*button, "okButton");
    button->setHidden(true);
    auto hidden = window::ScriptPlayer(clock, folder.path(), 1).play(*window::parseScript("wait 1\ntap okButton"));
    ASSERT_FALSE(hidden);
    // Unlike waitfor, a tap does not wait for its control: it fails at once and names its own
    // line.
    EXPECT_EQ(hidden.error(), "line 2: no control named okButton can be tapped");

    // Comes last, because the steps before it need the window.
    window.reset();  // no key window left
    auto none = window::ScriptPlayer(clock, folder.path(), 1).play(*window::parseScript("tap 1 1"));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "line 1: no window to tap");
}

}  // namespace
