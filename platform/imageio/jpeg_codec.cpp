// JPEG through libjpeg-turbo. Errors leave libjpeg by longjmp, so the
// functions keep every object with a destructor outside the jumped region.
#include <csetjmp>
#include <cstdlib>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/imageio/codecs.h"
#include "platform/imageio/jpeg_block_relay.h"
#include "platform/imageio/jpeg_round_trip.h"

namespace imageio::detail {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void onMessage(j_common_ptr) {}

void installErrors(jpeg_common_struct* info, ErrorManager& errors) {
    info->err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
}

struct Decompress {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    ~Decompress() { jpeg_destroy_decompress(&info); }
};

// Reads the header; false on a broken stream.
bool start(Decompress& d, const foundation::Data& data) {
    installErrors(reinterpret_cast<jpeg_common_struct*>(&d.info), d.errors);
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

// Decodes into `bitmap` (already sized); CMYK (Adobe, inverted) is converted by hand.
bool decodeInto(Decompress& d, Bitmap* bitmap, std::uint8_t* scratch) {
    if (setjmp(d.errors.jump)) return false;
    bool cmyk = d.info.out_color_space == JCS_CMYK;
    jpeg_start_decompress(&d.info);
    if (static_cast<int>(d.info.output_width) != bitmap->width() ||
        static_cast<int>(d.info.output_height) != bitmap->height())
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        int y = static_cast<int>(d.info.output_scanline);
        JSAMPROW row = cmyk ? scratch : bitmap->row(y);
        jpeg_read_scanlines(&d.info, &row, 1);
        if (cmyk) {
            std::uint8_t* out = bitmap->row(y);
            for (int x = 0; x < bitmap->width(); ++x) {
                const std::uint8_t* p = scratch + x * 4;
                int k = p[3];
                out[x * 4 + 0] = static_cast<std::uint8_t>(p[2] * k / 255);
                out[x * 4 + 1] = static_cast<std::uint8_t>(p[1] * k / 255);
                out[x * 4 + 2] = static_cast<std::uint8_t>(p[0] * k / 255);
                out[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

}  // namespace

std::optional<PixelSize> jpegPixelSize(const foundation::Data& data) {
    Decompress d;
    if (!start(d, data)) return std::nullopt;
    return PixelSize{static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
}

int jpegEighthsCovering(double longerSide, int target) {
    if (longerSide <= 0) return 8;
    return std::clamp(static_cast<int>(std::ceil(target * 8.0 / longerSide)), 1, 8);
}

std::optional<Image> decodeJPEG(const foundation::Data& data, int eighths) {
    Decompress d;
    if (!start(d, data)) return std::nullopt;
    bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    d.info.scale_num = static_cast<unsigned>(std::clamp(eighths, 1, 8));
    d.info.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.info);
    auto bitmap = Bitmap::create(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height));
    if (!bitmap) return std::nullopt;
    std::vector<std::uint8_t> scratch(cmyk ? static_cast<std::size_t>(bitmap->width()) * 4 : 0);
    if (!decodeInto(d, bitmap.get(), scratch.data())) return std::nullopt;
    return Image(std::move(bitmap));
}

namespace {

struct Compress {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* output = nullptr;
    unsigned long size = 0;
    ~Compress() {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

J_COLOR_SPACE colorSpaceOf(FourByteOrder order) {
    switch (order) {
    case FourByteOrder::rgbx: return JCS_EXT_RGBX;
    case FourByteOrder::xrgb: return JCS_EXT_XRGB;
    case FourByteOrder::bgrx: break;
    }
    return JCS_EXT_BGRX;
}

// Rows [first, first + count) of the pixels as one JPEG; `fittedTables`
// fits the Huffman tables to the picture (a smaller file, a second pass).
// With `relay` the scan's blocks go there and the file holds only markers.
bool compress(Compress& c, const PixelRows& pixels, int first, int count, int quality, bool fittedTables,
              JpegBlocks* relay = nullptr) {
    installErrors(reinterpret_cast<jpeg_common_struct*>(&c.info), c.errors);
    if (setjmp(c.errors.jump)) return false;
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.output, &c.size);
    c.info.image_width = static_cast<JDIMENSION>(pixels.width);
    c.info.image_height = static_cast<JDIMENSION>(count);
    c.info.input_components = 4;
    // Premultiplied colour is the picture over black, which is what a JPEG
    // keeps: the alpha byte is skipped.
    c.info.in_color_space = colorSpaceOf(pixels.order);
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    c.info.optimize_coding = fittedTables ? TRUE : FALSE;
    jpeg_start_compress(&c.info, TRUE);
    if (relay) keepBlocks(c.info, *relay);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.row(first + static_cast<int>(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

PixelRows rowsOf(const Image& image) {
    return {image.row(0), image.bytesPerRow(), image.pixelWidth(), image.pixelHeight(), FourByteOrder::bgrx};
}

int qualityPercent(double quality) {
    return std::max(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1);
}

// Where a round trip's decoded rows go: 4-byte pixels, alpha 255.
struct OutputRows {
    std::uint8_t* base = nullptr;
    std::size_t bytesPerRow = 0;
    int width = 0;
    J_COLOR_SPACE space = JCS_EXT_BGRA;
    std::uint8_t* row(int y) const { return base + static_cast<std::size_t>(y) * bytesPerRow; }
};

// Decodes a band's markers and relayed blocks (`skip` rows of context above
// the band) and writes the `count` rows after those into `out` from row
// `outFirst`.
bool decodeBand(const Compress& band, JpegBlocks& blocks, int skip, int count, const OutputRows& out, int outFirst) {
    if (!band.output) return false;
    Decompress d;
    installErrors(reinterpret_cast<jpeg_common_struct*>(&d.info), d.errors);
    std::vector<std::uint8_t> scratch(out.bytesPerRow);
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, band.output, band.size);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    d.info.out_color_space = out.space;
    jpeg_start_decompress(&d.info);
    if (static_cast<int>(d.info.output_width) != out.width) return false;
    feedBlocks(d.info, blocks);
    const int last = skip + count;
    while (static_cast<int>(d.info.output_scanline) < last) {
        const int y = static_cast<int>(d.info.output_scanline);
        JSAMPROW row = y < skip ? scratch.data() : out.row(outFirst + y - skip);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    }
    // The rows below the band were only context; the stream is left unread.
    jpeg_abort_decompress(&d.info);
    return !blocks.spoiled;
}

}  // namespace

std::optional<foundation::Data> encodeJPEG(const PixelRows& pixels, double quality) {
    if (!pixels.base || pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    Compress c;
    // Photos are kept with the standard Huffman tables, as hardware encoders
    // write them: fitted tables make a full-quality file about an eighth
    // smaller but pass over every coefficient twice, slowing a save by half
    // or more. Low-quality pictures are streamed previews (the watch link's
    // frames must fit its payload), where the fitted tables' quarter or so
    // of bytes saved is worth their small cost.
    const bool fittedTables = quality < 0.5;
    if (!compress(c, pixels, 0, pixels.height, qualityPercent(quality), fittedTables) || !c.output) return std::nullopt;
    return foundation::Data(c.output, c.output + c.size);
}

std::optional<foundation::Data> encodeJPEG(const Image& image, double quality) {
    if (!image) return std::nullopt;
    return encodeJPEG(rowsOf(image), quality);
}

}  // namespace imageio::detail

namespace imageio {

// A JPEG's blocks are coded from the pixels of their own row of blocks
// (16 rows with the halved chroma of the defaults), so a band of whole
// block rows, coded alone, holds exactly the coefficients the whole picture
// would. Only the decoder's smooth chroma upsampling looks one block row
// up and down: each band is coded with one block row of context on either
// side and decoded rows are kept from its middle only.
bool jpegRoundTripInto(const Image& image, double quality, pix::PixelFormat format, std::uint8_t* target,
                       std::size_t bytesPerRow, int bands) {
    using namespace detail;
    if (!image || !target || bytesPerRow < static_cast<std::size_t>(image.pixelWidth()) * 4) return false;
    J_COLOR_SPACE space;
    switch (format) {
    case pix::PixelFormat::bgra32: space = JCS_EXT_BGRA; break;
    case pix::PixelFormat::rgba32: space = JCS_EXT_RGBA; break;
    default: return false;
    }
    constexpr int blockRows = 16;
    const int height = image.pixelHeight();
    const int quality100 = qualityPercent(quality);
    const int blockRowCount = (height + blockRows - 1) / blockRows;
    if (bands <= 0) bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    bands = std::clamp(bands, 1, blockRowCount);
    const int bandHeight = (blockRowCount + bands - 1) / bands * blockRows;
    const OutputRows out{target, bytesPerRow, image.pixelWidth(), space};
    std::vector<char> done(static_cast<std::size_t>(bands), 0);
    auto work = [&](int band) {
        const int first = band * bandHeight;
        if (first >= height) {
            done[static_cast<std::size_t>(band)] = 1;
            return;
        }
        const int count = std::min(bandHeight, height - first);
        const int above = first > 0 ? blockRows : 0;
        const int below = std::min(blockRows, height - first - count);
        Compress c;
        JpegBlocks blocks;
        done[static_cast<std::size_t>(band)] =
            compress(c, rowsOf(image), first - above, above + count + below, quality100, false, &blocks) &&
            decodeBand(c, blocks, above, count, out, first);
    };
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band) {
        try {
            helpers.emplace_back(work, band);
        } catch (const std::system_error&) {
            work(band);  // no thread to be had: this one does it
        }
    }
    work(0);
    for (auto& helper : helpers) helper.join();
    return std::find(done.begin(), done.end(), 0) == done.end();
}

std::optional<Image> jpegRoundTrip(const Image& image, double quality, int bands) {
    if (!image) return std::nullopt;
    auto out = Bitmap::create(image.pixelWidth(), image.pixelHeight());
    if (!out || !jpegRoundTripInto(image, quality, pix::PixelFormat::bgra32, out->row(0), out->bytesPerRow(), bands))
        return std::nullopt;
    return Image(std::move(out), 1, image.orientation());
}

}  // namespace imageio
