// The video data output: every frame as a sample buffer (BGRA by default,
// or bi-planar 4:2:0 video or full range) to a delegate on its queue, with
// the frame's exposure facts as its "{Exif}" attachment. While the delegate
// is still busy with a frame, a new one is dropped as late (unless late
// frames are to be kept); frames are also dropped when the delegate holds on
// to every buffer of the output's pool.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture/capture_output.h"
#include "platform/capture/sample_buffer_delegate.h"
#include "platform/foundation/plist.h"
#include "platform/media/output_settings.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace capture {

class VideoDataOutput : public Output {
public:
    VideoDataOutput();
    ~VideoDataOutput() override;

    std::string text() const override { return "<VideoDataOutput>"; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::video; }

    // Non-owning; null stops deliveries.
    void setSampleBufferDelegate(SampleBufferDelegate* delegate, dispatch::Queue* queue) { delegate_.set(delegate, queue); }
    SampleBufferDelegate* sampleBufferDelegate() const { return delegate_.delegate(); }

    std::vector<pix::PixelFormat> availableVideoPixelFormatTypes() const;
    pix::PixelFormat pixelFormat() const;
    // False for a format it does not offer.
    bool setPixelFormat(pix::PixelFormat format);

    bool alwaysDiscardsLateVideoFrames() const { return discardLate_; }
    void setAlwaysDiscardsLateVideoFrames(bool discard) { discardLate_ = discard; }
    bool automaticallyConfiguresOutputBufferDimensions() const { return autoDimensions_; }
    void setAutomaticallyConfiguresOutputBufferDimensions(bool automatic) { autoDimensions_ = automatic; }
    bool deliversPreviewSizedOutputBuffers() const { return previewSized_; }
    void setDeliversPreviewSizedOutputBuffers(bool preview) { previewSized_ = preview; }

    // What a movie writer would record these frames with in a file of that
    // type at the camera's frame rate: H.264, or HEVC above 1920 x 1080 where
    // its encoder keeps up (none outside a session). The choice is printed.
    std::optional<media::VideoSettings> recommendedVideoSettingsForAssetWriter(media::FileType type) const;
    // Frame size the output delivers now (in its connection's orientation).
    Dimensions outputDimensions() const;

protected:
    void prepareFrame(FrameContext& context) override;
    void deliverFrame(FrameContext& context) override;
    std::vector<std::weak_ptr<dispatch::QueueCore>> deliveryQueues() const override { return delegate_.queues(); }

private:
    pix::PixelBufferRef takeBuffer(Dimensions size, pix::PixelFormat format);
    // The buffer prepareFrame rendered for this tick, if it still fits.
    pix::PixelBufferRef takePrepared(std::uint64_t frameNumber, Dimensions size, pix::PixelFormat format);

    DelegateSlot<SampleBufferDelegate> delegate_;
    mutable std::mutex mutex_;
    pix::PixelFormat format_ = pix::PixelFormat::bgra32;
    std::atomic<bool> discardLate_{true};
    std::atomic<bool> autoDimensions_{true};
    std::atomic<bool> previewSized_{false};
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
    pix::PixelBufferPoolRef pool_;
    // A frame rendered ahead by prepareFrame, for the tick of that number.
    struct Prepared {
        std::uint64_t frameNumber = 0;
        pix::PixelBufferRef buffer;
    };
    std::optional<Prepared> prepared_;
};

// The frame's exposure facts, as a frame's or photo's "{Exif}" dictionary.
foundation::PlistDict exifAttachment(const CaptureDevice& device, const CameraView& view, Dimensions size);
// BGRA to bi-planar 4:2:0 (video range or full range, BT.709).
void convertToYUV420(const pix::PixelBuffer& bgra, pix::PixelBuffer& out);

}  // namespace capture
