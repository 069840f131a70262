// The main road (scripts/headless-road.txt) played by the program, headless,
// into a fresh data folder, and what it leaves checked from outside: each
// screenshot differs from the one before and shows the control the next
// tap names; every file it added opens in another program's reader as what
// it claims; the catalogue is sound; and a second run on the same folder
// keeps the settings the road changed.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "tests/app/road/road_plays.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Fields of a line separated by two spaces or more.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t end = line.find("  ", i);
        if (end == std::string::npos) end = line.size();
        if (end > i) out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

using testsupport::ProgramRun;

// The program on a script, headless, its data in `data`, no display. The
// limit only ends a hung play: a loaded machine runs the road many times
// slower than its two minutes of work.
ProgramRun play(const fs::path& folder, const fs::path& data, const fs::path& script, const std::string& shots) {
    return testsupport::runProgram({QUORIN_PROGRAM, folder, data,
                                    {"--headless", "--script", script.string(), "--screenshots", shots, "--scale", "0.5"},
                                    folder / (shots + ".txt"), testsupport::kRoadPlayLimitSeconds, {}});
}

// A step of the road as the program reported it.
struct Shot {
    std::string path;
    // The tap right after it, by name, and the control's frame in points:
    // the screenshot is what the finger saw (later taps act on later screens).
    std::optional<std::pair<std::string, std::array<double, 4>>> nextTap;
};

struct AddedFile {
    std::string kind;    // "photo", "video", "alternatePhoto", ...
    std::string name;
    std::string format;  // type identifier or codecs, as printed
    fs::path path;
};

// What a scripted run printed: its screenshots and the files it added.
struct Played {
    std::vector<Shot> shots;
    std::vector<AddedFile> added;
};

Played parse(const std::string& output) {
    Played played;
    bool inList = false;
    for (const auto& line : testsupport::outputLines(output)) {
        if (line.rfind("Screenshot: ", 0) == 0) {
            played.shots.push_back({line.substr(12), {}});
        } else if (line.rfind("Tap ", 0) == 0 && !played.shots.empty() && !played.shots.back().nextTap) {
            auto colon = line.find(": ");
            std::array<double, 4> frame{};
            std::sscanf(line.c_str() + colon + 2, "%lf %lf %lf %lf", &frame[0], &frame[1], &frame[2], &frame[3]);
            played.shots.back().nextTap = {line.substr(4, colon - 4), frame};
        } else if (line == "Added to the library:") {
            inList = true;
        } else if (inList) {
            auto f = fields(line);
            if (f.size() == 5) played.added.push_back({f[0], f[1], f[3], f[4]});
        }
    }
    return played;
}

// The road, played once for every test here (two minutes of the program's
// work), or once for the suite's road tests when the suite played it.
class Road : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        road_ = &roadtest::theRoad();
        run_ = &road_->run();
        played_ = new Played(parse(run_->output));
    }
    static void TearDownTestSuite() {
        delete played_;
    }
    static const fs::path& folder() { return road_->folder(); }
    static fs::path data() { return road_->data(); }
    static const std::vector<AddedFile>& added() { return played_->added; }
    static std::vector<const AddedFile*> addedOf(const std::string& format) {
        std::vector<const AddedFile*> out;
        for (const auto& file : played_->added)
            if (file.format.rfind(format, 0) == 0) out.push_back(&file);
        return out;
    }

    static const testsupport::PlayedRoad* road_;
    static const ProgramRun* run_;
    static Played* played_;
};

const testsupport::PlayedRoad* Road::road_ = nullptr;
const ProgramRun* Road::run_ = nullptr;
Played* Road::played_ = nullptr;

std::optional<imageio::Image> picture(const fs::path& file) {
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::nullopt;
    return imageio::decodeImage(*bytes);
}

// Mean difference of two same-sized pictures, 0...1 a channel.
double difference(const imageio::Image& a, const imageio::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 1;
    auto pa = a.copyPixels(imageio::PixelLayout::rgbaStraight), pb = b.copyPixels(imageio::PixelLayout::rgbaStraight);
    double sum = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) sum += std::abs(int(pa[i]) - int(pb[i]));
    return sum / (255.0 * double(pa.size()));
}

// How far the pixels of a rectangle (in points, half a pixel a point) stray
// from their mean: a drawn control has edges, an empty patch none.
double contrastIn(const imageio::Image& b, const std::array<double, 4>& frame) {
    int x0 = std::max(0, int(frame[0] / 2)), y0 = std::max(0, int(frame[1] / 2));
    int x1 = std::min(b.pixelWidth(), int(std::ceil((frame[0] + frame[2]) / 2)));
    int y1 = std::min(b.pixelHeight(), int(std::ceil((frame[1] + frame[3]) / 2)));
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto c = b.colorAt(x, y);
            double luma = 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue;
            sum += luma, squares += luma * luma, ++n;
        }
    if (n == 0) return 0;
    double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

TEST_F(Road, PlaysToTheEndWithoutAlarm) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    auto script = foundation::readFile(QUORIN_ROAD);
    ASSERT_TRUE(script);
    std::size_t steps = 0;
    for (const auto& line : testsupport::outputLines(std::string(script->begin(), script->end())))
        steps += line.rfind("screenshot ", 0) == 0;
    EXPECT_EQ(played_->shots.size(), steps) << run_->output;
    // A first launch finds nothing stored yet: that is no reason for alarm.
    for (const char* alarm : {"error", "Error", "corrupt", "cannot", "failed", "missing", "No data"})
        EXPECT_EQ(run_->output.find(alarm), std::string::npos) << alarm << " in\n" << run_->output;
}

// Each screenshot differs from the one before and shows the control the
// next named tap hit (contrast inside its frame).
void expectEachScreenshotChangesAndShowsTheNextTap(const fs::path& folder, const std::vector<Shot>& shots) {
    std::optional<imageio::Image> before;
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.path);
        auto now = picture(folder / shot.path);
        ASSERT_TRUE(now);
        if (before) {
            EXPECT_GT(difference(*before, *now), 0.002) << "the screen did not change";
        }
        if (shot.nextTap) {
            EXPECT_GT(contrastIn(*now, shot.nextTap->second), 0.03)
                << shot.nextTap->first << " is not drawn where it was tapped";
        }
        before = now;
    }
}

TEST_F(Road, EachScreenshotChangesTheScreenAndShowsTheControlTappedNext) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    expectEachScreenshotChangesAndShowsTheNextTap(folder(), played_->shots);
}

// The tags exiv2 reads from a JPEG file, or from a HEIF file's EXIF block
// (which libheif finds).
std::optional<Exiv2::ExifData> exifOf(const fs::path& file) {
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::nullopt;
    if (auto source = imageio::ImageSource::create(*bytes); source && source->format() == imageio::ImageFormat::heif) {
        std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
        heif_image_handle* primary = nullptr;
        if (heif_context_read_from_memory(context.get(), bytes->data(), bytes->size(), nullptr).code != heif_error_Ok ||
            heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
            return std::nullopt;
        heif_item_id id = 0;
        Exiv2::ExifData tags;
        if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) == 1) {
            foundation::Data block(heif_image_handle_get_metadata_size(primary, id));
            heif_image_handle_get_metadata(primary, id, block.data());
            std::size_t offset = 4 + (std::size_t(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3]);
            if (offset < block.size())
                Exiv2::ExifParser::decode(tags, block.data() + offset, static_cast<std::uint32_t>(block.size() - offset));
        }
        heif_image_handle_release(primary);
        return tags;
    }
    auto image = Exiv2::ImageFactory::open(bytes->data(), static_cast<long>(bytes->size()));
    image->readMetadata();
    return image->exifData();
}

double exifNumber(const Exiv2::ExifData& tags, const char* key) {
    auto it = tags.findKey(Exiv2::ExifKey(key));
    return it == tags.end() ? 0 : it->value().toFloat();
}

TEST_F(Road, PhotosCarryTheirExposureTimeAndISOForExiv2) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    auto photos = addedOf("public.jpeg");
    for (auto* heif : addedOf("public.heic")) photos.push_back(heif);
    ASSERT_GE(photos.size(), 1u) << run_->output;
    for (const auto* photo : photos) {
        SCOPED_TRACE(photo->path.string());
        auto tags = exifOf(photo->path);
        ASSERT_TRUE(tags);
        double exposure = exifNumber(*tags, "Exif.Photo.ExposureTime");
        EXPECT_GT(exposure, 0);
        EXPECT_LT(exposure, 2);
        EXPECT_GE(exifNumber(*tags, "Exif.Photo.ISOSpeedRatings"), 25);
    }
}

TEST_F(Road, TheHeifOpensInLibheifWithTheAuxiliaryImagesItClaims) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    auto heifs = addedOf("public.heic");
    if (heifs.empty()) GTEST_SKIP() << "the road takes no HEIF photo yet";
    for (const auto* file : heifs) {
        SCOPED_TRACE(file->path.string());
        std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
        ASSERT_EQ(heif_context_read_from_file(context.get(), file->path.c_str(), nullptr).code, heif_error_Ok);
        heif_image_handle* primary = nullptr;
        ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), &primary).code, heif_error_Ok);
        heif_image* decoded = nullptr;
        EXPECT_EQ(heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code,
                  heif_error_Ok);
        if (decoded) heif_image_release(decoded);
        // What our report listed after ", with": each auxiliary image libheif also finds.
        std::size_t with = file->format.find(", with");
        int claimed = 0;
        if (with != std::string::npos)
            for (std::size_t i = with + 6; i < file->format.size(); ++i) claimed += file->format[i] == ' ';
        int depth = heif_image_handle_get_number_of_depth_images(primary);
        int others = heif_image_handle_get_number_of_auxiliary_images(
            primary, LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH);
        EXPECT_EQ(depth + others, claimed) << file->format;
        heif_image_handle_release(primary);
    }
}

TEST_F(Road, TheDngDecodesThroughLibRaw) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    auto raws = addedOf("com.adobe.raw-image");
    if (raws.empty()) GTEST_SKIP() << "the road takes no RAW photo yet";
    for (const auto* file : raws) {
        SCOPED_TRACE(file->path.string());
        auto raw = std::make_unique<LibRaw>();
        ASSERT_EQ(raw->open_file(file->path.c_str()), LIBRAW_SUCCESS);
        ASSERT_EQ(raw->unpack(), LIBRAW_SUCCESS);
        ASSERT_EQ(raw->dcraw_process(), LIBRAW_SUCCESS);
        int error = 0;
        libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
        ASSERT_TRUE(image);
        EXPECT_GT(image->width, 100);
        EXPECT_GT(image->height, 100);
        LibRaw::dcraw_clear_mem(image);
    }
}

// The road's RAW photos in order: the first with the camera's automatic
// exposure, the last after the exposure panel set shutter and ISO by hand.
TEST_F(Road, TheManualPhotoCarriesTheShutterAndISOSetByHand) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    auto raws = addedOf("com.adobe.raw-image");
    ASSERT_GE(raws.size(), 2u) << run_->output;
    auto exposureOf = [](const fs::path& file) {
        auto raw = std::make_unique<LibRaw>();
        EXPECT_EQ(raw->open_file(file.c_str()), LIBRAW_SUCCESS) << file;
        return std::pair{double(raw->imgdata.other.shutter), double(raw->imgdata.other.iso_speed)};
    };
    auto [autoShutter, autoISO] = exposureOf(raws.front()->path);
    auto [shutter, iso] = exposureOf(raws.back()->path);
    EXPECT_GT(shutter, 0);
    EXPECT_GT(std::abs(std::log(shutter / autoShutter)), std::log(1.3))
        << shutter << " s: the flicked shutter ruler's speed, not the automatic " << autoShutter << " s";
    EXPECT_GT(iso, 0);
    EXPECT_NE(iso, autoISO) << "the ISO ruler's value";
}

// Each movie among `files` probes with the codec the report claims, a
// duration and frames; how many there were.
int expectMoviesProbe(const std::vector<AddedFile>& files) {
    int movies = 0;
    for (const auto& file : files) {
        if (file.kind != "video" && file.kind != "pairedVideo" && file.kind != "fullSizeVideo") continue;
        SCOPED_TRACE(file.path.string());
        ++movies;
        auto probe = mediatest::ffprobe(file.path);
        auto* video = probe.firstOfType("video");
        EXPECT_TRUE(video) << file.format;
        if (!video) continue;
        EXPECT_EQ(file.format.substr(0, file.format.find(' ')), video->at("codec_name"));
        EXPECT_GT(std::stod(probe.format.at("duration")), 0.5);
        // A sound photo's movie (.mp4) shows its one photo for the sound's length.
        const bool stillPicture = file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".mp4";
        EXPECT_GT(std::stoi(video->at("nb_read_packets")), stillPicture ? 0 : 10);
    }
    return movies;
}

TEST_F(Road, MoviesProbeWithTheirCodecDurationAndFrames) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    if (expectMoviesProbe(added()) == 0) GTEST_SKIP() << "the road records no movie; its heavy part does";
}

// The photos among `files` that exiv2 opens with the size the report
// claims ("public.jpeg 4032 x 3024"): their sizes, width then height.
std::vector<std::pair<int, int>> expectPhotosOpenInExiv2(const std::vector<AddedFile>& files) {
    std::vector<std::pair<int, int>> sizes;
    for (const auto& file : files) {
        if (file.format.rfind("public.jpeg", 0) != 0) continue;
        SCOPED_TRACE(file.path.string());
        int width = 0, height = 0;
        EXPECT_EQ(std::sscanf(file.format.c_str(), "public.jpeg %d x %d", &width, &height), 2) << file.format;
        auto image = Exiv2::ImageFactory::open(file.path.string());
        image->readMetadata();
        EXPECT_EQ(image->pixelWidth(), width) << file.format;
        EXPECT_EQ(image->pixelHeight(), height) << file.format;
        sizes.emplace_back(width, height);
    }
    return sizes;
}

// The photos among `files` (on the heavy part: the HDR editing screen's
// save): exiv2 reads the capture's exposure time in each, and shown as its
// orientation tag says, each stands as the phone was held on the road,
// upright: taller than wide. How many there were.
int expectPhotosStandUpright(const std::vector<AddedFile>& files) {
    int photos = 0;
    for (const auto& file : files) {
        if (file.format.rfind("public.jpeg", 0) != 0) continue;
        SCOPED_TRACE(file.path.string());
        ++photos;
        auto image = Exiv2::ImageFactory::open(file.path.string());
        image->readMetadata();
        const auto& tags = image->exifData();
        EXPECT_GT(exifNumber(tags, "Exif.Photo.ExposureTime"), 0);
        const double orientation = exifNumber(tags, "Exif.Image.Orientation");
        const bool turned = orientation >= 5 && orientation <= 8;
        const int width = turned ? image->pixelHeight() : image->pixelWidth();
        const int height = turned ? image->pixelWidth() : image->pixelHeight();
        EXPECT_LT(width, height) << "orientation " << orientation;
    }
    return photos;
}

// The heavy part (scripts/headless-road-more.txt) on the road's folder:
// an HDR photo saved upright; a clip with a look, a slow-motion recording,
// a time-lapse, the video editor's filtered export and a sound photo's
// movie, each probed; the panorama finishing screen's bands (stitched, and
// cropped from a photo), each with its three square thirds. Several minutes
// of work under load, so only when QUORIN_FULL_ROAD asks for it (the suite's
// test_road_heavy).
TEST_F(Road, ItsHeavyPartRecordsMoviesThatProbe) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    if (!roadtest::heavyPartAsked()) GTEST_SKIP() << "set QUORIN_FULL_ROAD=1 to play the road's heavy part";
    const auto& heavy = roadtest::theHeavyPart();
    const ProgramRun& more = heavy.run();
    ASSERT_EQ(more.status, 0) << more.output;
    EXPECT_EQ(more.output.find("No data"), std::string::npos) << more.output;
    Played played = parse(more.output);
    expectEachScreenshotChangesAndShowsTheNextTap(heavy.folder(), played.shots);
    EXPECT_EQ(expectMoviesProbe(played.added), 5) << more.output;
    // The bands under the 3:1 frame (the stitched frames' and the library
    // photo's) and their thirds, each a square of its band's height. The
    // crop rounds to whole pixels, so a band may be up to 3 pixels off 3:1
    // and its thirds (a third of its width each) a pixel off square.
    auto sizes = expectPhotosOpenInExiv2(played.added);
    std::vector<int> bandHeights;
    for (auto [width, height] : sizes) {
        if (std::abs(width - 3 * height) <= 3) bandHeights.push_back(height);
    }
    EXPECT_EQ(bandHeights.size(), 2u) << more.output;
    for (int bandHeight : bandHeights) {
        SCOPED_TRACE(bandHeight);
        const auto squares = std::count_if(sizes.begin(), sizes.end(), [&](auto size) {
            return std::abs(size.first - size.second) <= 1 && size.second == bandHeight;
        });
        EXPECT_EQ(squares, 3 * std::count(bandHeights.begin(), bandHeights.end(), bandHeight)) << more.output;
    }
    // Step 4 comes first: the heavy part's first file is the HDR result.
    ASSERT_FALSE(played.added.empty()) << more.output;
    EXPECT_EQ(expectPhotosStandUpright({played.added.front()}), 1) << more.output;
}

// The grid shows the newest item first: the pager and its information are
// the road's last photo (the information page lists its file).
TEST_F(Road, TheGridOpensTheNewestItem) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    const AddedFile* newest = nullptr;
    for (const auto& file : added())
        if (file.kind == "photo") newest = &file;
    ASSERT_TRUE(newest) << run_->output;
    EXPECT_NE(run_->output.find("mediaInfoList : [" + newest->path.string() + ","), std::string::npos)
        << newest->path << " in\n" << run_->output;
}

TEST_F(Road, TheCataloguePassesSQLitesIntegrityCheck) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    sqlite3* db = nullptr;
    fs::path catalogue = data() / "Photo Library" / "Catalogue.sqlite";
    ASSERT_EQ(sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> answers;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
            return 0;
        },
        &answers, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(answers, std::vector<std::string>{"ok"});
    EXPECT_FALSE(added().empty()) << run_->output;
}

// Mean difference of a band of rows (in points) of two same-sized
// screenshots, the first one read right to left when `mirrored`.
double bandDifference(const imageio::Image& a, const imageio::Image& b, double top, double bottom, bool mirrored) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 1;
    double sum = 0;
    int n = 0;
    for (int y = int(top / 2); y < std::min(int(bottom / 2), a.pixelHeight()); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            auto ca = a.colorAt(mirrored ? a.pixelWidth() - 1 - x : x, y), cb = b.colorAt(x, y);
            sum += std::abs(ca.red - cb.red) + std::abs(ca.green - cb.green) + std::abs(ca.blue - cb.blue);
            ++n;
        }
    return n ? sum / (3.0 * n) : 1;
}

// A second launch on the road's data folder: the stored settings load
// without a word, the camera screen comes straight up (the first-run pager
// and What's New only once), laid out right to left for the Arabic the
// road chose, the program it saved is in the exposure panel's strip, and
// the shutter takes the file format chosen last (JPEG+RAW on the settings
// page).
TEST_F(Road, ASecondLaunchOnTheSameFolderComesBackToTheCameraWithItsSettings) {
    ASSERT_EQ(run_->status, 0) << run_->output;
    testsupport::TempFolder on;
    road_->copyInto(on.path());
    fs::path script = on.path() / "second-launch.txt";
    ASSERT_TRUE(foundation::writeFileAtomically(
        script, foundation::dataFromString("wait 2\nscreenshot again\ntap exposure.programButton\nwait 1\n"
                                           "screenshot programs-again\ntap ProgramCell\nwait 2\n"
                                           "tap shutterButton\nwait 3\n")));
    ProgramRun again = play(on.path(), on.path() / "data", script, "again");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("No data"), std::string::npos) << again.output;
    // The program the road saved is in the strip again: its cell could be tapped.
    EXPECT_NE(again.output.find("Tap ProgramCell: "), std::string::npos) << again.output;
    auto shot = picture(on.path() / "again" / "again.png");
    auto camera = picture(folder() / "road" / "01-camera.png");
    auto pager = picture(folder() / "road" / "01-first-launch.png");
    auto leftToRight = picture(folder() / "road" / "10-camera-arabic.png");
    ASSERT_TRUE(shot && camera && pager && leftToRight);
    EXPECT_LT(difference(*shot, *camera), difference(*shot, *pager) / 2) << "the camera screen, not the pager";
    // The row of exposure tools under the preview (points 700 to 750) runs
    // the other way: read backwards it matches the road's left-to-right one.
    EXPECT_LT(bandDifference(*shot, *leftToRight, 700, 750, true), bandDifference(*shot, *leftToRight, 700, 750, false))
        << "right to left after the restart";
    auto report = again.output.substr(again.output.find("Added to the library:"));
    EXPECT_EQ(testsupport::outputLines(report).size(), 3u) << "one new item, two files: " << report;
    EXPECT_NE(report.find("  photo  "), std::string::npos) << report;
    EXPECT_NE(report.find("public.jpeg"), std::string::npos) << "JPEG+RAW after the restart: " << report;
    EXPECT_NE(report.find("  alternatePhoto  "), std::string::npos) << report;
    EXPECT_NE(report.find("com.adobe.raw-image"), std::string::npos) << "JPEG+RAW after the restart: " << report;
}

}  // namespace
