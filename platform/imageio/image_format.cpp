/*
 * Translates formats to and from their names and recognises a format from the data itself.
 * Recognition tries one signature after another and tests the length before it reads. TIFF and DNG
 * begin alike, so telling them apart takes a walk through the first directory.
 */
#include "platform/imageio/image_format.h"

#include <algorithm>
#include <cstring>

namespace imageio {

const char* typeIdentifier(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg: return type_identifier::jpeg;
    case ImageFormat::png: return type_identifier::png;
    case ImageFormat::heif: return type_identifier::heic;
    case ImageFormat::tiff: return type_identifier::tiff;
    case ImageFormat::dng: return type_identifier::rawImage;
    }
    return type_identifier::jpeg;
}

// Searches typeIdentifier's own answers, so the two directions agree. "public.heif" is an extra
// spelling that does not round-trip: typeIdentifier gives "public.heic" for that format.
std::optional<ImageFormat> imageFormatForTypeIdentifier(std::string_view identifier) {
    for (auto f : {ImageFormat::jpeg, ImageFormat::png, ImageFormat::heif, ImageFormat::tiff, ImageFormat::dng})
        if (identifier == typeIdentifier(f)) return f;
    if (identifier == "public.heif") return ImageFormat::heif;
    return std::nullopt;
}

const char* fileExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg: return "jpg";
    case ImageFormat::png: return "png";
    case ImageFormat::heif: return "heic";
    case ImageFormat::tiff: return "tiff";
    case ImageFormat::dng: return "dng";
    }
    return "jpg";
}

namespace {

// Reads TIFF integers in the file's byte order, bounds-checked.
struct TiffReader {
    const foundation::Data& d;
    bool little;
    // The subtraction cannot wrap, where at + n could. With 100 bytes, in(96, 4) holds and in(97,
    // 4) does not.
    bool in(std::size_t at, std::size_t n) const { return at <= d.size() && n <= d.size() - at; }
    // Neither read checks its bounds: call in() for the same range first.
    std::uint32_t u16(std::size_t at) const {
        return little ? d[at] | d[at + 1] << 8 : d[at] << 8 | d[at + 1];
    }
    std::uint32_t u32(std::size_t at) const {
        // The top byte is widened before the shift, since 0x80 or more moved up 24 places would
        // not fit a signed int.
        return little ? d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24
                      : std::uint32_t(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    }
};

// Needs at least one byte, which the caller's signature test ensures. A directory that runs out of
// the data gives false, so the file then counts as plain TIFF.
bool firstDirectoryHasDNGVersion(const foundation::Data& d) {
    TiffReader r{d, d[0] == 'I'};
    if (!r.in(4, 4)) return false;
    std::size_t ifd = r.u32(4);
    if (!r.in(ifd, 2)) return false;
    std::uint32_t count = r.u16(ifd);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: for a directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22.
        std::size_t entry = ifd + 2 + i * 12;
        if (!r.in(entry, 12)) return false;
        if (r.u16(entry) == 50706) return true;  // DNGVersion
    }
    return false;
}

}  // namespace

std::optional<ImageFormat> sniffImageFormat(const foundation::Data& d) {
    if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::jpeg;
    if (d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::png;
    if (d.size() >= 4 && (std::memcmp(d.data(), "II*\0", 4) == 0 || std::memcmp(d.data(), "MM\0*", 4) == 0))
        return firstDirectoryHasDNGVersion(d) ? ImageFormat::dng : ImageFormat::tiff;
    if (d.size() >= 12 && std::memcmp(d.data() + 4, "ftyp", 4) == 0) {
        std::uint32_t size = std::uint32_t(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3];
        // An unusable box size, 0 and 1 included, is replaced by the data's length, at most 64, so
        // the brands are still looked at.
        if (size < 12 || size > d.size()) size = static_cast<std::uint32_t>(std::min<std::size_t>(d.size(), 64));
        // The major brand and the compatible brands.
        for (std::size_t at = 8; at + 4 <= size; at += (at == 8 ? 8 : 4)) {
            // The offsets run 8, 16, 20, 24 and so on. The first step is 8 to pass over the minor
            // version at 12, which is no brand.
            const char* brand = reinterpret_cast<const char*>(d.data() + at);
            for (const char* heifBrand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1"})
                if (std::memcmp(brand, heifBrand, 4) == 0) return ImageFormat::heif;
        }
    }
    return std::nullopt;
}

}  // namespace imageio
