// Assets: a movie or sound file (or a composition, see composition.h) seen
// as tracks on one timeline. An asset is made at once from a path; the file
// is read the first time a value is needed, or in the background when the
// caller asks to load values asynchronously. A missing, truncated or
// non-media file gives an asset whose values fail to load, with an error.
//
// Left out: remote files, protected content, fragmented movies being written.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/error.h"
#include "platform/media/geometry.h"
#include "platform/media/metadata.h"
#include "platform/pix/format_description.h"
#include "platform/pix/media_time.h"

namespace media {

using pix::MediaTime;
using pix::MediaTimeRange;
using pix::MediaType;

// A stretch of a track's timeline taken from a track of a file; `target` may
// last longer or shorter than `source` (a scaled stretch). A segment without
// a source path is empty time.
struct TrackSegment {
    std::filesystem::path sourcePath;
    int sourceTrackID = 0;
    int sourceStreamIndex = -1;  // the track's position among the file's streams
    MediaTimeRange source;
    MediaTimeRange target;
    bool isEmpty() const { return sourcePath.empty(); }
    bool isScaled() const { return !isEmpty() && source.duration != target.duration; }
};

struct AssetTrack {
    int trackID = 0;
    MediaType mediaType = MediaType::video;
    std::string codec;  // "h264", "hevc", "prores", "mjpeg", "aac", "pcm_s16le", ...
    Size naturalSize;
    AffineTransform preferredTransform;
    float nominalFrameRate = 0;
    float estimatedDataRate = 0;  // bits per second
    MediaTimeRange timeRange;
    MediaTime minFrameDuration = MediaTime::invalid();
    std::int64_t sampleCount = 0;  // frames of a video track
    double sampleRate = 0;         // sound
    int channelCount = 0;          // sound
    pix::FormatDescriptionRef formatDescription;
    std::vector<TrackSegment> segments;
    // Times of the key frames, on the track's timeline (empty: every sample is one).
    std::vector<MediaTime> syncSampleTimes;
};

using AssetTrackRef = std::shared_ptr<const AssetTrack>;

// Everything known about an asset once it is loaded.
struct AssetContents {
    std::optional<Error> error;  // set when the asset could not be loaded
    MediaTime duration = MediaTime::zero();
    std::vector<AssetTrackRef> tracks;
    std::vector<std::string> metadataFormats;
    std::vector<MetadataItem> metadata;
};

enum class LoadStatus { unknown, loading, loaded, failed, cancelled };

namespace asset_key {
inline constexpr const char* duration = "duration";
inline constexpr const char* tracks = "tracks";
inline constexpr const char* availableMetadataFormats = "availableMetadataFormats";
inline constexpr const char* metadata = "metadata";
inline constexpr const char* commonMetadata = "commonMetadata";
inline constexpr const char* playable = "playable";
inline constexpr const char* readable = "readable";
inline constexpr const char* exportable = "exportable";
}  // namespace asset_key

class Asset : public std::enable_shared_from_this<Asset> {
public:
    // An asset over the file at `path`. Reading happens later.
    static std::shared_ptr<Asset> make(const std::filesystem::path& path);
    virtual ~Asset() = default;

    // The file of a file asset; empty for a composition.
    const std::filesystem::path& url() const { return url_; }

    // Loads the values named by `keys` (see asset_key) in the background and
    // calls `completion` there once they are loaded or have failed.
    void loadValuesAsynchronously(std::vector<std::string> keys, std::function<void()> completion);
    LoadStatus statusOfValue(const std::string& key, Error* error = nullptr) const;

    // The values; each loads the asset first when that has not happened yet.
    std::shared_ptr<const AssetContents> contents() const;
    std::optional<Error> error() const { return contents()->error; }
    MediaTime duration() const { return contents()->duration; }
    std::vector<AssetTrackRef> tracks() const { return contents()->tracks; }
    std::vector<AssetTrackRef> tracks(MediaType type) const;
    AssetTrackRef firstTrack(MediaType type) const;
    AssetTrackRef track(int trackID) const;
    bool isReadable() const { return !error(); }
    bool isPlayable() const;
    bool isExportable() const { return isReadable(); }
    std::vector<std::string> availableMetadataFormats() const { return contents()->metadataFormats; }
    std::vector<MetadataItem> metadata(const std::string& format) const;
    std::vector<MetadataItem> commonMetadata() const;

protected:
    Asset() = default;
    explicit Asset(std::filesystem::path url) : url_(std::move(url)) {}
    // Reads or builds the contents; called at most once per change.
    virtual std::shared_ptr<const AssetContents> load() const = 0;
    // Compositions drop what they built when they change.
    void invalidate();

private:
    std::filesystem::path url_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const AssetContents> contents_;
    mutable bool loading_ = false;
};

using AssetRef = std::shared_ptr<Asset>;

// The tracks of a file, read through FFmpeg (asset_probe.cpp).
AssetContents probeFile(const std::filesystem::path& path);

}  // namespace media
