// Frame rates, buffer sizes, exposure durations and the 10-bit format
// variants of the capture manager.
#include <cmath>

#include "capture/quorin_camera_feed_manager.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// Applied to both ends of a camera's range. If both lie below the bound they become equal, and the
// slider then covers a single duration.
double boundedMinimum(double seconds) {
    return std::max(seconds, static_cast<double>(QuorinCameraFeedManager::kExposureMinimumDuration));
}

// Takes the upper limit of the last range listed. Without ranges it is empty, and two empty
// results compare equal in formatVariant.
std::optional<double> maxFrameRate(const capture::DeviceFormat& format) {
    if (format.videoSupportedFrameRateRanges.empty()) return std::nullopt;
    return format.videoSupportedFrameRateRanges.back().maxFrameRate;
}

// Six significant digits at most, for the log lines: a thirtieth of a second reads 0.0333333.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Follows a power curve between the bounded ends: for a positive power, 0 gives the shortest
// duration and 1 the longest. The value is not clamped, so callers keep it within 0 to 1.
double exposureDurationForSliderValue(double value, double minSeconds, double maxSeconds) {
    const float p = std::pow(static_cast<float>(value), QuorinCameraFeedManager::kExposureDurationPower);
    const double lo = boundedMinimum(minSeconds);
    const double hi = boundedMinimum(maxSeconds);
    return lo + (hi - lo) * p;
}

// Undoes the curve above: the duration's place in the range is raised to the inverse power.
// Durations outside the range end up at 0 or 1.
double sliderValueForExposureDuration(double seconds, double minSeconds, double maxSeconds) {
    const double lo = boundedMinimum(minSeconds);
    const double hi = boundedMinimum(maxSeconds);
    // An empty range would divide by zero below.
    if (hi <= lo) return 0;
    const double p = std::clamp((seconds - lo) / (hi - lo), 0.0, 1.0);
    return std::pow(p, 1.0 / QuorinCameraFeedManager::kExposureDurationPower);
}

// Prefers exact fractions, so that rounding does not build up over a recording: 30 becomes 1/30
// and 29.97 becomes 1001/30000. Other rates are rounded to nanoseconds: 12.5 becomes 0.08 s.
pix::MediaTime frameDurationForRate(double framesPerSecond) {
    // Written as a negation so that NaN is turned away too. The upper limit keeps n * 1000 below
    // within 32 bits: at 1e6 it is about 1.001e9.
    if (!(framesPerSecond > 0) || framesPerSecond > 1e6) return pix::MediaTime::invalid();
    const double whole = std::round(framesPerSecond);
    if (std::abs(framesPerSecond - whole) < 1e-6) return pix::MediaTime::make(1, static_cast<std::int32_t>(whole));
    // The broadcast rates (23.976, 29.97, 59.94, ...) are n·1000/1001 frames a second.
    const double n = std::round(framesPerSecond * 1.001);
    // For 29.97, n is 30 and the exact rate 29.97003, well inside the tolerance. The tolerance is
    // what lets rates written with two or three decimals match.
    if (std::abs(n * 1000.0 / 1001.0 - framesPerSecond) < 0.005)
        return pix::MediaTime::make(1001, static_cast<std::int32_t>(n * 1000));
    return pix::MediaTime::makeWithSeconds(1.0 / framesPerSecond, 1000000000);
}

// Uses the exposure limits of the format active at the time of the call, so the result is meant
// for that format. None without a camera or an active format.
std::optional<pix::MediaTime> QuorinCameraFeedManager::exposureDurationForSliderValue(double sliderValue) const {
    auto input = videoDeviceInput();
    if (!input || !input->device()) return std::nullopt;
    auto format = input->device()->activeFormat();
    if (!format) return std::nullopt;
    const double minSeconds = format->minExposureDuration.seconds();
    const double maxSeconds = format->maxExposureDuration.seconds();
    // Needed for the log alone; the free function works the curve out again.
    const double p = std::pow(static_cast<float>(sliderValue), kExposureDurationPower);
    // The qualifier is required: inside the class the member of the same name hides the free
    // function.
    const double seconds = quorin::exposureDurationForSliderValue(sliderValue, minSeconds, maxSeconds);
    const auto duration = pix::MediaTime::makeWithSeconds(seconds, 1000000000);
    foundation::debug("value : " + number(sliderValue));
    foundation::debug("pow : " + number(p));
    foundation::debug("device.activeFormat.minExposureDuration : " + number(minSeconds));
    foundation::debug("device.activeFormat.maxExposureDuration : " + number(maxSeconds));
    foundation::debug("minDurationSeconds : " + number(boundedMinimum(minSeconds)));
    foundation::debug("maxDurationSeconds : " + number(boundedMinimum(maxSeconds)));
    foundation::debug("newDurationSeconds : " + number(seconds));
    foundation::debug("exposureDuration : " + number(duration.seconds()));
    return duration;
}

// Two kinds of failure are kept apart: no value at all means that the active format is missing or
// not in the list, a null format means that it has no variant with the wanted subtype. An active
// format that already has the subtype is returned itself.
std::optional<capture::DeviceFormatRef> formatVariant(const std::vector<capture::DeviceFormatRef>& formats,
                                                     const capture::DeviceFormatRef& active, pix::PixelFormat target) {
    auto at = std::find(formats.begin(), formats.end(), active);
    if (!active || at == formats.end()) return std::nullopt;
    if (active->mediaSubType == target) return active;
    const auto rate = maxFrameRate(*active);
    // The search runs forward from the active format, so it relies on variants being listed after
    // it.
    for (auto it = std::next(at); it != formats.end(); ++it) {
        const auto& format = **it;
        // The formats of one size and rate sit together; the cluster ends at the first other one.
        if (maxFrameRate(format) != rate || format.dimensions != active->dimensions) return nullptr;
        if (format.mediaSubType == target) return *it;
    }
    return nullptr;
}

capture::DeviceFormatRef QuorinCameraFeedManager::variantOfFormat(const capture::DeviceFormatRef& active,
                                                                  pix::PixelFormat target) const {
    auto input = videoDeviceInput();
    if (!input || !active) return nullptr;
    auto found = formatVariant(input->device()->formats(), active, target);
    // Just the format missing from the camera's own list is reported as an error. A camera without
    // the variant is an ordinary case and quietly gives null.
    if (!found) {
        report(QuorinErrorType::tenbitvariantofformaterror);
        return nullptr;
    }
    return *found;
}

capture::DeviceFormatRef QuorinCameraFeedManager::tenBitVariantOfFormat(const capture::DeviceFormatRef& active) const {
    return variantOfFormat(active, pix::PixelFormat::yuv420TenBit);
}

capture::DeviceFormatRef QuorinCameraFeedManager::proResVariantOfFormat(const capture::DeviceFormatRef& active) const {
    // Differs from the HDR lookup in the 4:2:2 chroma sampling it asks for.
    return variantOfFormat(active, pix::PixelFormat::yuv422TenBit);
}

// Looks for the first format of the current dimensions with a range that holds the rate, so the
// image size stays while the format may change. If there is none, the device keeps its format and
// rate and an error is reported.
void QuorinCameraFeedManager::setFrameRate(double framesPerSecond) {
    sessionQueue_.async([this, framesPerSecond] {
        auto input = videoDeviceInput();
        if (!input) return;
        auto& device = *input->device();
        // The device accepts changes to its format and frame durations just while locked; both
        // outcomes of the search go on to the unlock at the end.
        if (auto error = device.lockForConfiguration()) {
            report(QuorinErrorType::cameralockForConfigurationError, error);
            return;
        }
        const auto duration = frameDurationForRate(framesPerSecond);
        const auto size = device.activeFormat() ? device.activeFormat()->dimensions : capture::Dimensions{};
        bool found = false;
        for (const auto& format : device.formats()) {
            // Skips everything after the first match, and every format when the rate gave no valid
            // duration.
            if (found || format->dimensions != size || !duration.isValid()) continue;
            for (const auto& range : format->videoSupportedFrameRateRanges) {
                if (!range.contains(framesPerSecond)) continue;
                // The format goes first, since setting it puts the frame durations back to their
                // defaults. Equal minimum and maximum durations then hold the rate fixed.
                device.setActiveFormat(format);
                device.setActiveVideoMinFrameDuration(duration);
                device.setActiveVideoMaxFrameDuration(duration);
                found = true;
                break;
            }
        }
        if (!found) report(QuorinErrorType::cannotfindvalidformatforcameraframerate);
        device.unlockForConfiguration();
    });
}

void QuorinCameraFeedManager::setVideoBufferSize(bool fullSize) {
    sessionQueue_.async([this, fullSize] {
        auto& output = *videoDataOutput_;
        // While the output still sizes its buffers automatically, a request for the small size
        // needs no change.
        if (!fullSize && output.automaticallyConfiguresOutputBufferDimensions()) return;
        // Has to be off before the preview size can be chosen by hand.
        output.setAutomaticallyConfiguresOutputBufferDimensions(false);
        output.setDeliversPreviewSizedOutputBuffers(!fullSize);
    });
}

// Works in two blocks on the session queue: the first configures and commits, the second reads the
// format that resulted and answers. The completion runs on the session queue and gets the active
// dimensions with the highest frame rate offered at them.
void QuorinCameraFeedManager::applyPhotoConfiguration(capture::SessionPreset preset,
                                                      PhotoConfigurationCompletion completion) {
    if (!videoDeviceInput()) {
        report(QuorinErrorType::selectedpresetnotsupportedswitchingtoHighpreset);
        return;
    }
    clearVideoFormats();
    sessionQueue_.async([this, preset] {
        // The session is configured for another mode: a filtered still asked
        // for in the one before is not coming.
        endFilteredDepthStill();
        auto input = videoDeviceInput();
        if (!input) return;  // the camera went away meanwhile: nothing to configure
        auto& session = *session_;
        // The fallback is set before beginConfiguration, so this return leaves nothing to commit.
        // The second block still runs and reports the format that the high preset gave.
        if (!session.canSetSessionPreset(preset)) {
            session.setSessionPreset(capture::SessionPreset::high);
            report(QuorinErrorType::selectedpresetnotsupportedswitchingtoHighpreset);
            return;
        }
        session.beginConfiguration();
        session.setSessionPreset(preset);
        // The photo dimensions and the quality prioritisation stay as they are.
        applyProRAW(*input->device(), false);
        auto& photo = *photoOutput_;
        photo.setLivePhotoCaptureEnabled(photo.isLivePhotoCaptureSupported());
        applyDepthOptions();
        session.commitConfiguration();
    });
    // A block of its own, so that the early return for an unsupported preset above does not skip
    // the answer.
    sessionQueue_.async([this, completion = std::move(completion)] {
        auto input = videoDeviceInput();
        if (!input) return;
        auto& device = *input->device();
        refreshVideoFormatSupport(device);
        const auto active = device.activeFormat();
        const auto size = active ? active->dimensions : capture::Dimensions{};
        // The highest rate over all formats of the active size, not just the active one: ranges up
        // to 30, 60 and 240 give 240. It stays empty when no such format lists a range.
        std::optional<double> bound;
        for (const auto& format : device.formats()) {
            if (format->dimensions != size) continue;
            for (const auto& range : format->videoSupportedFrameRateRanges)
                bound = std::max(bound.value_or(range.maxFrameRate), range.maxFrameRate);
        }
        if (completion) completion(size, bound);
    });
}

}  // namespace quorin
