// The data-output synchroniser: gathers what several outputs make for one
// frame (a video frame, its depth map, the sound of that frame's span) and
// hands them to one delegate together. While an output is synchronised its
// own delegate gets nothing.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture/capture_output.h"
#include "platform/capture/depth_data.h"
#include "platform/pix/sample_buffer.h"

namespace capture {

enum class DropReason { none, lateData, outOfBuffers, discontinuity };

struct SynchronizedSampleBufferData {
    pix::SampleBufferRef sampleBuffer;
    bool sampleBufferWasDropped = false;
    DropReason droppedReason = DropReason::none;
};

struct SynchronizedDepthData {
    std::optional<DepthData> depthData;
    pix::MediaTime timestamp;
    bool depthDataWasDropped = false;
    DropReason droppedReason = DropReason::none;
};

class SynchronizedDataCollection {
public:
    // Data of an output in this collection; none when it made nothing.
    const SynchronizedSampleBufferData* sampleBufferData(const Output* output) const;
    const SynchronizedDepthData* depthData(const Output* output) const;
    std::size_t count() const { return samples_.size() + depth_.size(); }

private:
    friend class DataOutputSynchronizer;
    std::map<const Output*, SynchronizedSampleBufferData> samples_;
    std::map<const Output*, SynchronizedDepthData> depth_;
};

class DataOutputSynchronizerDelegate {
public:
    virtual ~DataOutputSynchronizerDelegate() = default;
    virtual void didOutputSynchronizedDataCollection(class DataOutputSynchronizer& synchronizer,
                                                     const SynchronizedDataCollection& collection) = 0;
};

class DataOutputSynchronizer : public std::enable_shared_from_this<DataOutputSynchronizer> {
public:
    // Deliveries still queued when the last reference goes are dropped.
    static std::shared_ptr<DataOutputSynchronizer> make(std::vector<OutputRef> outputs);
    ~DataOutputSynchronizer();
    DataOutputSynchronizer(const DataOutputSynchronizer&) = delete;
    DataOutputSynchronizer& operator=(const DataOutputSynchronizer&) = delete;

    const std::vector<OutputRef>& dataOutputs() const { return outputs_; }
    // Non-owning; deliveries run on `queue`.
    void setDelegate(DataOutputSynchronizerDelegate* delegate, dispatch::Queue* queue);

    // The outputs report here during a frame; the session then flushes.
    void collect(const Output* output, SynchronizedSampleBufferData data);
    void collect(const Output* output, SynchronizedDepthData data);
    void flush();
    std::weak_ptr<dispatch::QueueCore> deliveryQueue() const;

private:
    explicit DataOutputSynchronizer(std::vector<OutputRef> outputs);
    std::vector<OutputRef> outputs_;
    mutable std::mutex mutex_;
    DataOutputSynchronizerDelegate* delegate_ = nullptr;
    dispatch::Queue* queue_ = nullptr;
    SynchronizedDataCollection pending_;
};

}  // namespace capture
