/*
 * Writes a movie from pictures and, where given, sounds, one Run per request. generateMovie
 * prepares pictures, lengths and frame times on the generate queue, then the main queue clears the
 * scratch file and createAssetWriter opens the writer. The input's callback drives
 * appendImageFrames until the pictures are in, and finishGeneration sends the scratch movie on to
 * the sound merge or moves it to the output. The VideoGenerator's members hold the latest
 * preparation, while the Run carries a copy through the later steps. A stage that cannot go on
 * reports through the run's reportFailure.
 */
#include "video/video_generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

#include "app/core/device_hold.h"
#include "app/core/image_helpers.h"
#include "app/core/run_time_values.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/graphics_context.h"
#include "platform/media/asset.h"
#include "platform/media/asset_writer.h"
#include "platform/pix/media_time.h"
#include "video/movie_frame.h"
#include "video/video_generator_run.h"

namespace fs = std::filesystem;

namespace quorin {

using Code = VideoGeneratorError::CustomError;

VideoGeneratorSettings VideoGenerator::settings;

std::optional<VideoGeneratorType> videoGeneratorTypeFromRaw(std::int64_t raw) {
    // Values outside 0 to 2 are refused instead of being cast.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<VideoGeneratorType>(raw);
}

void VideoGeneratorSettings::setDurationWithoutAudio(double seconds) {
    // The length is put on a grid of 1/600 s; NaN and infinity become 0, which prepareImages later
    // raises to the minimum length.
    durationWithoutAudio_ = std::isfinite(seconds) ? pix::MediaTime::makeWithSeconds(seconds, 600).seconds() : 0;
}

VideoGenerator::VideoGenerator()
    : generateQueue_(std::make_unique<dispatch::Queue>("generate")),
      mediaInputQueue_(std::make_unique<dispatch::Queue>("mediaInputQueue")),
      mergeQueue_(std::make_unique<dispatch::Queue>("merge audio")) {}

VideoGenerator::~VideoGenerator() = default;

VideoGenerator& VideoGenerator::shared() {
    // The blocks put on the queues hold a plain this, so the instance must not go away while one
    // is waiting.
    static VideoGenerator* instance = new VideoGenerator();  // lives for the rest of the process
    return *instance;
}

void OnceCompletion::complete(MovieResult result) {
    // The first result wins: exchange returns true for a later call, whose result is dropped.
    if (completed_.exchange(true)) return;
    dispatch::Queue::main().async([completion = completion_, result = std::move(result)] {
        if (completion) completion(result);
    });
}

namespace {

// The picture's PNG, decoded again: a copy that owns nothing of the caller's.
std::optional<imageio::Image> pngRoundTrip(const imageio::Image& image) {
    auto data = pngData(image);
    if (!data) return std::nullopt;
    return imageio::decodeImage(*data);
}

// The image drawn centred into a square canvas of `side` points.
std::optional<imageio::Image> squared(const imageio::Image& image, double side) {
    auto context = imageio::GraphicsContext::makeImageContext({side, side}, false,
                                                              foundation::deviceProfile().screenScale);
    if (!context) return std::nullopt;
    const imageio::Size size = image.size();
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    // The smaller ratio shows the whole picture: 400 by 200 in a side of 100 scales by 0.25 to 100
    // by 50, drawn 25 points down.
    const double ratio = std::min(side / size.height, side / size.width);
    const double w = size.width * ratio, h = size.height * ratio;
    context->drawImage(image, {(side - w) * 0.5, (side - h) * 0.5, w, h});
    return context->takeImage();
}

// Whether two prepared images draw the same pixels: one bitmap, shown the same way.
bool sameDrawing(const imageio::Image& a, const imageio::Image& b) {
    // Without the first test two images lacking a shared bitmap could compare equal.
    return a.sharedBitmap() && a.sharedBitmap() == b.sharedBitmap() && a.orientation() == b.orientation() &&
           a.scale() == b.scale();
}

double soundSeconds(const fs::path& url) {
    const double seconds = media::Asset::make(url)->duration().seconds();
    return std::isfinite(seconds) ? seconds : 0;
}

// Where the writer's session ends: at the set maximum length, unless that
// would cut off a picture (one shown at or after it); otherwise at the
// movie's duration, so the last picture lasts to the end of the sound, and
// never before every picture has had its time.
double sessionEnd(const VideoGenerator::Run& run) {
    const auto& limit = run.settings.maximumMovieLength;
    const double lastFrame = run.frameTimes.empty() ? 0 : run.frameTimes.back();
    // With the last picture at 8 s a limit of 10 s is the end; with it at 10 s or later the limit
    // is passed over. A limit that is not finite is ignored too.
    if (limit && std::isfinite(*limit) && *limit > lastFrame) return *limit;
    return std::max(run.duration, run.picturesEnd);
}

}  // namespace

void VideoGenerator::prepareImages(const std::vector<imageio::Image>& given, const std::vector<fs::path>& urls,
                                   VideoGeneratorType runType, const VideoGeneratorSettings& s) {
    // The members are cleared first, so an empty request leaves no pictures or sounds from an
    // earlier one.
    images.clear();
    audioURLs.clear();
    audioDurations.clear();
    duration = 0;
    if (given.empty()) return;
    type = runType;
    audioURLs = urls;

    switch (runType) {
    case VideoGeneratorType::multiple:
    case VideoGeneratorType::singleAudioMultipleImage:
        for (const auto& image : given)
            if (auto copy = pngRoundTrip(image)) images.push_back(std::move(*copy));
        break;
    case VideoGeneratorType::single: {
        std::optional<imageio::Image> image = given.front();
        // Only a device held in landscape keeps the picture as it is.
        if (!device_hold::isLandscape(MainSettings::runTimeValues.deviceOrientationMode.get()) && s.redrawSingleImage)
            image = redrawnForVideoFrame(given.front());
        // A single picture is stored twice, which gives the movie a second frame later on; both
        // draw alike, so appendImageFrames can reuse the buffer.
        if (image && *image) images = {*image, *image};
        break;
    }
    }

    if (runType != VideoGeneratorType::multiple) {
        if (audioURLs.size() > 1) audioURLs.resize(1);
    } else if (urls.size() != given.size()) {
        // Pictures and sounds are paired, so the longer list is cut: five pictures and three
        // sounds leave three of each. Without sounds the pictures stay.
        const std::size_t m = std::min(urls.size(), given.size());
        audioURLs.resize(m);
        if (m > 0) images.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(m));
    }

    double total = 0;
    for (const auto& url : urls) {
        // Lengths are whole seconds: a sound of 3.4 s counts as 3 s, one of 0.4 s as 0.
        const double r = std::round(soundSeconds(url));
        if (!s.maximumMovieLength) {
            audioDurations.push_back(r);
            total += r;
            continue;
        }
        const double limit = *s.maximumMovieLength;
        total += r;
        if (total < limit) {
            audioDurations.push_back(r);
        } else {
            // With a limit of 10 s and sounds of 6, 7 and 3 s, the entries are 6, 4 and 0: total
            // reaches 13, the second gets 10 - 6, and total returns to 10 for the third.
            audioDurations.push_back(limit - (total - r));
            total = limit;
        }
    }

    const double minimum = pix::MediaTime::makeWithSeconds(minSingleVideoDuration, 1).seconds();
    if (audioDurations.empty()) total = s.durationWithoutAudio();
    duration = total <= minimum ? minimum : total;
    // Without sounds the movie's length is shared out evenly: 12 s over four pictures gives 3 s
    // for each.
    if (audioDurations.empty() && !images.empty())
        audioDurations.assign(images.size(), *duration / static_cast<double>(images.size()));

    if (s.squareFrameSide) {
        std::vector<imageio::Image> redrawn;
        for (const auto& image : images)
            if (auto square = squared(image, *s.squareFrameSide)) redrawn.push_back(std::move(*square));
        images = std::move(redrawn);
    }
}

double VideoGenerator::presentationTime(std::size_t i, const VideoGeneratorSettings&) const {
    if (i == 0 || images.empty() || !type) return 0;
    const double n = static_cast<double>(images.size());
    switch (*type) {
    // Rounded up to a whole second: 7 s over two frames puts the second at 4 s, not 3.5 s.
    case VideoGeneratorType::single: return std::ceil(duration.value_or(0) / n) * static_cast<double>(i);
    case VideoGeneratorType::multiple: {
        // A picture starts where those before it end, so lengths of 3 and 5 s put the third at 8
        // s.
        double t = 0;
        for (std::size_t k = 0; k < i; ++k) t += multipleFrameLength(k);
        return t;
    }
    case VideoGeneratorType::singleAudioMultipleImage: {
        // A sound that rounds to 0 s would put every picture at 0 s: the
        // pictures then share the movie's (minimum) length instead.
        const double sound = audioDurations.empty() ? 0 : audioDurations.front();
        const double length = sound > 0 ? sound : duration.value_or(minSingleVideoDuration);
        // A sound of 12 s under four pictures shows them at 0, 3, 6 and 9 s.
        return static_cast<double>(i) * (length / n);
    }
    }
    return 0;
}

double VideoGenerator::multipleFrameLength(std::size_t k) const {
    // Missing entries count as 0, and lengths of 1 s or less become the minimum, so a picture
    // whose sound rounds to nothing still gets its turn.
    const double d = k < audioDurations.size() ? audioDurations[k] : 0;
    return d > 1 ? d : minSingleVideoDuration;
}

double VideoGenerator::picturesEnd() const {
    if (images.empty() || !type) return 0;
    if (*type != VideoGeneratorType::multiple) return duration.value_or(0);
    const std::size_t last = images.size() - 1;
    // Raised short lengths can make this later than duration, which is why sessionEnd compares the
    // two.
    return presentationTime(last) + multipleFrameLength(last);
}

std::optional<fs::path> VideoGenerator::prepareScratchMovie() {
    const fs::path folder = foundation::documentsFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    const fs::path url = folder / "test.m4v";
    // A file that cannot be removed is only logged, and the path is returned all the same; a
    // missing folder gives nullopt.
    if (fs::exists(url, ec) && !fs::remove(url, ec))
        foundation::warning("Could not remove file at url: " + ec.message());
    return url;
}

void VideoGenerator::generateMovie(std::vector<imageio::Image> given, std::vector<fs::path> urls,
                                   VideoGeneratorType runType, MovieProgress progress, MovieCompletion completion) {
    auto run = std::make_shared<Run>(std::move(completion));
    // The settings are copied at the call, so changes made while the run is waiting do not reach
    // it.
    run->settings = settings;
    run->progress = std::move(progress);
    generateQueue_->async([this, run, given = std::move(given), urls = std::move(urls), runType] {
        prepareImages(given, urls, runType, run->settings);
        // Later steps run on other queues and read these copies, because the next prepareImages
        // overwrites the members.
        run->images = images;
        run->audioURLs = audioURLs;
        run->audioDurations = audioDurations;
        run->duration = duration.value_or(0);
        run->type = runType;
        // presentationTime reads the members, so the times are worked out right after
        // prepareImages has filled them.
        for (std::size_t i = 0; i < images.size(); ++i) run->frameTimes.push_back(presentationTime(i));
        run->picturesEnd = picturesEnd();
        if (images.empty()) {
            // Nothing to show has no frame size: no writer is made.
            run->reportFailure(MovieFailure(Code::kFailedToStartAssetWriterError));
            return;
        }
        minSize = images.front().size();
        auto frame = movieFrameSize(minSize);
        if (!frame) {
            foundation::debug("VideoGenerator: unusable frame size");
            run->reportFailure(MovieFailure(Code::kFailedToStartAssetWriterError));
            return;
        }
        run->frame = *frame;
        dispatch::Queue::main().async([this, run] {
            auto scratch = prepareScratchMovie();
            if (!scratch) {
                run->reportFailure(MovieFailure(Code::kFailedToFetchDirectory));
                return;
            }
            run->scratch = *scratch;
            createAssetWriter(run);
        });
    });
}

void VideoGenerator::createAssetWriter(const std::shared_ptr<Run>& run) {
    auto made = media::AssetWriter::make(run->scratch, media::FileType::mpeg4);
    if (!made) {
        run->reportFailure(MovieFailure(made.error()));
        return;
    }
    run->writer = *made;
    run->input = media::AssetWriterInput::video(
        media::VideoSettings::make(media::VideoCodec::h264, run->frame.width, run->frame.height));
    // 32-bit ARGB: the byte order of a bitmap context whose first byte is skipped.
    run->adaptor = media::PixelBufferAdaptor::make(
        run->input, media::SourcePixelBufferAttributes{pix::PixelFormat::argb32, run->frame.width, run->frame.height});
    if (!run->writer->add(run->input) || !run->writer->startWriting()) {
        run->writer.reset();
        run->reportFailure(MovieFailure(Code::kFailedToStartAssetWriterError));
        return;
    }
    // Zero matches the first picture's time, which presentationTime fixes at 0.
    run->writer->startSession(pix::MediaTime::zero());
    run->input->requestMediaDataWhenReady(*mediaInputQueue_, [this, run] { appendImageFrames(run); });
}

void VideoGenerator::appendImageFrames(const std::shared_ptr<Run>& run) {
    // The input may call again after the last picture or a failure; finishing or cancelling twice
    // is prevented here.
    if (run->framesEnded) return;
    const std::size_t n = run->images.size();
    // A loop that stops while the input is busy resumes here on its next call.
    while (run->nextFrame < n && run->input->isReadyForMoreMediaData()) {
        const std::size_t i = run->nextFrame;
        const auto time = pix::MediaTime::makeWithSeconds(run->frameTimes[i], 600);
        bool appended = false;
        if (i > 0 && run->lastFrame && sameDrawing(run->images[i], run->images[i - 1])) {
            // The same picture again (a single run's two frames): the buffer
            // drawn last is appended again; a large picture's draw is costly.
            appended = run->adaptor->append(run->lastFrame, time);
        } else if (auto pool = run->adaptor->pixelBufferPool()) {
            if (auto buffer = pool->createPixelBuffer()) {
                const bool single = run->type == VideoGeneratorType::single;
                drawImageIntoPixelBuffer(run->images[i], *buffer,
                                         single ? FramePlacement::origin : FramePlacement::centred,
                                         single ? graphics::Color::black() : run->settings.frameFillColor);
                appended = run->adaptor->append(buffer, time);
                run->lastFrame = buffer;
            } else {
                foundation::error("error: Failed to allocate pixel buffer from pool");
            }
        }
        // False covers a missing pool and a failed buffer as well as a refused append.
        if (!appended) {
            run->framesEnded = true;
            // The run ends once the scratch file is gone: the next run writes
            // the same file, which a late removal would take away.
            run->writer->cancelWriting(
                [run] { run->reportFailure(MovieFailure(Code::kFailedToAppendPixelBufferError)); });
            return;
        }
        // Advanced only after an append succeeded, so a pause in the loop neither skips nor
        // repeats a picture.
        run->nextFrame = i + 1;
        if (run->progress)
            run->progress(GenerationProgress{static_cast<std::int64_t>(n), static_cast<std::int64_t>(i + 1)});
    }
    // The input is busy with pictures left; its next callback carries on from nextFrame.
    if (run->nextFrame < n) return;
    run->framesEnded = true;
    run->input->markAsFinished();
    // The end is set after the input is closed and before finishWriting, so the last picture is
    // held until sessionEnd's time.
    run->writer->endSession(pix::MediaTime::makeWithSeconds(sessionEnd(*run), 600));
    run->writer->finishWriting([this, run] {
        if (run->writer->status() != media::WriterStatus::completed) {
            auto error = run->writer->error();
            run->reportFailure(error ? MovieFailure(*error) : MovieFailure(Code::kFailedToStartAssetWriterError));
            return;
        }
        finishGeneration(run);
    });
}

void VideoGenerator::finishGeneration(const std::shared_ptr<Run>& run) {
    if (!run->audioURLs.empty()) {
        mergeQueue_->async([this, run] { mergeVideoWithAudio(run); });
        return;
    }
    dispatch::Queue::main().async([run] {
        auto output = run->settings.movieOutputURL;
        if (!output) {
            run->reportFailure(
                MovieFailure(media::makeError(media::ErrorCode::invalidArgument, "No movie output URL")));
            return;
        }
        std::error_code ec;
        // A failed removal does not end the run by itself: rename overwrites ec, so only the
        // move's outcome is tested.
        fs::remove(*output, ec);
        fs::rename(run->scratch, *output, ec);
        if (ec) {
            foundation::debug(ec.message());
            run->reportFailure(MovieFailure(media::makeError(media::ErrorCode::writeFailed,
                                                        "Could not move the movie: " + ec.message())));
            return;
        }
        foundation::debug("finished");
        run->complete(*output);
    });
}

}  // namespace quorin
