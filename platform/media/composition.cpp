/*
 * Keeps an editable list of segments for each track and turns the lists into asset contents in
 * load(). A timeline edit locks the composition's one mutex, cuts segments at the edges of its
 * range with split(), moves or rewrites whole segments, and calls changed() after the unlock.
 * Edits on the composition go to its tracks one after another, each taking the lock anew. load()
 * copies the lists under the lock, then works on the copies, taking format, key frames and frame
 * rates from the source tracks.
 */
#include "platform/media/composition.h"

#include <algorithm>
#include <cmath>

#include "platform/media/track_source.h"

namespace media {

namespace {

// t * num / den, keeping t's time scale.
MediaTime scaledBy(const MediaTime& t, const MediaTime& num, const MediaTime& den) {
    // Both terms go to the finer of their two time scales, so the ratio becomes two plain
    // integers: 2 s at scale 600 over 8 s at scale 30 gives 1200 / 4800, and a t of 4 s becomes 1
    // s.
    std::int32_t scale = std::max(num.timescale, den.timescale);
    std::int64_t d = den.convertScale(scale).value;
    if (d == 0) return t;
    return multiplyByRatio(t, num.convertScale(scale).value, d);
}

// Edits append new segments at the end of the list and call this to restore timeline order;
// segments with equal starts keep the order they had.
void sortSegments(std::vector<TrackSegment>& segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TrackSegment& a, const TrackSegment& b) { return a.target.start < b.target.start; });
}

TrackSegment emptySegment(const MediaTime& start, const MediaTime& duration) {
    TrackSegment s;
    s.target = {start, duration};
    return s;
}

// True when the track's timeline is the file's own: one segment whose source and target ranges
// agree. Only then are the track's key frame times also file times, which load() relies on when it
// compares them with a segment's source range.
bool isFileTrack(const AssetTrack& t) {
    return t.segments.size() == 1 && !t.segments[0].isEmpty() &&
           t.segments[0].source.start == t.segments[0].target.start &&
           t.segments[0].source.duration == t.segments[0].target.duration;
}

bool positive(const MediaTime& t) { return t.isNumeric() && t > MediaTime::zero(); }

}  // namespace

// ---- track ----

AffineTransform MutableCompositionTrack::preferredTransform() const {
    std::lock_guard lock(owner_->editMutex_);
    return transform_;
}

void MutableCompositionTrack::setPreferredTransform(const AffineTransform& transform) {
    {
        std::lock_guard lock(owner_->editMutex_);
        transform_ = transform;
    }
    // Called after the unlock: editMutex_ is not recursive, so anything run from here that reached
    // load() on this thread would otherwise deadlock.
    owner_->changed();
}

std::vector<TrackSegment> MutableCompositionTrack::segments() const {
    std::lock_guard lock(owner_->editMutex_);
    return segments_;
}

// Takes no lock itself, because timeRange() and insertTimeRange() call it with the mutex held. A
// track without segments ends at zero.
MediaTime MutableCompositionTrack::end() const {
    MediaTime end = MediaTime::zero();
    for (const auto& s : segments_)
        if (s.target.end() > end) end = s.target.end();
    return end;
}

MediaTimeRange MutableCompositionTrack::timeRange() const {
    std::lock_guard lock(owner_->editMutex_);
    if (segments_.empty()) return {MediaTime::zero(), MediaTime::zero()};
    MediaTime start = segments_.front().target.start;
    for (const auto& s : segments_)
        if (!s.isEmpty() && s.target.start < start) start = s.target.start;
    // A late first segment does not shorten the range: media from 3 to 5 s gives 0 to 5 s.
    if (start > MediaTime::zero()) start = MediaTime::zero();
    return {start, end() - start};
}

// Cuts the segment that contains `at` into two that together play the same media. A time on a
// segment's edge or outside the list cuts nothing, so no piece of zero length arises. Stopping at
// the first hit relies on segments not overlapping.
void MutableCompositionTrack::split(const MediaTime& at) {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        TrackSegment& s = segments_[i];
        if (!(s.target.start < at && at < s.target.end())) continue;
        MediaTime offset = at - s.target.start;
        TrackSegment second = s;
        second.target = {at, s.target.end() - at};
        if (!s.isEmpty()) {
            // In a scaled segment the offset must go from timeline to source time: with 2 s of
            // source shown for 8 s, a cut 4 s in falls 4 * 2 / 8 = 1 s into the source.
            MediaTime sourceOffset = s.isScaled() ? scaledBy(offset, s.source.duration, s.target.duration) : offset;
            second.source = {s.source.start + sourceOffset, s.source.duration - sourceOffset};
            s.source.duration = sourceOffset;
        }
        // Shortened only now, because the second piece's times were computed from the full length.
        // The insert comes last, as it may move the vector's storage and leave s dangling.
        s.target.duration = offset;
        segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
        return;
    }
}

// Moves whole segments only. One that starts before `from` and runs past it stays put, so callers
// split there first. A negative `by` closes a gap.
void MutableCompositionTrack::shift(const MediaTime& from, const MediaTime& by) {
    for (auto& s : segments_)
        if (s.target.start >= from) s.target.start = s.target.start + by;
}

std::optional<Error> MutableCompositionTrack::insertTimeRange(const MediaTimeRange& range, const AssetTrack& source,
                                                              const MediaTime& at) {
    if (source.mediaType != type_)
        return makeError(ErrorCode::invalidArgument, "A track can only take samples of its own media type");
    if (!range.start.isNumeric() || !positive(range.duration) || !at.isNumeric() || at < MediaTime::zero())
        return makeError(ErrorCode::invalidArgument, "The time range to insert is empty or invalid");
    // The part of the range the source covers; the rest stays empty time.
    MediaTime from = std::max(range.start, source.timeRange.start);
    MediaTime to = std::min(range.end(), source.timeRange.end());
    if (!(from < to)) return makeError(ErrorCode::invalidArgument, "The time range lies outside the source track");

    std::vector<TrackSegment> added;
    MediaTimeRange covered{from, to - from};
    for (const auto& s : source.segments) {
        auto part = segmentPart(s, covered);
        if (!part) continue;
        TrackSegment n = s;
        // Placed by its distance from range.start, not from the covered start: inserting 2 to 6 s
        // at 10 s, from a track that begins at 3 s, puts the media at 11 s. The missing second
        // becomes empty time at 10 s below.
        n.target = {at + (part->first.start - range.start), part->first.duration};
        n.source = part->second;
        // Built afresh so that empty time carries no source fields over from the copy.
        if (s.isEmpty()) n = emptySegment(n.target.start, n.target.duration);
        added.push_back(n);
    }
    if (from > range.start) added.push_back(emptySegment(at, from - range.start));
    if (to < range.end()) added.push_back(emptySegment(at + (to - range.start), range.end() - to));
    {
        std::lock_guard lock(owner_->editMutex_);
        MediaTime currentEnd = end();
        // An insert past the end first fills the hole: a track ending at 4 s with an insert at 10
        // s gets 6 s of empty time.
        if (at > currentEnd) segments_.push_back(emptySegment(currentEnd, at - currentEnd));
        split(at);
        // Room is made before the new segments join the list, or they would be moved too. The full
        // range duration counts, uncovered edges included.
        shift(at, range.duration);
        segments_.insert(segments_.end(), added.begin(), added.end());
        sortSegments(segments_);
        if (!firstSource_) firstSource_ = std::make_shared<AssetTrack>(source);
        // Remembering a file's track here spares load() from opening the file again; for other
        // sources it looks the file up by path.
        if (isFileTrack(source))
            owner_->sources_[{source.segments[0].sourcePath.string(), source.trackID}] =
                std::make_shared<AssetTrack>(source);
    }
    owner_->changed();
    return std::nullopt;
}

void MutableCompositionTrack::insertEmptyTimeRange(const MediaTimeRange& range) {
    if (!range.start.isNumeric() || !positive(range.duration)) return;
    {
        std::lock_guard lock(owner_->editMutex_);
        // Cutting first lets a segment that spans the start go on after the gap: 3 s inserted at 4
        // s into a 10 s clip leaves media at 0 to 4 and 7 to 13 s.
        split(range.start);
        shift(range.start, range.duration);
        segments_.push_back(emptySegment(range.start, range.duration));
        sortSegments(segments_);
    }
    owner_->changed();
}

void MutableCompositionTrack::removeTimeRange(const MediaTimeRange& range) {
    if (!range.start.isNumeric() || !positive(range.duration)) return;
    {
        std::lock_guard lock(owner_->editMutex_);
        // With both edges cut, a segment lies wholly inside or wholly outside the range. Removing
        // 2 to 5 s from a 10 s clip leaves 0 to 2 and 5 to 10, and the shift brings the latter to
        // 2 to 7.
        split(range.start);
        split(range.end());
        std::erase_if(segments_, [&](const TrackSegment& s) {
            return s.target.start >= range.start && s.target.end() <= range.end();
        });
        shift(range.end(), MediaTime::zero() - range.duration);
    }
    owner_->changed();
}

void MutableCompositionTrack::scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration) {
    if (!range.start.isNumeric() || !positive(range.duration) || !positive(duration)) return;
    {
        std::lock_guard lock(owner_->editMutex_);
        split(range.start);
        split(range.end());
        MediaTime end = range.end();
        for (auto& s : segments_) {
            // Only target times change, so the same media fills the new length. Stretching 2 to 4
            // s to a length of 6 s, a segment at 3 s starts at 2 + 1 * 6 / 2 = 5 s, and one that
            // began at 4 s moves by 6 - 2 to 8 s.
            if (s.target.start >= range.start && s.target.end() <= end) {
                s.target.start = range.start + scaledBy(s.target.start - range.start, duration, range.duration);
                s.target.duration = scaledBy(s.target.duration, duration, range.duration);
            } else if (s.target.start >= end) {
                s.target.start = s.target.start + (duration - range.duration);
            }
        }
        sortSegments(segments_);
    }
    owner_->changed();
}

// ---- composition ----

std::shared_ptr<MutableComposition> MutableComposition::make() {
    return std::shared_ptr<MutableComposition>(new MutableComposition());
}

MutableCompositionTrackRef MutableComposition::addMutableTrack(MediaType type, int preferredTrackID) {
    if (type != MediaType::video && type != MediaType::audio) return nullptr;
    MutableCompositionTrackRef track;
    {
        std::lock_guard lock(editMutex_);
        int id = preferredTrackID;
        auto taken = [&](int candidate) {
            return std::any_of(tracks_.begin(), tracks_.end(),
                               [&](const auto& t) { return t->trackID() == candidate; });
        };
        // A preferred ID that is taken or not positive gives way to the lowest free one: with
        // tracks 1 and 3, asking for 3 yields 2. The lock is held until the track is listed, so
        // two callers cannot get the same ID.
        if (id <= 0 || taken(id)) {
            id = 1;
            while (taken(id)) ++id;
        }
        // The track holds a plain pointer to this composition and locks its mutex, so the
        // composition must outlive any use of the track.
        track = std::make_shared<MutableCompositionTrack>(this, type, id);
        tracks_.push_back(track);
    }
    changed();
    return track;
}

void MutableComposition::removeTrack(const MutableCompositionTrackRef& track) {
    {
        std::lock_guard lock(editMutex_);
        std::erase(tracks_, track);
    }
    changed();
}

std::vector<MutableCompositionTrackRef> MutableComposition::mutableTracks() const {
    // Returns a copy of the list, so the edits below can loop over it while each track takes the
    // lock itself.
    std::lock_guard lock(editMutex_);
    return tracks_;
}

MutableCompositionTrackRef MutableComposition::mutableTrack(int trackID) const {
    std::lock_guard lock(editMutex_);
    for (const auto& t : tracks_)
        if (t->trackID() == trackID) return t;
    return nullptr;
}

std::optional<Error> MutableComposition::insertTimeRange(const MediaTimeRange& range, const Asset& asset,
                                                         const MediaTime& at) {
    if (auto e = asset.error()) return e;
    auto ours = mutableTracks();
    std::vector<MutableCompositionTrackRef> used;
    for (const auto& source : asset.tracks()) {
        MutableCompositionTrackRef target;
        // A target already used in this call is passed over, so two sound tracks of the asset land
        // in two tracks here instead of one after the other in the same one.
        for (const auto& t : ours)
            if (t->mediaType() == source->mediaType && std::find(used.begin(), used.end(), t) == used.end()) {
                target = t;
                break;
            }
        if (!target) {
            target = addMutableTrack(source->mediaType);
            if (!target) continue;
            ours.push_back(target);
        }
        used.push_back(target);
        if (auto e = target->insertTimeRange(range, *source, at)) return e;
        // The source's orientation is taken when its segment is the track's only one, or while the
        // track still has the identity; otherwise the earlier transform stays.
        if (target->segments().size() == 1 || target->preferredTransform().isIdentity())
            target->setPreferredTransform(source->preferredTransform);
    }
    // Tracks that got no media but run past `at` are opened by the same duration, so their later
    // content stays in step with the tracks that did.
    for (const auto& t : ours)
        if (std::find(used.begin(), used.end(), t) == used.end() && t->timeRange().end() > at)
            t->insertEmptyTimeRange({at, range.duration});
    return std::nullopt;
}

void MutableComposition::insertEmptyTimeRange(const MediaTimeRange& range) {
    for (const auto& t : mutableTracks()) t->insertEmptyTimeRange(range);
}

void MutableComposition::removeTimeRange(const MediaTimeRange& range) {
    for (const auto& t : mutableTracks()) t->removeTimeRange(range);
}

void MutableComposition::scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration) {
    for (const auto& t : mutableTracks()) t->scaleTimeRange(range, duration);
}

std::shared_ptr<const AssetContents> MutableComposition::load() const {
    auto out = std::make_shared<AssetContents>();
    std::vector<MutableCompositionTrackRef> tracks;
    std::map<std::pair<std::string, int>, AssetTrackRef> sources;
    {
        std::lock_guard lock(editMutex_);
        tracks = tracks_;
        sources = sources_;
    }
    auto sourceTrack = [&](const TrackSegment& s) -> AssetTrackRef {
        auto key = std::make_pair(s.sourcePath.string(), s.sourceTrackID);
        if (auto it = sources.find(key); it != sources.end()) return it->second;
        // The file is opened without the lock held. The result, even a null one, goes into this
        // call's own copy of the map, so each file track is looked up once per load.
        auto found = Asset::make(s.sourcePath)->track(s.sourceTrackID);
        sources[key] = found;
        return found;
    };
    MediaTime duration = MediaTime::zero();
    for (const auto& t : tracks) {
        AssetTrackRef first;
        std::vector<TrackSegment> segments;
        AffineTransform transform;
        {
            // Segments, transform and first source are copied under one lock, so they belong to
            // the same state of the track.
            std::lock_guard lock(editMutex_);
            first = t->firstSource_;
            segments = t->segments_;
            transform = t->transform_;
        }
        auto track = std::make_shared<AssetTrack>();
        track->trackID = t->trackID();
        track->mediaType = t->mediaType();
        track->preferredTransform = transform;
        track->segments = segments;
        if (first) {
            track->codec = first->codec;
            track->naturalSize = first->naturalSize;
            track->nominalFrameRate = first->nominalFrameRate;
            track->estimatedDataRate = first->estimatedDataRate;
            track->minFrameDuration = first->minFrameDuration;
            track->sampleRate = first->sampleRate;
            track->channelCount = first->channelCount;
            track->formatDescription = first->formatDescription;
        }
        MediaTime end = MediaTime::zero();
        for (const auto& s : segments)
            if (s.target.end() > end) end = s.target.end();
        track->timeRange = {MediaTime::zero(), end};
        if (end > duration) duration = end;

        if (track->mediaType == MediaType::video) {
            bool everySample = true, scaled = false;
            double frames = 0, shown = 0;  // source frames, and the seconds they fill
            for (const auto& s : segments) {
                if (s.isEmpty()) continue;
                auto src = sourceTrack(s);
                if (!src) continue;
                double rate = src->nominalFrameRate > 0 ? src->nominalFrameRate : 30;
                frames += s.source.duration.seconds() * rate;
                shown += s.target.duration.seconds();
                scaled |= s.isScaled();
                // An empty key frame list means that every sample is one. The segment's start then
                // stands in, in case another segment does have a list; if none has, the list is
                // cleared below to say the same of the whole track.
                if (src->syncSampleTimes.empty()) {
                    track->syncSampleTimes.push_back(s.target.start);
                    continue;
                }
                everySample = false;
                for (const auto& k : src->syncSampleTimes) {
                    // Key frames outside the segment's source range are dropped, the end itself
                    // included; the rest move to the timeline. With source 10 to 14 s shown at 20
                    // to 28 s, a key frame at 12 s lands at 20 + 2 * 8 / 4 = 24 s.
                    if (k < s.source.start || k >= s.source.end()) continue;
                    MediaTime offset = k - s.source.start;
                    track->syncSampleTimes.push_back(
                        s.target.start +
                        (s.isScaled() ? scaledBy(offset, s.target.duration, s.source.duration) : offset));
                }
            }
            if (everySample) track->syncSampleTimes.clear();
            std::sort(track->syncSampleTimes.begin(), track->syncSampleTimes.end());
            // Counts source frames, which scaling does not change. The rate set below is their
            // average over the time shown: 1 s at 60 fps as it is plus 1 s stretched to 2 s gives
            // 120 / 3 = 40.
            track->sampleCount = std::llround(frames);
            // Stretched time plays the frames at another rate: a 240-fps clip
            // slowed eight times runs at 30 (an encoder keyed to 240 would
            // place its key frames eight seconds apart).
            if (scaled && shown > 0) track->nominalFrameRate = static_cast<float>(frames / shown);
        }
        out->tracks.push_back(std::move(track));
    }
    out->duration = duration;
    return out;
}

}  // namespace media
