/*
 * Hands out the decoded pictures and sound of an asset's tracks, one sample per call. A reader and
 * its outputs meet in a shared ReaderCore, which holds the status and the error; outputs point to
 * it weakly and return nothing once the reader is gone. Outputs are added first, then startReading
 * gives each the time range, then copyNextSampleBuffer opens one source per range and drains it.
 * Where the core's mutex and an output's are held together, the core's is taken first.
 */
#include "platform/media/asset_reader.h"

#include <cmath>
#include <deque>

#include "platform/media/track_source.h"

namespace media {

struct ReaderCore {
    std::mutex mutex;
    ReaderStatus status = ReaderStatus::unknown;
    std::optional<Error> error;
    std::vector<std::weak_ptr<AssetReaderTrackOutput::State>> outputs;

    // Acts only while reading, so a cancelled reader stays cancelled and the first error is the
    // one kept.
    void fail(const Error& e) {
        std::lock_guard lock(mutex);
        if (status == ReaderStatus::reading) {
            status = ReaderStatus::failed;
            error = e;
        }
    }
    void checkCompleted();
};

struct AssetReaderTrackOutput::State {
    std::mutex mutex;
    AssetTrackRef track;
    std::optional<ReaderVideoSettings> video;
    std::optional<ReaderAudioSettings> audio;
    // Expires with the reader. canAdd takes a live link as the sign that the output already
    // belongs to a reader.
    std::weak_ptr<ReaderCore> reader;
    // Ranges not opened yet. The range being read has left this queue and lives in `pictures` or
    // `sound`, of which at most one is set.
    std::deque<MediaTimeRange> ranges;
    std::unique_ptr<VideoTrackSource> pictures;
    std::unique_ptr<AudioTrackSource> sound;
    bool atEnd = false;  // every given range has been read
    bool final = false;
    // Copied from the output by startReading, so changing the setting later does not affect a read
    // under way.
    bool randomAccess = false;
    int rate = 0, channels = 0;
};

// Completes the reader once each living output has read its ranges and, with random access, has
// been marked final. It locks the outputs while holding the core's mutex, so a caller must release
// its own output's mutex first.
void ReaderCore::checkCompleted() {
    std::lock_guard lock(mutex);
    if (status != ReaderStatus::reading) return;
    for (const auto& weak : outputs) {
        auto out = weak.lock();
        if (!out) continue;
        std::lock_guard outLock(out->mutex);
        if (!out->atEnd || (out->randomAccess && !out->final)) return;
    }
    status = ReaderStatus::completed;
}

AssetReaderTrackOutput::AssetReaderTrackOutput(AssetTrackRef track, std::optional<ReaderVideoSettings> video,
                                               std::optional<ReaderAudioSettings> audio)
    : track_(track), state_(std::make_shared<State>()) {
    state_->track = std::move(track);
    state_->video = video;
    state_->audio = audio;
}

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::video(AssetTrackRef track, ReaderVideoSettings s) {
    return std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(std::move(track), s, std::nullopt));
}

std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::audio(AssetTrackRef track, ReaderAudioSettings s) {
    return std::shared_ptr<AssetReaderTrackOutput>(new AssetReaderTrackOutput(std::move(track), std::nullopt, s));
}

pix::SampleBufferRef AssetReaderTrackOutput::copyNextSampleBuffer() {
    auto reader = state_->reader.lock();
    if (!reader) return nullptr;
    {
        std::lock_guard lock(reader->mutex);
        if (reader->status != ReaderStatus::reading) return nullptr;
    }
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // Each pass opens a source if none is open, then asks it for a sample. A source that runs dry
    // without an error is dropped and the loop goes on, so with two ranges and nothing in the
    // first, one call still returns the first sample of the second.
    for (;;) {
        if (!s.pictures && !s.sound) {
            if (s.ranges.empty()) {
                s.atEnd = true;
                // checkCompleted locks this same mutex again, after the core's, so holding it here
                // would deadlock.
                lock.unlock();
                reader->checkCompleted();
                return nullptr;
            }
            MediaTimeRange range = s.ranges.front();
            s.ranges.pop_front();
            if (s.video)
                s.pictures = std::make_unique<VideoTrackSource>(s.track, range, s.video->format, s.video->width,
                                                                s.video->height);
            else
                s.sound = std::make_unique<AudioTrackSource>(s.track, range, s.rate, s.channels);
        }
        if (s.pictures) {
            if (auto picture = s.pictures->next()) {
                // The track's format extensions travel with each picture as image attachments,
                // replacing values the image already has under the same keys.
                if (s.track->formatDescription)
                    for (const auto& [key, value] : s.track->formatDescription->extensions)
                        picture->image->attachments()[key] = value;
                pix::SampleTiming timing{picture->duration, picture->time, picture->time};
                return pix::SampleBuffer::video(std::move(picture->image), timing);
            }
            if (auto e = s.pictures->error()) {
                // The used-up source stays in place: the status is no longer reading after this,
                // so later calls return at the top.
                lock.unlock();
                reader->fail(*e);
                return nullptr;
            }
            s.pictures.reset();
        } else {
            if (auto sound = s.sound->next()) {
                pix::AudioSamples samples;
                samples.sampleRate = s.rate;
                samples.channelCount = s.channels;
                samples.interleaved = std::move(sound->samples);
                // The duration comes from the frames delivered: 1024 frames at 44100 Hz last
                // 1024/44100 s, about 23 ms.
                pix::SampleTiming timing{pix::MediaTime::make(sound->frames, s.rate), sound->time, sound->time};
                return pix::SampleBuffer::audio(std::move(samples), timing);
            }
            if (auto e = s.sound->error()) {
                lock.unlock();
                reader->fail(*e);
                return nullptr;
            }
            s.sound.reset();
        }
    }
}

bool AssetReaderTrackOutput::resetForReadingTimeRanges(std::vector<MediaTimeRange> ranges) {
    std::lock_guard lock(state_->mutex);
    // `atEnd` implies that the queue is empty and no source is open, so new ranges never mix with
    // unread ones.
    if (!state_->randomAccess || state_->final || !state_->atEnd || state_->reader.expired() || ranges.empty())
        return false;
    // The whole list is checked before anything changes: one bad range refuses them all. A zero
    // duration passes.
    for (const auto& r : ranges)
        if (!r.start.isNumeric() || !r.duration.isNumeric() || r.duration < MediaTime::zero()) return false;
    state_->ranges.assign(ranges.begin(), ranges.end());
    state_->atEnd = false;
    return true;
}

void AssetReaderTrackOutput::markConfigurationAsFinal() {
    std::shared_ptr<ReaderCore> reader;
    {
        std::lock_guard lock(state_->mutex);
        state_->final = true;
        reader = state_->reader.lock();
    }
    // The output may have reached its end long ago, with no further read to trigger the check, so
    // it is made here, after the output's mutex is released.
    if (reader) reader->checkCompleted();
}

// ---- reader ----

AssetReader::AssetReader(AssetRef asset, std::shared_ptr<ReaderCore> core)
    : asset_(std::move(asset)), core_(std::move(core)) {
    timeRange_ = {MediaTime::zero(), asset_->duration()};
}

foundation::Expected<std::shared_ptr<AssetReader>, Error> AssetReader::make(AssetRef asset) {
    if (!asset) return foundation::unexpected(makeError(ErrorCode::invalidArgument, "No asset"));
    if (auto e = asset->error()) return foundation::unexpected(*e);
    return std::shared_ptr<AssetReader>(new AssetReader(std::move(asset), std::make_shared<ReaderCore>()));
}

void AssetReader::setTimeRange(const MediaTimeRange& range) {
    std::lock_guard lock(core_->mutex);
    // The duration need only be valid, not numeric: startReading replaces one that is not numeric
    // with the rest of the asset. The start must be numeric because that step subtracts it.
    if (core_->status == ReaderStatus::unknown && range.start.isNumeric() && range.duration.isValid())
        timeRange_ = range;
}

bool AssetReader::canAdd(const AssetReaderTrackOutput& output) const {
    std::lock_guard lock(core_->mutex);
    if (core_->status != ReaderStatus::unknown || !output.track_ || !output.state_->reader.expired()) return false;
    bool ownTrack = false;
    // Tracks are matched by ID, so a different track object with the same ID is accepted.
    for (const auto& t : asset_->tracks()) ownTrack |= t->trackID == output.track_->trackID;
    if (!ownTrack) return false;
    if (output.state_->video) {
        auto f = output.state_->video->format;
        return output.track_->mediaType == MediaType::video &&
               (f == pix::PixelFormat::bgra32 || f == pix::PixelFormat::yuv420Full ||
                f == pix::PixelFormat::yuv420Video);
    }
    // An output without video settings is a sound output, so only an audio track suits it.
    return output.track_->mediaType == MediaType::audio;
}

bool AssetReader::add(AssetReaderTrackOutputRef output) {
    if (!output || !canAdd(*output)) return false;
    std::lock_guard lock(core_->mutex);
    output->state_->reader = core_;
    core_->outputs.push_back(output->state_);
    outputs_.push_back(std::move(output));
    return true;
}

bool AssetReader::startReading() {
    std::lock_guard lock(core_->mutex);
    if (core_->status != ReaderStatus::unknown) return false;
    // Starting without outputs uses the reader up: the status leaves unknown, and a second start
    // is refused.
    if (outputs_.empty()) {
        core_->status = ReaderStatus::failed;
        core_->error = makeError(ErrorCode::operationNotAllowed, "The reader has no outputs");
        return false;
    }
    MediaTimeRange range = timeRange_;
    // For a 60 s asset and a start of 10 s, an open duration becomes 50 s.
    if (!range.duration.isNumeric()) range.duration = asset_->duration() - range.start;
    for (auto& output : outputs_) {
        auto& s = *output->state_;
        std::lock_guard outLock(s.mutex);
        s.randomAccess = output->randomAccess_;
        s.ranges = {range};
        if (s.audio) {
            // A setting of 0 falls back to the track's value, rounded to whole hertz; if that is
            // not positive either, 44100 is used. Channels fall back the same way, to at least 1.
            s.rate = static_cast<int>(std::lround(s.audio->sampleRate > 0 ? s.audio->sampleRate : s.track->sampleRate));
            s.channels = s.audio->channels > 0 ? s.audio->channels : std::max(1, s.track->channelCount);
            if (s.rate <= 0) s.rate = 44100;
        }
    }
    // Set last, so an output that sees the reading status also finds its ranges and sound format
    // in place.
    core_->status = ReaderStatus::reading;
    return true;
}

void AssetReader::cancelReading() {
    std::lock_guard lock(core_->mutex);
    // Also works before the start, which then can no longer happen. A completed or failed status
    // stays as it is.
    if (core_->status == ReaderStatus::reading || core_->status == ReaderStatus::unknown)
        core_->status = ReaderStatus::cancelled;
}

ReaderStatus AssetReader::status() const {
    std::lock_guard lock(core_->mutex);
    return core_->status;
}

std::optional<Error> AssetReader::error() const {
    std::lock_guard lock(core_->mutex);
    return core_->error;
}

}  // namespace media
