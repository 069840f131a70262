// The stacker's preparation and its reset.
#include <gtest/gtest.h>

#include <vector>

#include "filters/core/stack_image.h"
#include "platform/foundation/console.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;

TEST(StackImage, PreparesQuietlyAndAgainAfterAReset) {
    StackImage stack;
    // The capture starts before the first preparation and runs to the end, so the final comparison
    // of its lines covers every step between.
    foundation::ConsoleCapture console;
    // A YUV format is refused: the stacker stays unprepared and prints nothing.
    stack.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 4, 4), 3);
    EXPECT_FALSE(stack.isPrepared());
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    EXPECT_TRUE(stack.isPrepared());
    EXPECT_TRUE(console.lines().empty());  // no format line, unlike the other filters
    EXPECT_EQ(stack.skeleton().outputPixelBufferPool()->buffersFree(), 3);

    auto frame = testframes::solid(4, 4, {9, 9, 9, 255});
    EXPECT_TRUE(stack.renderPixelBuffer(frame, frame));
    stack.resetFilter();
    // After the reset a render returns null without a console line, until prepareFilter is called
    // again.
    EXPECT_FALSE(stack.renderPixelBuffer(frame, frame));
    stack.prepareFilter(testframes::bgra(4, 4), 3);
    EXPECT_TRUE(stack.renderPixelBuffer(frame, frame));

    // An empty pool is a different failure from being unprepared: the render also returns null,
    // but prints the one line expected below.
    stack.skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
    EXPECT_FALSE(stack.renderPixelBuffer(frame, frame));
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"Allocation failure: Could not get pixel buffer from pool. (StackImage (Metal))"});
}

}  // namespace
