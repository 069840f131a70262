// Files as other programs read them: HEIF through libheif (the reader most
// tools are built on), EXIF through exiv2 (as validators see the tags).
#include <gtest/gtest.h>

#include <libheif/heif.h>
#include <tiffio.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/raw_image.h"
#include "platform/imageio/heif_boxes.h"
#include "platform/imageio/iso_boxes.h"
#include "tests/platform/imageio/image_fixtures.h"
#include "tests/support/temp_folder.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using namespace imageiotest;
using foundation::Data;
using imageio::AuxiliaryType;
using imageio::ImageFormat;
using imageio::ImageSource;

// A photo as the camera writes it: orientation, depth and a matte inside.
Data photoWithAuxiliaryImages(Orientation orientation, AuxiliaryType depthType = AuxiliaryType::disparity) {
    auto depth = disparityMap(32, 24);
    if (depthType == AuxiliaryType::depth) {
        auto map = pix::PixelBuffer::create(32, 24, pix::PixelFormat::depthFloat32);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                float metres = 0.5f + 0.1f * x;
                std::memcpy(map->row(y) + x * 4, &metres, 4);
            }
        depth = map;
    }
    auto heif = imageio::encodeImage(gradient(64, 48), ImageFormat::heif, captureMetadata(orientation),
                                     {{depthType, depth}, {AuxiliaryType::portraitEffectsMatte, matte(64, 48, 3)}});
    EXPECT_TRUE(heif);
    return heif.value_or(Data{});
}

struct HeifFile {
    explicit HeifFile(const Data& data) : context(heif_context_alloc(), heif_context_free) {
        ok = heif_context_read_from_memory(context.get(), data.data(), data.size(), nullptr).code == heif_error_Ok &&
             heif_context_get_primary_image_handle(context.get(), &primary).code == heif_error_Ok;
    }
    ~HeifFile() {
        if (primary) heif_image_handle_release(primary);
    }
    // The primary image as readers show it: transforms applied, RGBA.
    Image shown() const {
        heif_image* raw = nullptr;
        EXPECT_EQ(heif_decode_image(primary, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code,
                  heif_error_Ok);
        int stride = 0;
        const std::uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
        auto image = Image::fromPixels(heif_image_get_width(raw, heif_channel_interleaved),
                                       heif_image_get_height(raw, heif_channel_interleaved),
                                       imageio::PixelLayout::rgbaStraight, plane, static_cast<std::size_t>(stride));
        heif_image_release(raw);
        return *image;
    }
    // The EXIF tags of the primary image.
    Exiv2::ExifData exif() const {
        Exiv2::ExifData tags;
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) < 1) return tags;
        Data block(heif_image_handle_get_metadata_size(primary, id));
        heif_image_handle_get_metadata(primary, id, block.data());
        std::size_t offset = 4 + (std::size_t(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3]);
        Exiv2::ExifParser::decode(tags, block.data() + offset, static_cast<std::uint32_t>(block.size() - offset));
        return tags;
    }

    std::unique_ptr<heif_context, void (*)(heif_context*)> context;
    heif_image_handle* primary = nullptr;
    bool ok = false;
};

TEST(HEIFForOtherReaders, OneFileTypeBoxNamesEachBrandOnceBeforeBoxesThatFillTheFile) {
    const Data file = photoWithAuxiliaryImages(Orientation::right);
    std::vector<imageio::IsoBox> boxes;
    imageio::forEachIsoBox(file, 0, file.size(), [&](const imageio::IsoBox& box) { return boxes.push_back(box), true; });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().end(), file.size());  // every byte belongs to a box
    EXPECT_EQ(boxes.front().type, "ftyp");
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const auto& b) { return b.type == "ftyp"; }), 1);

    const imageio::IsoBox& ftyp = boxes.front();
    ASSERT_EQ((ftyp.size - 16) % 4, 0u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "heic");
    std::vector<std::string> compatible;
    for (std::size_t at = 16; at < ftyp.end(); at += 4) compatible.emplace_back(file.begin() + at, file.begin() + at + 4);
    EXPECT_EQ(std::set<std::string>(compatible.begin(), compatible.end()).size(), compatible.size());
    EXPECT_NE(std::find(compatible.begin(), compatible.end(), "mif1"), compatible.end());
    EXPECT_NE(std::find(compatible.begin(), compatible.end(), "heic"), compatible.end());

    // The items moved with the box: every image still decodes.
    HeifFile heif(file);
    ASSERT_TRUE(heif.ok);
    EXPECT_EQ(heif.shown().pixelWidth(), 48);
    EXPECT_TRUE(ImageSource::create(file)->auxiliaryImage(AuxiliaryType::portraitEffectsMatte));
}

TEST(HEIFForOtherReaders, ReadersThatFollowTheTransformsShowThePictureTurnedAsTheEXIFTagSays) {
    for (int value = 1; value <= 8; ++value) {
        const auto orientation = static_cast<Orientation>(value);
        SCOPED_TRACE(value);
        const Data file = photoWithAuxiliaryImages(orientation);
        HeifFile heif(file);
        ASSERT_TRUE(heif.ok);

        // What a transform-following reader shows is the picture drawn upright.
        auto upright = imageio::drawnUpright(gradient(64, 48).withOrientation(orientation));
        Image shown = heif.shown();
        ASSERT_EQ(shown.size(), upright->size());
        EXPECT_LE(largestDifference(shown, *upright), 16);

        // The EXIF tag says the same turn, and our own reader agrees.
        auto exif = heif.exif();
        auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        ASSERT_NE(tag, exif.end());
        EXPECT_EQ(tag->toLong(), value);
        auto source = ImageSource::create(file);
        EXPECT_EQ(source->orientation(), orientation);
        EXPECT_EQ(source->pixelSize(), (imageio::Size{64, 48}));  // stored
        EXPECT_EQ(source->createImage()->size(), (imageio::Size{64, 48}));

        // The depth map lies over the stored pixels, as an alpha plane does.
        heif_item_id depthId = 0;
        ASSERT_EQ(heif_image_handle_get_list_of_depth_image_IDs(heif.primary, &depthId, 1), 1);
        heif_image_handle* depth = nullptr;
        ASSERT_EQ(heif_image_handle_get_depth_image_handle(heif.primary, depthId, &depth).code, heif_error_Ok);
        heif_image* decoded = nullptr;
        ASSERT_EQ(heif_decode_image(depth, &decoded, heif_colorspace_undefined, heif_chroma_undefined, nullptr).code,
                  heif_error_Ok);
        EXPECT_EQ(heif_image_get_primary_width(decoded), 32);
        heif_image_release(decoded);
        heif_image_handle_release(depth);
        EXPECT_EQ(source->auxiliaryImage(AuxiliaryType::disparity)->buffer->width(), 32);
    }
}

// The property types of the primary item, in the order readers apply them,
// each with whether it is marked essential.
std::vector<std::pair<std::string, bool>> primaryProperties(const Data& file) {
    std::vector<std::pair<std::string, bool>> order;
    auto meta = imageio::findIsoBox(file, 0, file.size(), "meta");
    auto pitm = meta ? imageio::findIsoBox(file, meta->payload() + 4, meta->end(), "pitm") : std::nullopt;
    auto iprp = meta ? imageio::findIsoBox(file, meta->payload() + 4, meta->end(), "iprp") : std::nullopt;
    if (!pitm || !iprp) return order;
    const std::uint32_t primary = imageio::readBigEndian(file, pitm->payload() + 4, file[pitm->payload()] == 0 ? 2 : 4);
    auto ipco = imageio::findIsoBox(file, iprp->payload(), iprp->end(), "ipco");
    auto ipma = imageio::findIsoBox(file, iprp->payload(), iprp->end(), "ipma");
    if (!ipco || !ipma) return order;
    std::vector<std::string> types;
    imageio::forEachIsoBox(file, ipco->payload(), ipco->end(), [&](const auto& box) { return types.push_back(box.type), true; });
    auto map = imageio::detail::parsePropertyMap(file, *ipma);
    if (!map) return order;
    for (const auto& [item, list] : map->entries)
        if (item == primary)
            for (const auto& a : list)
                order.emplace_back(a.index >= 1 && a.index <= types.size() ? types[a.index - 1] : "?", a.essential);
    return order;
}

std::vector<std::string> primaryPropertyOrder(const Data& file) {
    std::vector<std::string> order;
    for (const auto& [type, essential] : primaryProperties(file)) order.push_back(type);
    return order;
}

// The stored-size property (ispe) gives the picture as stored, before any
// turn, and comes before the transforms, which readers apply in order; the
// picture shown is the stored one turned.
TEST(HEIFForOtherReaders, TheStoredSizeIsTheUnturnedOneAndComesBeforeTheTurn) {
    for (auto orientation : {Orientation::up, Orientation::right, Orientation::left, Orientation::down,
                             Orientation::leftMirrored}) {
        SCOPED_TRACE(imageio::exifValue(orientation));
        auto file = imageio::encodeImage(gradient(64, 48), ImageFormat::heif, captureMetadata(orientation));
        ASSERT_TRUE(file);
        HeifFile heif(*file);
        ASSERT_TRUE(heif.ok);
        EXPECT_EQ(heif_image_handle_get_ispe_width(heif.primary), 64);
        EXPECT_EQ(heif_image_handle_get_ispe_height(heif.primary), 48);
        const bool quarterTurn = orientation == Orientation::right || orientation == Orientation::left ||
                                 orientation == Orientation::leftMirrored;
        EXPECT_EQ(heif.shown().size(), quarterTurn ? (imageio::Size{48, 64}) : (imageio::Size{64, 48}));

        const auto order = primaryPropertyOrder(*file);
        auto position = [&](const char* type) { return std::find(order.begin(), order.end(), type) - order.begin(); };
        ASSERT_LT(position("ispe"), static_cast<std::ptrdiff_t>(order.size()));
        for (const char* transform : {"irot", "imir", "clap"})
            EXPECT_LT(position("ispe"), position(transform)) << transform;
    }
}

// Readers apply the descriptive properties (size, pixel depth, colour)
// before the transforms; a file that claims the miaf brand marks each
// transform essential, so that no reader shows the picture unturned.
TEST(HEIFForOtherReaders, DescriptivePropertiesComeFirstAndTheTransformsAreEssential) {
    for (auto orientation : {Orientation::right, Orientation::down, Orientation::upMirrored, Orientation::leftMirrored}) {
        SCOPED_TRACE(imageio::exifValue(orientation));
        auto file = imageio::encodeImage(gradient(64, 48), ImageFormat::heif, captureMetadata(orientation));
        ASSERT_TRUE(file);
        const auto brands = imageio::detail::fileBrands(*file);
        EXPECT_NE(std::find(brands.begin(), brands.end(), "miaf"), brands.end());
        const auto properties = primaryProperties(*file);
        auto isTransform = [](const std::string& type) { return type == "irot" || type == "imir" || type == "clap"; };
        auto firstTransform = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return isTransform(p.first); });
        ASSERT_NE(firstTransform, properties.end());
        for (auto it = firstTransform; it != properties.end(); ++it) {
            EXPECT_TRUE(isTransform(it->first)) << it->first << " after a transform";
            EXPECT_TRUE(it->second) << it->first << " not essential";
        }
        EXPECT_NE(std::find_if(properties.begin(), firstTransform, [](const auto& p) { return p.first == "pixi"; }),
                  firstTransform);
        // Still shown turned as the tag says.
        HeifFile heif(*file);
        ASSERT_TRUE(heif.ok);
        auto upright = imageio::drawnUpright(gradient(64, 48).withOrientation(orientation));
        EXPECT_LE(largestDifference(heif.shown(), *upright), 16);
    }
}

heif_error appendTo(heif_context*, const void* bytes, size_t size, void* out) {
    auto* data = static_cast<Data*>(out);
    data->insert(data->end(), static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

TEST(HEIFForOtherReaders, TheTransformsAloneGiveTheOrientationOfAFileWithoutEXIF) {
    // Another program's file: turned by its transforms, no EXIF block.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* encoder = nullptr;
    ASSERT_EQ(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code, heif_error_Ok);
    heif_image* picture = nullptr;
    heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, 64, 48, 8);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation_rotate_270_cw;
    EXPECT_EQ(heif_context_encode_image(context.get(), picture, encoder, options, nullptr).code, heif_error_Ok);
    heif_encoding_options_free(options);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    Data file;
    heif_writer writer{1, appendTo};
    ASSERT_EQ(heif_context_write(context.get(), &writer, &file).code, heif_error_Ok);

    auto source = ImageSource::create(file);
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->properties().count("{TIFF}"));
    EXPECT_EQ(source->orientation(), Orientation::left);
    EXPECT_EQ(source->pixelSize(), (imageio::Size{64, 48}));
}

TEST(HEIFForOtherReaders, DepthAndDisparityMapsAreStandardDepthImagesAndMattesKeepTheirOwnType) {
    for (auto type : {AuxiliaryType::disparity, AuxiliaryType::depth}) {
        SCOPED_TRACE(imageio::auxiliaryTypeName(type));
        const Data file = photoWithAuxiliaryImages(Orientation::up, type);
        HeifFile heif(file);
        ASSERT_TRUE(heif.ok);
        EXPECT_TRUE(heif_image_handle_has_depth_image(heif.primary));
        EXPECT_EQ(heif_image_handle_get_number_of_depth_images(heif.primary), 1);
        // The matte is the one auxiliary image that is not a depth map.
        heif_item_id ids[4];
        const int others = LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH;
        int count = heif_image_handle_get_list_of_auxiliary_image_IDs(heif.primary, others, ids, 4);
        ASSERT_EQ(count, 1);
        heif_image_handle* matteHandle = nullptr;
        ASSERT_EQ(heif_image_handle_get_auxiliary_image_handle(heif.primary, ids[0], &matteHandle).code, heif_error_Ok);
        const char* urn = nullptr;
        heif_image_handle_get_auxiliary_type(matteHandle, &urn);
        EXPECT_STREQ(urn, "urn:quorin:aux:portraitEffectsMatte");
        heif_image_handle_free_auxiliary_types(matteHandle, &urn);
        heif_image_handle_release(matteHandle);

        // Our reader tells depth from disparity and keeps the map's range.
        auto source = ImageSource::create(file);
        EXPECT_EQ(source->auxiliaryTypes(), (std::vector<AuxiliaryType>{type, AuxiliaryType::portraitEffectsMatte}));
        auto map = source->auxiliaryImage(type);
        ASSERT_TRUE(map);
        auto range = imageio::depthRange(*map->buffer);
        EXPECT_NEAR(range->first, type == AuxiliaryType::depth ? 0.5f : 0.25f, 2e-3);
        EXPECT_NEAR(range->second, type == AuxiliaryType::depth ? 3.6f : 1.75f, 4e-3);
    }
}

// The EXIF tags of an encoded file as exiv2 finds them.
Exiv2::ExifData exifOf(const Data& file, ImageFormat format) {
    if (format == ImageFormat::heif) return HeifFile(file).exif();
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    image->readMetadata();
    return image->exifData();
}

TEST(EXIFForValidators, PhotosCarryTheTagsEXIFRequiresBesideTheirOwn) {
    // TIFF does not allow the components' order or the picture's size in
    // the Exif directory, and wants to know how a GPS position was found.
    struct Case {
        ImageFormat format;
        const char* components;        // ComponentsConfiguration, none for TIFF
        const char* ycbcrPositioning;  // none for RGB pictures
        const char* gpsMethod;         // GPSProcessingMethod, asked of TIFF only
    } cases[] = {
        {ImageFormat::jpeg, "1 2 3 0", "1", nullptr},
        {ImageFormat::heif, "1 2 3 0", "1", nullptr},
        {ImageFormat::tiff, nullptr, nullptr, "charset=Ascii GPS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(imageio::fileExtension(c.format));
        auto file = imageio::encodeImage(gradient(32, 24), c.format, captureMetadata(Orientation::right));
        ASSERT_TRUE(file);
        auto exif = exifOf(*file, c.format);
        auto text = [&](const char* key) {
            auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() ? std::string("(missing)") : it->value().toString();
        };
        EXPECT_EQ(text("Exif.Photo.ExifVersion"), "48 50 51 50");
        EXPECT_EQ(text("Exif.Photo.FlashpixVersion"), "48 49 48 48");
        EXPECT_EQ(text("Exif.Photo.ColorSpace"), "1");
        EXPECT_EQ(text("Exif.Image.XResolution"), "72/1");
        EXPECT_EQ(text("Exif.Image.YResolution"), "72/1");
        EXPECT_EQ(text("Exif.Image.ResolutionUnit"), "2");
        EXPECT_EQ(text("Exif.Photo.ComponentsConfiguration"), c.components ? c.components : "(missing)");
        EXPECT_EQ(text("Exif.Image.YCbCrPositioning"), c.ycbcrPositioning ? c.ycbcrPositioning : "(missing)");
        EXPECT_EQ(text("Exif.GPSInfo.GPSProcessingMethod"), c.gpsMethod ? c.gpsMethod : "(missing)");
        // The size of the stored picture.
        const bool tiff = c.format == ImageFormat::tiff;
        EXPECT_EQ(text("Exif.Photo.PixelXDimension"), tiff ? "(missing)" : "32");
        EXPECT_EQ(text("Exif.Photo.PixelYDimension"), tiff ? "(missing)" : "24");
        // The capture's own tags are there too.
        EXPECT_EQ(text("Exif.Image.Model"), "Simulated");
        EXPECT_EQ(text("Exif.GPSInfo.GPSLatitudeRef"), "S");
    }
    // A value the properties give is kept, not replaced by the default.
    auto metadata = captureMetadata(Orientation::up);
    std::get<PlistDict>(metadata["{Exif}"].value)["ColorSpace"] = std::int64_t{65535};
    auto jpeg = imageio::encodeImage(gradient(32, 24), ImageFormat::jpeg, metadata);
    EXPECT_EQ(exifOf(*jpeg, ImageFormat::jpeg)["Exif.Photo.ColorSpace"].toLong(), 65535);
}

// A TIFF as libtiff reads it: the picture's own tags in the image directory,
// the capture's (exposure, ISO, aperture, lens) in the Exif directory that
// the image directory points to.
TEST(EXIFForValidators, ATIFFKeepsItsExifTagsInTheExifDirectory) {
    auto file = imageio::encodeImage(gradient(32, 24), ImageFormat::tiff, captureMetadata(Orientation::right));
    ASSERT_TRUE(file);
    testsupport::TempFolder folder;
    const auto path = folder.path() / "photo.tiff";
    ASSERT_TRUE(foundation::writeFileAtomically(path, *file));
    TIFFSetWarningHandler(nullptr);
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
    ASSERT_TRUE(tiff);
    char* model = nullptr;
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_MODEL, &model), 1);
    EXPECT_STREQ(model, "Simulated");
    toff_t exifOffset = 0;
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifOffset), 1) << "no Exif directory";
    ASSERT_EQ(TIFFReadEXIFDirectory(tiff.get(), exifOffset), 1);
    float exposure = 0;  // libtiff hands rationals out as float
    ASSERT_EQ(TIFFGetField(tiff.get(), EXIFTAG_EXPOSURETIME, &exposure), 1);
    EXPECT_NEAR(exposure, 1.0 / 250, 1e-6);
    float aperture = 0;
    ASSERT_EQ(TIFFGetField(tiff.get(), EXIFTAG_FNUMBER, &aperture), 1);
    EXPECT_NEAR(aperture, 1.8, 1e-6);
    std::uint16_t count = 0;
    std::uint16_t* iso = nullptr;
    ASSERT_EQ(TIFFGetField(tiff.get(), EXIFTAG_ISOSPEEDRATINGS, &count, &iso), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(iso[0], 400);
}

// The picture's size tags (ExifImageWidth, ExifImageHeight) that a
// capture's properties give, of the picture they came with: a JPEG or HEIF
// gives the size of its own stored picture there; a TIFF gives it in its
// own tags only, neither in its image directory nor in its Exif directory.
TEST(EXIFForValidators, TheExifSizeIsTheStoredPicturesAndATIFFGivesNone) {
    auto metadata = captureMetadata(Orientation::up);
    auto& exif = std::get<PlistDict>(metadata["{Exif}"].value);
    exif["PixelXDimension"] = std::int64_t{4032};
    exif["PixelYDimension"] = std::int64_t{3024};
    for (auto format : {ImageFormat::jpeg, ImageFormat::heif, ImageFormat::tiff}) {
        SCOPED_TRACE(imageio::fileExtension(format));
        auto file = imageio::encodeImage(gradient(32, 24), format, metadata);
        ASSERT_TRUE(file);
        const auto tags = exifOf(*file, format);
        std::set<std::uint16_t> sizeTags;  // wherever exiv2 finds them
        for (const auto& tag : tags)
            if (tag.tag() == 0xa002 || tag.tag() == 0xa003) sizeTags.insert(tag.tag());
        if (format == ImageFormat::tiff) {
            EXPECT_TRUE(sizeTags.empty());
            continue;
        }
        EXPECT_EQ(tags.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"))->toLong(), 32);
        EXPECT_EQ(tags.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"))->toLong(), 24);
    }
}

// A phone's lens has one aperture: a DNG gives it as the lens's widest too,
// which raw readers show (f/0.0 without it).
TEST(EXIFForValidators, ADNGGivesItsLensWidestAperture) {
    imageio::RawImage raw;
    raw.width = 64;
    raw.height = 48;
    raw.samples.assign(64 * 48, 2000);
    auto dng = imageio::encodeDNG(raw, captureMetadata(Orientation::up));
    ASSERT_TRUE(dng);
    auto exif = exifOf(*dng, ImageFormat::dng);
    auto tag = exif.findKey(Exiv2::ExifKey("Exif.Photo.MaxApertureValue"));
    ASSERT_NE(tag, exif.end());
    const double apex = double(tag->toRational().first) / tag->toRational().second;
    EXPECT_NEAR(std::pow(2.0, apex / 2), 1.8, 1e-3);
}

}  // namespace
