/*
 * Takes samples from the caller and passes them to a WriterEngine through jobs on a worker.
 * WriterCore holds the state that the writer, its inputs and those jobs share, guarded by its
 * mutex. Inputs are added first, then startWriting creates the engine, startSession sets the zero
 * of the time line, samples are appended, and finishWriting or cancelWriting closes the file. Each
 * input has a small backlog; when a job ends, room returns and the input's readiness block may be
 * called again. Slow or calling-back work, such as encoding and readiness blocks, runs without the
 * mutex.
 */
#include "platform/media/asset_writer.h"

#include <mutex>

#include "platform/media/worker.h"
#include "platform/media/writer_engine.h"

namespace media {

const char* statusName(WriterStatus status) {
    switch (status) {
    case WriterStatus::unknown: return "unknown";
    case WriterStatus::writing: return "writing";
    case WriterStatus::completed: return "completed";
    case WriterStatus::failed: return "failed";
    case WriterStatus::cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// What an input knows about itself, held apart from AssetWriterInput so that worker jobs and
// queued blocks can keep it alive. Once the input is added, its progress and readiness fields are
// guarded by the writer's mutex.
struct InputState {
    pix::MediaType type = pix::MediaType::video;
    std::optional<VideoSettings> video;
    std::optional<AudioSettings> audio;
    bool realTime = false;
    AffineTransform transform;

    std::weak_ptr<WriterCore> writer;  // set when added
    // Given by the engine in startWriting; -1 until then.
    int track = -1;
    // Samples accepted whose worker job has not ended yet. append adds one, jobDone takes one
    // away.
    int pending = 0;
    bool finished = false;
    // Counts accepted samples and never goes down, so comparing it before and after a readiness
    // block shows whether the block appended something.
    std::uint64_t appended = 0;
    std::optional<pix::MediaTime> lastPicture;  // pictures must come in time order
    std::weak_ptr<dispatch::QueueCore> readyQueue;
    std::function<void()> readyBlock;
    // True while a call of the block waits on its queue, which keeps a second one from being
    // queued beside it.
    bool blockScheduled = false;

    // Limits how many samples are held in memory. With the limit of 2, a third append is refused
    // until one of the first two jobs ends; real-time input gets 4 to ride out short delays.
    int backlogLimit() const { return realTime ? 4 : 2; }
};

// Jobs and queued blocks hold this by shared pointer, so it can outlive the AssetWriter until they
// are done. It owns the inputs, which point back weakly to avoid a cycle.
struct WriterCore : std::enable_shared_from_this<WriterCore> {
    std::filesystem::path path;
    FileType type = FileType::quickTimeMovie;
    WriterOptions options;
    mutable std::mutex mutex;
    WriterStatus status = WriterStatus::unknown;
    std::optional<Error> error;
    bool finishing = false;
    std::optional<pix::MediaTime> sessionStart;
    std::vector<AssetWriterInputRef> inputs;
    std::unique_ptr<WriterEngine> engine;  // used by the worker's jobs once writing
    Worker worker{"media.writer"};

    // The single test behind append, isReadyForMoreMediaData and the readiness blocks. The caller
    // must hold the mutex.
    bool ready(const InputState& in) const {
        return status == WriterStatus::writing && !finishing && !in.finished && in.pending < in.backlogLimit();
    }

    // Hands the input's readiness block to its queue when the input is ready.
    void schedulePump(const std::shared_ptr<InputState>& in) {
        // The caller must hold the mutex. Returning early is harmless when the backlog is full,
        // because jobDone calls this again as soon as a sample has been handled.
        if (!in->readyBlock || in->blockScheduled || !ready(*in)) return;
        in->blockScheduled = true;
        auto self = shared_from_this();
        bool posted = dispatch::post(in->readyQueue, [self, in] {
            std::function<void()> block;
            std::uint64_t before;
            {
                std::lock_guard lock(self->mutex);
                in->blockScheduled = false;
                // Things may have changed while the call waited in the queue: the input may have
                // been finished, or the writer cancelled or failed.
                if (!self->ready(*in)) return;
                // A copy, because markAsFinished can clear the member while the block runs.
                block = in->readyBlock;
                before = in->appended;
            }
            // Called without the mutex, since the block is expected to call append, which locks
            // it.
            block();
            std::lock_guard lock(self->mutex);
            // Only a block that appended something is called again at once. One with nothing to
            // give would otherwise be requeued in a tight loop; it is next called when a pending
            // job ends or a new request is made.
            if (in->appended != before) self->schedulePump(in);
        });
        // The queue did not take the call, so the flag is undone and a later attempt can still
        // post.
        if (!posted) in->blockScheduled = false;
    }

    // A job ended: the engine may have failed, and the input has room again.
    void jobDone(const std::shared_ptr<InputState>& in) {
        std::lock_guard lock(mutex);
        --in->pending;
        // The engine's error is picked up after the job, so append may have returned true for the
        // sample that failed. Checking for the writing status keeps the first error and leaves a
        // cancelled writer cancelled.
        if (engine && engine->error() && status == WriterStatus::writing) {
            status = WriterStatus::failed;
            error = engine->error();
        }
        schedulePump(in);
    }

    bool append(const std::shared_ptr<InputState>& in, const pix::SampleBufferRef& sample);
};

// ---- inputs ----

std::shared_ptr<AssetWriterInput> AssetWriterInput::video(std::optional<VideoSettings> settings) {
    auto state = std::make_shared<InputState>();
    state->type = pix::MediaType::video;
    state->video = std::move(settings);
    return std::make_shared<AssetWriterInput>(state);
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::audio(std::optional<AudioSettings> settings) {
    auto state = std::make_shared<InputState>();
    state->type = pix::MediaType::audio;
    state->audio = std::move(settings);
    return std::make_shared<AssetWriterInput>(state);
}

pix::MediaType AssetWriterInput::mediaType() const { return state_->type; }
const std::optional<VideoSettings>& AssetWriterInput::videoSettings() const { return state_->video; }
const std::optional<AudioSettings>& AssetWriterInput::audioSettings() const { return state_->audio; }
bool AssetWriterInput::expectsMediaDataInRealTime() const { return state_->realTime; }
void AssetWriterInput::setExpectsMediaDataInRealTime(bool realTime) { state_->realTime = realTime; }
AffineTransform AssetWriterInput::transform() const { return state_->transform; }
void AssetWriterInput::setTransform(const AffineTransform& transform) { state_->transform = transform; }

// False before the input is added and after the writer is gone.
bool AssetWriterInput::isReadyForMoreMediaData() const {
    auto writer = state_->writer.lock();
    if (!writer) return false;
    std::lock_guard lock(writer->mutex);
    return writer->ready(*state_);
}

bool AssetWriterInput::append(const pix::SampleBufferRef& sample) {
    auto writer = state_->writer.lock();
    return writer && sample && writer->append(state_, sample);
}

// Checks the sample on the caller's thread and queues it for the engine. True means accepted, not
// written: a later failure shows in the writer's status.
bool WriterCore::append(const std::shared_ptr<InputState>& in, const pix::SampleBufferRef& sample) {
    bool video = in->type == pix::MediaType::video;
    if (video ? !sample->imageBuffer() : !sample->audioSamples()) return false;
    if (!sample->presentationTimeStamp().isNumeric()) return false;
    pix::MediaTime at;
    {
        std::lock_guard lock(mutex);
        // Without a session start there is no zero to measure from, so samples are refused until
        // startSession.
        if (!ready(*in) || !sessionStart) return false;
        // The engine works in time since the session start: with a start of 10 s, a sample at 12.5
        // s goes in at 2.5 s.
        at = sample->presentationTimeStamp() - *sessionStart;
        if (video) {
            // Repeated or earlier times are refused. Pictures before the session start are passed
            // on with a negative time but not recorded, so they do not affect this test: with a
            // start of 10 s, one at 9 s leaves it unset, and one at 10 s sets it to zero.
            if (in->lastPicture && at <= *in->lastPicture) return false;
            if (at >= pix::MediaTime::zero()) in->lastPicture = at;
        }
        // Counted before the job is posted, so that jobDone cannot take away a sample not yet
        // added.
        ++in->pending;
        ++in->appended;
    }
    auto self = shared_from_this();
    // The capture keeps the core, the input and the sample alive until the job has run; the engine
    // reads the sound straight from the sample's own storage.
    worker.post([self, in, sample, at, video] {
        if (video) {
            self->engine->appendPicture(in->track, *sample->imageBuffer(), at, sample->duration());
        } else {
            const pix::AudioSamples& a = *sample->audioSamples();
            self->engine->appendSound(in->track, a.interleaved.data(), a.frameCount(), a.sampleRate, a.channelCount,
                                      at);
        }
        self->jobDone(in);
    });
    return true;
}

void AssetWriterInput::markAsFinished() {
    auto writer = state_->writer.lock();
    // An input without a writer still remembers that it is finished, so it will not become ready
    // if it is added later.
    if (!writer) {
        state_->finished = true;
        return;
    }
    std::lock_guard lock(writer->mutex);
    state_->finished = true;
    // Ends the readiness calls and lets go of whatever the block captured.
    state_->readyBlock = nullptr;
}

void AssetWriterInput::requestMediaDataWhenReady(dispatch::Queue& queue, std::function<void()> block) {
    auto writer = state_->writer.lock();
    // Needs an added input; before that the request is dropped.
    if (!writer) return;
    std::lock_guard lock(writer->mutex);
    if (state_->finished) return;
    state_->readyQueue = queue.core();
    state_->readyBlock = std::move(block);
    // Before startWriting this does nothing, as the writer is not ready; the block stays stored
    // and startWriting schedules it.
    writer->schedulePump(state_);
}

// ---- pixel-buffer adaptor ----

std::shared_ptr<PixelBufferAdaptor> PixelBufferAdaptor::make(AssetWriterInputRef input,
                                                             std::optional<SourcePixelBufferAttributes> attributes) {
    if (!input || input->mediaType() != pix::MediaType::video) return nullptr;
    return std::shared_ptr<PixelBufferAdaptor>(
        new PixelBufferAdaptor(std::move(input), attributes.value_or(SourcePixelBufferAttributes{})));
}

pix::PixelBufferPoolRef PixelBufferAdaptor::pixelBufferPool() {
    // Created on first use and then kept. Null is not remembered, so a caller that asked too early
    // can ask again after startWriting.
    if (pool_) return pool_;
    auto writer = input_->state()->writer.lock();
    if (!writer) return nullptr;
    {
        std::lock_guard lock(writer->mutex);
        if (writer->status == WriterStatus::unknown) return nullptr;
    }
    int w = attributes_.width, h = attributes_.height;
    // Width and height are replaced as a pair: attributes of 640 by 0 with settings of 1920 by
    // 1080 give 1920 by 1080, not a mixture.
    if ((w <= 0 || h <= 0) && input_->videoSettings()) {
        w = input_->videoSettings()->width;
        h = input_->videoSettings()->height;
    }
    if (w <= 0 || h <= 0) return nullptr;
    pix::PixelBufferPoolAttributes pa;
    pa.width = w;
    pa.height = h;
    pa.format = attributes_.format;
    pool_ = pix::PixelBufferPool::create(pa);
    return pool_;
}

bool PixelBufferAdaptor::append(pix::PixelBufferRef buffer, const pix::MediaTime& presentationTime) {
    if (!buffer) return false;
    pix::SampleTiming timing;
    timing.presentationTimeStamp = presentationTime;
    return input_->append(pix::SampleBuffer::video(std::move(buffer), timing));
}

// ---- writer ----

foundation::Expected<std::shared_ptr<AssetWriter>, Error> AssetWriter::make(const std::filesystem::path& path,
                                                                            FileType type) {
    if (auto problem = checkNewFile(path)) return foundation::unexpected(*problem);
    auto core = std::make_shared<WriterCore>();
    core->path = path;
    core->type = type;
    return std::shared_ptr<AssetWriter>(new AssetWriter(std::move(core)));
}

// Dropping a writer in mid-write abandons the file. One that is already finishing is left alone,
// since its queued job holds the core and completes it. The lock ends before cancelWriting, which
// takes the same mutex.
AssetWriter::~AssetWriter() {
    bool cancel;
    {
        std::lock_guard lock(core_->mutex);
        cancel = core_->status == WriterStatus::writing && !core_->finishing;
    }
    if (cancel) cancelWriting();
}

const std::filesystem::path& AssetWriter::outputURL() const { return core_->path; }
FileType AssetWriter::outputFileType() const { return core_->type; }

void AssetWriter::setMetadata(std::vector<MetadataItem> items) {
    std::lock_guard lock(core_->mutex);
    if (core_->status == WriterStatus::unknown) core_->options.metadata = std::move(items);
}

void AssetWriter::setShouldOptimizeForNetworkUse(bool fastStart) {
    std::lock_guard lock(core_->mutex);
    if (core_->status == WriterStatus::unknown) core_->options.fastStart = fastStart;
}

void AssetWriter::setMovieFragmentInterval(const pix::MediaTime& interval) {
    std::lock_guard lock(core_->mutex);
    // An interval that is not numeric or not above zero is stored as 0.
    if (core_->status == WriterStatus::unknown)
        core_->options.fragmentInterval = interval.isNumeric() && interval.seconds() > 0 ? interval.seconds() : 0;
}

bool AssetWriter::canApply(const VideoSettings& s) const {
    // A size of 0 is allowed here; only negative sizes are refused.
    return canCarry(core_->type, s.codec) && s.width >= 0 && s.height >= 0;
}

bool AssetWriter::canApply(const AudioSettings& s) const {
    return canCarry(core_->type, s.format) && s.sampleRate > 0 && s.channels > 0 && s.channels <= 8;
}

bool AssetWriter::canAdd(const AssetWriterInput& input) const {
    {
        std::lock_guard lock(core_->mutex);
        // A live writer link means the input is already taken, by this writer or another.
        if (core_->status != WriterStatus::unknown || !input.state()->writer.expired()) return false;
    }
    if (input.mediaType() == pix::MediaType::video) {
        if (core_->type == FileType::m4a || core_->type == FileType::wave) return false;
        // Inputs without settings pass, as there is nothing to check against the file type here.
        return !input.videoSettings() || canApply(*input.videoSettings());
    }
    return !input.audioSettings() || canApply(*input.audioSettings());
}

bool AssetWriter::add(AssetWriterInputRef input) {
    if (!input || !canAdd(*input)) return false;
    std::lock_guard lock(core_->mutex);
    input->state()->writer = core_;
    core_->inputs.push_back(std::move(input));
    return true;
}

std::vector<AssetWriterInputRef> AssetWriter::inputs() const {
    std::lock_guard lock(core_->mutex);
    return core_->inputs;
}

bool AssetWriter::startWriting() {
    std::lock_guard lock(core_->mutex);
    if (core_->status != WriterStatus::unknown) return false;
    auto engine = WriterEngine::create(core_->path, core_->type, core_->options);
    // The engine stays a local until all checks pass. A failure in this method thus leaves the
    // core's engine null, which is how finishWriting tells a failed start from a failure while
    // writing.
    if (!engine) {
        core_->status = WriterStatus::failed;
        core_->error = engine.error();
        return false;
    }
    for (auto& input : core_->inputs) {
        auto& in = *input->state();
        in.track = in.type == pix::MediaType::video
                       // A live recording takes every core, as the hardware
                       // encoder it stands in for would keep up; other writes
                       // leave room for the live work beside them.
                       ? (*engine)->addVideo(in.video, in.transform,
                                             in.realTime ? EncoderSpeed::realTime : EncoderSpeed::balanced,
                                             in.realTime ? EncoderCores::every : EncoderCores::two)
                       : (*engine)->addAudio(in.audio);
    }
    // Problems are asked for once, after all tracks have been added, instead of after each one.
    if (auto problem = (*engine)->check()) {
        (*engine)->abandon();
        core_->status = WriterStatus::failed;
        core_->error = problem;
        return false;
    }
    core_->engine = std::move(*engine);
    // Comes after the engine and track numbers are in place, because this status is what lets
    // append post jobs that use them.
    core_->status = WriterStatus::writing;
    // Serves blocks requested before the start, which have been waiting for this status.
    for (auto& input : core_->inputs) core_->schedulePump(input->state());
    return true;
}

void AssetWriter::startSession(const pix::MediaTime& sourceTime) {
    std::lock_guard lock(core_->mutex);
    // Only the first start counts. Moving it later would shift new samples against those already
    // handed over.
    if (core_->status == WriterStatus::writing && !core_->sessionStart && sourceTime.isNumeric())
        core_->sessionStart = sourceTime;
}

void AssetWriter::endSession(const pix::MediaTime& sourceTime) {
    std::lock_guard lock(core_->mutex);
    if (core_->status != WriterStatus::writing || !core_->sessionStart || !sourceTime.isNumeric()) return;
    // The end is relative, like sample times: a session from 10 s to 14 s ends at 4 s.
    auto end = sourceTime - *core_->sessionStart;
    auto core = core_;
    core_->worker.post([core, end] { core->engine->setEndTime(end); });
}

void AssetWriter::finishWriting(std::function<void()> completion) {
    auto core = core_;
    bool writing, failedWhileWriting;
    {
        std::lock_guard lock(core->mutex);
        // The status stays writing until the engine is done; `finishing` is what stops appends
        // meanwhile and keeps a second call from finishing again.
        writing = core->status == WriterStatus::writing && !core->finishing;
        // A file that failed while written is still closed by its engine,
        // which keeps what a recording's twin holds.
        failedWhileWriting = core->status == WriterStatus::failed && core->engine && !core->finishing;
        if (writing || failedWhileWriting) {
            core->finishing = true;
            for (auto& input : core->inputs) {
                input->state()->finished = true;
                input->state()->readyBlock = nullptr;
            }
        }
    }
    // A headless run's settling waits for the file to be finished: a movie
    // stopped on the script's clock reaches its reader however long the
    // encoder's flush takes on this machine.
    dispatch::outsideWorkQueued();
    // The job is posted even when there is nothing to finish, for example before the start or
    // after a cancel, so the completion still runs and the queued and finished calls stay paired.
    core->worker.post([core, writing, failedWhileWriting, completion = std::move(completion)] {
        if (writing || failedWhileWriting) {
            auto problem = core->engine->finish();
            std::lock_guard lock(core->mutex);
            // A failure recorded earlier by jobDone keeps its status and error, even if the engine
            // then closes the file without a problem.
            if (core->status == WriterStatus::writing) {
                core->status = problem ? WriterStatus::failed : WriterStatus::completed;
                if (problem) core->error = problem;
            }
        }
        // The lock has been released by now, so the completion can ask for the status and finds
        // the final one.
        if (completion) completion();
        dispatch::outsideWorkFinished();
    });
}

void AssetWriter::cancelWriting(std::function<void()> completion) {
    auto core = core_;
    {
        std::lock_guard lock(core->mutex);
        // With no write to cancel, or one already finishing, the status is left alone and the
        // completion is called directly.
        if (core->status != WriterStatus::writing || core->finishing) {
            if (completion) completion();
            return;
        }
        // Set at once, so appends and readiness blocks stop now, while the engine's own cleanup
        // waits for the worker.
        core->status = WriterStatus::cancelled;
        for (auto& input : core->inputs) {
            input->state()->finished = true;
            input->state()->readyBlock = nullptr;
        }
    }
    core->worker.post([core, completion = std::move(completion)] {
        // Goes through the worker because its jobs are what use the engine once writing has begun.
        // The completion follows the cleanup.
        core->engine->abandon();
        if (completion) completion();
    });
}

WriterStatus AssetWriter::status() const {
    std::lock_guard lock(core_->mutex);
    return core_->status;
}

std::optional<Error> AssetWriter::error() const {
    std::lock_guard lock(core_->mutex);
    return core_->error;
}

}  // namespace media
