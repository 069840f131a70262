// A live recording fed by the running camera: the session's frames go through
// the frame path and the manager's writer as fast as they are made, and the
// movie holds every one of them in order with the codec the platform chose.
#include <gtest/gtest.h>

#include "platform/foundation/console.h"
#include "tests/capture/recording_test_support.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace S = quorin::MainSettings;

class LiveRecordingTest : public recordingtest::RecordingTest {
protected:
    explicit LiveRecordingTest(std::int64_t presetId) : RecordingTest(presetId) {}

    // Records `frames` camera frames (waiting on the writer whenever it is
    // busy) and returns ffprobe's view of the saved movie's video stream.
    std::map<std::string, std::string> recordFromTheCamera(int frames) {
        S::runTimeValues.isLiveFilterSelected = true;  // no look chosen: the camera's frame is written
        manager->session().setFrameDelivery(capture::Session::FrameDelivery::manual);
        manager->startSession();
        drainSession();
        S::runTimeValues.isWriterRecording = true;
        manager->startWriterRecording();
        EXPECT_EQ(manager->session().deliverFrames(frames), frames);
        S::runTimeValues.isWriterRecording = false;
        manager->stopWriterRecording();
        EXPECT_TRUE(outcomes->waitForOutcomes(1));
        EXPECT_TRUE(delegate->codes().empty());
        manager->stopSession();
        drainSession();
        auto assets = libraryAssets();
        if (assets.size() != 1) {
            ADD_FAILURE() << assets.size() << " movies in the library";
            return {};
        }
        auto probe = mediatest::ffprobe(moviePath(assets[0]));
        const auto* video = probe.firstOfType("video");
        return video ? *video : std::map<std::string, std::string>{};
    }
};

struct UltraHD : LiveRecordingTest {
    UltraHD() : LiveRecordingTest(0) {}
};
struct FullHD : LiveRecordingTest {
    FullHD() : LiveRecordingTest(1) {}
};

// 3840 x 2160 at 30 fps: HEVC cannot keep up on this machine, so the
// recording is H.264, says so, and holds every frame made (the writer,
// slower than the camera here, is waited for).
TEST_F(UltraHD, EveryFrameIsWrittenInH264AndTheChoiceIsPrinted) {
    foundation::ConsoleCapture console;
    constexpr int kFrames = 8;
    auto video = recordFromTheCamera(kFrames);
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], "2160");  // portrait frames
    EXPECT_EQ(video["height"], "3840");
    EXPECT_EQ(video["nb_read_packets"], std::to_string(kFrames));  // pictures out of order would be refused
    EXPECT_NEAR(std::stod(video["duration"].empty() ? "0" : video["duration"]), kFrames / 30.0, 1e-3);
    EXPECT_EQ(console.count("Live recording codec: H.264 2160x3840 at 30 fps"), 1u);
}

TEST_F(FullHD, EveryFrameIsWrittenInH264) {
    constexpr int kFrames = 20;
    auto video = recordFromTheCamera(kFrames);
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["nb_read_packets"], std::to_string(kFrames));
    EXPECT_NEAR(std::stod(video["duration"].empty() ? "0" : video["duration"]), kFrames / 30.0, 1e-3);
}

}  // namespace
