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
#include "platform/foundation/usable_cores.h"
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

// How the Huffman tables are chosen: the standard ones, ones fitted to the
// picture (a smaller file, a second pass), or given ones.
struct TableChoice {
    bool fitted = false;
    const JPEGHuffmanTables* given = nullptr;
};

void install(JHUFF_TBL* target, const JPEGHuffmanTable& table) {
    std::copy(table.bits.begin(), table.bits.end(), target->bits);
    std::copy(table.values.begin(), table.values.end(), target->huffval);
    target->sent_table = FALSE;  // written into this file
}

// Rows [first, first + count) of the pixels as one JPEG. With `relay` the
// scan's blocks go there and the file holds only markers.
bool compress(Compress& c, const PixelRows& pixels, int first, int count, int quality, TableChoice tables,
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
    c.info.optimize_coding = tables.fitted ? TRUE : FALSE;
    if (tables.given) {
        // The defaults made all four tables; they are overwritten in place.
        for (int i = 0; i < 2; ++i) {
            install(c.info.dc_huff_tbl_ptrs[i], tables.given->dc[i]);
            install(c.info.ac_huff_tbl_ptrs[i], tables.given->ac[i]);
        }
    }
    jpeg_start_compress(&c.info, TRUE);
    if (relay) keepBlocks(c.info, *relay);
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.row(first + static_cast<int>(c.info.next_scanline)));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

// The longest code a JPEG allows, and the symbols a baseline 8-bit picture
// can code: DC size categories 0 to 11; AC end of block (0x00), a run of
// sixteen zeros (0xF0) and a zero run of 0 to 15 before a size of 1 to 10.
constexpr int kLongestCode = 16;
bool codable(int symbol, bool dc) {
    if (dc) return symbol <= 11;
    const int size = symbol & 15;
    return symbol == 0x00 || symbol == 0xF0 || (size >= 1 && size <= 10);
}

// An optimal length-limited code for the symbols' counts, built as a JPEG
// encoder fits its tables: one more symbol of count 1 holds a code point
// back (no code may be all ones), lengths over 16 are folded back, and
// symbols of count 0 get no code.
JPEGHuffmanTable optimalTable(const std::array<long, 256>& counts) {
    constexpr int kReserved = 256;
    std::array<long, 257> freq{};
    std::copy(counts.begin(), counts.end(), freq.begin());
    freq[kReserved] = 1;
    std::array<int, 257> codeSize{};
    std::array<int, 257> others;
    others.fill(-1);
    for (;;) {
        // The two smallest counts (ties to the higher symbol) merge.
        int c1 = -1, c2 = -1;
        for (int i = 0; i <= kReserved; ++i)
            if (freq[i] && (c1 < 0 || freq[i] <= freq[c1])) c1 = i;
        for (int i = 0; i <= kReserved; ++i)
            if (freq[i] && i != c1 && (c2 < 0 || freq[i] <= freq[c2])) c2 = i;
        if (c2 < 0) break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        for (int i = c1;; i = others[i]) {
            ++codeSize[i];
            if (others[i] < 0) {
                others[i] = c2;
                break;
            }
        }
        for (int i = c2; i >= 0; i = others[i]) ++codeSize[i];
    }
    std::array<int, 258> bits{};  // by length; a chain of 257 symbols is the longest
    for (int size : codeSize)
        if (size) ++bits[size];
    // Each pair of codes too long becomes one a bit shorter, and a shorter
    // code splits to take its sibling's place.
    for (int i = static_cast<int>(bits.size()) - 1; i > kLongestCode; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0) --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    // The held-back symbol had the longest code.
    int longest = kLongestCode;
    while (bits[longest] == 0) --longest;
    --bits[longest];
    JPEGHuffmanTable table;
    for (int i = 1; i <= kLongestCode; ++i) table.bits[i] = static_cast<std::uint8_t>(bits[i]);
    std::size_t next = 0;
    for (int size = 1; size < static_cast<int>(bits.size()); ++size)
        for (int symbol = 0; symbol < kReserved; ++symbol)
            if (codeSize[symbol] == size) table.values[next++] = static_cast<std::uint8_t>(symbol);
    return table;
}

// A table as close to `fitted` as a code for every codable symbol allows:
// the fitted code's lengths stand for its counts (a code of length n for a
// share of 2^-n) and the symbols it left out count as seen once in a much
// larger picture.
JPEGHuffmanTable coveringTable(const JHUFF_TBL& fitted, bool dc) {
    std::array<long, 256> counts{};
    for (int symbol = 0; symbol < 256; ++symbol)
        if (codable(symbol, dc)) counts[symbol] = 1;
    int next = 0;
    for (int length = 1; length <= kLongestCode; ++length)
        for (int n = 0; n < fitted.bits[length]; ++n)
            counts[fitted.huffval[next++]] = 1L << (24 - length);
    return optimalTable(counts);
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

namespace {

// The whole picture as a JPEG; with `reusable`, the tables fitted to it
// (tables.fitted) made to cover every symbol.
std::optional<foundation::Data> encodeWhole(const PixelRows& pixels, double quality, TableChoice tables,
                                            JPEGHuffmanTables* reusable = nullptr) {
    if (!pixels.base || pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
    Compress c;
    if (!compress(c, pixels, 0, pixels.height, qualityPercent(quality), tables) || !c.output) return std::nullopt;
    if (reusable) {
        // The second pass left the fitted tables in the compressor's slots.
        for (std::size_t i = 0; i < 2; ++i) {
            reusable->dc[i] = coveringTable(*c.info.dc_huff_tbl_ptrs[i], true);
            reusable->ac[i] = coveringTable(*c.info.ac_huff_tbl_ptrs[i], false);
        }
    }
    return foundation::Data(c.output, c.output + c.size);
}

}  // namespace

std::optional<foundation::Data> encodeJPEG(const PixelRows& pixels, double quality) {
    // Photos are kept with the standard Huffman tables, as hardware encoders
    // write them: fitted tables make a full-quality file about an eighth
    // smaller but pass over every coefficient twice, slowing a save by half
    // or more. Low-quality pictures are streamed previews (the watch link's
    // frames must fit its payload), where the fitted tables' quarter or so
    // of bytes saved is worth their small cost.
    return encodeWhole(pixels, quality, {quality < 0.5, nullptr});
}

std::optional<foundation::Data> encodeJPEG(const PixelRows& pixels, double quality, const JPEGHuffmanTables& tables) {
    return encodeWhole(pixels, quality, {false, &tables});
}

std::optional<foundation::Data> encodeJPEGFitted(const PixelRows& pixels, double quality,
                                                 JPEGHuffmanTables& reusable) {
    return encodeWhole(pixels, quality, {true, nullptr}, &reusable);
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
    if (bands <= 0) bands = static_cast<int>(std::clamp<std::size_t>(foundation::usableCores(), 1, 8));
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
            compress(c, rowsOf(image), first - above, above + count + below, quality100, {}, &blocks) &&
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
