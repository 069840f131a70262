/*
 * Samples go to the movie writer's input either at once or after blocking the calling thread until
 * the input drains, with the policy passed by the caller choosing between the two. The tally
 * stands apart from the writer: it learns each append's outcome as a flag and infers pictures that
 * never arrived from gaps between times.
 */
#include "platform/capture/writer_append.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "platform/dispatch/queue.h"

namespace capture {

namespace {
dispatch::Queue& waitQueue() {
    static auto* queue = new dispatch::Queue("capture writer wait queue");
    return *queue;
}
}  // namespace

bool appendWhenReady(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample) {
    while (!input.isReadyForMoreMediaData()) {
        if (writer.status() != media::WriterStatus::writing) return false;
        struct Wait {
            std::mutex mutex;
            std::condition_variable ready;
            bool signalled = false;
        };
        // Shared ownership matters here: a wait that times out leaves this scope while the
        // callback may still be pending, and its copy keeps the mutex and flag alive. After a
        // timeout the loop checks readiness and writer status again.
        auto wait = std::make_shared<Wait>();
        input.requestMediaDataWhenReady(waitQueue(), [wait] {
            std::lock_guard lock(wait->mutex);
            wait->signalled = true;
            wait->ready.notify_all();
        });
        std::unique_lock lock(wait->mutex);
        // The bound only guards against a writer that fails while we wait.
        wait->ready.wait_for(lock, std::chrono::milliseconds(200), [&] { return wait->signalled; });
    }
    return input.append(sample);
}

bool appendLiveSample(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample,
                      LateFramePolicy policy) {
    if (policy == LateFramePolicy::waitWhenBusy) return appendWhenReady(writer, input, sample);
    return input.isReadyForMoreMediaData() && input.append(sample);
}

void FrameTally::offered(pix::MediaTime time, pix::MediaTime duration, bool written) {
    if (last_.isNumeric() && time.isNumeric() && duration.isNumeric() && duration > pix::MediaTime::zero()) {
        // Whole frame durations missing between this picture and the one before.
        const double steps = std::round((time - last_).seconds() / duration.seconds());
        // With frames of 1/30 s, a picture at 1.1 s after one at 1.0 s gives 3 steps, so 2 are
        // counted as dropped. Rounding absorbs small timing jitter.
        if (steps > 1) dropped_ += static_cast<std::int64_t>(steps) - 1;
    }
    // A time that is not numeric leaves the last good one in place, so the next gap is measured
    // from there.
    if (time.isNumeric()) last_ = time;
    ++(written ? written_ : dropped_);
}

std::string FrameTally::report(const std::string& movie) const {
    return "Recorded " + movie + ": " + std::to_string(written_) + " frames written, " + std::to_string(dropped_) +
           " dropped";
}

}  // namespace capture
