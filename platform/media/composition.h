// Compositions: assets put together from time ranges of other assets'
// tracks. Each track is a list of segments on its timeline; inserting shifts
// what follows, scaling stretches a range (pictures are shown longer, sound
// is slowed down with its pitch), removing closes the gap. A composition is
// an asset: readers, export sessions, players and image generators take it.
//
// Left out: audio mixes and volume ramps, layer instructions of video
// compositions (see video_composition.h for the per-picture handler).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/asset.h"

namespace media {

class MutableComposition;

class MutableCompositionTrack {
public:
    int trackID() const { return trackID_; }
    MediaType mediaType() const { return type_; }
    AffineTransform preferredTransform() const;
    void setPreferredTransform(const AffineTransform& transform);
    std::vector<TrackSegment> segments() const;
    // From zero (or the first segment) to the end of the last segment.
    MediaTimeRange timeRange() const;

    // Inserts `range` of `source` at `at`; what lies at or after `at` moves
    // back by the range's duration. Fails for a track of another media type,
    // or a range outside the source track.
    std::optional<Error> insertTimeRange(const MediaTimeRange& range, const AssetTrack& source, const MediaTime& at);
    void insertEmptyTimeRange(const MediaTimeRange& range);
    void removeTimeRange(const MediaTimeRange& range);
    void scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration);

    MutableCompositionTrack(MutableComposition* owner, MediaType type, int trackID)
        : owner_(owner), type_(type), trackID_(trackID) {}

private:
    friend class MutableComposition;
    // Unlocked forms; the composition's mutex is held.
    void split(const MediaTime& at);
    void shift(const MediaTime& from, const MediaTime& by);
    MediaTime end() const;

    MutableComposition* owner_;
    MediaType type_;
    int trackID_;
    AffineTransform transform_;
    std::vector<TrackSegment> segments_;
    AssetTrackRef firstSource_;  // size, codec and rates of the track come from it
};

using MutableCompositionTrackRef = std::shared_ptr<MutableCompositionTrack>;

class MutableComposition final : public Asset {
public:
    static std::shared_ptr<MutableComposition> make();

    // A new empty track; `preferredTrackID` 0 lets the composition choose.
    MutableCompositionTrackRef addMutableTrack(MediaType type, int preferredTrackID = 0);
    void removeTrack(const MutableCompositionTrackRef& track);
    std::vector<MutableCompositionTrackRef> mutableTracks() const;
    MutableCompositionTrackRef mutableTrack(int trackID) const;

    // Every video and sound track of `asset`, into tracks of the same media
    // type (made when missing); the other tracks get empty time there.
    std::optional<Error> insertTimeRange(const MediaTimeRange& range, const Asset& asset, const MediaTime& at);
    void insertEmptyTimeRange(const MediaTimeRange& range);
    void removeTimeRange(const MediaTimeRange& range);
    void scaleTimeRange(const MediaTimeRange& range, const MediaTime& duration);

protected:
    std::shared_ptr<const AssetContents> load() const override;

private:
    friend class MutableCompositionTrack;
    MutableComposition() = default;
    void changed() { invalidate(); }

    mutable std::mutex editMutex_;
    std::vector<MutableCompositionTrackRef> tracks_;
    // Source tracks by file and track, for their key frames.
    std::map<std::pair<std::string, int>, AssetTrackRef> sources_;
};

using MutableCompositionRef = std::shared_ptr<MutableComposition>;

}  // namespace media
