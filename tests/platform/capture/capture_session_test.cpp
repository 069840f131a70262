/*
 * Drives capture sessions with simulated cameras and checks what comes out: a frame goes from an
 * input through the session to a video data output's delegate on a dispatch queue, or to a preview
 * layer. Frames are made in one of two ways: a session set to manual delivery makes them when
 * deliverFrames is called, while the clock test gets them by advancing a ManualClock. Where a test
 * needs a busy delegate, promises hold the callback at a known point, so the result does not
 * depend on sleeps. Camera state is set through presets or, under lockForConfiguration, on the
 * device itself. The late-frame default is shared by the whole process, so the test that changes
 * it also puts it back.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>
#include <utility>

#include "platform/capture/preview_layer.h"
#include "platform/dispatch/clock.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capture::SessionPreset;
using capturetest::ProfileScope;

// The preset is checked through its effect on the camera: setting it on the session switches the
// device's activeFormat, so the input must be in the session before the presets are tried.
TEST(CaptureSession, PresetsChooseTheCameraFormatOrAreRefused) {
    ProfileScope profile;
    capture::Session session;
    auto back = capturetest::backWideInput();
    ASSERT_TRUE(session.addInput(back));
    struct Case {
        SessionPreset preset;
        capture::Dimensions size;
    } cases[] = {
        {SessionPreset::photo, {4032, 3024}},        {SessionPreset::high, {1920, 1080}},
        {SessionPreset::hd3840x2160, {3840, 2160}},  {SessionPreset::hd1280x720, {1280, 720}},
        {SessionPreset::iFrame1280x720, {1280, 720}}, {SessionPreset::iFrame960x540, {960, 540}},
        {SessionPreset::vga640x480, {640, 480}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(session.setSessionPreset(c.preset)) << capture::name(c.preset);
        EXPECT_EQ(back->device()->activeFormat()->dimensions, c.size) << capture::name(c.preset);
    }

    // The front camera offers no 960 x 540 format: the preset is refused and
    // the session keeps the one it had.
    session.removeInput(back);
    // The back camera had to go first, because a session of this kind takes one camera. Adding the
    // front one succeeds with vga640x480 still set, the last preset in the table, and that is the
    // value the refused change must leave in place.
    ASSERT_TRUE(session.addInput(capturetest::inputFor(DeviceType::builtInWideAngleCamera, DevicePosition::front)));
    EXPECT_FALSE(session.canSetSessionPreset(SessionPreset::iFrame960x540));
    EXPECT_FALSE(session.setSessionPreset(SessionPreset::iFrame960x540));
    EXPECT_EQ(session.sessionPreset(), SessionPreset::vga640x480);
}

TEST(CaptureSession, AdditionsAreRefusedWhenTheSessionCannotTakeThem) {
    ProfileScope profile;
    capture::Session session;
    auto back = capturetest::backWideInput();
    auto front = capturetest::inputFor(DeviceType::builtInWideAngleCamera, DevicePosition::front);
    // create() gives either an input or an error, so it is tested before it is dereferenced below.
    // The audio input does not compete with the cameras: it is accepted while a second camera is
    // refused.
    auto microphone = capture::DeviceInput::create(capture::defaultDevice(capture::MediaType::audio));
    ASSERT_TRUE(microphone);
    auto output = std::make_shared<capture::VideoDataOutput>();

    EXPECT_TRUE(session.addInput(back));
    EXPECT_FALSE(session.addInput(back));   // already there
    EXPECT_FALSE(session.addInput(front));  // one camera per single-camera session
    EXPECT_TRUE(session.addInput(*microphone));
    EXPECT_TRUE(session.addOutput(output));
    // Adding an output twice reports failure and does not pass as a harmless repeat, the same rule
    // as for inputs.
    EXPECT_FALSE(session.addOutput(output));
    // The session makes the connection by itself once it has both a camera and an output. The
    // ASSERT matters because the next line dereferences it.
    ASSERT_TRUE(output->connection(capture::MediaType::video));
    EXPECT_EQ(output->connection(capture::MediaType::video)->sourceDevice(), back->device());

    // Another session cannot take the output while this one has it.
    capture::Session other;
    EXPECT_FALSE(other.canAddOutput(output));

    // Removing the camera takes its connection away; a refused camera stays out.
    session.removeInput(back);
    EXPECT_FALSE(output->connection(capture::MediaType::video));
    // The predicate names the inputs to refuse. The camera slot is free at this point, so the
    // front camera can fail here for no other reason, and the back camera, for which the predicate
    // is false, still gets in.
    session.setInputRefusalForTesting([](const capture::DeviceInput& i) { return i.device()->position() == DevicePosition::front; });
    EXPECT_FALSE(session.addInput(front));
    EXPECT_TRUE(session.addInput(back));
    // The output stayed in the session while the camera was away, so adding a camera again is
    // enough to connect it; addOutput is not repeated.
    EXPECT_TRUE(output->connection(capture::MediaType::video));
}

TEST(CaptureSession, DeniedCameraAccessMakesInputsFail) {
    ProfileScope profile;
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    auto input = capture::DeviceInput::create(capture::defaultDevice(capture::MediaType::video));
    // ASSERT, since error() on the next line has a meaning when creation failed and not otherwise.
    ASSERT_FALSE(input);
    EXPECT_EQ(input.error().code, capture::CaptureErrorCode::notAuthorized);
    // The microphone has its own permission.
    EXPECT_TRUE(capture::DeviceInput::create(capture::defaultDevice(capture::MediaType::audio)));
}

TEST(CaptureSession, NotificationsTellStartStopInterruptionsAndErrors) {
    ProfileScope profile;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
    std::vector<std::string> names;
    std::vector<int> reasons;
    std::vector<capture::CaptureErrorCode> errors;
    // One observer collects the names in order, while reasons and errors are picked out of
    // userInfo. Most notifications carry neither key, hence the find before each cast; any_cast
    // throws if the stored type is not exactly the one asked for.
    auto token = dispatch::NotificationCenter::defaultCenter().addObserver("", &session, nullptr, [&](const dispatch::Notification& n) {
        names.push_back(n.name);
        if (auto it = n.userInfo.find(capture::kSessionInterruptionReasonKey); it != n.userInfo.end()) {
            reasons.push_back(static_cast<int>(std::any_cast<capture::InterruptionReason>(it->second)));
        }
        if (auto it = n.userInfo.find(capture::kSessionErrorKey); it != n.userInfo.end()) {
            errors.push_back(std::any_cast<capture::CaptureError>(it->second).code);
        }
    });
    std::vector<bool> running;
    // Records changes of the running state. The list ends as true, false: nothing is reported at
    // registration, and the two interruptions do not count as stopping.
    auto runningToken = session.observeRunning([&](bool r) { running.push_back(r); });

    session.startRunning();
    session.simulateInterruption(capture::InterruptionReason::videoDeviceInUseByAnotherClient);
    EXPECT_TRUE(session.isInterrupted());
    EXPECT_EQ(session.deliverFrames(2), 0);  // an interrupted session makes no frames
    session.simulateInterruptionEnded();
    EXPECT_EQ(session.deliverFrames(2), 2);
    // System pressure at shutdown interrupts the session until it eases.
    auto camera = session.inputs().front()->device();
    // Going to shutdown posts an interruption, and dropping to serious is already enough to end
    // it; the pressure need not return to its lowest level.
    camera->setSystemPressureStateForTesting({capture::SystemPressureLevel::shutdown});
    camera->setSystemPressureStateForTesting({capture::SystemPressureLevel::serious});
    // A runtime error also stops the session, without a call to stopRunning. The error
    // notification comes first and the stop notification after it.
    session.simulateRuntimeError({capture::CaptureErrorCode::mediaServicesWereReset, "reset"});
    EXPECT_FALSE(session.isRunning());

    std::vector<std::string> expected = {
        capture::kSessionDidStartRunningNotification,  capture::kSessionWasInterruptedNotification,
        capture::kSessionInterruptionEndedNotification, capture::kSessionWasInterruptedNotification,
        capture::kSessionInterruptionEndedNotification, capture::kSessionRuntimeErrorNotification,
        capture::kSessionDidStopRunningNotification,
    };
    EXPECT_EQ(names, expected);
    // Two interruptions, two reasons: 3 is the simulated one for a device in use by another
    // client, 5 is the one that the shutdown pressure level caused.
    EXPECT_EQ(reasons, (std::vector<int>{3, 5}));
    EXPECT_EQ(errors, (std::vector<capture::CaptureErrorCode>{capture::CaptureErrorCode::mediaServicesWereReset}));
    EXPECT_EQ(errors.front(), capture::CaptureErrorCode::mediaServicesWereReset);
    EXPECT_EQ(static_cast<int>(errors.front()), -11819);
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

TEST(CaptureSession, ClockDrivenFramesReachTheDelegateOnItsQueueInOrder) {
    ProfileScope profile;
    // Declared before the session, so it is destroyed after it. The session's frames come from
    // advance() on this clock and not from real time.
    dispatch::ManualClock clock;
    capture::Session session;
    session.setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);  // each step sees its frames taken
    auto input = capturetest::backWideInput();
    ASSERT_TRUE(session.addInput(input));
    auto output = std::make_shared<capture::VideoDataOutput>();
    ASSERT_TRUE(session.addOutput(output));
    output->connection(capture::MediaType::video)->setVideoOrientation(capture::VideoOrientation::portrait);
    dispatch::Queue queue("VideoDataQueue");
    // The delegate is given the queue so that it can record, in onQueue, whether each callback ran
    // there. The second argument says whether it keeps the samples; this one lets them go, so
    // buffers return to the output.
    capturetest::RecordingDelegate delegate(&queue, false);
    output->setSampleBufferDelegate(&delegate, &queue);

    session.startRunning();
    // One second at 30 frames per second gives the 30 deliveries expected below, spaced 1/30 s
    // apart.
    clock.advance(1.0);
    auto deliveries = delegate.deliveries();
    ASSERT_EQ(deliveries.size(), 30u);
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        const auto& d = deliveries[i];
        EXPECT_TRUE(d.onQueue);
        EXPECT_EQ(d.output, output.get());
        EXPECT_EQ(d.format, pix::PixelFormat::bgra32);
        EXPECT_EQ(d.width, 1080);  // portrait frames of the 1920 x 1080 format
        EXPECT_EQ(d.height, 1920);
        if (i > 0) {
            EXPECT_NEAR((d.time - deliveries[i - 1].time).seconds(), 1.0 / 30, 1e-6);
        }
    }
    const auto* exif = deliveries.back().attachments.at("{Exif}").get<foundation::PlistDict>();
    // get() yields a pointer that is null when the value has another type, so it is checked before
    // the exposure time is read through it.
    ASSERT_TRUE(exif);
    EXPECT_NEAR(*exif->at("ExposureTime").get<double>(), input->device()->exposureDuration().seconds(), 1e-9);
    EXPECT_TRUE(delegate.drops().empty());

    // A client that keeps every frame holds all of the output's buffers:
    // from then on frames are dropped for want of buffers.
    capturetest::RecordingDelegate keeper(&queue, true);
    output->setSampleBufferDelegate(&keeper, &queue);
    clock.advance(1.0);
    // The second also makes 30 frames. The keeper holds on to the first 15, which uses up the
    // buffers, and the other 15 are reported as drops: 15 + 15 = 30.
    EXPECT_EQ(keeper.deliveries().size(), 15u);
    ASSERT_EQ(keeper.drops().size(), 15u);
    EXPECT_EQ(keeper.drops().back().second, capture::DropReason::outOfBuffers);

    session.stopRunning();
    // Time moves on after the stop, but the total must stay at 30: a stopped session neither
    // delivers frames nor reports drops.
    clock.advance(1.0);
    EXPECT_EQ(keeper.deliveries().size() + keeper.drops().size(), 30u);
}

// The default policy is taken by sessions made after it is set (a
// scripted run sets it before its camera is made), not by those before.
TEST(CaptureSession, NewSessionsTakeTheDefaultLateFramePolicy) {
    using capture::LateFramePolicy;
    // The default is static state, so the test first makes sure that it starts from the expected
    // value; a different one would make the checks on before and after meaningless.
    ASSERT_EQ(capture::Session::defaultLateFramePolicy(), LateFramePolicy::dropWhenBusy);
    capture::Session before;
    capture::Session::setDefaultLateFramePolicy(LateFramePolicy::waitWhenBusy);
    capture::Session scripted;
    capture::MultiCamSession scriptedMulti;
    // Put back before the checks, so a failed expectation cannot leave the changed default to
    // later tests. It also shows that the sessions made in between keep the policy they took.
    capture::Session::setDefaultLateFramePolicy(LateFramePolicy::dropWhenBusy);
    capture::Session after;
    EXPECT_EQ(before.lateFramePolicy(), LateFramePolicy::dropWhenBusy);
    EXPECT_EQ(scripted.lateFramePolicy(), LateFramePolicy::waitWhenBusy);
    EXPECT_EQ(scriptedMulti.lateFramePolicy(), LateFramePolicy::waitWhenBusy);
    EXPECT_EQ(after.lateFramePolicy(), LateFramePolicy::dropWhenBusy);
}

// A session making 640 x 480 frames on demand into a video data output.
struct VGASession {
    ProfileScope profile;
    capture::Session session;
    std::shared_ptr<capture::VideoDataOutput> output = std::make_shared<capture::VideoDataOutput>();
    VGASession() {
        session.setFrameDelivery(capture::Session::FrameDelivery::manual);
        EXPECT_TRUE(session.addInput(capturetest::backWideInput()));
        EXPECT_TRUE(session.setSessionPreset(SessionPreset::vga640x480));
        EXPECT_TRUE(session.addOutput(output));
    }
};

TEST(CaptureSession, LateFramesAreDroppedWhileTheDelegateIsBusy) {
    VGASession vga;
    auto& session = vga.session;
    auto& output = vga.output;
    dispatch::Queue queue("VideoDataQueue");

    // Records the frame first and blocks afterwards, so the held frame already counts as
    // delivered. The entered promise tells the test that the callback is running, and release lets
    // it finish.
    struct Blocking : capturetest::RecordingDelegate {
        std::promise<void> entered;
        std::shared_future<void> release;
        bool first = true;
        void didOutputSampleBuffer(capture::Output& o, const pix::SampleBufferRef& s, capture::Connection& c) override {
            RecordingDelegate::didOutputSampleBuffer(o, s, c);
            if (first) {
                first = false;
                entered.set_value();
                release.wait();
            }
        }
    } delegate;
    std::promise<void> release;
    delegate.release = release.get_future().share();
    output->setSampleBufferDelegate(&delegate, &queue);
    session.startRunning();

    for (bool discard : {true, false}) {
        output->setAlwaysDiscardsLateVideoFrames(discard);
        delegate.first = true;
        // A promise can be fulfilled once and its future fetched once, so each pass needs a new
        // one. The release promise for the first pass was made above the loop, which is why it is
        // renewed just for the second.
        delegate.entered = {};
        if (!discard) {
            release = {};
            delegate.release = release.get_future().share();
        }
        // The delegate's lists grow over both passes. The second pass starts with 1 delivery and
        // ends with 4, so 3 are its own; the drops stay at the 2 from the first pass.
        std::size_t before = delegate.deliveries().size();
        // With false the call returns without waiting for the delegate. If it waited, this thread
        // would never reach release.set_value() and the test would hang.
        session.deliverFrames(1, false);
        delegate.entered.get_future().wait();
        session.deliverFrames(2, false);  // the delegate is still on the first frame
        release.set_value();
        // The counts are final once the queue has drained; read earlier, they could miss the
        // frames still waiting in the second pass.
        dispatch::waitIdle(queue.core());
        std::size_t delivered = delegate.deliveries().size() - before;
        if (discard) {
            EXPECT_EQ(delivered, 1u);
            ASSERT_EQ(delegate.drops().size(), 2u);
            EXPECT_EQ(delegate.drops()[0].second, capture::DropReason::lateData);
        } else {
            EXPECT_EQ(delivered, 3u);  // kept and handed over once the delegate was free
            EXPECT_EQ(delegate.drops().size(), 2u);
        }
    }
}

// Waiting deliveries form a pipeline (the next frame renders while the
// delegate still holds the one before); a slow delegate still gets every
// frame, once, in order, on its own buffer, with exact times.
TEST(CaptureSession, PipelinedDeliveriesKeepEveryFrameInOrderWhileTheDelegateIsSlow) {
    for (auto format : {pix::PixelFormat::bgra32, pix::PixelFormat::yuv420Video}) {
        SCOPED_TRACE(pix::formatName(format));
        VGASession vga;
        auto& session = vga.session;
        auto& output = vga.output;
        ASSERT_TRUE(output->setPixelFormat(format));
        dispatch::Queue queue("VideoDataQueue");

        // Blocks before recording, and on the first frame alone. It is built to keep its samples,
        // so the buffers compared below are all still alive and a reused address cannot pass for a
        // separate buffer.
        struct Slow : capturetest::RecordingDelegate {
            using RecordingDelegate::RecordingDelegate;
            std::promise<void> entered;
            std::shared_future<void> release;
            bool first = true;
            void didOutputSampleBuffer(capture::Output& o, const pix::SampleBufferRef& s, capture::Connection& c) override {
                if (std::exchange(first, false)) {
                    entered.set_value();
                    release.wait();  // holds the first frame while the next is made
                }
                RecordingDelegate::didOutputSampleBuffer(o, s, c);
            }
        } delegate(&queue, true);
        std::promise<void> release;
        delegate.release = release.get_future().share();
        output->setSampleBufferDelegate(&delegate, &queue);
        session.startRunning();

        constexpr int kFrames = 5;
        int made = 0;
        // Here deliverFrames does wait for its deliveries, so it needs a thread of its own: this
        // one has to stay free to release the delegate. The join below also makes it correct to
        // read made.
        std::thread camera([&] { made = session.deliverFrames(kFrames); });
        delegate.entered.get_future().wait();
        release.set_value();
        camera.join();
        EXPECT_EQ(made, kFrames);
        EXPECT_TRUE(delegate.drops().empty());
        auto deliveries = delegate.deliveries();  // all in when deliverFrames returned
        ASSERT_EQ(deliveries.size(), std::size_t(kFrames));
        std::set<const pix::PixelBuffer*> buffers;
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_EQ(deliveries[i].format, format);
            buffers.insert(deliveries[i].sample->imageBuffer().get());
            if (i > 0) {
                // Measured from the first frame and not from the one before, so small timing
                // errors would add up and show: frame 4 must lie 4/30 s, about 0.1333 s, after
                // frame 0.
                EXPECT_NEAR((deliveries[i].time - deliveries[0].time).seconds(), i / 30.0, 1e-6) << i;
            }
        }
        EXPECT_EQ(buffers.size(), std::size_t(kFrames));
        session.stopRunning();
    }
}

TEST(CaptureSession, StabilisationFollowsTheFormatAndCropsTheFrame) {
    ProfileScope profile;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
    auto output = std::make_shared<capture::VideoDataOutput>();
    ASSERT_TRUE(session.addOutput(output));
    auto connection = output->connection(capture::MediaType::video);
    using Mode = capture::VideoStabilizationMode;
    // The preferred mode is a request and the active mode is what the connection settles on:
    // automatic resolves to standard with this format, while the other two are taken as asked.
    struct Case {
        SessionPreset preset;
        Mode preferred, active;
    } cases[] = {
        {SessionPreset::high, Mode::cinematic, Mode::cinematic},
        {SessionPreset::high, Mode::automatic, Mode::standard},
        {SessionPreset::high, Mode::off, Mode::off},
    };
    for (const auto& c : cases) {
        session.setSessionPreset(c.preset);
        connection->setPreferredVideoStabilizationMode(c.preferred);
        EXPECT_EQ(connection->activeVideoStabilizationMode(), c.active);
    }
    // A 240 frames-per-second format offers no cinematic stabilisation.
    auto device = connection->sourceDevice();
    // These configuration calls return something that tests true on failure, so ASSERT_FALSE means
    // the call succeeded. The lock is held around the format change and given back afterwards.
    ASSERT_FALSE(device->lockForConfiguration());
    // Takes the first matching format. If none matched, the format of the high preset would stay
    // active, cinematic would be granted as in the first case, and the expectation of off below
    // would fail.
    for (const auto& f : device->formats()) {
        if (f->maxFrameRate() == 240 && f->dimensions.width == 1920) {
            ASSERT_FALSE(device->setActiveFormat(f));
            break;
        }
    }
    device->unlockForConfiguration();
    connection->setPreferredVideoStabilizationMode(Mode::cinematic);
    EXPECT_EQ(connection->activeVideoStabilizationMode(), Mode::off);
    // Setting a preset replaces the format chosen by hand, so the 240 frames-per-second one no
    // longer rules out stabilisation and the frames to compare are small.
    session.setSessionPreset(SessionPreset::vga640x480);

    // The stabilised frame is a crop of the plain one.
    dispatch::Queue queue("VideoDataQueue");
    capturetest::RecordingDelegate delegate;
    output->setSampleBufferDelegate(&delegate, &queue);
    session.startRunning();
    connection->setPreferredVideoStabilizationMode(Mode::off);
    session.deliverFrames(1);
    connection->setPreferredVideoStabilizationMode(Mode::standard);
    session.deliverFrames(1);
    auto plain = delegate.deliveries()[0].sample->imageBuffer(), steady = delegate.deliveries()[1].sample->imageBuffer();
    long difference = 0;
    for (int y = 0; y < plain->height(); y += 4) {
        // x counts bytes: at 4 bytes a pixel, a step of 16 reads one byte of every fourth pixel,
        // on every fourth row. A 640 x 480 frame gives 160 x 120 = 19,200 samples, so the limit of
        // 100,000 asks for an average difference of a little over 5 per sample.
        for (int x = 0; x < plain->width() * 4; x += 16) difference += std::abs(plain->row(y)[x] - steady->row(y)[x]);
    }
    EXPECT_GT(difference, 100000);
}

TEST(PreviewLayer, LayerPointsAndDevicePointsAgreeWithTheRenderedScene) {
    ProfileScope profile;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    auto input = capturetest::backWideInput();
    ASSERT_TRUE(session.addInput(input));
    capture::PreviewLayer layer;
    layer.setSession(&session);
    // The layer gets its connection from setSession because the camera is already in the session,
    // and that connection is portrait without being told so.
    ASSERT_TRUE(layer.connection());
    EXPECT_EQ(layer.connection()->videoOrientation(), capture::VideoOrientation::portrait);
    layer.setBounds({390, 844});
    // Device points run from 0 to 1 over the unrotated sensor picture. In portrait with resize,
    // device x is layer y / 844 and device y is 1 - layer x / 390. Fit makes the picture 390 wide
    // and 693.33 high, leaving bars of (844 - 693.33) / 2 = 75.33, so its top edge is at y =
    // 75.33. Fill makes it 844 high and 474.75 wide, which cuts the sides but keeps the top centre
    // at y = 0.
    struct Case {
        capture::VideoGravity gravity;
        capture::Point layerPoint, devicePoint;
    } cases[] = {
        // Portrait: the layer's top left is the sensor's bottom left, and so on.
        {capture::VideoGravity::resize, {0, 0}, {0, 1}},
        {capture::VideoGravity::resize, {390, 0}, {0, 0}},
        {capture::VideoGravity::resize, {195, 422}, {0.5, 0.5}},
        // Fill crops the sides of the 9 : 16 picture, fit leaves bars above and below.
        {capture::VideoGravity::resizeAspect, {195, 75.3333333}, {0, 0.5}},
        {capture::VideoGravity::resizeAspectFill, {195, 0}, {0, 0.5}},
    };
    for (const auto& c : cases) {
        layer.setVideoGravity(c.gravity);
        auto p = layer.captureDevicePointOfInterestForPoint(c.layerPoint);
        EXPECT_NEAR(p.x, c.devicePoint.x, 1e-3);
        EXPECT_NEAR(p.y, c.devicePoint.y, 1e-3);
        // The mapping is checked in both directions, so the two conversions must be inverses of
        // each other for each gravity.
        auto back = layer.pointForCaptureDevicePointOfInterest(c.devicePoint);
        EXPECT_NEAR(back.x, c.layerPoint.x, 1e-3);
        EXPECT_NEAR(back.y, c.layerPoint.y, 1e-3);
    }

    // A tap on the block in the shown frame meters and focuses on the block.
    session.startRunning();
    session.deliverFrames(1);
    auto frame = layer.currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 1080);
    capture::CameraView view = input->device()->frameView(0, 0);
    // The projection has to use the same orientation as the shown frame, or the computed pixel
    // would not lie on the block.
    view.orientation = capture::VideoOrientation::portrait;
    capture::Point pixel = capture::bufferPointForWorld(view, {frame->width(), frame->height()}, {-0.19, 0.07});
    layer.setVideoGravity(capture::VideoGravity::resize);
    // With the bounds equal to the frame size and resize gravity, one layer unit is one frame
    // pixel, so the projected pixel can be used directly as a tap position.
    layer.setBounds({double(frame->width()), double(frame->height())});
    auto devicePoint = layer.captureDevicePointOfInterestForPoint(pixel);
    auto device = input->device();
    ASSERT_FALSE(device->lockForConfiguration());
    // The point is set before the mode, so that the focusing started by autoFocus already aims at
    // it.
    ASSERT_FALSE(device->setFocusPointOfInterest(devicePoint));
    ASSERT_FALSE(device->setFocusMode(capture::FocusMode::autoFocus));
    device->unlockForConfiguration();
    // The lens must end at the position for a depth of 0.4. An error in the projection or in the
    // point conversion would aim the focus somewhere else in the scene.
    EXPECT_FLOAT_EQ(device->lensPosition(), capture::scene::lensPositionForDepth(0.4));
}

}  // namespace
