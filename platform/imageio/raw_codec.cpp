// DNG written with libtiff (the raw data in the first directory, with the
// tags raw readers need) and raw files read through LibRaw.
#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/imageio/codecs.h"
#include "platform/imageio/exif_bridge.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/raw_image.h"
#include "platform/imageio/tiff_memory.h"

namespace imageio {

using foundation::Data;
using foundation::PlistDict;

const char* cfaPatternName(CFAPattern pattern) {
    switch (pattern) {
    case CFAPattern::rggb: return "RGGB";
    case CFAPattern::bggr: return "BGGR";
    case CFAPattern::grbg: return "GRBG";
    case CFAPattern::gbrg: return "GBRG";
    }
    // Reached only by a value outside the enumeration. encodeDNG reads four letters from the
    // result, so it must be a full name.
    return "RGGB";
}

namespace {

// Looks up a text inside a nested dictionary. A missing dictionary or key, a value that is not a
// string and an empty string all give the fallback, so the DNG's make and model are not left blank
// by the properties.
std::string textIn(const PlistDict& properties, const char* dictionary, const char* key, const char* fallback) {
    auto dict = properties.find(dictionary);
    if (dict != properties.end())
        if (const auto* value = dict->second.find(key))
            if (const auto* s = value->get<std::string>(); s && !s->empty()) return *s;
    return fallback;
}

}  // namespace

std::optional<Data> encodeDNG(const RawImage& raw, const PlistDict& properties) {
    // The row copies below trust this count: a 4000 x 3000 mosaic must bring 12,000,000 samples,
    // linear RGB three times that. The cast makes the product a size_t, so it does not overflow
    // int.
    if (raw.width <= 0 || raw.height <= 0 || (raw.samplesPerPixel != 1 && raw.samplesPerPixel != 3) ||
        raw.samples.size() != static_cast<std::size_t>(raw.width) * raw.height * raw.samplesPerPixel)
        return std::nullopt;
    detail::MemoryFile file;
    TIFF* tiff = detail::openMemoryTIFF(file, "w");
    if (!tiff) return std::nullopt;
    bool mosaic = raw.samplesPerPixel == 1;
    std::string make = textIn(properties, property::tiff, "Make", "Quorin");
    std::string model = textIn(properties, property::tiff, "Model", "Quorin Camera");
    std::string uniqueModel = make + " " + model;
    int orientation = exifValue(orientationInProperties(properties).value_or(Orientation::up));

    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(raw.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(raw.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raw.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, mosaic ? 32803 /* CFA */ : 34892 /* linear raw */);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    // The whole picture is one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(raw.height));
    TIFFSetField(tiff, TIFFTAG_MAKE, make.c_str());
    TIFFSetField(tiff, TIFFTAG_MODEL, model.c_str());
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Quorin");
    std::uint8_t version[4] = {1, 4, 0, 0}, backward[4] = {1, 1, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, backward);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, uniqueModel.c_str());
    if (mosaic) {
        // Colour indexes of the 2 x 2 cell: 0 red, 1 green, 2 blue.
        const char* name = cfaPatternName(raw.cfaPattern);
        std::uint8_t cells[4];
        // For example, GRBG becomes 1, 0, 2, 1.
        for (int i = 0; i < 4; ++i) cells[i] = name[i] == 'R' ? 0 : name[i] == 'G' ? 1 : 2;
        std::uint16_t dimensions[2] = {2, 2};
        TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dimensions);
        TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, cells);
    }
    // The level tags are passed as arrays of float and 32-bit values, so the 16-bit fields are
    // widened into locals whose addresses can be handed over.
    float black = raw.blackLevel;
    std::uint32_t white = raw.whiteLevel;
    TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, 1, &black);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    float matrix[9];
    // The tag is passed as floats, while RawImage holds doubles.
    for (int i = 0; i < 9; ++i) matrix[i] = static_cast<float>(raw.colorMatrix[i]);
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
    float neutral[3];
    for (int i = 0; i < 3; ++i) neutral[i] = static_cast<float>(raw.asShotNeutral[i]);
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);

    std::size_t rowSamples = static_cast<std::size_t>(raw.width) * raw.samplesPerPixel;
    std::vector<std::uint16_t> row(rowSamples);
    bool ok = true;
    for (int y = 0; y < raw.height && ok; ++y) {
        // The scanline call takes a non-const pointer and may alter the buffer, so each row is
        // copied out of the const samples first.
        std::copy_n(raw.samples.begin() + static_cast<std::ptrdiff_t>(y * rowSamples), rowSamples, row.begin());
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
    // Skipped once a row has failed, but the close below still runs and frees the handle.
    ok = ok && TIFFWriteDirectory(tiff);
    // Has to come before file.bytes is used, since closing flushes what libtiff still holds.
    TIFFClose(tiff);
    if (!ok) return std::nullopt;
    // EXIF and GPS: the same writer as every other format.
    PlistDict rest = properties;
    // The orientation tag is already set above, so both places that can carry it are cleared
    // before the remaining properties are merged in.
    rest.erase(property::orientation);
    if (auto dict = rest.find(property::tiff); dict != rest.end())
        if (auto* d = std::get_if<PlistDict>(&dict->second.value)) d->erase(property::orientation);
    return detail::writeMetadataIntoFile(file.bytes, rest);
}

namespace {

// Opens the file and parses its headers without decoding pixels. LibRaw goes on reading from the
// given memory, so `data` must outlive the returned object, as it does in the callers here.
std::unique_ptr<LibRaw> openRaw(const Data& data) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->imgdata.params.user_flip = 0;  // stored pixels; orientation is metadata
    if (raw->open_buffer(const_cast<std::uint8_t*>(data.data()), data.size()) != LIBRAW_SUCCESS) return nullptr;
    return raw;
}

}  // namespace

// Needs only the opened headers, so no sensor data is unpacked.
std::optional<RawInfo> readRawInfo(const Data& data) {
    auto raw = openRaw(data);
    if (!raw) return std::nullopt;
    const auto& d = raw->imgdata;
    RawInfo info;
    // The full sensor area, including any masked border; rawPixelSize reports the visible area
    // instead, so the two can differ for one file.
    info.width = d.sizes.raw_width;
    info.height = d.sizes.raw_height;
    info.make = d.idata.make;
    info.model = d.idata.model;
    info.isoSpeed = d.other.iso_speed;
    info.exposureTime = d.other.shutter;
    info.colors = d.idata.colors;
    // Zero when the file has no colour filter mosaic, which leaves cfaPattern empty.
    if (d.idata.filters) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // COLOR gives an index into the colour letters. With the letters RGBG the second
                // green has index 3, so 0, 1, 3, 2 reads as RGGB. An index outside the four
                // letters becomes a question mark.
                int index = raw->COLOR(r, c);
                info.cfaPattern += index >= 0 && index < 4 ? d.idata.cdesc[index] : '?';
            }
    }
    return info;
}

namespace detail {

// The visible area, before any turning for display.
std::optional<PixelSize> rawPixelSize(const Data& data) {
    auto raw = openRaw(data);
    if (!raw) return std::nullopt;
    return PixelSize{raw->imgdata.sizes.width, raw->imgdata.sizes.height};
}

std::optional<Image> decodeRaw(const Data& data, bool halfSize) {
    auto raw = openRaw(data);
    if (!raw) return std::nullopt;
    // These settings steer the processing step, so they must be in place before dcraw_process. The
    // camera's own white balance is used when the file has one.
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    // Half size makes one pixel from each 2 x 2 cell instead of interpolating, so 6000 x 4000
    // comes out near 3000 x 2000, and much faster.
    raw->imgdata.params.half_size = halfSize ? 1 : 0;
    // The order is fixed: unpack loads the sensor data that dcraw_process then develops.
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return std::nullopt;
    int error = 0;
    libraw_processed_image_t* developed = raw->dcraw_make_mem_image(&error);
    if (!developed) return std::nullopt;
    std::optional<Image> image;
    // Only 8-bit, three-channel bitmaps match the layout and the tightly packed stride of 3 x
    // width. Anything else leaves the image empty, and none is returned.
    if (developed->type == LIBRAW_IMAGE_BITMAP && developed->bits == 8 && developed->colors == 3)
        image = Image::fromPixels(developed->width, developed->height, PixelLayout::rgbOpaque, developed->data,
                                  static_cast<std::size_t>(developed->width) * 3);
    // The block is the caller's to free, with LibRaw's own function, whether or not its format was
    // accepted.
    LibRaw::dcraw_clear_mem(developed);
    return image;
}

}  // namespace detail

}  // namespace imageio
