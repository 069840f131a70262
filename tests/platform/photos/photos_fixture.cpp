/*
 * Makes the media and the library that the photo tests work with. Pictures are drawn as a gradient
 * and encoded in memory, while a movie is put together byte by byte from nested boxes, from the
 * innermost outwards, and written to disk. The fixture opens an authorised library in a temporary
 * folder before each test, then lets background work finish and checks consistency before closing
 * it. The list helpers turn fetch results into identifiers and replay change details on them, so a
 * diff can be checked against a fresh fetch.
 */
#include "tests/platform/photos/photos_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/raw_image.h"
#include "platform/imageio/iso_boxes.h"
#include "tests/support/hang_guard.h"

namespace photostest {

using foundation::Data;
using imageio::appendBigEndian;

namespace {

imageio::Image picture(int w, int h) {
    auto bitmap = imageio::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each line's start is asked of the bitmap rather than computed from w, so rows may be
            // padded. The first byte grows downwards and the third to the right, so a turned or
            // mirrored picture can be told from the original.
            std::uint8_t* p = bitmap->row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(200 * y / h), p[1] = 80, p[2] = static_cast<std::uint8_t>(250 * x / w), p[3] = 255;
        }
    return imageio::Image(std::move(bitmap));
}

// The size field counts its own 4 bytes and the 4 of the type as well as the payload: 16 bytes of
// payload give a size of 24, and an empty box is 8. type must have at least four characters.
Data box(const char* type, const Data& payload) {
    Data out;
    appendBigEndian(out, 8 + payload.size(), 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Data concat(std::initializer_list<Data> parts) {
    Data out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Data zeros(int n) { return Data(static_cast<std::size_t>(n), 0); }

// Nine 32-bit values, 36 bytes. The first two columns are 16.16 fixed point, where 1.0 is 0x10000;
// the last is 2.30, where 1.0 is 0x40000000.
Data identityMatrix() {
    Data m;
    for (std::uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) appendBigEndian(m, v, 4);
    return m;
}

}  // namespace

Data jpeg(int w, int h, int orientation) {
    foundation::PlistDict properties{{"Orientation", std::int64_t{orientation}}};
    return *imageio::encodeImage(picture(w, h), imageio::ImageFormat::jpeg, properties);
}

Data jpegTakenAt(int w, int h, const std::string& date) {
    foundation::PlistDict exif{{"DateTimeOriginal", date}};
    foundation::PlistDict properties{{"{Exif}", exif}};
    return *imageio::encodeImage(picture(w, h), imageio::ImageFormat::jpeg, properties);
}

Data heifWithDepth(int w, int h) {
    // The map has half the picture's size, rounded down, so w and h must be at least 2 for it to
    // hold a sample. Values rise by 0.01 per column: a picture 40 wide gets 20 columns from 0.5 to
    // 0.69.
    auto depth = pix::PixelBuffer::create(w / 2, h / 2, pix::PixelFormat::disparityFloat32);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            float v = 0.5f + x * 0.01f;
            std::memcpy(depth->row(y) + x * 4, &v, 4);
        }
    return *imageio::encodeImage(picture(w, h), imageio::ImageFormat::heif, {},
                                 {{imageio::AuxiliaryType::disparity, depth}});
}

Data dng() {
    imageio::RawImage raw;
    raw.width = 48;
    raw.height = 32;
    raw.samples.assign(48 * 32, 2000);
    return *imageio::encodeDNG(raw, {});
}

void writeMovie(const std::filesystem::path& path, const char* brand, int w, int h, double fps, double seconds) {
    const std::uint32_t timescale = 600;
    // Times are counted in 600ths of a second: 2 seconds at 30 fps give a duration of 1200, 60
    // frames and 20 units per frame.
    auto duration = static_cast<std::uint32_t>(std::lround(seconds * timescale));
    auto frames = static_cast<std::uint32_t>(std::lround(seconds * fps));
    // A version 0 header of 100 bytes. Fields have no names in the file and are found by offset,
    // so each gap must keep its exact length or everything after it is misread.
    Data mvhd = zeros(12);
    appendBigEndian(mvhd, timescale, 4);
    appendBigEndian(mvhd, duration, 4);
    appendBigEndian(mvhd, 0x10000, 4);
    appendBigEndian(mvhd, 0x100, 2);
    mvhd.resize(mvhd.size() + 10);
    Data matrix = identityMatrix();
    mvhd.insert(mvhd.end(), matrix.begin(), matrix.end());
    mvhd.resize(mvhd.size() + 24);
    // The next free track number; the one track below takes 1.
    appendBigEndian(mvhd, 2, 4);

    Data tkhd;
    appendBigEndian(tkhd, 3, 4);  // flags: enabled, in movie
    tkhd.resize(tkhd.size() + 8);
    appendBigEndian(tkhd, 1, 4);
    tkhd.resize(tkhd.size() + 4);
    appendBigEndian(tkhd, duration, 4);
    tkhd.resize(tkhd.size() + 16);
    tkhd.insert(tkhd.end(), matrix.begin(), matrix.end());
    // Width and height are 16.16 fixed point, so whole pixels go in the upper half and must stay
    // below 65536.
    appendBigEndian(tkhd, static_cast<std::uint32_t>(w) << 16, 4);
    appendBigEndian(tkhd, static_cast<std::uint32_t>(h) << 16, 4);

    Data mdhd = zeros(12);
    appendBigEndian(mdhd, timescale, 4);
    appendBigEndian(mdhd, duration, 4);
    mdhd.resize(mdhd.size() + 4);
    Data hdlr = zeros(8);
    hdlr.insert(hdlr.end(), {'v', 'i', 'd', 'e'});
    // 12 reserved bytes and the zero that ends an empty name.
    hdlr.resize(hdlr.size() + 13);
    Data stts = zeros(4);
    appendBigEndian(stts, 1, 4);
    appendBigEndian(stts, frames, 4);
    // One entry covers all frames with the same length. The division drops any remainder, so at 7
    // fps for one second each frame lasts 85 units and they add up to 595 of 600. A movie too
    // short for a single frame gets 0 instead of a division by zero.
    appendBigEndian(stts, frames ? duration / frames : 0, 4);

    Data trak = box("trak", concat({box("tkhd", tkhd),
                                    box("mdia", concat({box("mdhd", mdhd), box("hdlr", hdlr),
                                                        box("minf", box("stbl", box("stts", stts)))}))}));
    // The brand stands both as the main brand and as the single compatible one, with a version of
    // 0 between. It must have at least four characters.
    Data ftypPayload(brand, brand + 4);
    appendBigEndian(ftypPayload, 0, 4);
    ftypPayload.insert(ftypPayload.end(), brand, brand + 4);
    writeFile(path, concat({box("ftyp", ftypPayload), box("moov", concat({box("mvhd", mvhd), trak})), box("mdat", {})}));
}

// Replaces a file already there, but the folder must exist. The stream closes on return, so
// callers can open the file straight away.
void writeFile(const std::filesystem::path& path, const Data& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void LibraryTest::SetUp() {
    auto opened = photos::PhotoLibrary::open(libraryFolder());
    // A failure here skips the test's body but not TearDown, which is why that checks library
    // before using it.
    ASSERT_TRUE(opened) << photos::describe(opened.error());
    library = *opened;
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
}

void LibraryTest::TearDown() {
    // Small pictures of added assets are made in the background: done before the folder goes.
    dispatch::settle(testsupport::kHangGuardSeconds);
    if (library) {
        EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
    }
    // Closes the library while its folder still exists; folder_ goes later, with the fixture.
    library.reset();
}

photos::AssetRef LibraryTest::addPhoto(int w, int h, double date, bool favorite) {
    std::string id;
    auto error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& request = t.creationRequestForAsset();
        request.addResource(photos::ResourceType::photo, jpeg(w, h));
        // 0 stands for no date given, so the request is left with its own default.
        if (date) request.creationDate = date;
        request.isFavorite = favorite;
        // The identifier is known before the change is saved, and the saved asset is then fetched
        // by it.
        id = request.placeholderForCreatedAsset().localIdentifier;
    });
    EXPECT_FALSE(error) << (error ? photos::describe(*error) : "");
    return library->fetchAssets(std::vector<std::string>{id}).firstObject();
}

photos::AssetFetchResult LibraryTest::newestFirst() {
    photos::FetchOptions options;
    options.sort = photos::FetchOptions::Sort::creationDateDescending;
    return library->fetchAssets(options);
}

std::vector<std::string> identifiers(const photos::AssetFetchResult& result) {
    std::vector<std::string> ids;
    for (const auto& a : result) ids.push_back(a->localIdentifier);
    return ids;
}

// Removed indexes and the start of a move refer to the old list, inserted indexes and the end of a
// move to the new one. Taking a b c d, removing 1, moving 3 to 0 and inserting x at 2 first gives
// d _ x _, then a and c fill the gaps: d a x c. Changed indexes are not needed, as identifiers
// stay the same.
std::vector<std::string> applied(const std::vector<std::string>& model,
                                 const photos::FetchResultChangeDetails<photos::Asset>& d) {
    std::size_t count = d.fetchResultAfterChanges.count();
    std::vector<std::optional<std::string>> slots(count);
    for (std::size_t i : d.insertedIndexes) slots.at(i) = d.fetchResultAfterChanges.object(i)->localIdentifier;
    std::vector<bool> leaves(model.size(), false);
    for (std::size_t i : d.removedIndexes) leaves.at(i) = true;
    for (auto [from, to] : d.moves) {
        // Read from the untouched old list, so the order of the moves does not matter.
        slots.at(to) = model.at(from);
        leaves.at(from) = true;
    }
    // The rest keep their order and fill the free places.
    std::size_t next = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (leaves[i]) continue;
        while (next < count && slots[next]) ++next;
        // More items stay than there are places. This and "hole", a place nobody filled, make the
        // comparison fail visibly when the details do not add up.
        if (next == count) return {"overflow"};
        slots[next++] = model[i];
    }
    std::vector<std::string> out;
    for (const auto& s : slots) out.push_back(s.value_or("hole"));
    return out;
}

}  // namespace photostest
