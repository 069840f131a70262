// The stacker's preparation and the ordering of its reset with renders.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "filters/core/stack_image.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;

TEST(StackImage, PreparesQuietlyAndAgainAfterAReset) {
    StackImage stack;
    foundation::ConsoleCapture console;
    stack.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 4, 4), 3);
    EXPECT_FALSE(stack.isPrepared());
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    EXPECT_TRUE(stack.isPrepared());
    EXPECT_TRUE(console.lines().empty());  // no format line, unlike the other filters
    EXPECT_EQ(stack.skeleton().outputPixelBufferPool()->buffersFree(), 3);

    auto frame = testframes::solid(4, 4, {9, 9, 9, 255});
    EXPECT_TRUE(stack.renderPixelBuffer(frame, frame));
    stack.resetFilter();
    EXPECT_FALSE(stack.renderPixelBuffer(frame, frame));
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    EXPECT_TRUE(stack.renderPixelBuffer(frame, frame));

    stack.skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
    EXPECT_FALSE(stack.renderPixelBuffer(frame, frame));
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"Allocation failure: Could not get pixel buffer from pool. (StackImage (Metal))"});
}

// A reset asked for on another thread (the main thread, as the camera
// screen ends an ND run) lands after the renders queued before it: each of
// them still finds the stack prepared and renders; the reset has landed when
// the call returns. Asked for on the render queue itself, it lands at once.
TEST(StackImage, AResetAskedForElsewhereRunsAfterTheRendersQueuedBeforeIt) {
    StackImage stack;
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    auto frame = testframes::solid(4, 4, {9, 9, 9, 255});
    dispatch::Queue videoData("VideoDataQueue");
    // The renders wait behind a gate until the reset has been asked for, so
    // none of them can have run before it.
    std::promise<void> gate;
    videoData.async([opened = gate.get_future().share()] { opened.wait(); });
    std::vector<bool> rendered;
    for (int i = 0; i < 3; ++i)
        videoData.async([&] { rendered.push_back(bool(stack.renderPixelBuffer(frame, frame))); });
    std::atomic<bool> asked{false};
    std::thread elsewhere([&] {
        asked = true;
        stack.resetFilter(videoData);
    });
    while (!asked) std::this_thread::yield();
    gate.set_value();
    elsewhere.join();
    EXPECT_EQ(rendered, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(stack.isPrepared());

    videoData.sync([] {});  // nothing of that reset left to land later
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    ASSERT_TRUE(stack.isPrepared());
    bool preparedAfter = true;
    videoData.sync([&] {
        stack.resetFilter(videoData);
        preparedAfter = stack.isPrepared();
    });
    EXPECT_FALSE(preparedAfter);
}

}  // namespace
