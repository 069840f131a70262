// Photo requests that fail: every one ends its processing state, lets go of
// its processor, leaves no temporary file behind and, where the camera
// refused it, says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "app/core/kept_captures.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/imageio/raw_image.h"
#include "tests/capture/broken_library.h"
#include "tests/capture/photo_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

using phototest::PhotoTest;
namespace S = quorin::MainSettings;

bool printed(const foundation::ConsoleCapture& console, const std::string& prefix) {
    for (const auto& line : console.lines())
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

std::int64_t code(quorin::QuorinErrorType type) { return quorin::catalogueEntry(type).code; }

// The captures kept for the library, by name.
std::vector<std::filesystem::path> documents() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(quorin::keptCapturesFolder(), error))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A kept picture opens as one.
bool opensAsPicture(const std::filesystem::path& file) {
    auto source = imageio::ImageSource::createFromFile(file);
    return source && (source->format() == imageio::ImageFormat::dng || source->createImage());
}

class UnsavedPhotoTest : public PhotoTest {
protected:
    UnsavedPhotoTest() { quorin::LocalizationTool().loadLanguageTable("en"); }
    // Each report is of `type`, says where its capture is kept, and shows
    // no path.
    void expectReports(std::size_t count, quorin::QuorinErrorType type, const std::string& reason) {
        auto reports = delegate->reports();
        ASSERT_EQ(reports.size(), count);
        for (const auto& report : reports) {
            EXPECT_TRUE(capturemgrtest::reportIs(report.message, type)) << report.message;
            EXPECT_NE(report.message.find(reason), std::string::npos) << report.message;
            EXPECT_NE(report.message.find("It is kept in Recovery."), std::string::npos) << report.message;
            EXPECT_EQ(report.message.find(foundation::dataFolder().string()), std::string::npos) << report.message;
        }
    }
};

TEST_F(UnsavedPhotoTest, RefusedLibraryAccessKeepsEachCaptureInDocumentsAndReportsIt) {
    S::defaultSettings.quorinModeTag = 11;  // a Live Photo: a movie file too
    start();
    manager->setLivePhotoMode(quorin::QuorinCameraFeedManager::LivePhotoMode::on);
    library()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    shoot();
    auto kept = documents();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].extension() == ".mov" || kept[1].extension() == ".mov");
    S::defaultSettings.quorinModeTag = 0;
    S::defaultSettings.selectedFileFormatId = 4;  // a DNG and a JPEG, with its movie
    shoot();
    kept = documents();
    ASSERT_EQ(kept.size(), 5u);
    for (const auto& file : kept) {
        if (file.extension() != ".mov") {
            EXPECT_TRUE(opensAsPicture(file)) << file;
        }
    }
    auto count = [&](const char* extension) {
        return std::count_if(kept.begin(), kept.end(), [&](const auto& f) { return f.extension() == extension; });
    };
    EXPECT_EQ(count(".dng"), 1);
    EXPECT_EQ(count(".mov"), 2);
    expectReports(2, quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary,
                  ":  access denied. It is kept in Recovery.");
    EXPECT_EQ(photoDelegate->started, 2);
    expectEnded();
    library()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_TRUE(assets().empty());

    // Access given, each capture joins as the one item it was: the Live
    // Photo with its movie, the JPEG with its RAW beside it and its movie.
    std::optional<int> joined;
    quorin::joinKeptCaptures(library(), [&](int n) { joined = n; });
    ASSERT_TRUE(dispatch::runMainUntil([&] { return joined.has_value(); }, testsupport::kHangGuardSeconds));
    EXPECT_EQ(joined, 2);
    EXPECT_TRUE(documents().empty());
    std::multiset<std::vector<photos::ResourceType>> items;
    for (const auto& stored : assets()) {
        std::vector<photos::ResourceType> types;
        for (const auto& resource : stored.resources) types.push_back(resource.type);
        items.insert(types);
        EXPECT_TRUE(stored.asset->mediaSubtypes & photos::media_subtype::photoLive);
    }
    using photos::ResourceType;
    EXPECT_EQ(items, (std::multiset<std::vector<ResourceType>>{
                         {ResourceType::photo, ResourceType::pairedVideo},
                         {ResourceType::photo, ResourceType::alternatePhoto, ResourceType::pairedVideo}}));
}

TEST_F(UnsavedPhotoTest, AFailedLibraryChangeEndsTheRequestAndKeepsTheRaw) {
    testsupport::TempFolder elsewhere;
    auto broken = capturemgrtest::openBrokenLibrary(elsewhere.path());
    ASSERT_TRUE(broken);
    S::defaultSettings.selectedFileFormatId = 3;
    start();
    manager->setPhotoLibrary(broken);
    foundation::ConsoleCapture console;
    shoot();
    EXPECT_TRUE(printed(console, "Error occurred while saving photo to photo library 2: "));
    auto kept = documents();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".dng");
    EXPECT_TRUE(imageio::readRawInfo(*foundation::readFile(kept[0])));
    expectReports(1, quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary, "");
    EXPECT_EQ(photoDelegate->started, 1);
    expectEnded();
}

// The unprocessed HDR frames the library refuses are kept and reported
// one by one; a frame that cannot be kept either (a file stands where the
// kept captures go) is handed on as not saved, for the bracket to keep: a
// single manual frame, or the whole automatic bracket.
TEST_F(UnsavedPhotoTest, AnHDRFrameIsHandedOnAsSavedOnlyWhenTheLibraryTookItOrItIsKept) {
    S::defaultSettings.quorinModeTag = 4;
    S::defaultSettings.isSaveHDRUnprocessed = true;
    start();
    const struct {
        const char* name;
        bool refused, keepable, saved;
    } cases[] = {
        {"taken", false, true, true},
        {"refused and kept", true, true, true},
        {"refused, not kept", true, false, false},
    };
    const auto folder = quorin::keptCapturesFolder();
    const auto aside = folder.parent_path() / "aside";
    for (std::int64_t hdrManual : {1, 0}) {
        S::defaultSettings.isHDRManual = hdrManual;
        const std::size_t frames = hdrManual == 1 ? 1 : 3;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(hdrManual == 1 ? "a manual frame, " : "an automatic bracket, ") + c.name);
            const auto kept = documents().size(), reports = delegate->reports().size(), stored = assets().size();
            if (c.refused) library()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
            if (!c.keepable) {
                std::filesystem::create_directories(folder);
                std::filesystem::rename(folder, aside);
                ASSERT_TRUE(foundation::writeFileAtomically(folder, foundation::dataFromString("not a folder")));
            }
            shoot();
            if (!c.keepable) {
                std::filesystem::remove(folder);
                std::filesystem::rename(aside, folder);
            }
            library()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

            const bool saved = hdrManual == 1 ? photoDelegate->manualFramesSaved.back() : photoDelegate->bracketsSaved.back();
            EXPECT_EQ(saved, c.saved);
            EXPECT_EQ(assets().size(), stored + (c.refused ? 0 : frames));
            EXPECT_EQ(documents().size(), kept + (c.refused && c.keepable ? frames : 0));
            EXPECT_EQ(delegate->reports().size(), reports + (c.refused ? frames : 0)) << "each refused frame told once";
        }
    }
    expectEnded();
}

TEST_F(UnsavedPhotoTest, ALibraryThatCannotOpenIsReportedOnceWithoutItsDetailAndNoPhotoIsLost) {
    // A folder where the catalogue should be: nothing to repair, no library.
    const auto folder = foundation::dataFolder() / "Photo Library";
    std::filesystem::create_directories(folder / "Catalogue.sqlite");
    start();
    ASSERT_TRUE(library()->openError());
    for (int i = 0; i < 5; ++i) shoot();
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_TRUE(capturemgrtest::reportIs(reports[0].message, quorin::QuorinErrorType::photolibrarycouldnotbeopened))
        << reports[0].message;
    EXPECT_NE(reports[0].message.find("library unavailable"), std::string::npos) << reports[0].message;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& message = reports[i].message;
        if (i > 0) {
            EXPECT_TRUE(capturemgrtest::reportIs(message, quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary))
                << message;
        }
        // SQLite's own words and the library's path stay in the log.
        for (const char* detail : {"unable to open", "cannot open the catalogue", "Photo Library", "/"})
            EXPECT_EQ(message.find(detail), std::string::npos) << message;
    }
    auto kept = documents();
    ASSERT_EQ(kept.size(), 5u);
    for (const auto& file : kept) {
        EXPECT_EQ(file.extension(), ".jpg");
        EXPECT_TRUE(opensAsPicture(file)) << file;
    }
    EXPECT_EQ(photoDelegate->started, 5);
    expectEnded();
}

// In Arabic the report reads in Arabic throughout: the library's kind of
// failure too, not its English name.
TEST_F(UnsavedPhotoTest, TheReasonOfAnUnsavedCaptureIsInTheUsersLanguage) {
    std::filesystem::create_directories(foundation::dataFolder() / "Photo Library" / "Catalogue.sqlite");
    quorin::LocalizationTool().loadLanguageTable("ar");
    start();
    ASSERT_TRUE(library()->openError());
    shoot();
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& message = reports[0].message;
    EXPECT_TRUE(capturemgrtest::reportIs(message, quorin::QuorinErrorType::photolibrarycouldnotbeopened)) << message;
    EXPECT_NE(message.find(quorin::localizedTextIn("ar", "photosErrorLibraryUnavailable")), std::string::npos) << message;
    EXPECT_EQ(message.find("library unavailable"), std::string::npos) << message;
    EXPECT_EQ(std::find_if(message.begin(), message.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }),
              message.end())
        << "no Latin letters in " << message;
    quorin::LocalizationTool().loadLanguageTable("en");
}

// A DNG that cannot be written to the temporary folder (a file stands where
// the folder should be) loses nothing: the JPEG of a pair goes into the
// library, the RAW is kept where Recovery lists it, and the user is told
// what happened: for a pair, that only its RAW file failed.
TEST_F(UnsavedPhotoTest, ARawThatCannotBeWrittenIsKeptAndReportedAndItsJPEGSaved) {
    struct Case {
        int format;
        std::size_t items;  // in the library
        quorin::QuorinErrorType type;
        const char* message;
    } cases[] = {
        {4, 1, quorin::QuorinErrorType::rawfilecouldnotbewritten,
         "The photo's RAW file could not be written:  The processed copy of the photo was saved to your photo "
         "library. The RAW file is kept in Recovery."},
        {3, 0, quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary,
         "The photo could not be saved to your photo library:  Its RAW file could not be written. It is kept in "
         "Recovery."},
    };
    start();
    const auto tmp = foundation::temporaryFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        S::defaultSettings.selectedFileFormatId = c.format;
        const std::size_t before = assets().size(), reportsBefore = delegate->reports().size();
        std::filesystem::remove_all(tmp);
        ASSERT_TRUE(foundation::writeFileAtomically(tmp, foundation::dataFromString("not a folder")));
        foundation::ConsoleCapture console;
        shoot();
        EXPECT_TRUE(printed(console, "Couldn't write DNG file to the URL."));
        std::filesystem::remove(tmp);

        auto stored = assets();
        ASSERT_EQ(stored.size(), before + c.items);
        if (c.items) {
            EXPECT_EQ(stored.back().types(), std::vector<photos::ResourceType>{photos::ResourceType::photo});
            auto jpeg = resource(stored.back(), photos::ResourceType::photo);
            ASSERT_TRUE(jpeg);
            EXPECT_EQ(jpeg->format(), imageio::ImageFormat::jpeg);
            EXPECT_TRUE(jpeg->createImage());
        }
        auto kept = documents();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].extension(), ".dng");
        EXPECT_TRUE(imageio::readRawInfo(*foundation::readFile(kept[0])));
        auto reports = delegate->reports();
        ASSERT_EQ(reports.size(), reportsBefore + 1);
        EXPECT_TRUE(capturemgrtest::reportIs(reports.back().message, c.type)) << reports.back().message;
        EXPECT_EQ(reports.back().message, c.message);
        expectEnded();

        // The kept RAW joins the library as a photo of its own.
        std::optional<int> joined;
        quorin::joinKeptCaptures(library(), [&](int n) { joined = n; });
        ASSERT_TRUE(dispatch::runMainUntil([&] { return joined.has_value(); }, testsupport::kHangGuardSeconds));
        EXPECT_EQ(joined, 1);
        EXPECT_TRUE(documents().empty());
    }
}

TEST_F(PhotoTest, ACaptureTheCameraRefusesIsReported) {
    quorin::LocalizationTool().loadLanguageTable("en");  // the report is told apart by its text
    // ProRAW asks for 4032 x 3024; these stills are 640 x 480.
    S::defaultSettings.selectedFileFormatId = 5;
    start();
    ASSERT_TRUE(manager->photoOutput()->isAppleProRAWEnabled());
    shoot();
    auto codes = delegate->codes();
    ASSERT_EQ(codes.size(), 1u);
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_TRUE(capturemgrtest::reportIs(delegate->reports().front().message,
                                         quorin::QuorinErrorType::photocouldnotbecaptured))
        << delegate->reports().front().message;
    EXPECT_EQ(photoDelegate->started, 0);
    expectEnded();
}

TEST_F(PhotoTest, NoCaptureWithoutASetUpSession) {
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    auto& m = make();
    m.setUpCaptureSession();
    ASSERT_NE(m.setupResult(), quorin::QuorinCameraFeedManager::SessionSetupResult::success);
    auto before = delegate->codes().size();
    m.startPhotoCapture();
    drainSession();
    auto codes = delegate->codes();
    ASSERT_EQ(codes.size(), before + 1);
    EXPECT_EQ(codes.back(), code(quorin::QuorinErrorType::setupResultFailed));
    EXPECT_EQ(m.photoCapturesInProgress(), 0);
}

// A look without a result, or a live look without a photo renderer, leaves
// the photo as the camera took it; a RAW photo is never lost.
TEST_F(PhotoTest, ALookWithoutAResultKeepsThePhotoAsTaken) {
    auto failing = std::make_shared<phototest::FillTextureRenderer>();
    failing->fail = true;
    S::runTimeValues.isLiveFilterSelected = true;
    start();
    struct Case {
        bool renderer;
        int format;
        const char* type;
    } cases[] = {{true, 3, "com.adobe.raw-image"}, {false, 3, "com.adobe.raw-image"}, {true, 0, "public.jpeg"},
                 {false, 0, "public.jpeg"}};
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + (c.renderer ? " failing look" : " no renderer"));
        manager->setPhotoFilter(c.renderer ? failing : nullptr);
        drainVideo();
        S::defaultSettings.selectedFileFormatId = c.format;
        foundation::ConsoleCapture console;
        shoot();
        EXPECT_EQ(printed(console, "Unable to filter photo buffer"), c.renderer);
        auto stored = assets();
        ASSERT_EQ(stored.size(), ++count);
        ASSERT_EQ(stored.back().resources.size(), 1u);
        EXPECT_EQ(stored.back().resources.front().uniformTypeIdentifier, c.type);
    }
    expectEnded();
}

}  // namespace
