// Helpers shared by the capture tests: a fresh device list for a profile,
// and a delegate that records what the data outputs hand it.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/capture/capture_session.h"
#include "platform/capture/device_discovery.h"
#include "platform/capture/scene.h"
#include "platform/capture/video_data_output.h"

namespace capturetest {

// Uses a built-in device profile with fresh devices and a still scene.
class ProfileScope {
public:
    explicit ProfileScope(const std::string& profile = "pro") : previous_(foundation::deviceProfile()) {
        foundation::setDeviceProfile(profile);
        capture::resetDevices();
        capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::notDetermined);
        capture::setAuthorizationStatus(capture::MediaType::audio, capture::AuthorizationStatus::notDetermined);
        capture::scene::resetForTesting();
        capture::scene::setMotionEnabled(false);
    }
    ~ProfileScope() {
        capture::scene::resetForTesting();
        foundation::setDeviceProfile(previous_);
        capture::resetDevices();
    }

private:
    foundation::DeviceProfile previous_;
};

struct Delivery {
    capture::Output* output;
    pix::SampleBufferRef sample;  // none unless the delegate keeps samples
    capture::Connection* connection;
    bool onQueue;
    pix::MediaTime time;
    int width, height;
    pix::PixelFormat format;
    foundation::PlistDict attachments;
};

// Keeping samples holds their buffers out of the output's pool, as a real
// client would; a delegate that keeps them all runs the pool dry.
class RecordingDelegate : public capture::SampleBufferDelegate {
public:
    explicit RecordingDelegate(dispatch::Queue* queue = nullptr, bool keepSamples = true)
        : queue_(queue), keep_(keepSamples) {}
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override {
        std::lock_guard lock(mutex_);
        const auto& image = sample->imageBuffer();
        deliveries_.push_back({&output, keep_ ? sample : nullptr, &connection, queue_ && queue_->isCurrent(),
                               sample->presentationTimeStamp(), image ? image->width() : 0, image ? image->height() : 0,
                               image ? image->format() : pix::PixelFormat::bgra32, sample->attachments()});
    }
    void didDropSampleBuffer(capture::Output&, pix::MediaTime time, capture::Connection&,
                             capture::DropReason reason) override {
        std::lock_guard lock(mutex_);
        drops_.push_back({time, reason});
    }
    std::vector<Delivery> deliveries() const {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }
    std::vector<std::pair<pix::MediaTime, capture::DropReason>> drops() const {
        std::lock_guard lock(mutex_);
        return drops_;
    }

private:
    dispatch::Queue* queue_;
    bool keep_;
    mutable std::mutex mutex_;
    std::vector<Delivery> deliveries_;
    std::vector<std::pair<pix::MediaTime, capture::DropReason>> drops_;
};

inline capture::DeviceInputRef inputFor(capture::DeviceType type, capture::DevicePosition position) {
    auto device = capture::defaultDevice(type, std::nullopt, position);
    EXPECT_TRUE(device) << capture::name(type);
    auto input = capture::DeviceInput::create(device);
    EXPECT_TRUE(input.has_value());
    return input ? *input : nullptr;
}

inline capture::DeviceInputRef backWideInput() {
    return inputFor(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back);
}

// Every camera at 640 x 480 (YUV), set before a session is set up, which
// keeps that size: recordings stay small and quick.
inline void useSmallFormats() {
    for (const auto& device : capture::allDevices())
        for (const auto& format : device->formats()) {
            if (format->dimensions.width != 640 || format->mediaSubType != pix::PixelFormat::yuv420Video) continue;
            ASSERT_FALSE(device->lockForConfiguration());
            EXPECT_FALSE(device->setActiveFormat(format));
            device->unlockForConfiguration();
            device->resetLockCountersForTesting();
            break;
        }
}

}  // namespace capturetest
