/*
 * Makes a movie from one picture and a sound in two asynchronous steps: a silent movie is written
 * first, then merged with the sound and exported. The completion of writeSingleImageToMovie starts
 * mergeMovieWithAudio, because the silent file has to be finished before it can be read back as an
 * asset. A failure in the first step goes straight to the caller and skips the merge. The writing
 * state lives in a job shared by the writer's callbacks, and a OnceCompletion carries the result
 * out of each step.
 */
#include "video/photo_audio_to_movie.h"

#include <cmath>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/media/composition.h"
#include "video/movie_frame.h"
#include "video/video_generator_run.h"

namespace fs = std::filesystem;

namespace quorin {

namespace {

media::Error generic(const std::string& what) { return media::makeError(media::ErrorCode::operationNotAllowed, what); }

// The image-only movies are written here: appends wait for the input's
// readiness callbacks instead of polling.
dispatch::Queue& writingQueue() {
    // The queue is made on first use and not destroyed at exit, so a late callback still finds it.
    static auto* queue = new dispatch::Queue("photoAudioToMovie");
    return *queue;
}

// Everything one image-only movie needs while it is written. The callbacks share ownership, so the
// writer, input and adaptor live on after writeSingleImageToMovie has returned.
struct StillMovieJob {
    media::AssetWriterRef writer;
    media::AssetWriterInputRef input;
    std::shared_ptr<media::PixelBufferAdaptor> adaptor;
    pix::PixelBufferRef picture;
    std::vector<pix::MediaTime> times;
    // Index of the first time not yet appended; it carries the progress from one readiness
    // callback to the next.
    std::size_t next = 0;
    // Set once all pictures are in or an append has failed; later readiness callbacks then do
    // nothing.
    bool ended = false;
};

}  // namespace

pix::PixelBufferRef PhotoAudioToMovie::makePixelBuffer(const imageio::Image& image, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Tested after truncation, so a width of 0.9 becomes 0 and gives no buffer.
    if (w <= 0 || h <= 0 || w > 1 << 15 || h > 1 << 15 || !image) return nullptr;
    auto buffer = pix::PixelBuffer::create(w, h, pix::PixelFormat::argb32);
    // The frame can be a pixel larger than the picture, since odd sizes are rounded up: a picture
    // 101 wide in a frame of 102 leaves one black column at the right.
    if (!buffer || !drawImageIntoPixelBuffer(image, *buffer, FramePlacement::origin, graphics::Color::black()))
        return nullptr;
    return buffer;
}

void PhotoAudioToMovie::createMovieWithSingleImageAndMusic(const imageio::Image& image, const fs::path& audioURL,
                                                           const fs::path& outputVideoFileURL,
                                                           const fs::path& onlyVideoFileURL,
                                                           MovieCompletion completion) {
    foundation::debug("createMovieWithSingleImageAndMusic outputVideoFileURL : " + outputVideoFileURL.string());
    foundation::debug("createMovieWithSingleImageAndMusic onlyVideoFileURL : " + onlyVideoFileURL.string());
    // A length that is not finite is passed on below as 0.
    const double seconds = media::Asset::make(audioURL)->duration().seconds();
    writeSingleImageToMovie(
        image, onlyVideoFileURL,
        [this, audioURL, onlyVideoFileURL, outputVideoFileURL, completion](const MovieResult& written) {
            if (!written) {
                if (completion) completion(written);
                return;
            }
            mergeMovieWithAudio(audioURL, onlyVideoFileURL, outputVideoFileURL, completion);
        },
        std::isfinite(seconds) ? seconds : 0);
}

void PhotoAudioToMovie::writeSingleImageToMovie(const imageio::Image& image, const fs::path& outputFileURL,
                                                MovieCompletion completion, double seconds) {
    auto done = std::make_shared<OnceCompletion>(std::move(completion));
    foundation::debug("writeSingleImageToMovie outputFileURL : " + outputFileURL.string());
    // Captures by reference, so it serves only the checks made before this method returns; the
    // callbacks further down report through their own copy of `done`.
    auto fail = [&](const media::Error& error) {
        foundation::error("error : " + error.description());
        done->reportFailure(error);
    };
    const auto frame = movieFrameSize(image.size());
    if (!frame) return fail(generic("The picture has no usable size"));
    auto made = media::AssetWriter::make(outputFileURL, media::FileType::quickTimeMovie);
    if (!made) return fail(made.error());
    auto job = std::make_shared<StillMovieJob>();
    job->writer = *made;
    job->input =
        media::AssetWriterInput::video(media::VideoSettings::make(media::VideoCodec::h264, frame->width, frame->height));
    job->adaptor = media::PixelBufferAdaptor::make(job->input);
    if (!job->writer->canAdd(*job->input)) return fail(generic("The writer cannot take the picture input"));
    job->input->setExpectsMediaDataInRealTime(true);
    job->writer->add(job->input);
    if (!job->writer->startWriting()) {
        auto error = job->writer->error();
        return fail(error ? *error : generic("The writer did not start"));
    }
    // The session starts at the first picture's time, 0, so the movie has no lead-in before it.
    job->writer->startSession(pix::MediaTime::make(0, 600));
    job->picture = makePixelBuffer(image, frame->width, frame->height);
    if (!job->picture) return fail(generic("Cannot draw the picture"));
    // The same buffer is appended at both times: for a sound of 10 s these are 0 s and 5 s, in
    // units of 1/600 s.
    job->times = {pix::MediaTime::make(0, 600), pix::MediaTime::makeWithSeconds(seconds * 0.5, 600)};

    job->input->requestMediaDataWhenReady(writingQueue(), [job, done, outputFileURL] {
        if (job->ended) return;
        // The input can stop being ready between two appends, so readiness is tested before each
        // one.
        while (job->next < job->times.size() && job->input->isReadyForMoreMediaData()) {
            if (!job->adaptor->append(job->picture, job->times[job->next])) {
                job->ended = true;
                // The error is read before cancelWriting, so that what is reported is the state
                // the failed append left.
                auto error = job->writer->error();
                job->writer->cancelWriting();
                return done->reportFailure(error ? *error : generic("The picture was not appended"));
            }
            ++job->next;
        }
        // Pictures remain, so the input must not be finished yet; the next readiness callback goes
        // on from job->next.
        if (job->next < job->times.size()) return;
        job->ended = true;
        // The input is closed before finishWriting, as no more pictures will come. From here the
        // result depends on the writer's final status, not on the appends having worked.
        job->input->markAsFinished();
        job->writer->finishWriting([job, done, outputFileURL] {
            auto error = job->writer->error();
            if (job->writer->status() != media::WriterStatus::completed) {
                foundation::error("videoWriter.error : " + (error ? error->description() : std::string("none")));
                return done->reportFailure(error ? *error : generic("Writing did not complete"));
            }
            foundation::debug("videoWriter.error : nil");
            done->complete(outputFileURL);
        });
    });
}

// Lays both tracks into one composition, each starting at time zero, and hands it to exportMovie.
// A missing track or a failed insert is reported at once, and no export starts.
void PhotoAudioToMovie::mergeMovieWithAudio(const fs::path& audioURL, const fs::path& videoURL,
                                            const fs::path& outputURL, MovieCompletion completion) {
    auto done = std::make_shared<OnceCompletion>(std::move(completion));
    auto sound = media::Asset::make(audioURL);
    auto video = media::Asset::make(videoURL);
    auto composition = media::MutableComposition::make();
    auto videoSource = video->firstTrack(pix::MediaType::video);
    if (!videoSource) return done->reportFailure(generic("The image-only movie has no picture track"));
    auto videoTrack = composition->addMutableTrack(pix::MediaType::video);
    // The range runs from zero to the track's end and not just over the track's own span, so a
    // late start is kept: a track from 0.5 s to 10 s is inserted as 0 to 10 and still begins at
    // 0.5 s.
    if (auto error = videoTrack->insertTimeRange({pix::MediaTime::zero(), videoSource->timeRange.end()}, *videoSource,
                                                 pix::MediaTime::zero()))
        return done->reportFailure(*error);
    auto soundSource = sound->firstTrack(pix::MediaType::audio);
    if (!soundSource) return done->reportFailure(generic("The recording has no sound track"));
    auto soundTrack = composition->addMutableTrack(pix::MediaType::audio);
    if (auto error = soundTrack->insertTimeRange({pix::MediaTime::zero(), soundSource->timeRange.end()}, *soundSource,
                                                 pix::MediaTime::zero()))
        return done->reportFailure(*error);
    // No preset override is given, so exportPresetName makes the choice.
    ExportRequest request(composition, std::nullopt, outputURL);
    request.fileType = media::FileType::quickTimeMovie;
    exportMovie(request, done);
}

}  // namespace quorin
