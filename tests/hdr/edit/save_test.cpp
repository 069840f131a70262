// Save: the sizes and turns, the RAW formats' temporary file, the
// uncorrected result first, refused access, the metadata written, a save
// asked for while a merge or tone map runs, and the saves a quit lets end
// or leaves undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/image_helpers.h"
#include "app/core/localization_tool.h"
#include "app/core/kept_captures.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "capture/library_failure_text.h"
#include "hdr/edit/hdr_save_sizes.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/touch_driver.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;
constexpr float pi = std::numbers::pi_v<float>;

TEST(HdrSaveSizes, FinalAndUncorrectedSizesAndTurns) {
    struct Case {
        const char* name;
        imageio::Size image;
        bool large, editMode;
        imageio::Size size;
        float angle;
    };
    const Case finals[] = {
        {"standard landscape", {4000, 3000}, false, false, {4032, 3024}, 0},
        {"standard landscape, edit mode", {4000, 3000}, false, true, {4032, 3024}, 0},
        {"standard portrait", {3000, 4000}, false, false, {3024, 4032}, pi / 2},
        {"large landscape", {4000, 3000}, true, false, {8064, 6048}, 0},
        {"large landscape, edit mode", {4000, 3000}, true, true, {8064, 6048}, pi},
        {"large portrait, edit mode", {3000, 4000}, true, true, {6048, 8064}, pi / 2},
    };
    for (const auto& c : finals) {
        SCOPED_TRACE(c.name);
        auto g = quorin::finalSaveGeometry(c.image, c.large, c.editMode);
        EXPECT_EQ(g.size, c.size);
        EXPECT_FLOAT_EQ(g.angle, c.angle);
        // The tag that undoes the turn: a quarter clockwise shows turned back by 8.
        EXPECT_EQ(g.shownAs, c.angle == 0 ? imageio::Orientation::up
                             : c.angle == pi ? imageio::Orientation::down : imageio::Orientation::left);
    }
    const Case uncorrected[] = {
        {"wide landscape", {3025, 2000}, true, false, {8064, 6048}, pi},
        {"wide portrait", {3100, 4000}, true, false, {6048, 8064}, pi / 2},
        {"narrow landscape", {3024, 2000}, false, false, {4032, 3024}, 0},
        {"narrow portrait", {2000, 3000}, false, false, {3024, 4032}, pi / 2},
    };
    for (const auto& c : uncorrected) {
        SCOPED_TRACE(c.name);
        auto g = quorin::uncorrectedSaveGeometry(c.image);
        EXPECT_EQ(g.size, c.size);
        EXPECT_FLOAT_EQ(g.angle, c.angle);
    }
}

class HdrSave : public hdredittest::HdrEditTest {
protected:
    void save() {
        screen->saveButton->sendActions(ui::ControlEvent::touchUpInside);
        settle();
    }
    // The saved assets' pictures, oldest first: the merged results (at a
    // saved size, a megapixel or more), or the bracket's frames kept as photos.
    std::vector<foundation::Data> savedFiles(bool frames = false) {
        std::vector<foundation::Data> files;
        auto assets = library->fetchAssets();
        for (std::size_t i = 0; i < assets.count(); ++i) {
            auto file = library->contentFile(assets.object(i), photos::ContentVersion::current);
            auto source = file ? imageio::ImageSource::createFromFile(file->path) : std::nullopt;
            if (!source) continue;
            const auto size = source->pixelSize();
            if (size && (size->width * size->height < 1e6) == frames) files.push_back(*foundation::readFile(file->path));
        }
        return files;
    }
    static std::size_t temporaryJPEGs() {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(foundation::temporaryFolder()))
            n += entry.path().extension() == ".jpg" || entry.path().extension() == ".dng";
        return n;
    }
    // The taps of a case, in order: A Apply with Drago, R Reset, M the
    // traditional method chosen, S Save.
    void tapInTurn(std::string_view taps) {
        auto& s = *screen;
        for (char tap : taps) {
            switch (tap) {
                case 'A':
                    s.toneSelectionSegment->setSelectedSegmentIndex(2);
                    s.toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
                    s.applyButton->sendActions(ui::ControlEvent::touchUpInside);
                    break;
                case 'R': {
                    const auto reset = ui::reachableViewsNamed(*window, "resetHdriButton");
                    ASSERT_EQ(reset.size(), 1u);
                    ui::TouchDriver(*window).tap(reset.front().centre);
                    break;
                }
                case 'M':
                    s.selectHdriMethod->setSelectedSegmentIndex(1);
                    s.selectHdriMethod->sendActions(ui::ControlEvent::valueChanged);
                    break;
                default: s.saveButton->sendActions(ui::ControlEvent::touchUpInside); break;
            }
        }
    }
    // The mean brightness of the picture the screen shows now (the queues idle).
    double shownBrightness() {
        auto shown = screen->editedMetalTexture ? quorin::makeUIImage(*screen->editedMetalTexture) : std::nullopt;
        return shown ? meanBrightness(*shown) : -1;
    }
    // The mean brightness of the newest saved picture.
    double savedBrightness() {
        auto files = savedFiles();
        auto decoded = files.empty() ? std::nullopt : imageio::decodeImage(files.back());
        return decoded ? meanBrightness(*decoded) : -1;
    }
    static double meanBrightness(const imageio::Image& picture) {
        const int w = picture.pixelWidth(), h = picture.pixelHeight();
        const int step = std::max(1, std::max(w, h) / 100);
        double sum = 0;
        int n = 0;
        for (int y = 0; y < h; y += step)
            for (int x = 0; x < w; x += step, ++n) {
                const auto p = picture.pixel(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        return n ? sum / n : -1;
    }
};

// Holds a queue with a block that waits until let go, on the main queue
// when it next runs (a quit runs it once it has stopped the bridge), or
// when the holder ends.
class QueueHold {
public:
    explicit QueueHold(dispatch::Queue& queue) : letGo_(release_.get_future().share()) {
        queue.async([letGo = letGo_] { letGo.wait(); });
    }
    ~QueueHold() { letGo(); }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
    void letGoOnTheMainQueue() {
        dispatch::Queue::main().async([this] { letGo(); });
    }

private:
    void letGo() {
        if (letGo_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) release_.set_value();
    }
    std::promise<void> release_;
    std::shared_future<void> letGo_;
};

// The narrowest bracket whose result takes ProRAW's large size: a point
// wider than the standard size's short side, two rows high.
std::vector<imageio::Image> wideBracket() {
    std::vector<imageio::Image> frames;
    for (double level : {0.15, 0.45, 0.85}) frames.push_back(*imageio::Image::filled(3025, 2, level, level, level));
    return frames;
}

TEST_F(HdrSave, XTappedWhileASaveWaitsLeavesTheSaveToFinishAndSaySo) {
    openBracket();
    const auto point = [&](const char* name) {
        const auto views = ui::reachableViewsNamed(*window, name);
        EXPECT_EQ(views.size(), 1u) << name;
        return views.empty() ? ui::Point{} : views.front().centre;
    };
    const ui::Point reset = point("resetHdriButton"), save = point("saveButton"), close = point("cancelButton");
    // A merge held on the queue keeps the save waiting behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    quorin::OpencvWrapper::setFusionMergeObserverForTesting([&, released](const std::vector<imageio::Image>&) {
        if (!held.exchange(true)) released.wait();
    });
    ui::TouchDriver finger(*window);
    finger.tap(reset);
    while (!held) dispatch::drainMain();
    finger.tap(save);
    clock.advance(1);
    finger.tap(close);
    clock.advance(1);
    release.set_value();
    settle();
    quorin::OpencvWrapper::setFusionMergeObserverForTesting({});
    EXPECT_EQ(assetCount(), 1u);
    EXPECT_EQ(alertMessage(), "HDRi file successfully saved.");
    EXPECT_FALSE(loaderShown());
    // Once the save has ended, × closes the screen again.
    if (auto* told = alert()) told->dismiss(false);
    settle();
    finger.tap(close);
    settle();
    EXPECT_FALSE(screen->presentingViewController());
}

// The application quits just after Save: the saves asked for end first, in
// each file format (the RAW ones through their temporary file, ProRAW's of
// a wide result at the large size) and with the uncorrected result too; the
// bracket merged into the library does not come back to be kept.
TEST_F(HdrSave, AQuitLetsTheSavesAskedForEndInEveryFileFormat) {
    struct Case {
        const char* name;
        std::int64_t format, manual;
        bool unprocessed, wide;
        std::size_t saved;
        imageio::Size size;  // of the result saved last
    };
    constexpr imageio::Size standard{4032, 3024}, large{8064, 6048};
    const Case cases[] = {
        {"JPEG", 0, 0, false, false, 1, standard},
        {"HEIF", 1, 0, false, false, 1, standard},
        {"RAW", 3, 0, false, false, 1, standard},
        {"RAW+JPEG", 4, 0, false, false, 1, standard},
        {"ProRAW, large", 5, 1, false, true, 1, large},
        {"JPEG and uncorrected", 0, 0, true, false, 2, standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedFileFormatId = c.format;
        S::defaultSettings.isHDRManual = c.manual;
        S::defaultSettings.isSaveHDRUnprocessed = c.unprocessed;
        if (c.wide) {
            open(wideBracket(), {0.125f, 0.5f, 2.0f});
            ASSERT_TRUE(screen->finalImage);
            ASSERT_GT(screen->finalImage->size().width, 3024);
        } else {
            openBracket();
        }
        const std::size_t before = assetCount();
        screen->saveButton->sendActions(ui::ControlEvent::touchUpInside);
        EXPECT_EQ(quit(), 0);
        EXPECT_EQ(assetCount(), before + c.saved) << "no frames kept: the bracket is merged into the library";
        EXPECT_EQ(temporaryJPEGs(), 0u);
        const auto files = savedFiles();
        auto source = files.empty() ? std::nullopt : imageio::ImageSource::create(files.back());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->pixelSize(), c.size);
        EXPECT_EQ(alertMessage(), "HDRi file successfully saved.");
        if (auto* told = alert()) told->dismiss(false);
        screen->dismiss(false);
        settle();
        screen.reset();
    }
}

// The quit stops the merge or tone map a save waits for: the save writes
// nothing rather than the result that work was to replace, in any file
// format, and the frames are kept (a library photo has none to keep). A
// save asked for before that work wrote what the screen showed then; work
// that ended as the quit came is saved.
TEST_F(HdrSave, AQuitThatStopsTheWorkASaveWaitsForLeavesItUnsavedAndKeepsTheFrames) {
    enum class Held { queue, mergePass, toneMapDone };
    struct Case {
        const char* name;
        const char* taps;  // see tapInTurn
        Held held;         // what the quit finds: the queue held before the taps,
                           // the merge in its first pass, or the tone map made
        std::int64_t format, manual;
        bool unprocessed, wide, libraryPhoto;
        std::size_t saved;
        bool framesKept, toneMapSaved;
        const char* stopped;  // the bridge's line
    };
    const Case cases[] = {
        {"Apply, Save; JPEG", "AS", Held::queue, 0, 0, false, false, false, 0, true, false, "hdrApplyDrago stopped"},
        {"Apply, Save twice; HEIF", "ASS", Held::queue, 1, 0, false, false, false, 0, true, false,
         "hdrApplyDrago stopped"},
        {"Apply, Save; RAW and uncorrected", "AS", Held::queue, 3, 0, true, false, false, 0, true, false,
         "hdrApplyDrago stopped"},
        {"Apply, Save; ProRAW, large", "AS", Held::queue, 5, 1, false, true, false, 0, true, false,
         "hdrApplyDrago stopped"},
        {"Reset, Save while it merges; RAW+JPEG", "RS", Held::mergePass, 4, 0, false, false, false, 0, true, false,
         "hdrFusion stopped"},
        {"traditional method, Save; JPEG", "MS", Held::queue, 0, 0, false, false, false, 0, true, false,
         "hdrTraditional stopped"},
        {"Save, Apply", "SA", Held::queue, 0, 0, false, false, false, 1, false, false, "hdrApplyDrago stopped"},
        {"library photo: Apply, Save", "AS", Held::queue, 0, 0, false, false, true, 0, false, false,
         "hdrApplyDrago stopped"},
        {"Save, Apply, Save", "SAS", Held::queue, 0, 0, false, false, false, 1, true, false, "hdrApplyDrago stopped"},
        {"Apply made as the quit comes, Save", "AS", Held::toneMapDone, 0, 0, false, false, false, 1, false, true,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedFileFormatId = c.format;
        S::defaultSettings.isHDRManual = c.manual;
        S::defaultSettings.isSaveHDRUnprocessed = c.unprocessed;
        S::defaultSettings.selectedHDRMethod = 0;
        auto& s = c.libraryPhoto ? openAsset(addPhoto(hdredittest::photoJPEG(64, 48)))
                  : c.wide       ? open(wideBracket(), {0.125f, 0.5f, 2.0f})
                                 : openBracket();
        ASSERT_TRUE(s.saveButton->isEnabled());
        const double merged = shownBrightness();
        const std::size_t before = assetCount(), resultsBefore = savedFiles().size(),
                          framesBefore = savedFiles(true).size();
        foundation::ConsoleCapture console;

        // The work held where the quit is to find it.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> held{false};
        const auto hold = [&held, released] {
            held = true;
            released.wait_for(testsupport::kHoldBound);
        };
        std::optional<QueueHold> queueHold;
        if (c.held == Held::queue) queueHold.emplace(s.hdrprocessSessionQueue());
        if (c.held == Held::mergePass)
            quorin::OpencvWrapper::setFusionMergeObserverForTesting([hold](const auto&) { hold(); });
        if (c.held == Held::toneMapDone)
            s.imghdr.stageReport = [hold, told = s.imghdr.stageReport](int done, int total) {
                hold();
                told(done, total);
            };
        const std::string taps = c.taps;
        const std::size_t atWork = taps.find_first_of("ARM") + 1;
        tapInTurn(taps.substr(0, atWork));
        ASSERT_FALSE(HasFailure());
        if (c.held != Held::queue)
            while (!held) dispatch::drainMain();
        tapInTurn(taps.substr(atWork));

        if (queueHold) queueHold->letGoOnTheMainQueue();
        dispatch::Queue::main().async([&release, released] {
            if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready) release.set_value();
        });
        EXPECT_EQ(quit(), 0);
        quorin::OpencvWrapper::setFusionMergeObserverForTesting({});

        EXPECT_EQ(savedFiles().size(), resultsBefore + c.saved);
        EXPECT_EQ(savedFiles(true).size(), framesBefore + (c.framesKept ? 3 : 0));
        EXPECT_EQ(assetCount(), before + c.saved + (c.framesKept ? 3 : 0));
        EXPECT_EQ(temporaryJPEGs(), 0u);
        // Said of each save left undone: every one when none was made, the
        // last when an earlier one was.
        EXPECT_EQ(console.contains("HDR save not made: the quit stopped the result it waited for"),
                  c.saved == 0 || c.framesKept);
        if (c.stopped) {
            EXPECT_TRUE(console.contains(c.stopped));
        }
        if (c.saved == 0) {
            EXPECT_NE(alertMessage(), "HDRi file successfully saved.");
        } else {
            // The saved picture is the one on show, tone-mapped or not.
            const double saved = savedBrightness();
            EXPECT_NEAR(saved, shownBrightness(), 2);
            EXPECT_EQ(std::abs(saved - merged) > 4, c.toneMapSaved) << saved << " saved, " << merged << " merged";
        }
        if (auto* told = alert()) told->dismiss(false);
        s.dismiss(false);
        settle();
        screen.reset();
    }
}

// Save while a tone map or a new merge runs waits on the queue behind it
// and writes the picture it ends with, which the screen then shows: never
// the one on show when Save was tapped.
TEST_F(HdrSave, ASaveAskedForWhileTheWorkRunsWritesWhatItEndsWith) {
    struct Case {
        const char* name;
        const char* before;  // taps settled first
        const char* taps;    // while the queue is held
    };
    const Case cases[] = {{"Apply, Save", "", "AS"}, {"Reset after a tone map, Save", "A", "RS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openBracket();
        tapInTurn(c.before);
        settle();
        const double onShow = shownBrightness();
        {
            QueueHold hold(screen->hdrprocessSessionQueue());
            tapInTurn(c.taps);
        }
        settle();
        ASSERT_EQ(alertMessage(), "HDRi file successfully saved.");
        const double saved = savedBrightness();
        EXPECT_NEAR(saved, shownBrightness(), 2);
        EXPECT_GT(std::abs(saved - onShow), 4) << "the picture on show at the tap";
        if (auto* told = alert()) told->dismiss(false);
        screen->dismiss(false);
        settle();
        screen.reset();
    }
}

TEST_F(HdrSave, ARawFormatGoesThroughATemporaryJpgThatIsRemovedAfterwards) {
    S::defaultSettings.selectedFileFormatId = 3;
    S::runTimeValues.lastCaptureMetadata = foundation::PlistDict{{"{Exif}", foundation::PlistDict{{"ExposureTime", 0.25}}}};
    auto& s = openBracket();
    save();
    EXPECT_FALSE(loaderShown());
    EXPECT_EQ(alertMessage(), "HDRi file successfully saved.");
    ASSERT_TRUE(s.rawFileURL);
    EXPECT_EQ(s.rawFileURL->extension(), ".jpg");
    EXPECT_EQ(temporaryJPEGs(), 0u);
    auto files = savedFiles();
    ASSERT_EQ(files.size(), 1u);
    auto source = imageio::ImageSource::create(files[0]);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->pixelSize(), (imageio::Size{4032, 3024}));
    auto properties = source->properties();
    auto exif = properties.find("{Exif}");
    ASSERT_NE(exif, properties.end());
    auto* time = exif->second.find("ExposureTime");
    ASSERT_TRUE(time && time->get<double>());
    EXPECT_DOUBLE_EQ(*time->get<double>(), 0.25);
}

TEST_F(HdrSave, TheUncorrectedResultGoesFirstAndOnlyTheSecondIsAnnounced) {
    S::defaultSettings.isSaveHDRUnprocessed = true;
    S::defaultSettings.isApplyAutoColorCorrection = true;
    openBracket();
    save();
    auto files = savedFiles();
    ASSERT_EQ(files.size(), 2u);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alertMessage(), "HDRi file successfully saved.");
    alert()->tapAction("Ok");
    settle();
    EXPECT_FALSE(alert());
    // Without metadata both are plain JPEGs of the standard size; the
    // corrected one is brighter (exposure 0.1, gamma 1.1).
    auto first = imageio::decodeImage(files[0]), second = imageio::decodeImage(files[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), (imageio::Size{4032, 3024}));
    EXPECT_NE(first->pixel(2016, 1512), second->pixel(2016, 1512));
}

// A save the library refuses is kept among the kept captures where it can
// be, and the alert says why and whether it is kept: access denied (the
// RAW formats' temporary file moved in whole), a temporary file that cannot
// be written, a full volume where nothing can be kept either. × then closes
// over a kept result, and asks over one that is not: Keep the Frames closes,
// and the user hears that the frames could not be kept either.
TEST_F(HdrSave, ARefusedSaveIsKeptWhereItCanBeAndTheUserIsTold) {
    enum class Fault { accessDenied, temporaryFolderBlocked, fullVolume };
    struct Case {
        const char* name;
        Fault fault;
        std::int64_t format;
        const char* reasonKey;
        bool kept;
    };
    const Case cases[] = {
        {"access denied", Fault::accessDenied, 0, "photosErrorAccessDenied", true},
        {"access denied, RAW", Fault::accessDenied, 3, "photosErrorAccessDenied", true},
        {"the temporary file cannot be written, RAW+JPEG", Fault::temporaryFolderBlocked, 4, "photosErrorFileError", true},
        {"a full volume", Fault::fullVolume, 0, "photosErrorFileError", false},
    };
    const auto folder = foundation::temporaryFolder();
    const auto small = foundation::documentsFolder() / "small";
    ASSERT_TRUE(foundation::writeFileAtomically(small, foundation::dataFromString("a few bytes")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedFileFormatId = c.format;
        openBracket();
        foundation::ConsoleCapture console;
        {
            std::optional<mediatest::FullStorage> full;
            if (c.fault == Fault::accessDenied) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
            if (c.fault == Fault::temporaryFolderBlocked) {
                // The temporary folder's place taken by a file: nothing can be written there.
                std::filesystem::remove_all(folder);
                ASSERT_TRUE(foundation::writeFileAtomically(folder, foundation::dataFromString("in the way")));
            }
            if (c.fault == Fault::fullVolume) full.emplace(small);
            save();
        }
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        if (c.fault == Fault::temporaryFolderBlocked) {
            EXPECT_TRUE(console.contains("Couldn't write DNG file to the URL."));
            std::filesystem::remove(folder);
            std::filesystem::create_directories(folder);
        }
        EXPECT_FALSE(loaderShown());
        const auto reason = quorin::localizedText("couldntsavethephototoyourphotolibrary") + ": " +
                            quorin::localizedText(c.reasonKey);
        EXPECT_EQ(alertMessage(), quorin::keptResultMessage(reason, c.kept));
        EXPECT_TRUE(savedFiles().empty());
        EXPECT_EQ(temporaryJPEGs(), 0u);
        const auto kept = quorin::keptCaptures();
        ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            auto data = foundation::readFile(kept.front());
            auto picture = data ? imageio::decodeImage(*data) : std::nullopt;
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->size(), (imageio::Size{4032, 3024}));
        }
        alert()->tapAction("Ok");
        settle();

        ui::TouchDriver finger(*window);
        finger.tap(*screen->cancelButton);
        settle();
        if (c.kept) {
            EXPECT_FALSE(alert());
            EXPECT_FALSE(screen->presentingViewController()) << "closed over a kept result";
        } else {
            ASSERT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::unsavedBracketKey));
            EXPECT_TRUE(screen->presentingViewController()) << "the screen stays until the user answers";
            {
                // The volume still full: the screen closes, and the user hears
                // that the frames could not be kept either.
                mediatest::FullStorage full(small);
                ASSERT_TRUE(alert()->tapAction(quorin::localizedText(quorin::HDREditView::keepFramesKey)));
                settle();
            }
            EXPECT_FALSE(screen->presentingViewController());
            EXPECT_EQ(alertMessage(), quorin::keptResultMessage(reason, false));
            EXPECT_TRUE(savedFiles(true).empty());
            EXPECT_TRUE(quorin::keptCaptures().empty());
            if (auto* told = alert()) EXPECT_TRUE(told->tapAction(quorin::localizedText("alertOKButton")));
            settle();
        }
        for (const auto& file : kept) std::filesystem::remove(file);
        screen.reset();
        settle();
    }
    std::filesystem::remove(small);
}

// × over a bracket whose merge is neither saved nor kept asks: Cancel
// stays, Close discards it as chosen, Keep the Frames keeps them as photos;
// a saved merge closes at once, and a library photo has nothing to lose.
TEST_F(HdrSave, XOverAnUnsavedBracketAsksAndDoesWhatIsChosen) {
    struct Case {
        const char* name;
        bool libraryPhoto, saveFirst;
        const char* answer;  // the key of the button tapped; none when nothing is asked
        bool closes;
        std::size_t framesKept;
        bool denied = false;  // the library refuses the frames: they go to the kept captures, and the user is told
        std::vector<bool> framesSaved = {};  // by the capture ("save unprocessed")
    };
    const Case cases[] = {
        {"Cancel", false, false, "cancelButton", false, 0},
        {"Close", false, false, "closeButton", true, 0},
        {"Keep the Frames", false, false, quorin::HDREditView::keepFramesKey, true, 3},
        {"Keep the Frames, the library refusing them", false, false, quorin::HDREditView::keepFramesKey, true, 0, true},
        {"Keep the Frames, one saved by the capture", false, false, quorin::HDREditView::keepFramesKey, true, 2, false,
         {false, true, false}},
        {"every frame saved by the capture", false, false, nullptr, true, 0, false, {true, true, true}},
        {"saved first", false, true, nullptr, true, 0},
        {"a library photo", true, false, nullptr, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.libraryPhoto) openAsset(addPhoto(hdredittest::photoJPEG(64, 48)));
        else open(hdrtest::smallBracket({0.125, 0.5, 2.0}), {0.125f, 0.5f, 2.0f}, {}, c.framesSaved);
        const std::size_t framesBefore = savedFiles(true).size();
        if (c.saveFirst) {
            save();
            ASSERT_EQ(alertMessage(), "HDRi file successfully saved.");
            alert()->tapAction("Ok");
            settle();
        }
        ui::TouchDriver(*window).tap(*screen->cancelButton);
        settle();
        if (c.answer) {
            ASSERT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::unsavedBracketKey));
            if (c.denied) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
            ASSERT_TRUE(alert()->tapAction(quorin::localizedText(c.answer)));
            settle();
            library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        }
        EXPECT_EQ(!screen->presentingViewController(), c.closes);
        EXPECT_EQ(savedFiles(true).size(), framesBefore + c.framesKept);
        const auto kept = quorin::keptCaptures();
        EXPECT_EQ(kept.size(), c.denied ? 3u : 0u);
        if (c.denied) {
            EXPECT_EQ(alertMessage(),
                      quorin::keptResultMessage(quorin::photoRefusalText(photos::ErrorCode::accessDenied), true));
            // Told as every failure whose screen has gone: with OK.
            if (auto* told = alert()) EXPECT_TRUE(told->tapAction(quorin::localizedText("alertOKButton")));
            settle();
        }
        EXPECT_FALSE(alert());
        for (const auto& file : kept) std::filesystem::remove(file);
        if (screen->presentingViewController()) screen->dismiss(false);
        settle();
        screen.reset();
        settle();
    }
}

// Keep the Frames closes the screen at once: the frames are kept behind it
// while the library takes its time, held by an entry of their own in the
// work ledger, so that a quit meanwhile waits for them (whether its bound
// lets the main queue run or has passed) and keeps nothing twice. A library
// that answers only after the quit's bound does not hold the quit past it:
// the quit says the keeping goes on, not that the frames were lost, and the
// keeping still takes them in.
TEST_F(HdrSave, KeepTheFramesClosesAtOnceAndAQuitMeanwhileWaitsForTheFrames) {
    struct Case {
        const char* name;
        double quitBound;
        bool answersAfterTheQuit = false;
    };
    const Case cases[] = {{"the quit waits", quorin::workQuitBound},
                          {"the quit's bound has passed", 0},
                          {"the library answers after the quit", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openBracket();
        const std::size_t framesBefore = savedFiles(true).size();
        foundation::ConsoleCapture console;
        {
            photostest::HeldLibraryChanges held;
            ui::TouchDriver(*window).tap(*screen->cancelButton);
            clock.advance(1);
            ASSERT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::unsavedBracketKey));
            ASSERT_TRUE(alert()->tapAction(quorin::localizedText(quorin::HDREditView::keepFramesKey)));
            clock.advance(1);
            EXPECT_FALSE(screen->presentingViewController()) << "closed before the library answered";
            ASSERT_TRUE(testsupport::stepUntil([&] { return held.waiting() == 1; }, [&] { clock.advance(0.1); }));
            EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::hdrMerge), 1) << "the frames' own entry";
            quorin::WorkLedger::shared().setQuitBoundForTesting(c.quitBound);
            // Let go as the quit runs the main queue, or before a quit that runs it no more.
            if (c.quitBound > 0) dispatch::Queue::main().async([&held] { held.release(); });
            else if (!c.answersAfterTheQuit) held.release();
            EXPECT_EQ(quit(), 0);
            quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
            if (c.answersAfterTheQuit) {
                EXPECT_EQ(held.waiting(), 1) << "the quit did not wait for the library";
                EXPECT_TRUE(console.contains("Quitting before the HDR bracket's 3 frames being kept ended; it goes on "
                                             "keeping itself as the application closes"));
            }
        }
        settle();
        for (const auto& line : console.lines()) EXPECT_EQ(line.find("could not be kept"), std::string::npos) << line;
        EXPECT_EQ(savedFiles(true).size(), framesBefore + 3) << "each frame once";
        EXPECT_TRUE(quorin::keptCaptures().empty());
        EXPECT_FALSE(alert()) << "the library took them: nothing to tell";
        screen.reset();
        settle();
    }
}

// A frame of 40 x 30 stored pixels at exposure time t: grey, a white block
// in the top left corner and a black one in the top right, as stored.
imageio::Image markedFrame(double t) {
    constexpr int w = 40, h = 30;
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            const bool top = y < 10;
            const auto grey = std::uint8_t(std::min(255.0, 128 * t));
            const std::uint8_t v = top && x < 12 ? 255 : top && x >= w - 12 ? 0 : grey;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return *imageio::Image::fromPixels(w, h, imageio::PixelLayout::rgbaStraight, rgba.data(), std::size_t(w) * 4);
}

// Which quarter of a picture as shown (0 top left, 1 top right, 2 bottom
// left, 3 bottom right) is brightest and which darkest: with the marks of
// markedFrame, a different pair for each of the eight orientations.
std::pair<int, int> brightestAndDarkestQuarter(const imageio::Image& picture) {
    auto shown = imageio::drawnUpright(picture);
    const int w = shown->pixelWidth(), h = shown->pixelHeight();
    double sums[4] = {};
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            auto p = shown->pixel(x, y);
            sums[(y >= h / 2) * 2 + (x >= w / 2)] += p.r + p.g + p.b;
        }
    return {int(std::max_element(sums, sums + 4) - sums), int(std::min_element(sums, sums + 4) - sums)};
}

struct HeldCase {
    const char* name;
    std::int64_t deviceOrientationMode;
    imageio::Orientation frames;  // as the camera hands them over, with the capture's tag
    imageio::Size shown;          // of the saved file, its orientation applied
};

class HdrSaveHeld : public HdrSave, public testing::WithParamInterface<HeldCase> {};

TEST_P(HdrSaveHeld, TheSavedFilesShowUprightAsTheScreenShowsTheResult) {
    namespace p = imageio::property;
    const auto& c = GetParam();
    S::runTimeValues.deviceOrientationMode = c.deviceOrientationMode;
    S::defaultSettings.isSaveHDRUnprocessed = true;
    std::vector<imageio::Image> frames;
    for (double t : {0.5, 1.0, 2.0}) frames.push_back(markedFrame(t).withOrientation(c.frames));
    const auto scene = brightestAndDarkestQuarter(frames[1]);
    const std::int64_t tag = imageio::exifValue(c.frames);
    const foundation::PlistDict metadata{{p::orientation, tag},
                                         {p::tiff, foundation::PlistDict{{p::orientation, tag}}}};
    S::runTimeValues.lastCaptureMetadata = metadata;
    open(frames, {0.5f, 1.0f, 2.0f}, metadata);
    save();
    S::runTimeValues.deviceOrientationMode = 2;
    auto files = savedFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        // Decoded as the library pager shows it: its orientation applied.
        auto decoded = imageio::decodeImage(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), c.shown);
        EXPECT_EQ(brightestAndDarkestQuarter(*decoded), scene);
    }
}

INSTANTIATE_TEST_SUITE_P(Held, HdrSaveHeld,
                         testing::Values(HeldCase{"PortraitHeldUpright", 2, imageio::Orientation::right, {3024, 4032}},
                                         HeldCase{"PortraitHeldSideways", 0, imageio::Orientation::right, {3024, 4032}},
                                         HeldCase{"LandscapeHeldUpright", 2, imageio::Orientation::up, {4032, 3024}},
                                         HeldCase{"LandscapeHeldSideways", 0, imageio::Orientation::up, {4032, 3024}}),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A library whose catalogue cannot be opened (a folder in its place, not
// damage a repair mends) lets the user allow access, then fails every change.
class HdrSaveToABrokenLibrary : public HdrSave {
protected:
    void SetUp() override {
        std::filesystem::create_directories(foundation::dataFolder() / "Photo Library" / "Catalogue.sqlite");
        HdrSave::SetUp();
    }
};

TEST_F(HdrSaveToABrokenLibrary, ALibraryErrorIsPrintedTheResultKeptAndTheUserTold) {
    ASSERT_TRUE(library->openError());
    openBracket();
    foundation::ConsoleCapture console;
    save();
    bool printed = false;
    for (const auto& line : console.lines())
        printed |= line.rfind("Error occurred while saving photo to photo library: 1 ", 0) == 0;
    EXPECT_TRUE(printed);
    EXPECT_FALSE(loaderShown());
    const std::string told = alertMessage(), kept = quorin::keptResultMessage("", true);
    EXPECT_EQ(told.substr(0, told.find(':')), quorin::localizedText("couldntsavethephototoyourphotolibrary"));
    EXPECT_EQ(told.substr(told.size() - std::min(told.size(), kept.size())), kept);
    EXPECT_EQ(quorin::keptCaptures().size(), 1u);
}

}  // namespace
