/*
 * Gathers what the library records of a movie or sound file from its box structure alone.
 * probeMovie steps over the top-level boxes by their sizes and keeps just ftyp and moov in memory.
 * The brand in ftyp picks the type identifier, while moov supplies duration, creation date and
 * tracks. readTrack follows one trak down to its handler, displayed size and frame rate; timing
 * serves both the movie header and the media header, whose fields lie at the same offsets.
 */
#include "platform/photos/movie_probe.h"

#include <cmath>
#include <fstream>

#include "platform/imageio/iso_boxes.h"

namespace photos::detail {

using foundation::Data;
using imageio::IsoBox;
using imageio::readBigEndian;

namespace {

// A box's size comes from the file and decides how large a buffer is made, so this cap of 67108864
// bytes bounds the allocation. A larger ftyp or moov ends the probe with no result.
constexpr std::uint64_t kLargestMovieHeader = 64ull << 20;

// The high half is widened before the shift, as 32 bits shifted by 32 would be lost.
std::uint64_t read64(const Data& d, std::size_t at) {
    return std::uint64_t(readBigEndian(d, at, 4)) << 32 | readBigEndian(d, at + 4, 4);
}

// Timescale and duration from an mvhd or mdhd box.
std::pair<std::uint32_t, std::uint64_t> timing(const Data& d, const IsoBox& box) {
    std::size_t p = box.payload();
    // Version 1 stores two 8-byte dates after the 4 bytes of version and flags, which puts the
    // timescale at 4 + 16 = 20. Version 0 has 4-byte dates, so it sits at 12.
    if (readBigEndian(d, p, 1) == 1) return {readBigEndian(d, p + 20, 4), read64(d, p + 24)};
    return {readBigEndian(d, p + 12, 4), readBigEndian(d, p + 16, 4)};
}

std::optional<IsoBox> child(const Data& d, const IsoBox& parent, const char* type) {
    return imageio::findIsoBox(d, parent.payload(), parent.end(), type);
}

struct Track {
    std::string handler;
    int width = 0, height = 0;
    double frameRate = 0;
};

Track readTrack(const Data& d, const IsoBox& trak) {
    Track t;
    if (auto tkhd = child(d, trak, "tkhd")) {  // reads past the data give zero
        std::size_t p = tkhd->payload();
        // Version 1 widens two dates and the duration from 4 to 8 bytes, moving the matrix from 40
        // to 52. The matrix is nine 4-byte entries, so width and height follow 36 bytes later.
        std::size_t matrix = p + (readBigEndian(d, p, 1) == 1 ? 52 : 40);
        std::size_t size = matrix + 36;
        // Values are 16.16 fixed point: 0x07800000 gives 1920. The signed cast makes a matrix
        // entry of 0xFFFF0000 read as -1 and not 65535.
        auto fixed = [&](std::size_t at) { return static_cast<std::int32_t>(readBigEndian(d, at, 4)) / 65536.0; };
        double w = fixed(size), h = fixed(size + 4);
        // The entry is 1 or -1 for a turn of 90 or 270 degrees and 0 for none or 180, so a stored
        // 1920 by 1080 turned on its side is recorded as 1080 by 1920.
        bool quarterTurn = std::fabs(fixed(matrix + 4)) > 0.5;  // the b entry of the track matrix
        t.width = static_cast<int>(std::lround(quarterTurn ? h : w));
        t.height = static_cast<int>(std::lround(quarterTurn ? w : h));
    }
    auto mdia = child(d, trak, "mdia");
    if (!mdia) return t;
    // The handler type is copied by pointer, so the box must hold the 8 bytes before it and its
    // own 4.
    if (auto hdlr = child(d, *mdia, "hdlr"); hdlr && hdlr->payload() + 12 <= hdlr->end())
        t.handler.assign(reinterpret_cast<const char*>(d.data() + hdlr->payload() + 8), 4);
    auto mdhd = child(d, *mdia, "mdhd");
    auto minf = child(d, *mdia, "minf");
    auto stbl = minf ? child(d, *minf, "stbl") : std::nullopt;
    auto stts = stbl ? child(d, *stbl, "stts") : std::nullopt;
    if (mdhd && stts) {
        auto [scale, duration] = timing(d, *mdhd);
        std::uint64_t samples = 0;
        std::uint32_t entries = readBigEndian(d, stts->payload() + 4, 4);
        // The entry count is the file's claim, so the loop also ends where the box does. Each
        // entry is a sample count and a duration per sample; only the counts are summed.
        for (std::uint32_t i = 0; i < entries && stts->payload() + 8 + i * 8 + 8 <= stts->end(); ++i)
            samples += readBigEndian(d, stts->payload() + 8 + i * 8, 4);
        // 300 samples over a duration of 6000 at scale 600 last 10 seconds, giving 30 frames a
        // second. A zero scale or duration leaves the rate at 0.
        if (scale && duration) t.frameRate = samples / (double(duration) / scale);
    }
    return t;
}

}  // namespace

std::optional<MovieInfo> probeMovie(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Data ftyp, moov;
    // Top-level boxes, read one header at a time; only ftyp and moov are loaded.
    for (int guard = 0; guard < 4096 && in; ++guard) {
        unsigned char header[16];
        if (!in.read(reinterpret_cast<char*>(header), 8)) break;
        Data h(header, header + 8);
        std::uint64_t size = readBigEndian(h, 0, 4);
        std::string type(reinterpret_cast<char*>(header + 4), 4);
        std::uint64_t headerSize = 8;
        // A size of 1 announces a 64-bit size in the next 8 bytes, which makes the header 16 bytes
        // long.
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(header + 8), 8)) break;
            h.assign(header, header + 16);
            size = read64(h, 8);
            headerSize = 16;
        }
        // A size below the header's would wrap round in the subtractions below. The scan ends here
        // and goes on with the boxes it already has.
        if (size == 0 || size < headerSize) break;
        if (type == "ftyp" || type == "moov") {
            if (size > kLargestMovieHeader) return std::nullopt;
            Data box(h);
            box.resize(size);
            if (!in.read(reinterpret_cast<char*>(box.data() + headerSize), static_cast<std::streamsize>(size - headerSize)))
                return std::nullopt;
            (type == "ftyp" ? ftyp : moov) = std::move(box);
        } else {
            in.seekg(static_cast<std::streamoff>(size - headerSize), std::ios::cur);
        }
    }
    // Twelve bytes hold the box header and the four-character brand copied below.
    if (ftyp.size() < 12 || moov.empty()) return std::nullopt;

    MovieInfo info;
    std::string brand(reinterpret_cast<const char*>(ftyp.data() + 8), 4);
    info.uniformTypeIdentifier = brand == "qt  "   ? "com.apple.quicktime-movie"
                                 : brand == "M4A " ? "com.apple.m4a-audio"
                                                   : "public.mpeg-4";
    IsoBox root{"moov", 0, 8, moov.size()};
    if (auto mvhd = child(moov, root, "mvhd")) {
        auto [scale, duration] = timing(moov, *mvhd);
        if (scale) info.duration = double(duration) / scale;
        // Seconds since 1904 in the file; zero means the writer left it unset.
        std::size_t p = mvhd->payload();
        std::uint64_t created = readBigEndian(moov, p, 1) == 1 ? read64(moov, p + 4) : readBigEndian(moov, p + 4, 4);
        // 66 years with 17 leap days are 24107 days of 86400 seconds. Dates up to and including
        // 1970 are left unset, which also keeps the unsigned subtraction from wrapping.
        constexpr std::uint64_t k1904To1970 = 2082844800;
        if (created > k1904To1970) info.creationDate = double(created - k1904To1970);
    }
    bool video = false, audio = false;
    imageio::forEachIsoBox(moov, 8, moov.size(), [&](const IsoBox& box) {
        if (box.type != "trak") return true;
        Track t = readTrack(moov, box);
        // The first video track supplies size and frame rate; later ones are passed over. For
        // sound, the presence of a track is enough.
        if (t.handler == "vide" && !video) {
            video = true;
            info.width = t.width;
            info.height = t.height;
            info.frameRate = t.frameRate;
        }
        if (t.handler == "soun") audio = true;
        return true;
    });
    if (!video && !audio) return std::nullopt;
    info.mediaType = video ? MediaType::video : MediaType::audio;
    return info;
}

}  // namespace photos::detail
