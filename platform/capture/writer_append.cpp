#include "platform/capture/writer_append.h"

#include <chrono>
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

}  // namespace capture
