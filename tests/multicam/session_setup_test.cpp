// Setting the multi-camera session up on simulated phones: what is wired,
// which camera fills the front slot, what each failure prints and leaves,
// the 30 frames-per-second format and the windows' rectangles.
#include "multicam/frame_rate_format.h"
#include "platform/capture/device_discovery.h"
#include "tests/multicam/multicam_fixture.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using Result = quorin::QuorinMultiCameraFeedManager::SessionSetupResult;
using multicamtest::MultiCamTest;

// Refusals of every session made while it lives.
struct SessionRefusals {
    // The refusals are set through a static call on Session, so they reach the session that a
    // manager builds for itself. An object of this type therefore has to exist before make() is
    // called.
    SessionRefusals(std::function<bool(const capture::DeviceInput&)> input,
                    std::function<bool(const capture::Output&)> output,
                    std::function<bool(const capture::Connection&)> connection) {
        capture::Session::setRefusalsForNewSessionsForTesting(std::move(input), std::move(output),
                                                              std::move(connection));
    }
    // Three empty functions take the refusals away again, so a later case starts with none even
    // when a test leaves its scope early.
    ~SessionRefusals() { capture::Session::setRefusalsForNewSessionsForTesting({}, {}, {}); }
};

// Covers the full set-up with the front switch left as the fixture has it. The count of 8
// connections is three cameras times two (an output and a window each), which makes 6, plus one
// for each of the two sound outputs.
TEST_F(MultiCamTest, OnAPhoneWithThreeCamerasEveryCameraIsWiredAndTheSessionStarts) {
    auto& m = make();
    EXPECT_EQ(m.setupResult(), Result::success);
    // An ASSERT, because the lines below dereference these inputs and a null one would crash the
    // test instead of failing it.
    ASSERT_TRUE(m.backCameraDeviceInput() && m.backUltraCameraDeviceInput() && m.frontCameraDeviceInput() &&
                m.microphoneDeviceInput());
    EXPECT_EQ(m.frontCameraDeviceInput()->device()->position(), DevicePosition::front);
    EXPECT_EQ(m.backUltraCameraDeviceInput()->device()->deviceType(), DeviceType::builtInUltraWideCamera);
    // Three cameras to their outputs and windows, two capsules to theirs.
    EXPECT_EQ(m.session().connections().size(), 8u);
    EXPECT_TRUE(m.session().isRunning());
    EXPECT_TRUE(m.isSessionRunning());
    // The session is running by now, so the printed false is the state from before the start. The
    // line marks that a start was tried, which is why the phones that fail below must show it 0
    // times.
    EXPECT_TRUE(console.contains("self.session.isRunning false"));
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());

    // Portrait frames, the front camera mirrored in its movie and its window.
    auto frontData = m.frontCameraVideoDataOutput().connection(capture::MediaType::video);
    ASSERT_TRUE(frontData);
    EXPECT_EQ(frontData->videoOrientation(), capture::VideoOrientation::portrait);
    EXPECT_TRUE(frontData->isVideoMirrored());
    // A window has a connection of its own, apart from the one to the data output, so mirroring is
    // checked on both. Setting just one would make the movie and its preview disagree.
    EXPECT_TRUE(windows.front->previewLayer().connection()->isVideoMirrored());
    EXPECT_FALSE(windows.back->previewLayer().connection()->isVideoMirrored());
    EXPECT_EQ(windows.back->previewLayer().videoGravity(), capture::VideoGravity::resizeAspectFill);

    // The back cameras run at 30 frames per second; every camera stays locked for its first recording.
    for (const auto& input : {m.backCameraDeviceInput(), m.backUltraCameraDeviceInput()})
        EXPECT_EQ(input->device()->activeVideoMinFrameDuration(), pix::MediaTime::make(1, 30));
    for (const auto& input : {m.backCameraDeviceInput(), m.backUltraCameraDeviceInput(), m.frontCameraDeviceInput()})
        EXPECT_TRUE(input->device()->isLockedForConfiguration());

    // At 30 frames per second, 0.2 seconds is about six frames from a back camera, enough to ask
    // for more than none without depending on an exact count.
    run(0.2);
    for (const auto& view : {windows.back, windows.front, windows.ultra}) EXPECT_GT(view->previewLayer().framesShown(), 0u);
}

TEST_F(MultiCamTest, WithTheFrontSwitchOffTheTelephotoFillsTheFrontSlotUnmirrored) {
    // Set before make(), because the camera for the front slot is chosen while the session is set
    // up.
    quorin::MainSettings::defaultSettings.isMultiIsFront = false;
    auto& m = make();
    ASSERT_EQ(m.setupResult(), Result::success);
    ASSERT_TRUE(m.frontCameraDeviceInput());
    // The slot keeps its "front" name and its accessors whichever camera fills it. Mirroring has
    // to follow the camera, so code that reads the slot cannot take it for a front-facing picture.
    EXPECT_EQ(m.frontCameraDeviceInput()->device()->deviceType(), DeviceType::builtInTelephotoCamera);
    EXPECT_FALSE(m.frontCameraVideoDataOutput().connection(capture::MediaType::video)->isVideoMirrored());
    EXPECT_FALSE(windows.front->previewLayer().connection()->isVideoMirrored());
}

// Phones the set-up cannot serve: its result, its message and how far it got.
struct PhoneCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    std::function<void()> phone;  // after the "pro" profile is in force
    bool isMultiIsFront;
    Result result;
    // Compared with the start of a printed line, so a message that goes on with an error's
    // description is given here up to its colon and space.
    const char* message;
    // Listed in the order the set-up makes them. It stops at the first failure, so in each case a
    // false is followed by nothing but false.
    bool back, ultra, front, microphone;  // inputs made
};

// A line that begins with `text` (messages followed by an error's description).
bool printed(const foundation::ConsoleCapture& console, const std::string& text) {
    // With a start position of 0, rfind can match only at the beginning of the line, which makes
    // this a plain prefix test. An empty text would match any line.
    for (const auto& line : console.lines())
        if (line.rfind(text, 0) == 0) return true;
    return false;
}

// Edits a copy of the profile in force, so a case changes one feature and keeps the rest of the
// phone. The capture devices are reset last, once the new profile is installed, so that they are
// made from it.
void profileWith(const std::function<void(foundation::DeviceProfile&)>& change) {
    auto profile = foundation::deviceProfile();
    change(profile);
    foundation::setDeviceProfile(profile);
    capture::resetDevices();
}

// Joins the multi-camera fixture with a case, so each phone runs as a test of its own on a freshly
// built fixture.
class UnservedPhones : public MultiCamTest, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(UnservedPhones, StopWithTheirResultAndMessageAndStartNothing) {
    const auto& c = GetParam();
    // The phone and the switch have to be in place before make(), since the whole set-up happens
    // inside that call.
    c.phone();
    quorin::MainSettings::defaultSettings.isMultiIsFront = c.isMultiIsFront;
    auto& m = make();
    EXPECT_EQ(m.setupResult(), c.result);
    EXPECT_TRUE(printed(console, c.message)) << c.message;
    EXPECT_EQ(m.backCameraDeviceInput() != nullptr, c.back);
    EXPECT_EQ(m.backUltraCameraDeviceInput() != nullptr, c.ultra);
    EXPECT_EQ(m.frontCameraDeviceInput() != nullptr, c.front);
    EXPECT_EQ(m.microphoneDeviceInput() != nullptr, c.microphone);
    EXPECT_FALSE(m.session().isRunning());
    EXPECT_EQ(console.count("self.session.isRunning false"), 0u);

    // The camera screen's start only names the result; a stop does not
    // forget it, so the next start runs nothing half-configured.
    const char* name = c.result == Result::multiCamNotSupported ? "multiCamNotSupported" : "configurationFailed";
    // The result's name is looked for after settle(), which gives the work begun by the start time
    // to finish.
    m.startMultiCamSession();
    settle();
    EXPECT_EQ(console.count(name), 1u);
    // The second start follows the stop directly. The count rising from 1 to 2 shows that the new
    // start read the same stored result again and did not try a fresh set-up.
    m.stopMultiCamSession();
    m.startMultiCamSession();
    settle();
    EXPECT_EQ(m.setupResult(), c.result);
    EXPECT_EQ(console.count(name), 2u);
    EXPECT_FALSE(m.session().isRunning());
}

// The noTelephoto case needs the front switch off. With it on, the front-facing camera fills the
// slot and the missing telephoto would go unnoticed. The closing lambda turns each case's name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Phones, UnservedPhones,
    ::testing::Values(
        PhoneCase{"single", [] { foundation::setDeviceProfile("single"), capture::resetDevices(); }, true,
                  Result::multiCamNotSupported, "MultiCam not supported on this device", false, false, false, false},
        PhoneCase{"noUltraWide", [] { profileWith([](auto& p) { p.hasUltraWideCamera = false; }); }, true,
                  Result::configurationFailed, "Could not find the back camera", true, false, false, false},
        PhoneCase{"noTelephoto", [] { profileWith([](auto& p) { p.hasTelephotoCamera = false; }); }, false,
                  Result::configurationFailed, "Could not find the front camera", true, true, false, false},
        PhoneCase{"noMicrophoneAccess",
                  [] {
                      // Sound access matters first at the microphone, after the three cameras, so
                      // their inputs exist and just the last flag is false.
                      capture::setAuthorizationStatus(capture::MediaType::audio, capture::AuthorizationStatus::denied);
                  },
                  true, Result::configurationFailed, "Could not create microphone input: ", true, true, true, false},
        PhoneCase{"noCameraAccess",
                  [] {
                      // The cameras are still found, but no input can be made from the first one.
                      // The message therefore speaks of creating an input, not of finding a
                      // camera, and all four flags are false.
                      capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
                  },
                  true, Result::configurationFailed, "Could not create back camera device input: ", false, false,
                  false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row makes the session refuse one kind of input, output or connection and expects the
// message of that very step, so a swapped or lost message shows up.
TEST_F(MultiCamTest, EachRefusalOfTheSessionPrintsItsMessageAndFailsTheSetUp) {
    // Takes the first port of a connection, so the connection must have at least one. The
    // predicates use it to tell the back camera or microphone from the front one.
    auto port = [](const capture::Connection& c) { return c.inputPorts().front(); };
    // Exactly one of the three functions is set in each row; an empty one refuses nothing. The two
    // output rows match by media type, so they fit more than one output, and the message expected
    // is the back one's.
    struct Case {
        std::function<bool(const capture::DeviceInput&)> input;
        std::function<bool(const capture::Output&)> output;
        // A camera has one connection to its output and one to its window. The video rows test
        // output() or videoPreviewLayer() to hit just one of the two.
        std::function<bool(const capture::Connection&)> connection;
        const char* message;
    } cases[] = {
        {[](const capture::DeviceInput& i) { return i.device()->deviceType() == DeviceType::builtInUltraWideCamera; },
         {}, {}, "Could not add Ultra back camera device input"},
        {[](const capture::DeviceInput& i) { return i.device()->position() == DevicePosition::front; }, {}, {},
         "Could not add front camera device input"},
        {[](const capture::DeviceInput& i) { return i.device()->hasMediaType(capture::MediaType::audio); }, {}, {},
         "Could not add microphone device input"},
        {{}, [](const capture::Output& o) { return o.acceptsMediaType(capture::MediaType::audio); }, {},
         "Could not add the back microphone audio data output"},
        {{}, [](const capture::Output& o) { return o.acceptsMediaType(capture::MediaType::video); }, {},
         "Could not add the back camera video data output"},
        {{}, {},
         [&](const capture::Connection& c) { return c.output() && port(c)->sourceDevicePosition == DevicePosition::back &&
                                                    c.mediaType() == capture::MediaType::video; },
         "Could not add a connection to the back camera video data output"},
        {{}, {},
         [&](const capture::Connection& c) { return c.videoPreviewLayer() && port(c)->sourceDevicePosition == DevicePosition::front; },
         "Could not add a connection to the front camera video preview layer"},
        {{}, {},
         [&](const capture::Connection& c) { return c.output() && c.mediaType() == capture::MediaType::video &&
                                                    port(c)->sourceDevicePosition == DevicePosition::front; },
         "Could not add a connection to the front camera video data output"},
        {{}, {},
         [&](const capture::Connection& c) { return c.mediaType() == capture::MediaType::audio &&
                                                    port(c)->sourceDevicePosition == DevicePosition::front; },
         "Could not add a connection to the front microphone audio data output"},
    };
    for (const auto& c : cases) {
        // Made before make() and destroyed at the end of the pass, so one row's refusals never
        // reach the next row's session.
        SessionRefusals refusals(c.input, c.output, c.connection);
        // Cleared for each row, or a message left by an earlier row could satisfy this one.
        console.clear();
        auto& m = make();
        EXPECT_EQ(m.setupResult(), Result::configurationFailed) << c.message;
        EXPECT_TRUE(console.contains(c.message)) << c.message;
        EXPECT_FALSE(m.session().isRunning()) << c.message;
        // Ends this row's manager before the next is made; m must not be used after this line.
        manager.reset();
    }
}

// Rectangles are given as fractions of the full window, so they do not depend on its size in
// points. A height of 211 in a window 844 high reads as 0.25.
TEST_F(MultiCamTest, TheWindowsAreKeptInTheFullWindowsUnitSquare) {
    auto& m = make();
    // Camera 3 small over camera 1.
    auto pip = m.normalizedPipFrame(), pip2 = m.normalizedPip2Frame();
    EXPECT_NEAR(pip.x(), 0.6, 1e-9);
    EXPECT_NEAR(pip.y(), 0.1, 1e-9);
    EXPECT_NEAR(pip.width(), 0.3, 1e-9);
    EXPECT_NEAR(pip2.x(), 0.1, 1e-9);
    EXPECT_NEAR(pip2.height(), 211.0 / 844, 1e-9);

    // A layout change moves the windows.
    windows.front->setFrame(ui::Rect(0, 0, 195, 422));
    // The new frame is 195 wide in a full window 390 wide, so the width becomes 195 / 390 = 0.5.
    m.updateNormalizedPipFrames();
    EXPECT_NEAR(m.normalizedPipFrame().width(), 0.5, 1e-9);

    // No position: case 30, the rectangles stay.
    const auto before = m.normalizedPipFrame();
    m.setPipDevicePosition(DevicePosition::unspecified);
    // A width of 20 would read as about 0.05, so a rectangle still equal to the earlier one proves
    // the update was turned down.
    windows.front->setFrame(ui::Rect(10, 10, 20, 20));
    m.updateNormalizedPipFrames();
    EXPECT_EQ(m.normalizedPipFrame(), before);
    // The list holds this one code and no other, so the earlier updates with a valid position
    // reported nothing.
    EXPECT_EQ(outcomes->codes(), std::vector<std::int64_t>{recordingtest::code(30)});
}

// The size sought is that of the active format, 1920x1080. For a rate of 30 the search passes
// index 0 (starts at 40), 1 (1280 wide) and 2 (ends at 24) and stops at 3, whose second range
// reaches 30.
TEST(FrameRateFormat, TheFirstFormatOfTheActiveSizeThatCoversTheRateWins) {
    foundation::ConsoleCapture console;
    // The height follows from the width at 16:9 in whole numbers: 1920 gives 1080 and 1280 gives
    // 720.
    auto format = [](int width, std::vector<capture::FrameRateRange> ranges) {
        auto f = std::make_shared<capture::DeviceFormat>();
        f->dimensions = {width, width * 9 / 16};
        f->videoSupportedFrameRateRanges = std::move(ranges);
        return capture::DeviceFormatRef(f);
    };
    capture::DeviceDescription description;
    description.uniqueID = "test-camera";
    description.formats = {format(1920, {{40, 60}}),         // active, too fast
                           format(1280, {{1, 30}}),          // another size
                           format(1920, {{1, 24}}),          // too slow
                           format(1920, {{1, 24}, {1, 30}}), // the first that covers 30
                           format(1920, {{1, 60}})};         // covers it too, later
    description.activeFormatIndex = 0;
    capture::CaptureDevice device(description);
    EXPECT_TRUE(quorin::selectFrameRateFormat(device, 30, true));
    EXPECT_EQ(device.activeFormat(), description.formats[3]);
    // The shortest and the longest frame duration are both 1/30 of a second, which pins the rate.
    // Setting one alone would let it drift within the format's range.
    EXPECT_EQ(device.activeVideoMinFrameDuration(), pix::MediaTime::make(1, 30));
    EXPECT_EQ(device.activeVideoMaxFrameDuration(), pix::MediaTime::make(1, 30));
    EXPECT_FALSE(device.isLockedForConfiguration());
    EXPECT_TRUE(console.contains("dimensions : 1920x1080"));

    // None covers 120: the message with the rate, the format stays.
    console.clear();
    // The widest range of the active size ends at 60, so 120 finds nothing and the format chosen
    // before must survive.
    EXPECT_FALSE(quorin::selectFrameRateFormat(device, 120, false));
    EXPECT_TRUE(console.contains("Can not find valid format for camera frame rate 120"));
    EXPECT_EQ(device.activeFormat(), description.formats[3]);
    EXPECT_EQ(console.count("dimensions : 1920x1080"), 0u);

    // Makes the next lock fail, so the call has to give up before it changes the device.
    device.failLocksForTesting(1);
    EXPECT_FALSE(quorin::selectFrameRateFormat(device, 30, true));
    EXPECT_EQ(console.lines().back().rfind("Error for camera lockForConfiguration: ", 0), 0u);
    // Over all three calls, the one with the failed lock included, locks and unlocks come out
    // even.
    const auto counters = device.lockCounters();
    EXPECT_EQ(counters.locks, counters.unlocks);
}

}  // namespace
