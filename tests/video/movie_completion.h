// Waiting for the movie operations: they answer once, on the main queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/dispatch/queue.h"
#include "video/video_generator.h"

namespace videotest {

// Starts an operation with a completion, runs the main loop until it has
// answered, lets anything a second answer would need run too, and expects
// exactly one answer.
inline quorin::MovieResult waitForCompletion(const std::function<void(quorin::MovieCompletion)>& start) {
    std::vector<quorin::MovieResult> results;
    start([&](const quorin::MovieResult& r) { results.push_back(r); });
    dispatch::runMainLoop([&] { return !results.empty(); });
    dispatch::settle(5);
    dispatch::drainMain();
    EXPECT_EQ(results.size(), 1u);
    return results.front();
}

}  // namespace videotest
