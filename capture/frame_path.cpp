// The per-sample work of the capture manager and the live-look routing.
#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/watch/watch_session.h"

namespace quorin {

namespace {

// The pointer leads into the sample's own attachments, so it holds only while the sample lives;
// callers copy the dictionary to keep it. Null when the sample has no Exif entry.
const foundation::PlistDict* exifOf(const pix::SampleBuffer& sample) {
    auto found = sample.attachments().find("{Exif}");
    return found == sample.attachments().end() ? nullptr : found->second.get<foundation::PlistDict>();
}

std::int64_t modeTag() { return MainSettings::defaultSettings.quorinModeTag.get(); }

// A sample over `buffer` at `time`; the format follows the buffer.
pix::SampleBufferRef makeSampleBuffer(const pix::PixelBufferRef& buffer, pix::MediaTime time,
                                      const pix::FormatDescriptionRef& format) {
    // `format` is only checked for presence here. The other two timing fields are left invalid, so
    // `time` is the only timing the new sample carries.
    if (!format || !buffer) return nullptr;
    return pix::SampleBuffer::video(buffer, {pix::MediaTime::invalid(), time, pix::MediaTime::invalid()});
}

}  // namespace

// Base64 makes 4 bytes of every 3 and the property list wraps its lines:
// a JPEG of this size still fits the payload with room to spare.
const std::size_t kWatchFrameRefitBytes = watch::kMaximumPayloadBytes * 3 / 4 * 9 / 10;

// Frames go to the watch at the size its preview shows: a whole camera frame
// of a detailed scene (the ultra-wide lens's) outgrows the link even at
// quality 0.1.
imageio::JPEGStreamEncoder makeWatchFrameEncoder() {
    // With a payload limit of 1000 bytes, say, the refit size would be 1000 * 3 / 4 = 750, then *
    // 9 / 10 = 675 bytes. That is 900 bytes as Base64, which leaves a tenth of the payload for the
    // line breaks and the property list around it.
    return {0.1, 30, kWatchFrameRefitBytes, imageio::JPEGStreamEncoder::Fit{watch::kPreviewPixelWidth, watch::kPreviewPixelHeight}};
}

void QuorinCameraFeedManager::didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                                                    capture::Connection&) {
    processVideoFrame(sample, output);
}

// Sends a sample to the installed callback, or to appendSampleToWriter when none is set.
// `deliveredBy` is null for synchronised frames, where `treatedAs` alone says which output's kind
// of sample this is; `pixelBuffer` is the picture made for the sample, null when there is none.
void QuorinCameraFeedManager::appendToWriter(const pix::SampleBufferRef& sample, capture::Output* deliveredBy,
                                             capture::Output& treatedAs, const pix::PixelBufferRef& pixelBuffer) {
    WriterAppend append;
    {
        // The callback is copied under mutex_ and called after its release, so a long append does
        // not hold up setWriterAppend.
        std::lock_guard lock(mutex_);
        append = writerAppend_;
    }
    if (append) {
        append(sample, deliveredBy, treatedAs, pixelBuffer);
    } else {
        appendSampleToWriter(sample, deliveredBy, treatedAs, pixelBuffer);
    }
}

void QuorinCameraFeedManager::showInPreview(const pix::PixelBufferRef& buffer) {
    if (previewMetalView_) previewMetalView_->setPixelBuffer(buffer);
}

void QuorinCameraFeedManager::processVideoFrame(const pix::SampleBufferRef& sample, capture::Output& output) {
    auto& values = MainSettings::runTimeValues;
    // Held to the end of the frame, so neither the renderers nor the ND stack can change halfway.
    // appendToWriter and the saliency step take mutex_ inside it, so code that holds mutex_ must
    // not wait for the frame lock, or the two could deadlock.
    std::lock_guard frameLock(frameMutex_);
    auto target = delegate();
    const auto& image = sample->imageBuffer();
    // A picture that comes without the synchroniser has no depth to mix in:
    // the filtered still asked for is not coming.
    if (isVideoOutput(output) && saveCurrentFilteredDepth) endFilteredDepthStill();

    if (values.isWatchViewActive && image && target) {
        if (auto jpeg = watchFrameEncoder_.encode(*image)) target->sendFrameToWatch(*jpeg);
    }

    if (MainSettings::defaultSettings.isHistorgramOn && modeTag() == 0) {
        // Counts down and fires on the call that finds 1, then starts again at 60: one picture in
        // sixty goes to the histogram. The count moves only while the histogram is on and the mode
        // tag is 0.
        if (skipFrameForHistogram-- == 1) {
            skipFrameForHistogram = 60;
            if (!image) return;
            if (auto picture = imageio::imageFromPixelBuffer(*image); picture && target) target->didUpdateHistogramImage(*picture);
        }
    }

    if (modeTag() == 9 && values.isWriterRecording && isVideoOutput(output)) {
        // At least 1, as it is also a divisor below. With an interval of 5, samples 5, 10, 15 and
        // so on are kept and the rest dropped.
        const auto interval = std::max<std::int64_t>(1, values.timeLapseInterval.get());
        if (++fastMuliplierSkip >= interval) {
            fastMuliplierSkip = 0;
            const auto p = sample->presentationTimeStamp();
            const auto rate = static_cast<std::int32_t>(values.selectedFrameRate.get());
            // A zero value means no picture has been kept yet. Later ones follow at one movie
            // frame each, whatever the real time between them: at rate 30 and interval 10, 300
            // camera frames become 30 kept ones, one second of movie.
            if (lasttimeStamp.value != 0) {
                lasttimeStamp = lasttimeStamp + pix::MediaTime::make(1, rate);
            } else {
                // Only the starting time comes from the camera clock. With timescale 600 and
                // interval 10 this is 60, so a stamp of value 6000 starts the movie's clock at 100
                // seconds. An interval above the timescale would divide to 0, hence the lower
                // bound of 1.
                const auto perKept = std::max<std::int64_t>(1, p.timescale / interval);
                lasttimeStamp = pix::MediaTime::makeWithSeconds(static_cast<double>(p.value) / perKept, rate);
            }
            auto timing = sample->timing();
            timing.presentationTimeStamp = lasttimeStamp;
            timing.decodeTimeStamp = lasttimeStamp;
            timing.duration = pix::MediaTime::make(1, rate);  // each kept picture shows for one frame of the movie
            auto copy = sample->retimed(timing);
            if (copy && copy->imageBuffer()) appendToWriter(copy, &output, output, copy->imageBuffer());
        }
    }

    if (values.isLiveFilterSelected || values.isFocusPeakingActive || values.isOverexposureActive)
        filterVideoFrame(sample, output);

    // One pass for ND stills and one for ND video, with the same steps. With a live filter
    // selected, stacking belongs to filterVideoFrame, which blends the filtered picture instead of
    // the raw one; with the depth effect on, nothing is stacked here.
    for (bool running : {values.isNDCaptureRunning.get(), values.isNDVideoRecording.get()}) {
        if (!running || values.isLiveFilterSelected || values.isDepthEffectActive) continue;
        stackNDFrame(sample, output);
        const auto* exif = exifOf(*sample);
        if (!exif) return;
        currentBufferMetaData_ = *exif;
    }

    if (!isVideoOutput(output)) return;
    if (target) target->measureFrameRate();

    if (values.isThirdEyeOn) {
        if (skipFrameForThirdEye-- == 1) {
            skipFrameForThirdEye = 10;
            if (!image) return;
            if (target) {
                SaliencyAnalyzer analyzer;
                {
                    // Copied under mutex_ and run after its release, so setSaliencyAnalyzer need
                    // not wait for an analysis. Without an analyser the overlay is still
                    // refreshed, with no result.
                    std::lock_guard lock(mutex_);
                    analyzer = saliencyAnalyzer_;
                }
                target->refreshSaliencyOverlay(analyzer ? analyzer(image) : std::nullopt);
            }
        }
    }
}

// Runs under the frame lock taken by processVideoFrame. The picture goes through the video
// renderer, or on unchanged when none is installed, and then either into the ND stack or straight
// to the preview. A failed render ends the frame here: it is neither shown nor recorded.
void QuorinCameraFeedManager::filterVideoFrame(const pix::SampleBufferRef& sample, capture::Output& output) {
    auto& values = MainSettings::runTimeValues;
    if (!renderingEnabled) return;
    const auto& buffer = sample->imageBuffer();
    const auto& format = sample->formatDescription();
    if (buffer && format) {
        auto result = buffer;
        if (videoFilter_) {
            // Prepared on the first frame that needs it, because the format is known only from a
            // sample.
            if (!videoFilter_->isPrepared()) videoFilter_->prepareFilter(format, kRetainedBufferHint);
            result = videoFilter_->renderPixelBuffer(buffer);
            if (!result) {
                foundation::error("Unable to filter video buffer");
                return;
            }
        }
        if (values.isNDCaptureRunning || values.isNDVideoRecording) {
            if (const auto* exif = exifOf(*sample)) currentBufferMetaData_ = *exif;
            // The stack reads its picture from a sample, so the filtered one is wrapped in a new
            // sample at the original time. If that cannot be made, the unfiltered sample is
            // stacked.
            auto rebuilt = makeSampleBuffer(result, sample->presentationTimeStamp(), format);
            stackNDFrame(rebuilt ? rebuilt : sample, output);
        } else {
            showInPreview(result);
        }
        // The sample supplies the timing and `result` the picture.
        if (modeTag() == 5 && values.isWriterRecording) appendToWriter(sample, &output, output, result);
    } else {
        // A sample without a picture or format, such as sound, has nothing to filter and goes to
        // the writer as it came.
        const auto tag = modeTag();
        if ((tag == 5 || tag == 6) && values.isWriterRecording) appendToWriter(sample, &output, output, nullptr);
    }
}

// Blends each new picture with the result of the blends before it, which currentPixelBuffer_
// carries from frame to frame. Callers hold the frame lock. A failed blend leaves the earlier
// stack in place, so the next frame carries on from it.
void QuorinCameraFeedManager::stackNDFrame(const pix::SampleBufferRef& sample, capture::Output& output) {
    auto& values = MainSettings::runTimeValues;
    const auto& buffer = sample->imageBuffer();
    const auto& format = sample->formatDescription();
    if (!buffer || !format) {
        const auto tag = modeTag();
        if ((tag == 5 || tag == 6) && values.isWriterRecording) appendToWriter(sample, &output, output, nullptr);
        return;
    }
    currentFormatDescription = format;
    if (!blendFilter->isPrepared()) blendFilter->prepareFilter(format, kRetainedBufferHint);
    // Read again for each frame, so a changed ND setting takes effect from the next blend.
    blendFilter->intensity = MainSettings::defaultSettings.selectedNDsecondValue.get();
    // With no stack yet, the picture is blended with itself, which gives the next frame something
    // to build on. clearStackedFrame brings this state back.
    const bool first = !currentPixelBuffer_;
    auto result = blendFilter->renderPixelBuffer(buffer, first ? buffer : currentPixelBuffer_);
    if (!result) {
        foundation::error("Unable to filter video buffer");
        return;
    }
    currentPixelBuffer_ = result;
    foundation::debug(first ? "blendedBuffer 1" : "blendedBuffer 2");
    showInPreview(result);
    // The first frame of a run only starts the stack: it is shown, not recorded.
    if (!first && values.isNDVideoRecording && values.isWriterRecording) appendToWriter(sample, &output, output, result);
}

// Takes picture, depth map and sound that belong together. With the depth effect on, the picture
// is mixed by processDepthFrame, which also shows and records it, and the sound is recorded here.
// With the effect off, the plain picture only goes to the preview.
void QuorinCameraFeedManager::didOutputSynchronizedDataCollection(
    capture::DataOutputSynchronizer&, const capture::SynchronizedDataCollection& collection) {
    auto& values = MainSettings::runTimeValues;
    std::lock_guard frameLock(frameMutex_);
    const auto* video = collection.sampleBufferData(videoDataOutput_.get());
    if (values.isDepthEffectActive) {
        const auto* depth = collection.depthData(depthDataOutput_.get());
        // A frame the camera dropped (its picture or its map) leaves the
        // filtered still asked for to the next one; a frame delivered answers
        // it, with the mix or, when none could be made, by ending it.
        const bool delivered = video && !video->sampleBufferWasDropped && !(depth && depth->depthDataWasDropped);
        // Stays null when a part is missing or the mix fails; a delivered frame passes that null
        // on, which ends the wait for the still.
        pix::PixelBufferRef mixed;
        if (delivered && video->sampleBuffer && depth && depth->depthData)
            mixed = processDepthFrame(video->sampleBuffer, *depth->depthData);
        if (delivered) answerFilteredDepthStill(mixed);
        const auto* sound = collection.sampleBufferData(audioOutput_.get());
        // Sound is recorded even when this frame's mix failed, since the test does not look at
        // `mixed`.
        if (sound && !sound->sampleBufferWasDropped && sound->sampleBuffer && modeTag() == 10 &&
            values.isWriterRecording)
            appendToWriter(sound->sampleBuffer, nullptr, *audioOutput_, nullptr);
        // Leaves before the plain preview below, which would otherwise replace the mixed picture
        // just shown.
        return;
    }
    // Frames without the depth effect answer no filtered still.
    if (saveCurrentFilteredDepth) endFilteredDepthStill();
    if (video && !video->sampleBufferWasDropped && video->sampleBuffer && video->sampleBuffer->imageBuffer())
        showInPreview(video->sampleBuffer->imageBuffer());
}

// Renders the effect over the whole picture, then mixes it with the original by depth. Null means
// no mix was made, and then nothing is shown or recorded either. The caller holds the frame lock
// and uses the returned buffer to answer a filtered still.
pix::PixelBufferRef QuorinCameraFeedManager::processDepthFrame(const pix::SampleBufferRef& sample,
                                                               const capture::DepthData& depth) {
    auto& values = MainSettings::runTimeValues;
    if (!renderingEnabled || !depth.depthDataMap()) return nullptr;
    const auto textureFormat = depthTextureFormat(depth.depthDataType());
    if (!textureFormat) return nullptr;
    const auto range = minMaxDepthValues(*depth.depthDataMap(), *textureFormat);
    // A map without one finite value has no range to steer the mix by.
    if (!range) return nullptr;
    // EXIF orientation 6 is a quarter turn clockwise. The range above is taken from the unturned
    // map, which is fine because turning moves values without changing them. When turning fails
    // the map is null and the mix is given up further down.
    auto oriented = depth.byApplyingExifOrientation(6);
    depthDataMap_ = oriented ? oriented->depthDataMap() : nullptr;

    const auto& buffer = sample->imageBuffer();
    const auto& format = sample->formatDescription();
    if (!buffer || !format || !videoFilter_) return nullptr;
    if (!videoFilter_->isPrepared()) videoFilter_->prepareFilter(format, kRetainedBufferHint);
    auto effect = videoFilter_->renderPixelBuffer(buffer);
    if (!effect || !depthDataMap_) return nullptr;
    if (!depthMixFilter_.isPrepared()) depthMixFilter_.prepare(format, kRetainedBufferHint);
    // Passed as a start and a length, not as two ends: depths from 0.5 to 4.5 give {0.5, 4.0}. Set
    // again for each frame, as the range moves with the scene.
    depthMixFilter_.depthRenderParameters = {range->first, range->second - range->first};
    auto mixed = depthMixFilter_.render(buffer, effect, depthDataMap_, *textureFormat);
    if (!mixed) return nullptr;
    showInPreview(mixed);
    if (modeTag() == 10 && values.isWriterRecording) {
        foundation::debug("writing depth video");
        // No single output delivered this frame, so the video data output stands in to mark it as
        // a picture.
        appendToWriter(sample, nullptr, *videoDataOutput_, mixed);
    }
    return mixed;
}

// Renderers.

// The renderer leaving the video slot is reset so it lets go of its
// buffers; one installed again over itself keeps its preparation (a ruler
// reinstalls the same renderers on every report). A photo renderer is the
// photo processors': they prepare and reset it around each still on their
// own queue, and one may be rendering a still with it right now.
void QuorinCameraFeedManager::replaceFilter(std::shared_ptr<FilterRenderer>& slot,
                                            std::shared_ptr<FilterRenderer> renderer) {
    if (&slot == &videoFilter_ && slot && slot != renderer) slot->resetFilter();
    slot = std::move(renderer);
}

void QuorinCameraFeedManager::installQueued(std::shared_ptr<FilterRenderer>& slot,
                                            const std::atomic<std::uint64_t>& current, std::uint64_t generation,
                                            std::shared_ptr<FilterRenderer> renderer) {
    std::lock_guard lock(frameMutex_);
    // Compared under the same lock that clearFilters and the setters hold while they raise the
    // counter, so no newer choice can slip in between the test and the swap.
    if (current.load() == generation) replaceFilter(slot, std::move(renderer));
}

void QuorinCameraFeedManager::installFilters(std::shared_ptr<FilterRenderer> video,
                                             std::shared_ptr<FilterRenderer> photo) {
    // The counters are read now, not when the queued work runs, so a later direct change wins. If
    // the video counter is 4 here and clearFilters raises it to 5 first, the queued renderer finds
    // 5 and is dropped. This function raises neither counter, so one queued install does not
    // cancel another.
    const auto videoGeneration = videoFilterGeneration_.load();
    const auto photoGeneration = photoFilterGeneration_.load();
    dataOutputQueue_.async([this, videoGeneration, video = std::move(video)]() mutable {
        installQueued(videoFilter_, videoFilterGeneration_, videoGeneration, std::move(video));
    });
    dataOutputQueue_.async([this, photoGeneration, photo = std::move(photo)]() mutable {
        installQueued(photoFilter_, photoFilterGeneration_, photoGeneration, std::move(photo));
    });
}

// The caller's queue, but never in the middle of a frame: the frame lock
// waits for the render that uses the renderer.
void QuorinCameraFeedManager::clearFilters() {
    std::lock_guard lock(frameMutex_);
    // Raised so that installs still waiting in the queue do not bring back a renderer after the
    // clearing.
    ++videoFilterGeneration_;
    ++photoFilterGeneration_;
    replaceFilter(videoFilter_, nullptr);
    replaceFilter(photoFilter_, nullptr);
}

void QuorinCameraFeedManager::setVideoFilter(std::shared_ptr<FilterRenderer> renderer) {
    std::lock_guard lock(frameMutex_);
    // Cancels queued video installs only; a photo renderer queued alongside still goes in.
    ++videoFilterGeneration_;
    replaceFilter(videoFilter_, std::move(renderer));
}

void QuorinCameraFeedManager::setPhotoFilter(std::shared_ptr<FilterRenderer> renderer) {
    std::lock_guard lock(frameMutex_);
    ++photoFilterGeneration_;
    replaceFilter(photoFilter_, std::move(renderer));
}

void QuorinCameraFeedManager::resetDepthMixFilter() {
    // Waits for a depth frame under way, which prepares and renders with this same filter.
    std::lock_guard lock(frameMutex_);
    depthMixFilter_.reset();
}

std::shared_ptr<FilterRenderer> QuorinCameraFeedManager::videoFilter() const {
    // Waits for the frame being rendered. The caller gets shared ownership, so the renderer
    // outlives its removal from the slot.
    std::lock_guard lock(frameMutex_);
    return videoFilter_;
}

std::shared_ptr<FilterRenderer> QuorinCameraFeedManager::photoFilter() const {
    std::lock_guard lock(frameMutex_);
    return photoFilter_;
}

pix::PixelBufferRef QuorinCameraFeedManager::currentPixelBuffer() const {
    // Null until a first frame is stacked, and again after clearStackedFrame.
    std::lock_guard lock(frameMutex_);
    return currentPixelBuffer_;
}

foundation::PlistDict QuorinCameraFeedManager::currentBufferMetaData() const {
    // Returned as a copy, so later frames do not alter what the caller holds.
    std::lock_guard lock(frameMutex_);
    return currentBufferMetaData_;
}

void QuorinCameraFeedManager::clearStackedFrame() {
    std::lock_guard lock(frameMutex_);
    // With the buffer gone, the next ND frame counts as the first of a new run and the old
    // exposure does not show through. The metadata of the last frame is kept.
    currentPixelBuffer_ = nullptr;
    currentFormatDescription = nullptr;
    blendFilter->resetFilter();
}

void QuorinCameraFeedManager::setWriterAppend(WriterAppend append) {
    // An empty function brings back appendSampleToWriter. A sample already being appended finishes
    // with the callback it copied.
    std::lock_guard lock(mutex_);
    writerAppend_ = std::move(append);
}

void QuorinCameraFeedManager::setSaliencyAnalyzer(SaliencyAnalyzer analyzer) {
    std::lock_guard lock(mutex_);
    saliencyAnalyzer_ = std::move(analyzer);
}

}  // namespace quorin
