// A copy of a movie whose pictures run backwards: the source is read in
// passes of a fixed number of frames, last pass first, and each pass's
// pictures are written in reverse order at the source's own times.
#include <system_error>

#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/asset_reader.h"
#include "video/video_generator.h"
#include "video/video_generator_run.h"

namespace fs = std::filesystem;

namespace quorin {

using Code = VideoGeneratorError::CustomError;
using pix::MediaTime;

// Carries a reversal from the setup in `reverseVideo` through the repeated calls of
// `appendReversedFrames`. The callbacks hold it by shared pointer, so reader, writer and position
// live until the last of them is gone.
struct VideoGenerator::ReverseRun : OnceCompletion {
    using OnceCompletion::OnceCompletion;
    media::AssetReaderTrackOutputRef output;
    media::AssetReaderRef reader;
    // Filled by a first read through the whole track. The list serves twice: to cut the passes,
    // and to time the written pictures.
    std::vector<MediaTime> sampleTimes;
    std::vector<media::MediaTimeRange> passes;
    media::AssetWriterRef writer;
    media::AssetWriterInputRef input;
    std::shared_ptr<media::PixelBufferAdaptor> adaptor;
    std::vector<pix::PixelBufferRef> passPictures;  // the pass being written, popped from the back
    // Counts the unread passes and, once decremented, is the index of the next one: three passes
    // are read as 2, 1, 0.
    std::size_t passesLeft = 0;
    // Counts over all passes, not per pass, because it picks the output time from `sampleTimes`.
    std::size_t written = 0;
    // Set on each way out of the frame loop that ends the run, so a further callback does nothing.
    bool ended = false;
    fs::path outputURL;
};

namespace {

// Pass k runs from sample k * perPass to the next pass's first sample; the
// last one to the end of the track, so its last picture is read too.
std::vector<media::MediaTimeRange> reversePasses(const std::vector<MediaTime>& times, const MediaTime& trackEnd,
                                                 int perPass) {
    std::vector<media::MediaTimeRange> passes;
    // Needs at least one time, as `front()` on an empty list is undefined; the caller turns away
    // clips with fewer than two samples.
    MediaTime start = times.front();
    for (std::size_t i = 1; i < times.size(); ++i) {
        // With 250 samples and 100 per pass, cuts fall at samples 100 and 200, giving passes of
        // 100, 100 and 50. With 200 samples the only cut is at 100, so no empty pass follows.
        // `perPass` must not be 0, or the remainder is undefined.
        if (i % static_cast<std::size_t>(perPass) != 0) continue;
        passes.push_back({start, times[i] - start});
        start = times[i];
    }
    passes.push_back({start, trackEnd - start});
    return passes;
}

}  // namespace

void VideoGenerator::reverseVideo(const fs::path& movie, MovieCompletion completion, int framesPerPass) {
    auto run = std::make_shared<ReverseRun>(std::move(completion));
    // Copied on the caller's thread before the work moves to the queue, so later changes to the
    // settings don't touch this run.
    const VideoGeneratorSettings s = settings;
    // Zero and negative values fall back to the default, which also keeps the division in
    // `reversePasses` valid.
    if (framesPerPass < 1) framesPerPass = 100;
    mediaInputQueue_->async([this, run, movie, s, framesPerPass] {
        const auto& accepted = movieExtensions();
        std::string extension = movie.extension().string();
        if (!extension.empty()) extension.erase(0, 1);
        // The extension must be written exactly as accepted ("MOV" is not).
        if (movie.string().find(".DS_Store") != std::string::npos ||
            std::find(accepted.begin(), accepted.end(), extension) == accepted.end())
            return run->reportFailure(Code::kUnsupportedVideoType);
        auto asset = media::Asset::make(movie);
        const fs::path folder = foundation::documentsFolder();
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return run->reportFailure(Code::kFailedToFetchDirectory);
        run->outputURL = folder / (s.movieFileBaseName + ".m4v");
        // A file left at the output path ends the run here, before any reading starts.
        if (fs::exists(run->outputURL, ec) && !fs::remove(run->outputURL, ec))
            return run->reportFailure(media::makeError(media::ErrorCode::fileExists, ec.message()));

        auto made = media::AssetReader::make(asset);
        if (!made) return run->reportFailure(made.error());
        run->reader = *made;
        auto track = asset->firstTrack(pix::MediaType::video);
        if (!track) return run->reportFailure(Code::kFailedToReadVideoTrack);
        // 4:2:0 full range, which the writer takes as it is.
        run->output = media::AssetReaderTrackOutput::video(track, {pix::PixelFormat::yuv420Full});
        // Must be set before reading starts. It lets `appendReversedFrames` send the output back
        // to an earlier time range after the whole track has been read once.
        run->output->setSupportsRandomAccess(true);
        if (!run->reader->add(run->output) || !run->reader->startReading())
            return run->reportFailure(Code::kFailedToStartReader);
        while (auto sample = run->output->copyNextSampleBuffer()) run->sampleTimes.push_back(sample->presentationTimeStamp());
        // From here on the list has a first element, which both `reversePasses` and the session
        // start rely on.
        if (run->sampleTimes.size() < 2) return run->reportFailure(Code::kFailedToReadProvidedClip);
        run->passes = reversePasses(run->sampleTimes, track->timeRange.end(), framesPerPass);
        run->passesLeft = run->passes.size();

        auto writer = media::AssetWriter::make(run->outputURL, media::FileType::mpeg4);
        if (!writer) return run->reportFailure(writer.error());
        run->writer = *writer;
        auto videoSettings = media::VideoSettings::make(media::VideoCodec::h264,
                                                        static_cast<int>(track->naturalSize.width),
                                                        static_cast<int>(track->naturalSize.height));
        // Keeps the copy near the source's data rate; without an estimate the rate stays as
        // `VideoSettings::make` left it.
        if (track->estimatedDataRate > 0) videoSettings.averageBitRate = static_cast<int>(track->estimatedDataRate);
        run->input = media::AssetWriterInput::video(videoSettings);
        run->input->setExpectsMediaDataInRealTime(false);
        // The pictures are copied as stored, unrotated, so the source's transform has to go along
        // for the copy to be shown the same way up.
        run->input->setTransform(track->preferredTransform);
        run->adaptor = media::PixelBufferAdaptor::make(run->input);
        if (!run->writer->add(run->input) || !run->writer->startWriting()) {
            auto error = run->writer->error();
            return error ? run->reportFailure(*error) : run->reportFailure(Code::kFailedToStartAssetWriterError);
        }
        // The first written picture gets this same time, so a source whose first sample is at 0.5
        // s doesn't gain an empty half second at the start.
        run->writer->startSession(run->sampleTimes.front());
        // The block is called again whenever the input can take more, so `appendReversedFrames`
        // must be able to resume from the state in the run.
        run->input->requestMediaDataWhenReady(*mediaInputQueue_, [this, run] { appendReversedFrames(run); });
    });
}

// Appends pictures for as long as the input accepts them, loading the next earlier pass when the
// current one is used up. When the input is full it returns and a later callback continues; when
// nothing is left it closes the file.
void VideoGenerator::appendReversedFrames(const std::shared_ptr<ReverseRun>& run) {
    if (run->ended) return;
    // A writer that failed in the background ends the run here.
    if (run->writer->status() != media::WriterStatus::writing) {
        run->ended = true;
        auto error = run->writer->error();
        return error ? run->reportFailure(*error) : run->reportFailure(Code::kFailedToAppendPixelBufferError);
    }
    while (run->input->isReadyForMoreMediaData()) {
        if (run->passPictures.empty()) {
            // Leaves the loop with no pictures and no passes, the one state in which the code
            // below finishes the movie.
            if (run->passesLeft == 0) break;
            const auto& pass = run->passes[--run->passesLeft];
            // The output must be read to its end before it can be reset. For the first pass the
            // time scan in `reverseVideo` has already done so, and the loop stops at once.
            while (run->output->copyNextSampleBuffer()) {
            }
            if (!run->output->resetForReadingTimeRanges({pass})) {
                run->ended = true;
                return run->reportFailure(Code::kFailedToReadProvidedClip);
            }
            // Samples without a picture are left out.
            while (auto sample = run->output->copyNextSampleBuffer())
                if (sample->imageBuffer()) run->passPictures.push_back(sample->imageBuffer());
            // Goes back to the readiness check; a pass that gave no pictures is then followed by
            // the one before it.
            continue;
        }
        auto picture = std::move(run->passPictures.back());
        run->passPictures.pop_back();
        // Pictures come last first while times run forward: A, B, C at 0, 40 and 100 ms are
        // written as C at 0, B at 40 and A at 100. The minimum keeps the index inside the list.
        const MediaTime at = run->sampleTimes[std::min(run->written, run->sampleTimes.size() - 1)];
        if (!run->adaptor->append(picture, at)) {
            run->ended = true;
            auto error = run->writer->error();
            return error ? run->reportFailure(*error) : run->reportFailure(Code::kFailedToAppendPixelBufferError);
        }
        ++run->written;
    }
    // The loop also stops when the input is full. With pictures or passes remaining, the run waits
    // for the next callback.
    if (!run->passPictures.empty() || run->passesLeft > 0) return;
    run->ended = true;
    // No more resets follow, so the reader may finish. The input is then marked as finished before
    // the writer is asked to close the file.
    run->output->markConfigurationAsFinal();
    run->input->markAsFinished();
    run->writer->finishWriting([run] {
        // The end of writing doesn't mean success; only the completed status hands out the output
        // path.
        if (run->writer->status() == media::WriterStatus::completed) return run->complete(run->outputURL);
        auto error = run->writer->error();
        error ? run->reportFailure(*error) : run->reportFailure(Code::kFailedToAppendPixelBufferError);
    });
}

}  // namespace quorin
