// The depth data output: a depth map for every frame of a depth camera (a
// dual, triple, TrueDepth or LiDAR camera), in the device's active depth
// format and the connection's orientation. Filtering fills the holes a depth
// sensor leaves along the edges of objects.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/capture/capture_output.h"
#include "platform/capture/data_output_synchronizer.h"
#include "platform/capture/depth_data.h"

namespace capture {

class DepthDataOutput;

class DepthDataOutputDelegate {
public:
    virtual ~DepthDataOutputDelegate() = default;
    virtual void didOutputDepthData(DepthDataOutput& output, const DepthData& depthData, pix::MediaTime timestamp,
                                    Connection& connection) = 0;
    virtual void didDropDepthData(DepthDataOutput&, pix::MediaTime /*timestamp*/, Connection&, DropReason) {}
};

class DepthDataOutput : public Output {
public:
    std::string text() const override { return "<DepthDataOutput>"; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::depthData; }

    void setDelegate(DepthDataOutputDelegate* delegate, dispatch::Queue* queue);
    DepthDataOutputDelegate* delegate() const;
    bool isFilteringEnabled() const { return filtering_; }
    void setFilteringEnabled(bool enabled) { filtering_ = enabled; }
    bool alwaysDiscardsLateDepthData() const { return discardLate_; }
    void setAlwaysDiscardsLateDepthData(bool discard) { discardLate_ = discard; }

protected:
    void deliverFrame(FrameContext& context) override;
    std::vector<std::weak_ptr<dispatch::QueueCore>> deliveryQueues() const override;
    bool uniquePerSession() const override { return true; }

private:
    mutable std::mutex mutex_;
    DepthDataOutputDelegate* delegate_ = nullptr;
    dispatch::Queue* queue_ = nullptr;
    std::atomic<bool> filtering_{true};
    std::atomic<bool> discardLate_{true};
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace capture
