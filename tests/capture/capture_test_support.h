// The capture manager's test stand-ins: a delegate that records every report
// and a renderer that records what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
#include "capture/quorin_camera_delegate.h"
#include "capture/quorin_camera_feed_manager.h"
#include "filters/core/filter_renderer.h"
#include "tests/platform/capture/capture_test_support.h"

namespace capturemgrtest {

// Whether a report's message is that of `type`: it starts with the case's
// text (load a string table first: without one every text is empty).
inline bool reportIs(const std::string& message, quorin::QuorinErrorType type) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "Failed" matches "Failed: disk" but not "It Failed". An empty text would be a prefix
    // of any message, hence the check for it.
    const std::string text = quorin::localizedText(quorin::catalogueEntry(type).key);
    return !text.empty() && message.rfind(text, 0) == 0;
}

// Stands in for the screen. Errors and warnings go into one list in order of arrival, and
// histogram images and saliency updates are stamped with the number of frames measured so far, so
// tests can check how often they come. The records are written under mutex_, which is public so
// that a test can hold it while reading the plain fields. Callbacks with empty bodies leave no
// trace.
class RecordingCameraDelegate : public quorin::QuorinCameraDelegate {
public:
    struct Report {
        std::int64_t code;
        std::string message;
        bool warning;
    };
    // An error without a message is recorded with an empty text; the flag tells errors from
    // warnings.
    void showCaptureError(const quorin::QuorinError& e) override { add({e.code, e.message().value_or(""), false}); }
    void showCaptureWarning(const quorin::QuorinError& e) override { add({e.code, e.message().value_or(""), true}); }
    void didStartTakingPhoto() override {}
    void didFinishTakingPhoto() override {}
    void didCapturePanoramaPhoto(const std::optional<imageio::Image>&) override {}
    void didCaptureManualHDRFrame(const std::optional<imageio::Image>&, double, bool) override {}
    void presentHDREditor(const std::vector<imageio::Image>&, const std::vector<float>&, const foundation::PlistDict&,
                          bool) override {}
    void presentPhotoAudioRecorder(const foundation::Data&) override {}
    void didUpdateHistogramImage(const imageio::Image& image) override {
        std::lock_guard lock(mutex_);
        // After three measured frames this stores 3, so the gaps between entries are the frames
        // between images.
        histogramAt.push_back(frameTicks);
        histogramWidth = image.pixelWidth();
    }
    void measureFrameRate() override {
        std::lock_guard lock(mutex_);
        ++frameTicks;
    }
    void sendFrameToWatch(const foundation::Data& jpeg) override {
        std::lock_guard lock(mutex_);
        watchFrames.push_back(jpeg);
    }
    void refreshSaliencyOverlay(const std::optional<quorin::SaliencyObservation>&) override {
        std::lock_guard lock(mutex_);
        saliencyAt.push_back(frameTicks);
    }
    void sessionWasInterrupted() override {}
    void sessionInterruptionEnded() override {}
    void scheduleResumeButtonRefresh() override {}
    void scheduleCaptureUIReset() override {}
    void reapplyCameraMode() override {}
    void didFindHDRVideoFormat(bool) override {}
    void didFindProResFormat(bool) override {}

    // Returns a copy, so the caller can go through it while new reports arrive.
    std::vector<Report> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::vector<std::int64_t> codes() const {
        std::vector<std::int64_t> out;
        // Goes through reports(), which takes the lock. Locking here as well would deadlock, as
        // std::mutex is not recursive.
        for (const auto& r : reports()) out.push_back(r.code);
        return out;
    }

    mutable std::mutex mutex_;
    std::atomic<int> frameTicks{0};  // read by tests while frames still flow
    std::vector<int> histogramAt;  // frame ticks seen before each histogram image
    int histogramWidth = 0;
    std::vector<int> saliencyAt;
    std::vector<foundation::Data> watchFrames;

private:
    void add(Report r) {
        std::lock_guard lock(mutex_);
        reports_.push_back(std::move(r));
    }
    std::vector<Report> reports_;
};

// Fills its result with one colour; returns nothing while `fail` is set.
class RecordingRenderer : public quorin::FilterRenderer {
public:
    // The default 200 differs from the grey 90 that frame() uses, so a rendered frame can be told
    // from its source.
    explicit RecordingRenderer(std::uint8_t value = 200) : FilterRenderer(1, 0, 0), value_(value) {}
    const std::string& description() const override {
        // Static because the function returns a reference, which has to outlive the call.
        static const std::string text = "RecordingRenderer (Metal)";
        return text;
    }
    bool isPrepared() const override { return prepared_; }
    void prepareFilter(const pix::FormatDescriptionRef& format, int hint) override {
        prepared_ = true;
        format_ = format;
        hints.push_back(hint);
    }
    void resetFilter() override {
        // Only the prepared flag is cleared. The format stays readable, but rendering returns
        // nothing until prepareFilter runs again.
        prepared_ = false;
        ++resets;
    }
    pix::FormatDescriptionRef outputFormatDescription() const override { return format_; }
    pix::FormatDescriptionRef inputFormatDescription() const override { return format_; }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override {
        // Counted before the checks, so calls that return nothing are included.
        ++renders;
        if (fail || !input || !prepared_) return nullptr;
        auto out = pix::PixelBuffer::create(input->width(), input->height(), input->format());
        // Fills a new buffer and leaves the input untouched. Each byte of a row gets the value, so
        // in a BGRA frame alpha becomes 200 too.
        for (int y = 0; y < out->height(); ++y) std::memset(out->row(y), value_, out->bytesPerRow());
        return out;
    }

    // Atomic, so a test can flip it while another thread renders.
    std::atomic<bool> fail{false};
    std::atomic<int> renders{0};
    std::atomic<int> resets{0};
    std::vector<int> hints;

private:
    std::uint8_t value_;
    std::atomic<bool> prepared_{false};
    pix::FormatDescriptionRef format_;
};

// A BGRA frame of one grey level at `time`, with an "{Exif}" attachment.
inline pix::SampleBufferRef frame(pix::MediaTime time, int width = 64, int height = 48, std::uint8_t grey = 90) {
    auto buffer = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    // Goes row by row over bytesPerRow, which may exceed the 256 bytes that 64 BGRA pixels need.
    // Alpha gets the grey value as well.
    for (int y = 0; y < height; ++y) std::memset(buffer->row(y), grey, buffer->bytesPerRow());
    // The timing is a duration of 1/30 s, the given presentation time and no decode time.
    auto sample = pix::SampleBuffer::video(buffer, {pix::MediaTime::make(1, 30), time, pix::MediaTime::invalid()});
    sample->attachments()["{Exif}"] = foundation::PlistDict{{"ExposureTime", 1.0 / 60}};
    return sample;
}

// Silence lasting 1470 / 44100 = 1/30 s, as long as one frame(), so sound and picture stamped at
// the same steps of 1/30 s stay level.
inline pix::SampleBufferRef sound(pix::MediaTime time) {
    pix::AudioSamples samples;
    samples.interleaved.assign(1470, 0.f);
    return pix::SampleBuffer::audio(samples, {pix::MediaTime::make(1470, 44100), time, pix::MediaTime::invalid()});
}

}  // namespace capturemgrtest
