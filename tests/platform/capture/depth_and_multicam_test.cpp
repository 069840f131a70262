/*
 * Steps capture sessions by hand and checks what reaches depth outputs, a synchronizer and the
 * three cameras of one multi-camera session. The tests install a device profile, wire inputs to
 * outputs, set delegates with a queue, start the session and ask for a counted number of frames.
 * The recorders append what they are handed to plain vectors. These are read as soon as
 * deliverFrames returns, so the counts hold only if the callbacks have run by then.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/capture/depth_data_output.h"
#include "platform/imageio/auxiliary_image.h"
#include "platform/capture/preview_layer.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capture::MediaType;
using capturetest::ProfileScope;

// Has no lock, unlike RecordingDelegate, so the vector may be read only while no callback can run;
// here that is after deliverFrames has returned.
struct DepthRecorder : capture::DepthDataOutputDelegate {
    std::vector<capture::DepthData> maps;
    void didOutputDepthData(capture::DepthDataOutput&, const capture::DepthData& d, pix::MediaTime, capture::Connection&) override {
        maps.push_back(d);
    }
};

// Adds one entry per callback, whatever the collection holds, so the size counts deliveries and
// the contents have to be checked apart.
struct SyncRecorder : capture::DataOutputSynchronizerDelegate {
    std::vector<capture::SynchronizedDataCollection> collections;
    void didOutputSynchronizedDataCollection(capture::DataOutputSynchronizer&,
                                             const capture::SynchronizedDataCollection& c) override {
        collections.push_back(c);
    }
};

// Counts the NaN values, which mark pixels without a measurement. The map must hold 16-bit half
// floats, one per pixel: a 32-bit map would be misread. Going row by row keeps any padding at the
// row ends out of the count.
int holes(const pix::PixelBuffer& map) {
    int n = 0;
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) n += std::isnan(imageio::halfToFloat(reinterpret_cast<const std::uint16_t*>(map.row(y))[x]));
    }
    return n;
}

TEST(DepthDataOutput, OnlyDepthCamerasTakeItAndItsMapsFollowTheFrame) {
    ProfileScope profile;
    {
        // The braces end this session before the next one is set up, so the two never exist
        // together.
        capture::Session session;
        ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
        EXPECT_FALSE(session.canAddOutput(std::make_shared<capture::DepthDataOutput>()));  // a single lens has no depth
    }
    capture::Session session;
    // With manual delivery a frame comes only from deliverFrames, which lets the test expect
    // exactly two maps.
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::inputFor(DeviceType::builtInDualWideCamera, DevicePosition::back)));
    auto output = std::make_shared<capture::DepthDataOutput>();
    ASSERT_TRUE(session.addOutput(output));
    EXPECT_FALSE(session.addOutput(std::make_shared<capture::DepthDataOutput>()));  // one per session
    auto connection = output->connection(MediaType::depthData);
    ASSERT_TRUE(connection);
    connection->setVideoOrientation(capture::VideoOrientation::portrait);
    dispatch::Queue queue("VideoDataQueue");
    DepthRecorder recorder;
    output->setDelegate(&recorder, &queue);
    session.startRunning();

    session.deliverFrames(1);
    // Filtering is on unless switched off, so the first map shows the default. The change comes
    // between the two frames: map 0 is filtered and map 1 keeps its holes.
    output->setFilteringEnabled(false);
    session.deliverFrames(1);
    ASSERT_EQ(recorder.maps.size(), 2u);
    const auto& filtered = recorder.maps[0];
    EXPECT_EQ(filtered.depthDataType(), pix::PixelFormat::disparityFloat16);  // the dual-wide camera's first type
    EXPECT_EQ(filtered.depthDataMap()->width(), 180);  // 320 x 180, turned to portrait
    EXPECT_EQ(filtered.depthDataMap()->height(), 320);
    EXPECT_TRUE(filtered.isDepthDataFiltered());
    EXPECT_EQ(holes(*filtered.depthDataMap()), 0);
    EXPECT_GT(holes(*recorder.maps[1].depthDataMap()), 0);

    // Converted to depth, the wall reads three metres; turned by EXIF 6 the map is landscape again.
    auto depth = filtered.byConvertingToDepthDataType(pix::PixelFormat::depthFloat32);
    ASSERT_TRUE(depth);
    // A disparity of 1/3 per metre inverts to 3 m. Half floats near 1/3 lie about 0.00024 apart,
    // which shifts the depth by about 0.002 m, so a tolerance of 0.01 leaves room for rounding.
    EXPECT_NEAR(reinterpret_cast<const float*>(depth->depthDataMap()->row(2))[2], 3.0f, 0.01f);
    auto turned = filtered.byApplyingExifOrientation(6);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->depthDataMap()->width(), 320);
    // A colour format is no depth type, so the conversion gives an empty result instead of a map.
    EXPECT_FALSE(filtered.byConvertingToDepthDataType(pix::PixelFormat::bgra32));
}

TEST(DataOutputSynchronizer, GathersEachFramesVideoAndDepthForOneDelegate) {
    ProfileScope profile;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::inputFor(DeviceType::builtInDualWideCamera, DevicePosition::back)));
    ASSERT_TRUE(session.setSessionPreset(capture::SessionPreset::vga640x480));
    auto video = std::make_shared<capture::VideoDataOutput>();
    auto depth = std::make_shared<capture::DepthDataOutput>();
    ASSERT_TRUE(session.addOutput(video));
    ASSERT_TRUE(session.addOutput(depth));
    dispatch::Queue queue("VideoDataQueue");
    capturetest::RecordingDelegate videoDelegate;
    DepthRecorder depthDelegate;
    // Both outputs get delegates of their own before the synchronizer is made, so the test can
    // show them silent while it exists and served again once it is gone.
    video->setSampleBufferDelegate(&videoDelegate, &queue);
    depth->setDelegate(&depthDelegate, &queue);
    SyncRecorder recorder;
    auto synchronizer = capture::DataOutputSynchronizer::make({video, depth});
    synchronizer->setDelegate(&recorder, &queue);
    session.startRunning();
    session.deliverFrames(3);

    ASSERT_EQ(recorder.collections.size(), 3u);
    for (const auto& c : recorder.collections) {
        // Entries are looked up by the output's address. Both pointers are asserted before
        // anything is read through them.
        const auto* sample = c.sampleBufferData(video.get());
        const auto* map = c.depthData(depth.get());
        ASSERT_TRUE(sample && map);
        EXPECT_FALSE(sample->sampleBufferWasDropped);
        // Equal times show that the picture and the map belong to the same frame.
        EXPECT_EQ(sample->sampleBuffer->presentationTimeStamp(), map->timestamp);
        EXPECT_TRUE(map->depthData.has_value());
    }
    // While synchronised, the outputs' own delegates get nothing.
    EXPECT_TRUE(videoDelegate.deliveries().empty());
    EXPECT_TRUE(depthDelegate.maps.empty());

    // Without the synchroniser they are theirs again.
    synchronizer.reset();
    session.deliverFrames(1);
    // Exactly one each: the three synchronised frames were not held back and handed over late.
    EXPECT_EQ(videoDelegate.deliveries().size(), 1u);
    EXPECT_EQ(depthDelegate.maps.size(), 1u);
}

TEST(MultiCamSession, StreamsEachCameraThroughItsOwnConnections) {
    {
        // This scope puts the earlier profile back at the closing brace, before the next scope
        // installs its own.
        ProfileScope single("single");
        EXPECT_FALSE(capture::MultiCamSession::isMultiCamSupported());
    }
    ProfileScope profile;
    ASSERT_TRUE(capture::MultiCamSession::isMultiCamSupported());
    capture::MultiCamSession session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    EXPECT_EQ(session.sessionPreset(), capture::SessionPreset::inputPriority);
    EXPECT_FALSE(session.setSessionPreset(capture::SessionPreset::high));

    // Connections are given the address of a layer, so the cameras stay in a fixed array and are
    // visited by reference; a moved or copied layer would leave its connection pointing elsewhere.
    struct Camera {
        DeviceType type;
        DevicePosition position;
        capture::DeviceInputRef input;
        std::shared_ptr<capture::VideoDataOutput> output;
        capture::PreviewLayer layer;
    };
    Camera cameras[3] = {{DeviceType::builtInWideAngleCamera, DevicePosition::back, nullptr, nullptr, {}},
                         {DeviceType::builtInUltraWideCamera, DevicePosition::back, nullptr, nullptr, {}},
                         {DeviceType::builtInWideAngleCamera, DevicePosition::front, nullptr, nullptr, {}}};
    dispatch::Queue queue("data output queue");
    // One delegate serves all three outputs and tells them apart by the output pointer. It keeps
    // no samples, so no buffers are held out of the pools.
    capturetest::RecordingDelegate delegate(&queue, false);
    for (auto& c : cameras) {
        c.input = capturetest::inputFor(c.type, c.position);
        ASSERT_TRUE(session.addInputWithNoConnections(c.input));
        c.output = std::make_shared<capture::VideoDataOutput>();
        EXPECT_FALSE(session.addOutput(c.output));  // only explicit wiring
        ASSERT_TRUE(session.addOutputWithNoConnections(c.output));
        EXPECT_TRUE(c.output->connections().empty());
        // The port is picked by media type, device type and position. Taking front() needs at
        // least one match.
        auto port = c.input->ports(MediaType::video, c.type, c.position).front();
        auto connection = std::make_shared<capture::Connection>(std::vector<capture::InputPortRef>{port}, c.output.get());
        ASSERT_TRUE(session.addConnection(connection));
        // A connection that is already in the session cannot be added a second time.
        EXPECT_FALSE(session.canAddConnection(connection));
        connection->setVideoOrientation(capture::VideoOrientation::portrait);
        c.layer.setSessionWithNoConnection(&session);
        // Joining the session gives the layer no connection; it gets one only from the
        // addConnection call that follows.
        EXPECT_FALSE(c.layer.connection());
        ASSERT_TRUE(session.addConnection(std::make_shared<capture::Connection>(port, &c.layer)));
        c.output->setSampleBufferDelegate(&delegate, &queue);
    }
    // The microphone's two capsules give a port each.
    auto microphone = *capture::DeviceInput::create(capture::defaultDevice(MediaType::audio));
    EXPECT_EQ(microphone->ports(MediaType::audio, DeviceType::builtInMicrophone, DevicePosition::back).size(), 1u);
    EXPECT_EQ(microphone->ports(MediaType::audio, DeviceType::builtInMicrophone, DevicePosition::front).size(), 1u);

    session.startRunning();
    session.deliverFrames(2);
    auto deliveries = delegate.deliveries();
    // Three cameras times two frames.
    ASSERT_EQ(deliveries.size(), 6u);
    for (auto& c : cameras) {
        int frames = 0;
        for (const auto& d : deliveries) {
            if (d.output != c.output.get()) continue;
            ++frames;
            EXPECT_EQ(d.connection->sourceDevice(), c.input->device());
        }
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(c.layer.framesShown(), 2u);
    }
    // The front camera's picture is mirrored; turning a camera's connection off stops only its stream.
    EXPECT_TRUE(cameras[2].layer.connection()->isVideoMirrored());
    EXPECT_FALSE(cameras[0].layer.connection()->isVideoMirrored());
    cameras[1].output->connection(MediaType::video)->setEnabled(false);
    session.deliverFrames(1);
    // Two of three data streams are left, so one more frame takes the total from 6 to 8. The list
    // is fetched again because deliveries() returns a copy.
    EXPECT_EQ(delegate.deliveries().size(), 8u);
}

}  // namespace
