// HEIF through libheif (HEVC). Auxiliary images are stored losslessly as
// grey images (8 bits for mattes; 10 bits across the map's own range for
// depth and disparity) and linked to the primary image. Depth and disparity
// maps carry the format's standard depth type, with the range as its
// subtype; the mattes carry types of our own. The orientation is written as
// the format's transform properties of the primary image, beside the EXIF
// tag; the auxiliary images lie over its stored pixels.
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/console.h"
#include "platform/imageio/codecs.h"
#include "platform/imageio/heif_auxiliary_links.h"
#include "platform/imageio/heif_boxes.h"
#include "platform/imageio/image_transforms.h"

namespace imageio::detail {

using foundation::Data;

namespace {

constexpr const char* kAuxiliaryPrefix = "urn:quorin:aux:";
// The standard type of a depth map in an HEVC image file; disparity is a
// depth representation too, told apart by the format in the subtype.
constexpr const char* kDepthType = "urn:mpeg:hevc:2015:auxid:2";

// The longer side of the thumbnail written beside a larger picture: enough
// for a grid cell's aspect-filled picture on a phone-sized screen.
constexpr int kThumbnailSide = 512;

std::string auxiliaryURN(AuxiliaryType type) {
    return isDepthType(type) ? kDepthType : std::string(kAuxiliaryPrefix) + auxiliaryTypeName(type);
}

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

Context read(const Data& data) {
    Context ctx(heif_context_alloc());
    // The bytes outlive every context made of them here: no copy.
    if (!ctx || heif_context_read_from_memory_without_copy(ctx.get(), data.data(), data.size(), nullptr).code !=
                    heif_error_Ok)
        return nullptr;
    return ctx;
}

Handle primaryHandle(heif_context* ctx) {
    heif_image_handle* h = nullptr;
    if (heif_context_get_primary_image_handle(ctx, &h).code != heif_error_Ok) return nullptr;
    return Handle(h);
}

heif_error writeToData(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<Data*>(userdata);
    out->insert(out->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

Encoder makeEncoder(heif_context* ctx) {
    heif_encoder* e = nullptr;
    if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &e).code != heif_error_Ok) return nullptr;
    heif_encoder_set_logging_level(e, 0);
    heif_encoder_set_parameter_string(e, "preset", "fast");
    return Encoder(e);
}

// ---- depth values <-> 10-bit samples ----

float readFloat(const pix::PixelBuffer& b, int x, int y) {
    const std::uint8_t* row = b.row(y);
    if (b.format() == pix::PixelFormat::depthFloat16 || b.format() == pix::PixelFormat::disparityFloat16) {
        std::uint16_t h;
        std::memcpy(&h, row + x * 2, 2);
        return halfToFloat(h);
    }
    float v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

void writeFloat(pix::PixelBuffer& b, int x, int y, float v) {
    std::uint8_t* row = b.row(y);
    if (b.format() == pix::PixelFormat::depthFloat16 || b.format() == pix::PixelFormat::disparityFloat16) {
        std::uint16_t h = floatToHalf(v);
        std::memcpy(row + x * 2, &h, 2);
    } else {
        std::memcpy(row + x * 4, &v, 4);
    }
}

struct DepthEncoding {
    std::string format;  // four-character code of the buffer
    float low = 0, high = 0;
};

std::string describe(const DepthEncoding& d) {
    char text[128];
    std::snprintf(text, sizeof text, "format=%s;min=%.9g;max=%.9g", d.format.c_str(), d.low, d.high);
    return text;
}

std::optional<DepthEncoding> parseDepth(const std::string& subtype) {
    char format[8] = {};
    DepthEncoding d;
    if (std::sscanf(subtype.c_str(), "format=%4[a-z0-9];min=%f;max=%f", format, &d.low, &d.high) != 3)
        return std::nullopt;
    d.format = format;
    return d;
}

std::optional<pix::PixelFormat> depthFormatNamed(const std::string& name) {
    for (auto f : {pix::PixelFormat::depthFloat16, pix::PixelFormat::depthFloat32, pix::PixelFormat::disparityFloat16,
                   pix::PixelFormat::disparityFloat32})
        if (pix::formatName(f) == name) return f;
    return std::nullopt;
}

// A grey heif image of the auxiliary buffer and the subtype text that restores it.
HeifImage greyImageOf(const AuxiliaryImage& aux, std::string& subtype) {
    const pix::PixelBuffer& b = *aux.buffer;
    bool depth = isDepthType(aux.type);
    if (!depth && b.format() != pix::PixelFormat::oneComponent8) return nullptr;
    DepthEncoding encoding;
    if (depth) {
        auto range = depthRange(b);
        if (!range) return nullptr;
        encoding = {pix::formatName(b.format()), range->first, range->second};
        subtype = describe(encoding);
    }
    heif_image* raw = nullptr;
    if (heif_image_create(b.width(), b.height(), heif_colorspace_monochrome, heif_chroma_monochrome, &raw).code !=
        heif_error_Ok)
        return nullptr;
    HeifImage image(raw);
    int bits = depth ? 10 : 8;
    if (heif_image_add_plane(raw, heif_channel_Y, b.width(), b.height(), bits).code != heif_error_Ok) return nullptr;
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(raw, heif_channel_Y, &stride);
    double span = encoding.high - encoding.low;
    for (int y = 0; y < b.height(); ++y) {
        std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < b.width(); ++x) {
            if (!depth) {
                row[x] = b.row(y)[x];
                continue;
            }
            float v = readFloat(b, x, y);
            double t = std::isfinite(v) && span > 0 ? (v - encoding.low) / span : 0.0;
            auto sample = static_cast<std::uint16_t>(std::lround(std::clamp(t, 0.0, 1.0) * 1023));
            std::memcpy(row + x * 2, &sample, 2);
        }
    }
    return image;
}

}  // namespace

std::optional<PixelSize> heifPixelSize(const Data& data) {
    Context ctx = read(data);
    if (!ctx) return std::nullopt;
    Handle h = primaryHandle(ctx.get());
    if (!h) return std::nullopt;
    // The handle's size is the one shown, after the transforms; the stored
    // one is that before a quarter turn.
    PixelSize shown{heif_image_handle_get_width(h.get()), heif_image_handle_get_height(h.get())};
    auto turn = transformOrientation(data);
    if (turn && swapsWidthAndHeight(*turn)) return PixelSize{shown.height, shown.width};
    return shown;
}

namespace {

// The orientation that undoes `o`: the quarter turns undo each other,
// every other one undoes itself.
Orientation inverse(Orientation o) {
    if (o == Orientation::right) return Orientation::left;
    if (o == Orientation::left) return Orientation::right;
    return o;
}

// The stored pixels of `h` (the orientation travels in the metadata, as
// with JPEG); `turn` is the file's transform.
std::optional<Image> decodeHandle(heif_image_handle* h, Orientation turn) {
    // libheif turns an alpha plane by the transforms even when told to
    // ignore them, leaving it over other pixels (a quarter turn does not
    // decode at all): such a picture is decoded turned and turned back.
    const bool turnBack = turn != Orientation::up && heif_image_handle_has_alpha_channel(h);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->ignore_transformations = turnBack ? 0 : 1;
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    heif_error error = heif_decode_image(h, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options);
    heif_decoding_options_free(options);
    if (error.code != heif_error_Ok) return std::nullopt;
    HeifImage decoded(raw);
    int w = heif_image_get_width(raw, heif_channel_interleaved), hgt = heif_image_get_height(raw, heif_channel_interleaved);
    // The header's size is what every reader of this file lays it out by
    // (and what heifPixelSize gives): a picture of another size is refused
    // rather than handed on under sizes it does not have.
    int headerW = heif_image_handle_get_width(h), headerH = heif_image_handle_get_height(h);
    if (!turnBack && swapsWidthAndHeight(turn)) std::swap(headerW, headerH);
    if (w != headerW || hgt != headerH) {
        foundation::warning("HEIF: not read, its picture is " + std::to_string(w) + " x " + std::to_string(hgt) +
                            " and its header says " + std::to_string(headerW) + " x " + std::to_string(headerH));
        return std::nullopt;
    }
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane) return std::nullopt;
    auto image = Image::fromPixels(w, hgt, PixelLayout::rgbaStraight, plane, static_cast<std::size_t>(stride));
    if (!turnBack || !image) return image;
    return drawnUpright(image->withOrientation(inverse(turn)));
}

}  // namespace

namespace {

// The smallest thumbnail of `primary` whose longer side reaches `minimum`; none when none does.
Handle coveringThumbnail(heif_image_handle* primary, int minimum) {
    int count = heif_image_handle_get_number_of_thumbnails(primary);
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
    count = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    Handle best;
    int bestSide = 0;
    for (int i = 0; i < count; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[static_cast<std::size_t>(i)], &raw).code != heif_error_Ok)
            continue;
        Handle thumbnail(raw);
        int side = std::max(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
        if (side >= minimum && (!best || side < bestSide)) {
            best = std::move(thumbnail);
            bestSide = side;
        }
    }
    return best;
}

}  // namespace

std::optional<Image> decodeHEIF(const Data& data, int minimumLongerSide) {
    Context ctx = read(data);
    if (!ctx) return std::nullopt;
    Handle h = primaryHandle(ctx.get());
    if (!h) return std::nullopt;
    // A thumbnail is written with the picture's transforms.
    const Orientation turn = transformOrientation(data).value_or(Orientation::up);
    if (minimumLongerSide > 0)
        if (Handle thumbnail = coveringThumbnail(h.get(), minimumLongerSide))
            if (auto image = decodeHandle(thumbnail.get(), turn)) return image;
    return decodeHandle(h.get(), turn);
}

int heifDecodedSide(const Data& data, int minimumLongerSide) {
    Context ctx = read(data);
    Handle h = ctx ? primaryHandle(ctx.get()) : nullptr;
    if (!h) return 0;
    Handle thumbnail = minimumLongerSide > 0 ? coveringThumbnail(h.get(), minimumLongerSide) : nullptr;
    heif_image_handle* decoded = thumbnail ? thumbnail.get() : h.get();
    return std::max(heif_image_handle_get_width(decoded), heif_image_handle_get_height(decoded));
}

std::optional<Data> encodeHEIF(const Image& image, double quality, Orientation orientation, const Data& exifBlock,
                               const std::vector<AuxiliaryImage>& auxiliary) {
    if (!image) return std::nullopt;
    Context ctx(heif_context_alloc());
    Encoder encoder = makeEncoder(ctx.get());
    if (!encoder) return std::nullopt;

    bool opaque = image.isOpaque();
    heif_image* raw = nullptr;
    if (heif_image_create(image.pixelWidth(), image.pixelHeight(), heif_colorspace_RGB,
                          opaque ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA, &raw)
            .code != heif_error_Ok)
        return std::nullopt;
    HeifImage primary(raw);
    heif_image_add_plane(raw, heif_channel_interleaved, image.pixelWidth(), image.pixelHeight(), 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    if (!plane) return std::nullopt;
    for (int y = 0; y < image.pixelHeight(); ++y)
        convertRow(image.row(y), PixelLayout::bgraPremultiplied, plane + static_cast<std::size_t>(y) * stride,
                   opaque ? PixelLayout::rgbOpaque : PixelLayout::rgbaStraight, image.pixelWidth());

    heif_encoder_set_lossy_quality(encoder.get(), static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // Readers that follow the transform properties show the picture turned
    // as the EXIF tag says; the pixels stay as stored.
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(heif_encoding_options_alloc(),
                                                                                    heif_encoding_options_free);
    options->image_orientation = static_cast<heif_orientation>(exifValue(orientation));
    heif_image_handle* primaryRaw = nullptr;
    if (heif_context_encode_image(ctx.get(), raw, encoder.get(), options.get(), &primaryRaw).code != heif_error_Ok)
        return std::nullopt;
    Handle encodedPrimary(primaryRaw);
    // A small copy beside the picture, so that grids and gallery buttons do
    // not decode the whole photo (libheif writes none for a small picture).
    if (std::max(image.pixelWidth(), image.pixelHeight()) > kThumbnailSide) {
        heif_image_handle* thumbnailRaw = nullptr;
        if (heif_context_encode_thumbnail(ctx.get(), raw, primaryRaw, encoder.get(), options.get(), kThumbnailSide,
                                          &thumbnailRaw)
                .code != heif_error_Ok)
            return std::nullopt;
        Handle thumbnail(thumbnailRaw);
    }
    if (!exifBlock.empty())
        heif_context_add_exif_metadata(ctx.get(), primaryRaw, exifBlock.data(), static_cast<int>(exifBlock.size()));

    std::vector<AuxiliaryProperty> properties;
    heif_encoder_set_lossless(encoder.get(), 1);
    for (const auto& aux : auxiliary) {
        if (!aux.buffer) continue;
        std::string subtype;
        HeifImage grey = greyImageOf(aux, subtype);
        if (!grey) return std::nullopt;
        heif_image_handle* auxRaw = nullptr;
        // No transforms: a map lies over the stored pixels, as an alpha plane does.
        if (heif_context_encode_image(ctx.get(), grey.get(), encoder.get(), nullptr, &auxRaw).code != heif_error_Ok)
            return std::nullopt;
        Handle auxHandle(auxRaw);
        properties.push_back({auxiliaryURN(aux.type), subtype});
    }
    heif_context_set_primary_image(ctx.get(), primaryRaw);

    Data out;
    heif_writer writer{1, writeToData};
    if (heif_context_write(ctx.get(), &writer, &out).code != heif_error_Ok) return std::nullopt;
    auto tidy = withDistinctBrands(out);
    if (!tidy) return std::nullopt;
    tidy = withPropertiesInOrder(*tidy);
    if (!tidy) return std::nullopt;
    out = std::move(*tidy);
    if (properties.empty()) return out;
    // Read back, the images other than the primary one (and its alpha) are
    // the auxiliary ones, in the order they were encoded.
    Context written = read(out);
    Handle primaryRead = written ? primaryHandle(written.get()) : nullptr;
    if (!primaryRead) return std::nullopt;
    int count = heif_context_get_number_of_top_level_images(written.get());
    std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
    heif_context_get_list_of_top_level_image_IDs(written.get(), ids.data(), count);
    heif_item_id primaryId = 0;
    heif_context_get_primary_image_ID(written.get(), &primaryId);
    std::erase(ids, primaryId);
    std::sort(ids.begin(), ids.end());
    if (ids.size() != properties.size()) return std::nullopt;
    std::map<std::uint32_t, AuxiliaryProperty> links;
    for (std::size_t i = 0; i < properties.size(); ++i) links[ids[i]] = properties[i];
    return linkAuxiliaryItems(out, primaryId, links);
}

Data heifExifBlock(const Data& data) {
    Context ctx = read(data);
    if (!ctx) return {};
    Handle h = primaryHandle(ctx.get());
    if (!h) return {};
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(h.get(), "Exif", &id, 1) < 1) return {};
    std::size_t size = heif_image_handle_get_metadata_size(h.get(), id);
    Data block(size);
    if (size < 4 || heif_image_handle_get_metadata(h.get(), id, block.data()).code != heif_error_Ok) return {};
    // The block starts with the offset of the TIFF header after these four bytes.
    std::size_t offset = 4 + (std::size_t(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3]);
    if (offset >= block.size()) return {};
    return Data(block.begin() + static_cast<std::ptrdiff_t>(offset), block.end());
}

namespace {

// The type of an auxiliary image we wrote: a depth map of the standard type
// with our range description (its format tells depth from disparity), or
// one of our own types (earlier files kept depth maps so too).
std::optional<AuxiliaryType> auxiliaryTypeOf(const AuxiliaryProperty& property) {
    if (property.type == kDepthType) {
        auto encoding = parseDepth(property.subtype);
        auto format = encoding ? depthFormatNamed(encoding->format) : std::nullopt;
        if (!format) return std::nullopt;
        bool disparity = *format == pix::PixelFormat::disparityFloat16 || *format == pix::PixelFormat::disparityFloat32;
        return disparity ? AuxiliaryType::disparity : AuxiliaryType::depth;
    }
    if (property.type.rfind(kAuxiliaryPrefix, 0) != 0) return std::nullopt;
    return auxiliaryTypeNamed(property.type.substr(std::strlen(kAuxiliaryPrefix)));
}

// Every auxiliary image of ours in the file, with its type and handle.
template <class Visit>
void forEachAuxiliary(heif_context* ctx, const Data& data, Visit&& visit) {
    Handle primary = primaryHandle(ctx);
    if (!primary) return;
    int count = heif_image_handle_get_number_of_auxiliary_images(primary.get(), 0);
    if (count <= 0) return;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    count = heif_image_handle_get_list_of_auxiliary_image_IDs(primary.get(), 0, ids.data(), count);
    auto properties = auxiliaryProperties(data);
    for (int i = 0; i < count; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_auxiliary_image_handle(primary.get(), ids[i], &raw).code != heif_error_Ok) continue;
        Handle aux(raw);
        auto it = properties.find(ids[i]);
        if (it == properties.end()) continue;
        auto type = auxiliaryTypeOf(it->second);
        if (!type) continue;
        if (!visit(*type, aux.get(), it->second.subtype)) return;
    }
}

}  // namespace

std::vector<AuxiliaryType> heifAuxiliaryTypes(const Data& data) {
    std::vector<AuxiliaryType> types;
    Context ctx = read(data);
    if (!ctx) return types;
    forEachAuxiliary(ctx.get(), data, [&](AuxiliaryType type, heif_image_handle*, const std::string&) {
        types.push_back(type);
        return true;
    });
    return types;
}

std::optional<AuxiliaryImage> heifAuxiliaryImage(const Data& data, AuxiliaryType wanted) {
    Context ctx = read(data);
    if (!ctx) return std::nullopt;
    std::optional<AuxiliaryImage> result;
    forEachAuxiliary(ctx.get(), data, [&](AuxiliaryType type, heif_image_handle* handle, const std::string& subtype) {
        if (type != wanted) return true;
        heif_image* raw = nullptr;
        // Stored pixels, as for the primary image.
        std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
            heif_decoding_options_alloc(), heif_decoding_options_free);
        options->ignore_transformations = 1;
        if (heif_decode_image(handle, &raw, heif_colorspace_undefined, heif_chroma_undefined, options.get()).code !=
            heif_error_Ok)
            return false;
        HeifImage decoded(raw);
        // Lossless grey comes back as Y, or as equal R, G and B planes.
        heif_channel channel = heif_image_has_channel(raw, heif_channel_Y) ? heif_channel_Y : heif_channel_R;
        int stride = 0;
        const std::uint8_t* plane = heif_image_get_plane_readonly(raw, channel, &stride);
        if (!plane) return false;
        int w = heif_image_get_width(raw, channel), h = heif_image_get_height(raw, channel);
        int bits = heif_image_get_bits_per_pixel_range(raw, channel);
        auto sample = [&](int x, int y) -> double {
            const std::uint8_t* row = plane + static_cast<std::size_t>(y) * stride;
            if (bits <= 8) return row[x] / 255.0;
            std::uint16_t v;
            std::memcpy(&v, row + x * 2, 2);
            return v / double((1 << bits) - 1);
        };
        pix::PixelBufferRef buffer;
        if (isDepthType(type)) {
            auto encoding = parseDepth(subtype);
            auto format = encoding ? depthFormatNamed(encoding->format) : std::nullopt;
            if (!format || !(buffer = pix::PixelBuffer::create(w, h, *format))) return false;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    writeFloat(*buffer, x, y,
                               static_cast<float>(encoding->low + sample(x, y) * (encoding->high - encoding->low)));
        } else {
            if (!(buffer = pix::PixelBuffer::create(w, h, pix::PixelFormat::oneComponent8))) return false;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    buffer->row(y)[x] = static_cast<std::uint8_t>(std::lround(sample(x, y) * 255));
        }
        result = AuxiliaryImage{type, std::move(buffer)};
        return false;
    });
    return result;
}

}  // namespace imageio::detail
