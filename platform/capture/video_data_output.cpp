/*
 * Turns each camera tick into a pixel buffer and hands it on, as a timed sample with Exif data, to
 * a delegate on its queue or to a synchronizer. prepareFrame can go first: it has the scene
 * rendered and parks a buffer under the tick's number. deliverFrame claims that buffer, or takes
 * another, and finishes the frame, converting from the BGRA render when a YUV format is chosen.
 * mutex_ guards the format and the parked buffer, and the inFlight_ counter tells delivery whether
 * the delegate is still busy.
 */
#include "platform/capture/video_data_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/capture/capture_session.h"
#include "platform/foundation/console.h"
#include "platform/media/live_encoding.h"
#include "platform/media/yuv_conversion.h"

namespace capture {

namespace {

pix::SampleTiming timingOf(const FrameTick& tick) {
    return {tick.duration, tick.time, pix::MediaTime::invalid()};
}

// The matrix tag has to agree with the bt709 matrix in convertToYUV420. Readers choose their YUV
// to RGB conversion by it, so changing one side alone would shift the colours.
void tagBT709(pix::PixelBuffer& buffer) {
    auto& a = buffer.attachments();
    a[pix::attachment::colorPrimaries] = std::string(pix::attachment::primariesITU709);
    a[pix::attachment::yCbCrMatrix] = std::string(pix::attachment::matrixITU709);
    a[pix::attachment::transferFunction] = std::string(pix::attachment::transferITU709);
}

}  // namespace

foundation::PlistDict exifAttachment(const CaptureDevice& device, const CameraView& view, Dimensions size) {
    foundation::PlistDict exif;
    double t = view.exposureDuration;
    double aperture = device.lensAperture();
    exif["ExposureTime"] = t;
    exif["ISOSpeedRatings"] = foundation::PlistArray{std::int64_t(std::lround(view.iso))};
    exif["FNumber"] = aperture;
    // APEX values are base 2 logarithms: f/2 gives 2 x log2(2) = 2, and 1/60 s gives -log2(1/60),
    // about 5.9. Aperture and duration must be above zero for these to be finite.
    exif["ApertureValue"] = 2 * std::log2(aperture);
    exif["ShutterSpeedValue"] = -std::log2(t);
    exif["FocalLength"] = double(device.focalLength());
    exif["ExposureBiasValue"] = double(device.exposureTargetBias());
    // Brightness (APEX): aperture + shutter - sensitivity, from the exposure used.
    exif["BrightnessValue"] = 2 * std::log2(aperture) - std::log2(t) - std::log2(view.iso / 3.125) +
                              std::log2(std::max(1e-6, exposureScale(view)));
    // Exif writes 1 for manual and 0 for automatic. Only locked white balance and custom exposure
    // count as manual; every other mode is written as 0.
    exif["WhiteBalance"] = std::int64_t(device.whiteBalanceMode() == WhiteBalanceMode::locked ? 1 : 0);
    exif["ExposureMode"] = std::int64_t(device.exposureMode() == ExposureMode::custom ? 1 : 0);
    exif["PixelXDimension"] = std::int64_t(size.width);
    exif["PixelYDimension"] = std::int64_t(size.height);
    // to_string gives six decimals and substr cuts without rounding, so 1.78 becomes "1.780000"
    // and then "1.78".
    exif["LensModel"] = device.localizedName() + " " + std::to_string(device.focalLength()).substr(0, 4) + "mm f/" +
                        std::to_string(aperture).substr(0, 4);
    return exif;
}

// Converts only the area both buffers share, so a size mismatch leaves the rest of a larger output
// untouched.
void convertToYUV420(const pix::PixelBuffer& bgra, pix::PixelBuffer& out) {
    const int w = std::min(bgra.width(), out.width()), h = std::min(bgra.height(), out.height());
    // Plane 1 interleaves the two chroma components, so the second starts one byte later and both
    // step by 2.
    std::uint8_t* chroma = out.baseAddress(1);
    const media::YUV420Planes planes{out.baseAddress(0), static_cast<std::ptrdiff_t>(out.bytesPerRow(0)), chroma,
                                     chroma + 1, static_cast<std::ptrdiff_t>(out.bytesPerRow(1)), 2};
    media::convertBGRAToYUV420(bgra.baseAddress(), static_cast<std::ptrdiff_t>(bgra.bytesPerRow()), w, h, planes,
                               media::YUVMatrix::bt709, out.format() == pix::PixelFormat::yuv420Full);
}

VideoDataOutput::VideoDataOutput() = default;
VideoDataOutput::~VideoDataOutput() = default;

std::vector<pix::PixelFormat> VideoDataOutput::availableVideoPixelFormatTypes() const {
    return {pix::PixelFormat::yuv420Video, pix::PixelFormat::yuv420Full, pix::PixelFormat::bgra32};
}

pix::PixelFormat VideoDataOutput::pixelFormat() const {
    std::lock_guard lock(mutex_);
    return format_;
}

// An unsupported format returns false and keeps the old one. A change may fall between
// prepareFrame and deliverFrame; takePrepared then rejects the parked buffer and takeBuffer builds
// a pool for the new format.
bool VideoDataOutput::setPixelFormat(pix::PixelFormat format) {
    auto available = availableVideoPixelFormatTypes();
    if (std::find(available.begin(), available.end(), format) == available.end()) return false;
    std::lock_guard lock(mutex_);
    format_ = format;
    return true;
}

// Returns zero dimensions without a connection or session, which callers treat as nothing to
// produce. The connection's orientation is applied last, so buffers are sized as they will be
// delivered.
Dimensions VideoDataOutput::outputDimensions() const {
    auto c = connection(MediaType::video);
    Session* s = session();
    if (!c || !s) return {};
    bool preview = autoDimensions_ ? s->sessionPreset() == SessionPreset::photo : previewSized_.load();
    return orientedDimensions(s->videoDimensions(*c, preview), c->videoOrientation());
}

std::optional<media::VideoSettings> VideoDataOutput::recommendedVideoSettingsForAssetWriter(media::FileType type) const {
    Dimensions d = outputDimensions();
    if (d.isZero()) return std::nullopt;
    double fps = 30;
    if (auto c = connection(MediaType::video)) {
        if (auto device = c->sourceDevice()) {
            const auto frame = device->activeVideoMinFrameDuration();
            // The shortest frame duration gives the highest rate: 1/60 s yields 60 fps. An invalid
            // or zero duration keeps the default of 30 and avoids a division by zero.
            if (frame.isNumeric() && frame > pix::MediaTime::zero()) fps = 1 / frame.seconds();
        }
    }
    const auto codec = media::liveRecordingCodec(d.width, d.height, fps);
    foundation::debug(media::liveCodecReport(codec, d.width, d.height, fps));
    return media::recommendedVideoSettings(codec, d.width, d.height, type, fps);
}

pix::PixelBufferRef VideoDataOutput::takeBuffer(Dimensions size, pix::PixelFormat format) {
    if (!pool_ || pool_->attributes().width != size.width || pool_->attributes().height != size.height ||
        pool_->attributes().format != format) {
        constexpr int kMinimumBuffers = 6;
        pool_ = pix::PixelBufferPool::create({size.width, size.height, format, kMinimumBuffers, {}});
        // The pool's buffers are made with it, as the session starts: a new
        // buffer's memory is cleared and faulted in, which would otherwise
        // stall frames while a recording deepens the pipeline.
        std::vector<pix::PixelBufferRef> made;
        // The vector holds all the buffers at once, so the pool has to make six different ones
        // instead of handing the same one back. They are released when it goes out of scope.
        for (int i = 0; pool_ && i < kMinimumBuffers; ++i) made.push_back(pool_->createPixelBuffer());
    }
    return pool_ ? pool_->createPixelBuffer(15) : nullptr;
}

// Does nothing with a synchronizer or without a delegate queue; deliverFrame then does all the
// work itself. For YUV the parked buffer is only reserved, as conversion waits until delivery.
void VideoDataOutput::prepareFrame(FrameContext& context) {
    auto c = activeConnection(MediaType::video);
    if (!c || synchronizer() || !delegate_.queue()) return;
    const pix::PixelFormat format = pixelFormat();
    Dimensions size = outputDimensions();
    if (size.isZero()) return;
    pix::PixelBufferRef buffer = takeBuffer(size, format);
    if (!buffer) return;  // deliverFrame finds none either and says so
    // The render stays in the context; a BGRA frame is rendered straight into the buffer.
    if (!context.frame(*c, size, format == pix::PixelFormat::bgra32 ? buffer : nullptr)) return;
    // Locked only after rendering, so format reads and changes don't wait for it.
    std::lock_guard lock(mutex_);
    prepared_ = Prepared{context.tick().number, std::move(buffer)};
}

pix::PixelBufferRef VideoDataOutput::takePrepared(std::uint64_t frameNumber, Dimensions size, pix::PixelFormat format) {
    std::lock_guard lock(mutex_);
    // The slot is emptied even when the buffer doesn't match: one parked for frame 41 is let go
    // when frame 42 asks, and can't show up later as a stale picture.
    auto prepared = std::exchange(prepared_, std::nullopt);
    if (!prepared || prepared->frameNumber != frameNumber) return nullptr;
    const auto& b = prepared->buffer;
    if (b->width() != size.width || b->height() != size.height || b->format() != format) return nullptr;
    return prepared->buffer;
}

void VideoDataOutput::deliverFrame(FrameContext& context) {
    auto c = activeConnection(MediaType::video);
    if (!c) return;
    dispatch::Queue* queue = delegate_.queue();
    const pix::PixelFormat format = pixelFormat();
    DataOutputSynchronizer* sync = synchronizer();
    if (!sync && !queue) return;  // nobody is listening
    const FrameTick& tick = context.tick();
    // The synchronizer is told at once, the delegate on its own queue. The time is copied because
    // tick belongs to the context, and the weak pointer keeps a waiting block from extending the
    // output's life.
    auto dropped = [&](DropReason reason) {
        if (sync) {
            sync->collect(this, SynchronizedSampleBufferData{nullptr, true, reason});
            return;
        }
        queue->async([weak = weak_from_this(), c, time = tick.time, reason] {
            auto self = std::static_pointer_cast<VideoDataOutput>(weak.lock());
            if (!self) return;
            if (auto* d = self->sampleBufferDelegate()) d->didDropSampleBuffer(*self, time, *c, reason);
        });
    };
    // Checked before a buffer is claimed, so a late frame costs little. At 30 fps with a delegate
    // that takes 50 ms, the frame at 33 ms is dropped and the one at 67 ms goes through.
    if (!sync && discardLate_ && inFlight_->load() > 0) {
        dropped(DropReason::lateData);
        return;
    }
    Dimensions size = outputDimensions();
    if (size.isZero()) return;
    pix::PixelBufferRef buffer = takePrepared(tick.number, size, format);
    if (!buffer) buffer = takeBuffer(size, format);
    if (!buffer) {
        dropped(DropReason::outOfBuffers);
        return;
    }
    pix::PixelBufferRef frame = context.frame(*c, size, format == pix::PixelFormat::bgra32 ? buffer : nullptr);
    if (!frame) return;
    if (format != pix::PixelFormat::bgra32) {
        convertToYUV420(*frame, *buffer);
    } else if (frame != buffer) {
        buffer->copyFrom(*frame);  // rendered already for another output
    }
    tagBT709(*buffer);
    auto sample = pix::SampleBuffer::video(buffer, timingOf(tick));
    if (auto device = c->sourceDevice()) sample->attachments()["{Exif}"] = exifAttachment(*device, context.view(*c), size);
    if (sync) {
        sync->collect(this, SynchronizedSampleBufferData{sample, false, DropReason::none});
        return;
    }
    // Counted before the block is queued, since the block could otherwise finish first and take
    // the count below zero.
    inFlight_->fetch_add(1);
    // The delegate is read again when the frame is handed over, so one set
    // to null in the meantime gets nothing.
    queue->async([weak = weak_from_this(), c, sample, inFlight = inFlight_] {
        if (auto self = std::static_pointer_cast<VideoDataOutput>(weak.lock())) {
            if (auto* d = self->sampleBufferDelegate()) d->didOutputSampleBuffer(*self, sample, *c);
        }
        // Runs after the delegate returns, so handling time counts as in flight. It stays outside
        // the check on self and uses the captured counter, so the count also falls when the output
        // or its delegate is gone.
        inFlight->fetch_sub(1);
    });
}

}  // namespace capture
