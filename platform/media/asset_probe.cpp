// Reading a file's tracks, timing, key frames and metadata through libavformat.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/media/asset.h"
#include "platform/media/ffmpeg_support.h"

namespace media {

namespace {

// Turns the tag around so that its first character lands in the top byte: "avc1" arrives as
// 0x31637661 and leaves as 0x61766331. Without a tag, the code is chosen from the codec, or is 0
// for codecs not listed.
std::uint32_t fourCCOf(std::uint32_t codecTag, AVCodecID id) {
    if (codecTag) {  // stored little-endian by FFmpeg
        return ((codecTag & 0xFF) << 24) | (((codecTag >> 8) & 0xFF) << 16) | (((codecTag >> 16) & 0xFF) << 8) |
               (codecTag >> 24);
    }
    switch (id) {
    case AV_CODEC_ID_H264: return pix::fourCC('a', 'v', 'c', '1');
    case AV_CODEC_ID_HEVC: return pix::fourCC('h', 'v', 'c', '1');
    case AV_CODEC_ID_AAC: return pix::fourCC('a', 'a', 'c', ' ');
    default: return 0;
    }
}

// Copies only the colour values that have a matching attachment constant. Anything else,
// unspecified values included, leaves its key absent rather than guessed.
void addColorExtensions(const AVCodecParameters* p, foundation::PlistDict& ext) {
    switch (p->color_primaries) {
    case AVCOL_PRI_BT709: ext[pix::attachment::colorPrimaries] = std::string(pix::attachment::primariesITU709); break;
    case AVCOL_PRI_BT2020: ext[pix::attachment::colorPrimaries] = std::string(pix::attachment::primariesITU2020); break;
    case AVCOL_PRI_SMPTE432: ext[pix::attachment::colorPrimaries] = std::string(pix::attachment::primariesP3D65); break;
    default: break;
    }
    switch (p->color_trc) {
    case AVCOL_TRC_BT709: ext[pix::attachment::transferFunction] = std::string(pix::attachment::transferITU709); break;
    case AVCOL_TRC_ARIB_STD_B67:
        ext[pix::attachment::transferFunction] = std::string(pix::attachment::transferHLG);
        break;
    default: break;
    }
    switch (p->color_space) {
    case AVCOL_SPC_BT709: ext[pix::attachment::yCbCrMatrix] = std::string(pix::attachment::matrixITU709); break;
    case AVCOL_SPC_BT2020_NCL: ext[pix::attachment::yCbCrMatrix] = std::string(pix::attachment::matrixITU2020); break;
    default: break;
    }
}

// Looks at bytes 4 to 7, where a movie file has the type of its first box, after a four-byte size.
// It only serves to choose between two error messages once opening has failed; a file shorter than
// eight bytes does not match.
bool startsLikeMovieFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in.gcount() == 8 && (std::memcmp(head + 4, "ftyp", 4) == 0 || std::memcmp(head + 4, "wide", 4) == 0 ||
                                std::memcmp(head + 4, "mdat", 4) == 0 || std::memcmp(head + 4, "moov", 4) == 0);
}

// QuickTime and the MPEG-4 family share one demuxer.
bool isIsoFamily(const AVFormatContext* fmt) {
    // The demuxer's name is a comma-separated list of formats, hence a substring search rather
    // than a comparison.
    return fmt->iformat && std::string(fmt->iformat->name).find("mov") != std::string::npos;
}

void readMetadata(const AVFormatContext* fmt, AssetContents& out) {
    if (!isIsoFamily(fmt)) return;  // the MPEG-4 family only
    const AVDictionaryEntry* brand = av_dict_get(fmt->metadata, "major_brand", nullptr, 0);
    // A prefix test, because brands are padded to four characters. The brand decides the format
    // given to keys without a dot.
    bool quickTime = brand && std::string(brand->value).rfind("qt", 0) == 0;
    const char* plainFormat = quickTime ? metadata::formatQuickTimeUserData : metadata::formatMPEG4ItemList;
    const AVDictionaryEntry* e = nullptr;
    // Passing the previous entry back in moves on to the next one, until null ends the loop.
    while ((e = av_dict_get(fmt->metadata, "", e, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = e->key;
        if (key == "major_brand" || key == "minor_version" || key == "compatible_brands" || key == "creation_time")
            continue;  // file-type and header fields, not metadata items
        // A key such as com.example.title counts as QuickTime metadata whatever the brand, so one
        // file can yield items of two formats.
        bool reverseDNS = key.find('.') != std::string::npos;
        const char* format = reverseDNS ? metadata::formatQuickTimeMetadata : plainFormat;
        out.metadata.push_back(makeMetadataItem(format, key, e->value));
        // Lists each format once, in the order first met.
        if (std::find(out.metadataFormats.begin(), out.metadataFormats.end(), format) == out.metadataFormats.end())
            out.metadataFormats.push_back(format);
    }
}

}  // namespace

// Failures come back in the error field of the result. A damaged sample found midway returns with
// the tracks gathered so far, so callers have to check the error before using them.
AssetContents probeFile(const std::filesystem::path& path) {
    ff::quietLogs();
    AssetContents out;
    std::error_code ec;
    // The error_code overload does not throw; a directory ends up here just like a missing path.
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.error = makeError(ErrorCode::fileNotFound, "The file does not exist: " + path.string());
        return out;
    }
    auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));

    ff::Input fmt;
    int rc = ff::openInput(path, fmt);
    if (rc < 0) {
        out.error =
            startsLikeMovieFile(path)
                ? ff::avError(ErrorCode::damagedFile, "The movie file is damaged: " + path.filename().string(), rc)
                : ff::avError(ErrorCode::notMediaFile,
                              "The file is not a movie or sound file: " + path.filename().string(), rc);
        return out;
    }
    // Some formats state their stream parameters only in the packets, so this reads ahead to fill
    // them in before the loop below relies on them.
    if ((rc = avformat_find_stream_info(fmt.get(), nullptr)) < 0) {
        out.error = ff::avError(ErrorCode::damagedFile, "The file cannot be read: " + path.filename().string(), rc);
        return out;
    }

    const bool isoFamily = isIsoFamily(fmt.get());
    MediaTime longest = MediaTime::zero();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const AVCodecParameters* p = st->codecpar;
        // Cover art shows up as a video stream and would otherwise count as a video track.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO && p->codec_type != AVMEDIA_TYPE_AUDIO) continue;

        auto track = std::make_shared<AssetTrack>();
        // Streams without an id of their own get their index plus one, which keeps track ids above
        // zero: stream 0 becomes track 1.
        track->trackID = st->id > 0 ? st->id : static_cast<int>(i) + 1;
        track->mediaType = p->codec_type == AVMEDIA_TYPE_VIDEO ? MediaType::video : MediaType::audio;
        track->codec = avcodec_get_name(p->codec_id);
        std::int32_t timescale = ff::timescaleOf(st->time_base);

        // A missing or negative start counts as 0, so no track begins before the asset does.
        std::int64_t start = st->start_time != AV_NOPTS_VALUE ? std::max<std::int64_t>(0, st->start_time) : 0;
        std::int64_t ticks = st->duration;
        // Without a usable duration of its own, a stream takes the container's, converted from
        // microseconds: 2,000,000 becomes 1200 ticks at a time base of 1/600.
        if (ticks == AV_NOPTS_VALUE || ticks <= 0)
            ticks = fmt->duration > 0 ? av_rescale_q(fmt->duration, AV_TIME_BASE_Q, st->time_base) : 0;
        track->timeRange = {ff::toMediaTime(start, st->time_base).convertScale(timescale),
                            ff::toMediaTime(ticks, st->time_base).convertScale(timescale)};
        track->sampleCount = st->nb_frames;

        // The sample table: key frames, and whether every sample lies inside the file.
        std::int64_t bytes = 0;
        int entries = avformat_index_get_entries_count(st);
        bool allKeys = true;
        for (int k = 0; k < entries; ++k) {
            const AVIndexEntry* e = avformat_index_get_entry(st, k);
            // A sample at 9,000 of 2,000 bytes ends at 11,000 and cannot be whole in a file of
            // 10,000, so the file was cut short.
            if (e->pos + e->size > fileSize) {
                out.error = makeError(ErrorCode::damagedFile,
                                      "The movie file ends before its last sample: " + path.filename().string());
                return out;
            }
            bytes += e->size;
            if (e->flags & AVINDEX_KEYFRAME) {
                if (track->mediaType == MediaType::video)
                    track->syncSampleTimes.push_back(ff::toMediaTime(e->timestamp, st->time_base));
            } else {
                allKeys = false;
            }
        }
        // An empty list means that every sample is a key frame, so it is cleared when no other
        // kind was found; a list is kept only for video that mixes both.
        if (allKeys || track->mediaType != MediaType::video) track->syncSampleTimes.clear();
        // The demuxer of the ISO family indexes every sample, those of a
        // fragmented file's fragments too: a track it found none in (a
        // recording's sound track the microphone never fed) covers no time,
        // though the demuxer lends it the file's length.
        if (isoFamily && entries == 0 && st->nb_frames == 0)
            track->timeRange = {track->timeRange.start, MediaTime::zero()};
        // A container that gives no frame count leaves 0 here; the index entries stand in for it.
        if (track->sampleCount == 0 && track->mediaType == MediaType::video) track->sampleCount = entries;

        double seconds = track->timeRange.duration.seconds();
        // Prefers the declared rate, else averages the indexed samples: 1,000,000 bytes over 8
        // seconds give 1,000,000 bits per second. With neither, the rate stays 0.
        if (p->bit_rate > 0)
            track->estimatedDataRate = static_cast<float>(p->bit_rate);
        else if (seconds > 0 && bytes > 0)
            track->estimatedDataRate = static_cast<float>(bytes * 8 / seconds);

        if (track->mediaType == MediaType::video) {
            track->naturalSize = {double(p->width), double(p->height)};
            // Streams without a display matrix keep the default transform.
            if (const auto* m = reinterpret_cast<const std::int32_t*>(
                    av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr)))
                track->preferredTransform = transformFromDisplayMatrix(m);
            // Without an average rate, frames are divided by duration: 300 over 10 seconds give
            // 30.
            if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
                track->nominalFrameRate = static_cast<float>(av_q2d(st->avg_frame_rate));
            else if (seconds > 0 && track->sampleCount > 0)
                track->nominalFrameRate = static_cast<float>(track->sampleCount / seconds);
            // The shortest frame is the inverse of the rate, so numerator and denominator swap:
            // 30000/1001 frames per second become 1001/30000 of a second.
            if (st->r_frame_rate.num > 0)
                track->minFrameDuration = pix::MediaTime::make(st->r_frame_rate.den, st->r_frame_rate.num);
            auto desc = std::make_shared<pix::FormatDescription>();
            desc->mediaType = MediaType::video;
            desc->mediaSubType = fourCCOf(p->codec_tag, p->codec_id);
            desc->width = p->width;
            desc->height = p->height;
            addColorExtensions(p, desc->extensions);
            track->formatDescription = std::move(desc);
        } else {
            track->sampleRate = p->sample_rate;
            track->channelCount = p->ch_layout.nb_channels;
            // Copied into a new object, so that setting the subtype leaves the description
            // returned by the helper untouched.
            auto desc = std::make_shared<pix::FormatDescription>(
                *pix::makeAudioFormatDescription(p->sample_rate, p->ch_layout.nb_channels));
            desc->mediaSubType = fourCCOf(p->codec_tag, p->codec_id);
            track->formatDescription = std::move(desc);
        }

        TrackSegment segment;
        segment.sourcePath = path;
        segment.sourceTrackID = track->trackID;
        // The index among the file's streams, not among the tracks collected here: skipped streams
        // make the two differ.
        segment.sourceStreamIndex = static_cast<int>(i);
        // A file's track maps onto itself, so source and target are equal and the segment does not
        // count as scaled.
        segment.source = track->timeRange;
        segment.target = track->timeRange;
        track->segments.push_back(segment);

        // Compares ends, not lengths: a track that starts at 1 s and lasts 9 s reaches 10 s. This
        // has to come before the move below, which empties the pointer.
        if (track->timeRange.end() > longest) longest = track->timeRange.end();
        out.tracks.push_back(std::move(track));
    }
    // The asset's duration keeps the time scale of its (first) video track.
    std::int32_t scale = longest.timescale;
    for (const auto& t : out.tracks)
        if (t->mediaType == MediaType::video) {
            scale = t->timeRange.duration.timescale;
            break;
        }
    // If sound runs longest with 480,480 ticks at 48,000 and the video uses 600, the duration
    // becomes 6006 ticks at 600. Without a video track the longest track's own scale stays.
    out.duration = longest.convertScale(scale);
    readMetadata(fmt.get(), out);
    return out;
}

}  // namespace media
