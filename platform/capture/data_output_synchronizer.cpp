/*
 * Gathers the data of several outputs for one frame and passes it on as one collection. The
 * constructor registers this object with each output; the outputs then call collect, and flush
 * takes what has gathered and queues it for the delegate. mutex_ guards the pending data, the
 * delegate and the queue. Flush must follow the frame's last collect, or that output's data lands
 * in the next collection.
 */
#include "platform/capture/data_output_synchronizer.h"

namespace capture {

const SynchronizedSampleBufferData* SynchronizedDataCollection::sampleBufferData(const Output* output) const {
    auto it = samples_.find(output);
    return it == samples_.end() ? nullptr : &it->second;
}

const SynchronizedDepthData* SynchronizedDataCollection::depthData(const Output* output) const {
    auto it = depth_.find(output);
    return it == depth_.end() ? nullptr : &it->second;
}

std::shared_ptr<DataOutputSynchronizer> DataOutputSynchronizer::make(std::vector<OutputRef> outputs) {
    return std::shared_ptr<DataOutputSynchronizer>(new DataOutputSynchronizer(std::move(outputs)));
}

DataOutputSynchronizer::DataOutputSynchronizer(std::vector<OutputRef> outputs) : outputs_(std::move(outputs)) {
    for (const auto& o : outputs_) o->setSynchronizer(this);
}

// The outputs hold a plain pointer to this object, so it is withdrawn here, but only where another
// synchroniser has not replaced it.
DataOutputSynchronizer::~DataOutputSynchronizer() {
    for (const auto& o : outputs_) {
        if (o->synchronizer() == this) o->setSynchronizer(nullptr);
    }
}

void DataOutputSynchronizer::setDelegate(DataOutputSynchronizerDelegate* delegate, dispatch::Queue* queue) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
    queue_ = queue;
}

void DataOutputSynchronizer::collect(const Output* output, SynchronizedSampleBufferData data) {
    std::lock_guard lock(mutex_);
    // A second report from the same output before a flush replaces the first.
    pending_.samples_[output] = std::move(data);
}

void DataOutputSynchronizer::collect(const Output* output, SynchronizedDepthData data) {
    std::lock_guard lock(mutex_);
    pending_.depth_[output] = std::move(data);
}

void DataOutputSynchronizer::flush() {
    SynchronizedDataCollection collection;
    DataOutputSynchronizerDelegate* delegate;
    dispatch::Queue* queue;
    {
        std::lock_guard lock(mutex_);
        collection = std::move(pending_);
        // A moved-from map has no guaranteed content, so the next frame starts from a fresh
        // collection.
        pending_ = {};
        delegate = delegate_;
        queue = queue_;
    }
    // The data has already left pending_, so without a delegate or queue this frame is discarded
    // and does not pile up.
    if (!delegate || !queue || collection.count() == 0) return;
    queue->async([weak = weak_from_this(), delegate, collection = std::move(collection)] {
        if (auto self = weak.lock()) delegate->didOutputSynchronizedDataCollection(*self, collection);
    });
}

std::weak_ptr<dispatch::QueueCore> DataOutputSynchronizer::deliveryQueue() const {
    std::lock_guard lock(mutex_);
    return queue_ ? queue_->core() : std::weak_ptr<dispatch::QueueCore>{};
}

}  // namespace capture
