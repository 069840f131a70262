/*
 * Checks a bracket of frames, merges it through the hdrcv functions and renders the result to 8
 * bits. Each merge first runs bracketProblem, then works inside guarded, which turns exceptions
 * and a requested stop into an empty result and a console line. hdrFusion and hdrTraditional store
 * their floating-point matrix in kept() under its mutex; toneOperation takes it from there, so a
 * tone map needs a successful merge of the matching kind before it. Stopping works through a
 * thread-local flag pointer that the default matrix allocator reads.
 */
#include "hdr/opencv_wrapper.h"

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "hdr/hdr_merge.h"
#include "hdr/image_mat.h"
#include "hdr/image_orientation.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// The process-wide storage of the bridge. Results are published whole and
// never written in place afterwards, so a reader may keep working on its
// copy of the matrix header after the lock is released.
struct KeptResults {
    // Guards the two matrix headers and the observer. It is held to copy, replace or release them,
    // not during a merge or a callback.
    std::mutex mutex;
    cv::Mat fusion;    // 3-channel float, nominally 0 to 1
    cv::Mat radiance;  // 3-channel float, relative radiance
    OpencvWrapper::FusionMergeObserver observer;
};

KeptResults& kept() {
    static KeptResults results;
    return results;
}

// OpenCV's own warnings would go to standard error beside our console.
void quietOpenCvLog() {
    static std::once_flag once;
    std::call_once(once, [] { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR); });
}

std::nullopt_t failed(std::string_view operation, const std::string& reason) {
    foundation::error(std::string(operation) + " failed: " + reason);
    return std::nullopt;
}

std::string sizeText(cv::Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// The %g format keeps tiny values readable: 1e-50 prints as 1e-50, where std::to_string would give
// 0.000000.
std::string numberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What each merge checks before OpenCV sees the bracket.
struct BracketRules {
    bool needsTimes = false;
    bool needsSamples = false;
    bool pixelSize = false;  // compare stored pixel sizes instead of upright point sizes
};

// Point sizes are cut to whole numbers as rotateToImageOrientation cuts them: 1000.5 points count
// as 1000.
cv::Size workingSize(const imageio::Image& frame, bool pixelSize) {
    if (pixelSize) return {frame.pixelWidth(), frame.pixelHeight()};
    const imageio::Size points = frame.size();
    return {static_cast<int>(points.width), static_cast<int>(points.height)};
}

// The reason the bracket cannot be merged, if there is one.
std::optional<std::string> bracketProblem(const std::vector<imageio::Image>& frames, const std::vector<double>& times,
                                          std::int32_t samples, const BracketRules& rules) {
    if (frames.empty()) return "no frames";
    cv::Size first;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& frame = frames[i];
        const cv::Size size = frame ? workingSize(frame, rules.pixelSize) : cv::Size();
        if (size.width < 1 || size.height < 1) return "frame " + std::to_string(i) + " cannot be drawn";
        if (i == 0)
            first = size;
        else if (size != first)
            return "frame sizes differ: " + sizeText(first) + " and " + sizeText(size);
    }
    if (rules.needsTimes) {
        if (times.size() < frames.size())
            return std::to_string(frames.size()) + " frames but " + std::to_string(times.size()) + " exposure times";
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Read as single precision: it must stay a positive, finite number there.
            const double t = times[i];
            // The negated tests also catch NaN, for which these comparisons are false. 1e39 is
            // above the largest float, and 1e-50 is positive as a double but becomes 0 as a float,
            // so both are refused.
            if (!(t > 0) || !(t <= std::numeric_limits<float>::max()) || !(static_cast<float>(t) > 0))
                return "exposure time " + std::to_string(i) + " is not a positive number: " + numberText(times[i]);
        }
    }
    if (rules.needsSamples && samples < 1) return "Debevec samples must be at least 1: " + std::to_string(samples);
    return std::nullopt;
}

// times must hold at least count values; bracketProblem has made sure of that when needsTimes is
// set. Extra times are left out.
std::vector<float> singlePrecision(const std::vector<double>& times, std::size_t count) {
    return std::vector<float>(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(count));
}

// An upright frame as a 3-channel matrix; empty when it cannot be drawn.
cv::Mat frameMatrix(const imageio::Image& frame, double* pointWidth = nullptr) {
    auto upright = rotateToImageOrientation(frame);
    if (!upright) return {};
    if (pointWidth) *pointWidth = upright->size().width;
    return cvbridge::CVMat3(*upright);
}

void observe(const OpencvWrapper::FusionMergeObserver& observer, const std::vector<cv::Mat>& inputs) {
    if (!observer) return;
    std::vector<imageio::Image> images;
    for (const auto& m : inputs) images.push_back(cvbridge::MatToUIImage(m).value_or(imageio::Image()));
    observer(images);
}

// ---- stopping a merge in the middle of an OpenCV call
//
// OpenCV's calls cannot be interrupted, but they allocate their matrices
// all along. The process's default allocator is OpenCV's own, asked through
// this one, which first looks at the stop flag of the work running on the
// calling thread (none on OpenCV's worker threads) and throws when it is
// set: the call unwinds, and what it had made is freed as usual.

thread_local const std::atomic<bool>* runningWorkStop = nullptr;

// Forwards requests to the standard allocator; only the overload that makes new matrix data looks
// at the flag. The error leaves through the OpenCV call that asked for memory and ends in
// guarded's handler.
class StoppingAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override {
        if (runningWorkStop && runningWorkStop->load()) CV_Error(cv::Error::StsError, "stopped");
        return std_->allocate(dims, sizes, type, data, step, flags, usage);
    }
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override {
        return std_->allocate(data, flags, usage);
    }
    // The matrices the standard allocator made name it as theirs: they are
    // freed there, not here.
    void deallocate(cv::UMatData* data) const override { std_->deallocate(data); }

private:
    cv::MatAllocator* std_ = cv::Mat::getStdAllocator();
};

// The default allocator belongs to the whole process, so other threads' matrices pass through it
// too. There runningWorkStop is null unless they run guarded work of their own, and the request is
// simply forwarded.
void installStoppingAllocator() {
    static std::once_flag once;
    std::call_once(once, [] {
        static StoppingAllocator allocator;
        cv::Mat::setDefaultAllocator(&allocator);
    });
}

// The work of one call on this thread answers to `stop`.
class StoppableWork {
public:
    // Only the address is held, so the flag must outlive the scope. The earlier pointer is put
    // back at the end, also when an exception unwinds, so nested work on one thread returns to the
    // outer flag.
    explicit StoppableWork(const std::atomic<bool>& stop) : previous_(runningWorkStop) {
        installStoppingAllocator();
        runningWorkStop = &stop;
    }
    ~StoppableWork() { runningWorkStop = previous_; }
    StoppableWork(const StoppableWork&) = delete;
    StoppableWork& operator=(const StoppableWork&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// Between the steps of a merge: a stop asked for ends it here.
void stopIfAsked(const std::atomic<bool>& stop) {
    // The same error as the allocator throws, so guarded handles both in one way.
    if (stop.load()) CV_Error(cv::Error::StsError, "stopped");
}

// Runs work, which must return an optional, and turns a std::exception into an empty one.
// onFailure also runs on a stop, so a merge that was cut short drops its kept result. A stop asked
// for beforehand refuses the work before it starts.
template <class Work>
auto guarded(std::string_view operation, const std::atomic<bool>& stop, Work&& work,
             const std::function<void()>& onFailure = {}) {
    quietOpenCvLog();
    using Result = decltype(work());
    const auto stopped = [&] {
        if (onFailure) onFailure();
        foundation::print(std::string(operation) + " stopped");
        return Result(std::nullopt);
    };
    if (stop.load()) return stopped();
    const StoppableWork scope(stop);
    try {
        return work();
    } catch (const cv::Exception& e) {
        // The flag decides, not the error text: an OpenCV error that arrives after a stop counts
        // as the stop. cv::Exception derives from std::exception, so this handler has to come
        // first.
        if (stop.load()) return stopped();
        // Unwinding has by now released any lock the work held, so onFailure can take the
        // non-recursive mutex.
        if (onFailure) onFailure();
        return Result(failed(operation, "OpenCV error: " + e.err));
    } catch (const std::exception& e) {
        if (stop.load()) return stopped();
        if (onFailure) onFailure();
        return Result(failed(operation, e.what()));
    }
}

std::optional<imageio::Image> rendered(const hdrcv::ScaledResult& scaled) {
    return cvbridge::renderedImage(scaled.result, scaled.scale);
}

std::optional<imageio::Image> toneOperation(std::string_view operation, const hdrcv::ToneOperation& tone,
                                            bool useFusionResult, const OpencvWrapper::StageReport& report,
                                            const std::atomic<bool>& stop) {
    cv::Mat source;
    {
        // Only the header is copied under the lock; its reference keeps the pixels alive if
        // another thread releases or replaces the kept matrix meanwhile.
        std::lock_guard lock(kept().mutex);
        source = useFusionResult ? kept().fusion : kept().radiance;
    }
    if (source.empty()) return failed(operation, useFusionResult ? "no kept fusion result" : "no kept radiance map");
    // No failure action is given: a tone map that fails or stops leaves the kept matrix for the
    // next try.
    auto image = guarded(operation, stop, [&] { return rendered(hdrcv::toneMapped(tone, source)); });
    if (image && report) report(1, 1);
    return image;
}

}  // namespace

std::optional<imageio::Image> OpencvWrapper::hdrFusion(const std::vector<imageio::Image>& frames,
                                                       const std::vector<double>& times,
                                                       const HdrMergeParameters& parameters) {
    constexpr std::string_view operation = "hdrFusion";
    // A merge that fails also clears an older result, so a later tone map reports that nothing is
    // kept instead of showing a previous bracket.
    auto dropKept = [] {
        std::lock_guard lock(kept().mutex);
        kept().fusion.release();
    };
    // With empty rules the times and samples go unexamined, since fusion uses neither.
    if (auto problem = bracketProblem(frames, times, parameters.samples, {})) {
        dropKept();
        return failed(operation, *problem);
    }
    FusionMergeObserver observer;
    {
        // Copied so that the callback runs without the lock and one observer serves the whole
        // merge.
        std::lock_guard lock(kept().mutex);
        observer = kept().observer;
    }
    return guarded(
        operation, *stopped_,
        [&]() -> std::optional<imageio::Image> {
            auto merger = hdrcv::makeFusionMerger();
            cv::Mat result;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                stopIfAsked(*stopped_);
                double width = 0;
                std::vector<cv::Mat> list{frameMatrix(frames[i], &width)};
                char line[64];
                std::snprintf(line, sizeof line, "imageToMat.size: %f", width);
                foundation::debug(line);
                if (list[0].empty()) throw std::runtime_error("frame " + std::to_string(i) + " cannot be drawn");
                if (i == 0) {
                    foundation::debug("first one");
                } else {
                    foundation::debug("rest");
                    // Three frames make three passes: frame 0 alone, frame 1 with result 0, frame
                    // 2 with result 1. The factor 255 brings the nominal 0 to 1 of the result to
                    // the 8-bit range of the frame beside it. The list lives for one pass, so only
                    // one converted frame is in memory at a time.
                    list.push_back(hdrcv::rendered8(result, 255.0));
                }
                observe(observer, list);
                cv::Mat next;
                merger->process(list, next);
                result = next;
                if (stageReport) stageReport(static_cast<int>(i) + 1, static_cast<int>(frames.size()));
            }
            // The image is rendered before the result is stored, so an exception here leaves
            // nothing kept. Stored is the merge result, not the output of finishMerge, and later
            // tone maps start from it.
            auto image = rendered(hdrcv::finishMerge(result, parameters.gamma, 255.0));
            std::lock_guard lock(kept().mutex);
            kept().fusion = result;
            return image;
        },
        dropKept);
}

std::optional<imageio::Image> OpencvWrapper::hdrTraditional(const std::vector<imageio::Image>& frames,
                                                            const std::vector<double>& times,
                                                            const HdrMergeParameters& parameters) {
    constexpr std::string_view operation = "hdrTraditional";
    auto dropKept = [] {
        std::lock_guard lock(kept().mutex);
        kept().radiance.release();
    };
    // The sample count is checked for Debevec only, so a bad one does not refuse a Robertson
    // merge.
    if (auto problem = bracketProblem(frames, times, parameters.samples,
                                      {.needsTimes = true, .needsSamples = parameters.useDebevec})) {
        dropKept();
        return failed(operation, *problem);
    }
    return guarded(
        operation, *stopped_,
        [&]() -> std::optional<imageio::Image> {
            std::vector<cv::Mat> list;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                list.push_back(frameMatrix(frames[i]));
                if (list.back().empty()) throw std::runtime_error("frame " + std::to_string(i) + " cannot be drawn");
            }
            constexpr int stages = 4;  // align, calibrate, merge, finish
            const auto told = [this](int stage) {
                // Reporting comes before the check, so a stop asked for inside the callback takes
                // effect right away.
                if (stageReport) stageReport(stage, stages);
                stopIfAsked(*stopped_);
            };
            cv::Mat radiance =
                hdrcv::radianceMap(std::move(list), singlePrecision(times, frames.size()), parameters, told);
            auto image = rendered(hdrcv::finishMerge(radiance, parameters.gamma, 1.0));
            // The last report comes before the result is stored: a stop at this point drops the
            // finished image and keeps nothing.
            told(stages);
            std::lock_guard lock(kept().mutex);
            kept().radiance = radiance;
            return image;
        },
        dropKept);
}

std::optional<imageio::Image> OpencvWrapper::hdrApplyDrago(float gamma, float saturation, float bias,
                                                           bool useFusionResult) {
    // The values after the kind start with gamma; what the others mean depends on the kind, and
    // places it does not use are 0.
    return toneOperation("hdrApplyDrago", {hdrcv::ToneOperation::Kind::drago, gamma, saturation, bias, 0},
                         useFusionResult, stageReport, *stopped_);
}

std::optional<imageio::Image> OpencvWrapper::hdrApplyReinHard(float gamma, float intensity, float lightAdaptation,
                                                              float colorAdaptation, bool useFusionResult) {
    return toneOperation("hdrApplyReinHard",
                         {hdrcv::ToneOperation::Kind::reinhard, gamma, intensity, lightAdaptation, colorAdaptation},
                         useFusionResult, stageReport, *stopped_);
}

std::optional<imageio::Image> OpencvWrapper::hdrApplyMantiuk(float gamma, float scale, float saturation,
                                                             bool useFusionResult) {
    return toneOperation("hdrApplyMantiuk", {hdrcv::ToneOperation::Kind::mantiuk, gamma, scale, saturation, 0},
                         useFusionResult, stageReport, *stopped_);
}

std::optional<imageio::Image> OpencvWrapper::hdrApplyToneMap(float gamma, bool useFusionResult) {
    return toneOperation("hdrApplyToneMap", {hdrcv::ToneOperation::Kind::gamma, gamma, 0, 0, 0}, useFusionResult,
                         stageReport, *stopped_);
}

void OpencvWrapper::cleanMemory() {
    // A tone map already running holds its own reference and goes on; a merge still running stores
    // its result afterwards.
    std::lock_guard lock(kept().mutex);
    kept().fusion.release();
    kept().radiance.release();
}

std::optional<RadianceData> OpencvWrapper::hdrData(const std::vector<imageio::Image>& frames,
                                                   const std::vector<double>& times) {
    constexpr std::string_view operation = "hdrData";
    // The frames are used as stored, so their pixel sizes must agree, not their point sizes. The
    // 70 is not examined here, as needsSamples is off.
    if (auto problem = bracketProblem(frames, times, 70, {.needsTimes = true, .pixelSize = true}))
        return failed(operation, *problem);
    return guarded(operation, *stopped_, [&]() -> std::optional<RadianceData> {
        std::vector<cv::Mat> list;
        for (const auto& frame : frames) list.push_back(cvbridge::imageToMatPixels(frame));
        // The defaults: Debevec, 70 grid samples, lambda 10, no alignment.
        cv::Mat radiance = hdrcv::radianceMap(std::move(list), singlePrecision(times, frames.size()), {});
        // Widening the first factor makes the whole product a std::size_t, so it is not limited to
        // the range of int: 2 by 2 pixels give 12 values.
        RadianceData data{radiance.cols, radiance.rows,
                          std::vector<std::uint16_t>(std::size_t(radiance.cols) * radiance.rows * 3)};
        cv::Mat sixteen(radiance.rows, radiance.cols, CV_16UC3, data.rgb.data());
        // Values are rounded and clamped to 0 through 65535: 0.4 becomes 0 and 70000 becomes
        // 65535.
        radiance.convertTo(sixteen, CV_16U);  // writes into data.rgb: same size and type
        return data;
    });
}

void OpencvWrapper::hdrFusionTest(const std::vector<imageio::Image>& frames, const std::vector<double>&,
                                  const HdrMergeParameters&) {
    // A frame that cannot be drawn adds an empty matrix here and raises no error. The optional
    // image only gives guarded a result type; it is dropped.
    guarded("hdrFusionTest", *stopped_, [&]() -> std::optional<imageio::Image> {
        std::vector<cv::Mat> list;
        for (const auto& frame : frames) list.push_back(frameMatrix(frame));
        list.clear();
        return std::nullopt;
    });
}

void OpencvWrapper::setFusionMergeObserverForTesting(FusionMergeObserver observer) {
    // A fusion already running keeps the copy it took at its start; the change counts from the
    // next one.
    std::lock_guard lock(kept().mutex);
    kept().observer = std::move(observer);
}

}  // namespace quorin
