// TIFF through libtiff, in memory.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/imageio/codecs.h"
#include "platform/imageio/tiff_memory.h"

namespace imageio::detail {

namespace {

// The handle is the MemoryFile address that openMemoryTIFF gave to libtiff.
MemoryFile& fileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

// Reads like a file: a request past the end is cut short. At position 90 of 100 bytes, asking for
// 20 returns 10, and a position at or beyond the end returns 0.
tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
    MemoryFile& f = fileOf(h);
    if (size <= 0 || f.position >= f.bytes.size()) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(size), f.bytes.size() - f.position);
    std::memcpy(buffer, f.bytes.data() + f.position, n);
    f.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeProc(thandle_t h, void* buffer, tmsize_t size) {
    MemoryFile& f = fileOf(h);
    if (size <= 0) return 0;
    std::size_t end = f.position + static_cast<std::size_t>(size);
    // The file grows to fit. If a seek went past the end, resize fills the gap with zeros: 8
    // bytes, position 16 and a write of 4 give 20 bytes, with 8 to 15 zero.
    if (end > f.bytes.size()) f.bytes.resize(end);
    std::memcpy(f.bytes.data() + f.position, buffer, static_cast<std::size_t>(size));
    f.position = end;
    return size;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    MemoryFile& f = fileOf(h);
    std::int64_t base = whence == SEEK_CUR ? static_cast<std::int64_t>(f.position)
                        : whence == SEEK_END ? static_cast<std::int64_t>(f.bytes.size())
                                             : 0;
    // The offset type is unsigned, so the cast to signed is what lets a backward seek work. Going
    // past the end is allowed and changes no bytes until a write.
    std::int64_t target = base + static_cast<std::int64_t>(offset);
    if (target < 0) return static_cast<toff_t>(-1);
    f.position = static_cast<std::size_t>(target);
    return static_cast<toff_t>(target);
}

// Nothing to close: the caller owns the MemoryFile, and its bytes must survive TIFFClose so that
// the encoders can return them.
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return fileOf(h).bytes.size(); }
// Zero means the file cannot be mapped, which makes libtiff use readProc instead.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

void silence(const char*, const char*, va_list) {}

}  // namespace

// The file is used by address, so it must stay in place and outlive the returned TIFF. The error
// handlers are global to libtiff, hence set once, and they silence its messages for the whole
// process.
TIFF* openMemoryTIFF(MemoryFile& file, const char* mode) {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(silence);
        TIFFSetWarningHandler(silence);
    });
    return TIFFClientOpen("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                          unmapProc);
}

namespace {
// Closes the TIFF on every return path. It must be declared after the MemoryFile it reads, so that
// it is destroyed first.
struct Handle {
    TIFF* tiff;
    ~Handle() {
        if (tiff) TIFFClose(tiff);
    }
};
}  // namespace

std::optional<PixelSize> tiffPixelSize(const foundation::Data& data) {
    MemoryFile file{data};
    Handle h{openMemoryTIFF(file, "r")};
    if (!h.tiff) return std::nullopt;
    std::uint32_t w = 0, hgt = 0;
    TIFFGetField(h.tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(h.tiff, TIFFTAG_IMAGELENGTH, &hgt);
    // A tag that is missing leaves its zero, so it is treated like a zero size.
    if (!w || !hgt) return std::nullopt;
    return PixelSize{static_cast<int>(w), static_cast<int>(hgt)};
}

std::optional<Image> decodeTIFF(const foundation::Data& data) {
    MemoryFile file{data};
    Handle h{openMemoryTIFF(file, "r")};
    if (!h.tiff) return std::nullopt;
    TIFFRGBAImage reader{};
    char message[1024];
    // Both calls write their reason into `message`, for which libtiff expects 1024 bytes. The 0
    // asks it to carry on past read errors instead of stopping at the first.
    if (!TIFFRGBAImageOK(h.tiff, message) || !TIFFRGBAImageBegin(&reader, h.tiff, 0, message)) return std::nullopt;
    // Keep the stored row order: the orientation tag travels as metadata.
    reader.req_orientation = reader.orientation;
    std::uint32_t w = reader.width, hgt = reader.height;
    auto bitmap = Bitmap::create(static_cast<int>(w), static_cast<int>(hgt));
    // Stays empty if the bitmap could not be made; the && below then skips the read into it.
    std::vector<std::uint32_t> raster(bitmap ? static_cast<std::size_t>(w) * hgt : 0);
    bool ok = bitmap && TIFFRGBAImageGet(&reader, raster.data(), w, hgt);
    // Runs before `ok` is tested, so the reader is released on failure as well.
    TIFFRGBAImageEnd(&reader);
    if (!ok) return std::nullopt;
    // Raster words are A B G R from the top bit down (R in the low byte),
    // premultiplied, the first stored row first.
    for (std::uint32_t y = 0; y < hgt; ++y)
        convertRow(reinterpret_cast<const std::uint8_t*>(raster.data() + static_cast<std::size_t>(y) * w),
                   PixelLayout::rgbaPremultiplied, bitmap->row(static_cast<int>(y)), PixelLayout::bgraPremultiplied,
                   static_cast<int>(w));
    return Image(std::move(bitmap));
}

std::optional<foundation::Data> encodeTIFF(const Image& image) {
    if (!image) return std::nullopt;
    bool opaque = image.isOpaque();
    MemoryFile file;
    TIFF* tiff = openMemoryTIFF(file, "w");
    if (!tiff) return std::nullopt;
    int channels = opaque ? 3 : 4;
    std::uint32_t w = static_cast<std::uint32_t>(image.pixelWidth()), hgt = static_cast<std::uint32_t>(image.pixelHeight());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, hgt);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The predictor tag belongs to the LZW codec, so it can only be set after the compression.
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Resolution tags belong to the image directory, where EXIF requires them.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The default strip size is worked out from the width, sample count and depth, so those tags
    // must already be set.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (!opaque) {
        // Associated alpha means premultiplied colour, matching the layout the rows are converted
        // to below.
        std::uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * channels);
    bool ok = true;
    for (std::uint32_t y = 0; y < hgt && ok; ++y) {
        // The row is refilled each time, which matters because the horizontal predictor changes
        // the buffer in place while encoding.
        convertRow(image.row(static_cast<int>(y)), PixelLayout::bgraPremultiplied, row.data(),
                   opaque ? PixelLayout::rgbOpaque : PixelLayout::rgbaPremultiplied, static_cast<int>(w));
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    // Closing writes the last strip and the directory into file.bytes, so it must come before they
    // are returned.
    TIFFClose(tiff);
    if (!ok) return std::nullopt;
    // A member is not moved on return by itself; without std::move the whole file would be copied.
    return std::move(file.bytes);
}

}  // namespace imageio::detail
