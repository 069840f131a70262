// The grid's word on the library itself: a library that cannot open says so
// in place of its counts, the captures kept meanwhile are in the recovery
// screen and join the library once it opens, and a repaired library is
// announced once, in the user's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "library/file_recovery.h"
#include "library/library_screens.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_lite.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/raw_image.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/photos/catalogue_damage.h"
#include "tests/screens/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

class LibraryNotices : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        quorin::registerLibraryScreens();
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        ScreenTest::TearDown();
    }

    fs::path libraryFolder() const { return foundation::dataFolder() / "Photo Library"; }

    static foundation::Data picture(double r, double g, double b) {
        return *imageio::encodeImage(*imageio::Image::filled(64, 48, r, g, b), imageio::ImageFormat::jpeg);
    }

    // `count` photo files the catalogue does not know, for the opening to take in.
    void addStrayPhotos(int count) const {
        fs::create_directories(libraryFolder() / "resources" / "zz");
        for (int i = 0; i < count; ++i) {
            std::ofstream out(libraryFolder() / "resources" / "zz" / ("stray-" + std::to_string(i) + ".jpg"),
                              std::ios::binary);
            auto bytes = picture(0, i * 0.3, 1);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }

    // A library of `count` photos, saved one a change as the camera saves them.
    std::shared_ptr<photos::PhotoLibrary> libraryOfPhotos(int count) {
        auto library = *photos::PhotoLibrary::open(libraryFolder());
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                t.creationRequestForAsset().addResource(photos::ResourceType::photo, picture(double(i) / count, 1, 0));
            }));
        return library;
    }

    // The grid, shown as the user reaches it.
    std::shared_ptr<quorin::VelmoraLite> showGrid() {
        auto grid = std::dynamic_pointer_cast<quorin::VelmoraLite>(ui::ViewControllerRegistry::shared().make("VelmoraLite"));
        push(grid);
        clock.drain();
        return grid;
    }

    // Runs the main queue and the clock until `done`, waiting on the main
    // queue between polls so that the library's threads, which answer
    // through it, get their time however loaded the machine is.
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            clock.drain();
            clock.advance(0.01);
            int checks = 0;
            dispatch::runMainLoop([&] { return ++checks > 1; }, 0.01);
        }
        return done();
    }
};

TEST_F(LibraryNotices, ALibraryThatCannotOpenSaysSoAndItsKeptCapturesJoinOnceItOpens) {
    fs::create_directories(libraryFolder() / "Catalogue.sqlite");  // no catalogue can open here
    fs::create_directories(quorin::keptCapturesFolder());
    {
        std::ofstream out(quorin::keptCapturesFolder() / "kept.jpg", std::ios::binary);
        auto bytes = picture(1, 0, 0);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto grid = showGrid();
    EXPECT_EQ(grid->infoLabel->text(), "The photo library could not be opened. New photos are kept in Recovery.");
    screenshot("library-unavailable");

    // The recovery screen lists the kept photo.
    auto recovery = std::make_shared<quorin::FileRecovery>();
    push(recovery);
    clock.drain();
    EXPECT_NE(std::find(recovery->audioFileNames.begin(), recovery->audioFileNames.end(), "kept.jpg"),
              recovery->audioFileNames.end());
    nav->popToRootViewController(false);
    clock.drain();

    // The storage is back: the next visit to the grid finds the library
    // open and the kept photo in it.
    fs::remove(libraryFolder() / "Catalogue.sqlite");
    auto reopened = photos::PhotoLibrary::shared();
    ASSERT_FALSE(reopened->openError());
    reopened->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    grid = showGrid();
    // Saved, then moved out of the kept folder (the file goes last).
    EXPECT_TRUE(settle([&] { return reopened->fetchAssets().count() == 1 && quorin::keptCaptures().empty(); }));
    EXPECT_EQ(reopened->fetchAssets().count(), 1u);
    EXPECT_FALSE(fs::exists(quorin::keptCapturesFolder() / "kept.jpg"));
}

// A launch may reach the grid before anything asked for the library's
// access (a panorama kept at the quit, the camera never saving since): the
// join asks for it, and the kept photo is in; refused, the user is told
// that it stays kept, once for this grid.
struct KeptJoinAccessCase {
    const char* name;
    photos::AuthorizationStatus answer;
};

class KeptCapturesAtTheGrid : public LibraryNotices, public ::testing::WithParamInterface<KeptJoinAccessCase> {};

TEST_P(KeptCapturesAtTheGrid, JoinOnceAccessIsAskedForOrTheUserIsTold) {
    const bool granted = GetParam().answer == photos::AuthorizationStatus::authorized;
    ASSERT_TRUE(quorin::KeptCapture().keep(picture(0.9, 0.4, 0.1)));
    auto library = photos::PhotoLibrary::shared();
    ASSERT_EQ(library->authorizationStatus(), photos::AuthorizationStatus::notDetermined) << "nothing asked yet";
    library->setAuthorizationAnswer(GetParam().answer);
    auto told = [&] { return dynamic_cast<ui::AlertController*>(window->topViewController()); };

    auto grid = showGrid();
    if (granted) {
        EXPECT_TRUE(settle([&] { return library->fetchAssets().count() == 1 && quorin::keptCaptures().empty(); }));
        EXPECT_EQ(library->fetchAssets().firstObject()->mediaType, photos::MediaType::image);
        EXPECT_EQ(told(), nullptr);
        return;
    }
    ASSERT_TRUE(settle([&] { return told() != nullptr; })) << "the user is told, not only the console";
    EXPECT_EQ(told()->message, quorin::keptResultMessage(quorin::LocalizationTool::shared().lookupLocalizedString(
                                                             "recoverySaveNoAccess"),
                                                         true));
    EXPECT_EQ(quorin::keptCaptures().size(), 1u);
    ASSERT_TRUE(told()->tapAction(quorin::LocalizationTool::shared().lookupLocalizedString("alertOKButton")));
    // The same grid appearing again does not tell it again.
    grid->viewDidAppear(false);
    for (int step = 0; step < 5; ++step) {
        clock.advance(0.1);
        dispatch::settle(10);
    }
    EXPECT_EQ(told(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Access, KeptCapturesAtTheGrid,
    testing::Values(KeptJoinAccessCase{"Granted", photos::AuthorizationStatus::authorized},
                    KeptJoinAccessCase{"Refused", photos::AuthorizationStatus::denied}),
    [](const testing::TestParamInfo<KeptJoinAccessCase>& info) { return std::string(info.param.name); });

// A photo kept at a quit joins the library at the next launch's first visit
// to the grid, though nothing had asked for the library's access yet.
TEST_F(LibraryNotices, AKeptPhotoJoinsTheLibraryThoughNothingHadAskedForAccess) {
    fs::create_directories(quorin::keptCapturesFolder());
    {
        std::ofstream out(quorin::keptCapturesFolder() / "kept.jpg", std::ios::binary);
        auto bytes = picture(0, 0, 1);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto library = photos::PhotoLibrary::shared();
    ASSERT_FALSE(library->openError());
    ASSERT_EQ(library->authorizationStatus(), photos::AuthorizationStatus::notDetermined);
    showGrid();
    EXPECT_TRUE(settle([&] { return library->fetchAssets().count() == 1 && quorin::keptCaptures().empty(); }));
    EXPECT_EQ(library->authorizationStatus(), photos::AuthorizationStatus::authorized);
    EXPECT_EQ(library->fetchAssets().count(), 1u);
}

// A whole RAW photo in the temporary folder, as a kill leaves it: the DNG renamed into place.
void leaveARawPhoto() {
    imageio::RawImage mosaic;
    mosaic.width = 64;
    mosaic.height = 48;
    mosaic.whiteLevel = 4095;
    mosaic.samples.assign(std::size_t(64 * 48), 2000);
    auto raw = imageio::encodeDNG(mosaic, {});
    ASSERT_TRUE(raw);
    ASSERT_TRUE(foundation::writeFileAtomically(foundation::temporaryFolder() / "shot.dng", *raw));
}

// What a killed capture left is told at the library's opening, once: a RAW
// photo whose processed JPEG was never written comes back alone (and joins
// the library), a short recording waits in Recovery.
TEST_F(LibraryNotices, CapturesAKillCutShortAreToldOnceAtTheOpening) {
    // As a kill leaves them: the DNG renamed into place, the recording's movie.
    ASSERT_NO_FATAL_FAILURE(leaveARawPhoto());
    mediatest::MovieRecipe shortRecording;
    shortRecording.frames = 45;
    shortRecording.fragmentInterval = 1;
    const fs::path movie = foundation::temporaryFolder() / "recording.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, shortRecording), media::WriterStatus::completed);

    quorin::keepLeftoverCaptures();  // as the launch does
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    showGrid();
    auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Captures cut short"));
    EXPECT_EQ(alert->message,
              "A photo cut short when the app stopped came back as its RAW file alone.\n\n"
              "A recording cut short when the app stopped is kept in Recovery.");
    EXPECT_TRUE(settle([&] { return library->fetchAssets().count() == 1; }));
    EXPECT_EQ(library->fetchAssets().firstObject()->uniformTypeIdentifier, "com.adobe.raw-image");
    EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
    clock.advance(1);
    nav->popToRootViewController(false);
    clock.drain();

    // The next launch finds the recording still waiting, and tells it no more.
    quorin::keepLeftoverCaptures();
    showGrid();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(fs::exists(movie));
    auto recovery = std::make_shared<quorin::FileRecovery>();
    push(recovery);
    clock.drain();
    EXPECT_NE(std::find(recovery->audioFileNames.begin(), recovery->audioFileNames.end(), "recording.mov"),
              recovery->audioFileNames.end());
}

// A launch tells what it found itself: a RAW photo an earlier launch kept,
// whose grid never opened, is not told by a later one that found nothing.
TEST_F(LibraryNotices, ALaunchThatFoundNothingCutShortTellsNothing) {
    ASSERT_NO_FATAL_FAILURE(leaveARawPhoto());
    quorin::keepLeftoverCaptures();  // a launch whose grid never opens
    ASSERT_EQ(quorin::keptCaptures().size(), 1u);
    quorin::keepLeftoverCaptures();  // the next one: nothing left in the temporary folder
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    showGrid();
    auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
    EXPECT_EQ(alert, nullptr) << (alert ? alert->message.value_or("") : std::string());
    EXPECT_TRUE(settle([&] { return library->fetchAssets().count() == 1 && quorin::keptCaptures().empty(); }))
        << "the kept RAW joins all the same";
}

TEST_F(LibraryNotices, ARepairedLibraryIsAnnouncedOnceInTheUsersLanguage) {
    {
        auto library = *photos::PhotoLibrary::open(libraryFolder());
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        for (auto c : {0.0, 0.5})
            ASSERT_FALSE(library->performChangesAndWait(
                [&](photos::ChangeTransaction& t) { t.creationRequestForAsset().addResource(photos::ResourceType::photo, picture(c, 1, 0)); }));
        auto both = library->fetchAssets();
        ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            t.creationRequestForAlbum("Reise").addAssets({both.object(0), both.object(1)});
        }));
    }
    std::ofstream(libraryFolder() / "Catalogue.sqlite", std::ios::binary | std::ios::trunc) << "garbage, not a catalogue";
    quorin::LocalizationTool().loadLanguageTable("de");
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

    auto grid = showGrid();
    auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Mediathek repariert"));
    // Nothing of the catalogue read back: what could not be kept, the album too, is said.
    EXPECT_EQ(alert->message,
              "Die Fotomediathek war beschädigt und wurde aus ihren Dateien neu aufgebaut. Sie enthält wieder 2 Objekte."
              "\n\n2 Objekte kamen allein aus ihren Dateien zurück, ohne Favoritenmarkierung und Alben."
              "\n\nEinige Alben konnten nicht wiederhergestellt werden.");
    EXPECT_EQ(grid->galleryList->numberOfItemsInSection(0), 2);
    screenshot("library-repaired");
    EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"OK"});
    EXPECT_TRUE(alert->tapAction("OK"));
    clock.advance(1);

    // Told once: the next visit shows the grid alone.
    nav->popToRootViewController(false);
    clock.drain();
    showGrid();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

// A catalogue deleted, or left empty by a write that never began: the items
// come back from their files, told as a repair that could not keep their
// favourite marks or albums, not as stray files taken back.
TEST_F(LibraryNotices, ALostOrEmptyCatalogueIsToldAsARepairOfItsItems) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty catalogue" : "a deleted catalogue");
        testsupport::FreshDataFolder fresh;
        libraryOfPhotos(21);
        const auto catalogue = libraryFolder() / "Catalogue.sqlite";
        for (const auto& side : {fs::path(catalogue.string() + "-wal"), fs::path(catalogue.string() + "-shm")})
            fs::remove(side);
        if (empty)
            fs::resize_file(catalogue, 0);
        else
            fs::remove(catalogue);
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

        showGrid();
        auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Library repaired"));
        EXPECT_EQ(alert->message,
                  "The photo library was damaged and has been rebuilt from its files. It holds 21 items again.\n\n"
                  "21 items came back from their files alone, without their favourite marks or albums.");
        EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
        clock.advance(1);
        nav->popToRootViewController(false);
        clock.drain();
    }
}

// A catalogue cut to half its length: whatever came back, the alert says
// what did not; an album short of its items is told.
TEST_F(LibraryNotices, ACatalogueCutInHalfIsToldWithWhatItCouldNotKeep) {
    {
        // One photo a change, as the camera saves them; then an album of three.
        auto library = libraryOfPhotos(21);
        std::vector<photos::AssetRef> trip;
        for (const auto& asset : library->fetchAssets())
            if (trip.size() < 3) trip.push_back(asset);
        ASSERT_FALSE(library->performChangesAndWait(
            [&](photos::ChangeTransaction& t) { t.creationRequestForAlbum("Trip").addAssets(trip); }));
    }
    fs::resize_file(libraryFolder() / "Catalogue.sqlite", fs::file_size(libraryFolder() / "Catalogue.sqlite") / 2);
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

    showGrid();
    auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
    ASSERT_NE(alert, nullptr);
    auto library = photos::PhotoLibrary::shared();
    std::size_t inTrip = 0;
    for (const auto& album : library->fetchTopLevelUserCollections())
        if (album->localizedTitle == "Trip") inTrip = library->fetchAssets(album).count();
    const std::string message = alert->message.value_or("");
    EXPECT_TRUE(message.starts_with("The photo library was damaged and has been rebuilt from its files. It holds 21 items "
                                    "again."))
        << message;
    ASSERT_LT(inTrip, 3u) << "the cut kept the album whole";
    EXPECT_NE(message.find("Some albums could not be read back."), std::string::npos) << message;
    screenshot("library-repaired-cut-in-half");
}

// A catalogue whose pages after the first were overwritten: the alert tells
// of albums lost where the library had an album, and says nothing of albums
// where it never had one.
TEST_F(LibraryNotices, AlbumsAreToldLostOnlyForALibraryThatHadThem) {
    for (const bool withAlbum : {false, true}) {
        SCOPED_TRACE(withAlbum ? "an album of three" : "no album");
        testsupport::FreshDataFolder fresh;
        {
            auto library = libraryOfPhotos(21);
            auto all = library->fetchAssets();
            if (withAlbum)
                ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                    t.creationRequestForAlbum("Trip").addAssets({all.object(0), all.object(1), all.object(2)});
                }));
        }
        photostest::overwritePages(libraryFolder() / "Catalogue.sqlite");
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

        showGrid();
        auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
        ASSERT_NE(alert, nullptr);
        const std::string message = alert->message.value_or("");
        EXPECT_TRUE(message.starts_with("The photo library was damaged and has been rebuilt from its files. It holds 21 "
                                        "items again."))
            << message;
        EXPECT_EQ(message.find("Some albums could not be read back.") != std::string::npos, withAlbum) << message;
        EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
        clock.advance(1);
        nav->popToRootViewController(false);
        clock.drain();
    }
}

// A repair whose process ended before the grid could say so (killed just
// after the new catalogue was saved) is told at the next visit, with no word
// of albums for a library that had none; files found
// beside the catalogue's items are told as taken back, not as damage. The
// count reads right in each language, for one item and for more.
TEST_F(LibraryNotices, ARepairIsToldAfterTheProcessThatMadeItEndedAndStrayFilesAreToldAsTakenBack) {
    struct Case {
        const char* name;
        const char* language;
        bool damaged;  // else stray pictures in the library's folder
        int count;     // photos saved before the damage, or stray pictures
        const char* title;
        const char* message;
    } cases[] = {
        {"damaged, repaired by an earlier process", "en", true, 2, "Library repaired",
         "The photo library was damaged and has been rebuilt from its files. It holds 2 items again.\n\n"
         "2 items came back from their files alone, without their favourite marks or albums."},
        {"damaged, one photo", "fr", true, 1, "Photothèque réparée",
         "La photothèque était endommagée et a été reconstruite à partir de ses fichiers. Elle contient de nouveau un "
         "élément.\n\nUn élément a été retrouvé à partir de ses seuls fichiers, sans sa marque de favori ni ses "
         "albums."},
        {"a stray picture", "en", false, 1, "Items taken back",
         "One item found among the library's files was taken back into it."},
        {"two stray pictures", "en", false, 2, "Items taken back",
         "2 items found among the library's files were taken back into it."},
        {"three stray pictures in Polish", "pl", false, 3, "Odzyskane elementy",
         "Liczba elementów znalezionych wśród plików biblioteki zdjęć i przywróconych do niej: 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FreshDataFolder fresh;
        quorin::LocalizationTool().loadLanguageTable(c.language);
        {
            auto library = *photos::PhotoLibrary::open(libraryFolder());
            library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
            for (int i = 0; i < (c.damaged ? c.count : 2); ++i)
                ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                    t.creationRequestForAsset().addResource(photos::ResourceType::photo, picture(i * 0.5, 1, 0));
                }));
        }
        if (c.damaged) {
            std::ofstream(libraryFolder() / "Catalogue.sqlite", std::ios::binary | std::ios::trunc) << "garbage";
            ASSERT_TRUE(photos::PhotoLibrary::open(libraryFolder()));  // repairs, then ends without a word
        } else {
            addStrayPhotos(c.count);
        }

        showGrid();
        auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(c.title));
        EXPECT_EQ(alert->message, c.message);
        if (!c.damaged && c.count == 1) screenshot("library-one-item-taken-back");
        EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
        clock.advance(1);
        nav->popToRootViewController(false);
        clock.drain();
    }
    quorin::LocalizationTool().loadLanguageTable("en");
}

// Storage not mounted for one launch: the items whose files cannot be
// reached are counted to the user, in their language, and nothing is lost.
TEST_F(LibraryNotices, ItemsOutOfReachAreCountedInTheUsersLanguageAndKept) {
    {
        auto library = *photos::PhotoLibrary::open(libraryFolder());
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        for (auto shade : {0.0, 0.3, 0.6})
            ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                t.creationRequestForAsset().addResource(photos::ResourceType::photo, picture(shade, 0, 1));
            }));
    }
    auto files = [&] {
        std::set<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(libraryFolder()))
            if (entry.is_regular_file() && entry.path().string().find("/resources/") != std::string::npos)
                found.insert(entry.path().lexically_relative(libraryFolder()));
        return found;
    };
    const auto before = files();
    ASSERT_EQ(before.size(), 3u);
    const fs::path away = libraryFolder().parent_path() / "unmounted";
    fs::rename(libraryFolder() / "resources", away);
    quorin::LocalizationTool().loadLanguageTable("ar");

    auto grid = showGrid();
    auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("عناصر يتعذّر الوصول إليها"));
    EXPECT_EQ(alert->message,
              "عدد العناصر التي يتعذّر الوصول إليها: 3. ملفاتها مفقودة، وربما هي على وحدة تخزين غير موصولة. لم يُفقد شيء: "
              "ستعود حين تعود ملفاتها.");
    EXPECT_EQ(grid->galleryList->numberOfItemsInSection(0), 0);
    screenshot("library-items-out-of-reach");
    EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
    clock.advance(1);

    // Told once for this opening; the files come back whole.
    nav->popToRootViewController(false);
    clock.drain();
    showGrid();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    fs::remove_all(libraryFolder() / "resources");
    fs::rename(away, libraryFolder() / "resources");
    EXPECT_EQ(files(), before);
    auto reopened = *photos::PhotoLibrary::open(libraryFolder());
    EXPECT_EQ(reopened->fetchAssets().count(), 3u);
    EXPECT_FALSE(reopened->unreachableItemsToReport());
}

// The label in `view`'s tree that shows `text`.
const ui::Label* labelShowing(const ui::View& view, const std::string& text) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == text) return label;
    for (const auto& sub : view.subviews())
        if (auto* found = labelShowing(*sub, text)) return found;
    return nullptr;
}

// For the life of a test: labels measured with the drawing's own fonts;
// then the approximate measurer and English again.
struct MeasuredWithTheDrawingsFonts {
    MeasuredWithTheDrawingsFonts() { ui::installDrawingTextMetrics(); }
    ~MeasuredWithTheDrawingsFonts() {
        ui::setTextMeasurer(nullptr);
        quorin::LocalizationTool().loadLanguageTable("en");
    }
};

// The label of `alert` that shows `text` draws every line it makes, uncut.
void expectShownWhole(ui::AlertController& alert, const std::string& text, std::size_t fewestLines) {
    const ui::Label* label = labelShowing(alert.view(), text);
    ASSERT_NE(label, nullptr) << text;
    ui::DrawnLines lines = ui::drawnLines(*label);
    EXPECT_GE(lines.made, fewestLines) << text;
    EXPECT_EQ(lines.shown, lines.made) << text << ": " << label->bounds().height() << " points high";
    EXPECT_FALSE(lines.ellipsized) << text;
}

// The out-of-reach alert sized with the drawing's own fonts: its message
// label is as tall as every line the drawing makes, in scripts whose words
// measure differently one by one than within a line.
TEST_F(LibraryNotices, TheOutOfReachAlertShowsItsWholeMessageInEveryLanguage) {
    MeasuredWithTheDrawingsFonts drawingFonts;
    for (const char* language : {"ar", "de", "en", "fr"}) {
        SCOPED_TRACE(language);
        testsupport::FreshDataFolder fresh;
        {
            auto library = *photos::PhotoLibrary::open(libraryFolder());
            library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
            for (auto shade : {0.0, 0.5})
                ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                    t.creationRequestForAsset().addResource(photos::ResourceType::photo, picture(shade, 0, 1));
                }));
        }
        fs::rename(libraryFolder() / "resources", libraryFolder().parent_path() / "unmounted");
        quorin::LocalizationTool().loadLanguageTable(language);

        showGrid();
        auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
        ASSERT_NE(alert, nullptr);
        alert->view().layoutIfNeeded();
        expectShownWhole(*alert, alert->message.value_or(""), 3);
        if (std::string(language) == "ar") screenshot("library-items-out-of-reach-whole");
        EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
        clock.advance(1);
        nav->popToRootViewController(false);
        clock.drain();
    }
}

}  // namespace

namespace {

// Every notice the grid gives after a repair, sized with the drawing's own
// fonts, in a right-to-left language and in English: its message label is
// as tall as every line the drawing makes, so the count at its end shows.
TEST_F(LibraryNotices, RepairNoticesShowTheirWholeMessageInArabicAndEnglish) {
    MeasuredWithTheDrawingsFonts drawingFonts;
    struct Case {
        const char* name;
        bool damaged;  // else stray pictures in the library's folder
        int count;
    } cases[] = {{"repaired", true, 2}, {"one taken back", false, 1}, {"three taken back", false, 3}};
    for (const char* language : {"ar", "en"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + ", " + c.name);
            testsupport::FreshDataFolder fresh;
            libraryOfPhotos(c.damaged ? c.count : 1);
            if (c.damaged) {
                std::ofstream(libraryFolder() / "Catalogue.sqlite", std::ios::binary | std::ios::trunc) << "garbage";
            } else {
                addStrayPhotos(c.count);
            }
            photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
            quorin::LocalizationTool().loadLanguageTable(language);

            showGrid();
            auto* alert = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
            ASSERT_NE(alert, nullptr);
            alert->view().layoutIfNeeded();
            const std::string message = alert->message.value_or("");
            EXPECT_EQ(message.find(std::to_string(c.count)) != std::string::npos, c.count != 1) << message;
            for (const auto& text : {alert->alertTitle().value_or(""), message}) expectShownWhole(*alert, text, 1);
            if (std::string(language) == "ar" && !c.damaged && c.count == 3)
                screenshot("library-items-taken-back-whole-ar");
            if (std::string(language) == "ar" && c.damaged) screenshot("library-repaired-whole-ar");
            if (std::string(language) == "en" && c.damaged) screenshot("library-repaired-whole-en");
            EXPECT_TRUE(alert->tapAction(alert->actionTitles().front()));
            clock.advance(1);
            nav->popToRootViewController(false);
            clock.drain();
        }
}

}  // namespace
