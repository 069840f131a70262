// The filtered export of a video edit: a generated movie with sound goes
// through the edit into "Filterd.mov" and on into the photo library; what
// the library holds is checked with ffprobe and by decoding its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <future>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "app/core/image_helpers.h"
#include "app/core/main_settings.h"
#include "editor/edit_bottom_menu_cells.h"
#include "editor/export_frame_pixels.h"
#include "editor/unfinished_exports.h"
#include "filters/core/monochrome_filter.h"
#include "platform/dispatch/queue.h"
#include "platform/gpu/faults.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/location/location_manager.h"
#include "platform/media/image_generator.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/text_field.h"
#include "tests/editor/edit_screen_fixture.h"
#include "tests/editor/queue_hold.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using editortest::EditScreenTest;
using quorin::EditView;

// Every frame of the source: an orange-red.
constexpr int sourceR = 200, sourceG = 80, sourceB = 40;

pix::PixelBufferRef colourFrame(int w, int h, int) {
    auto frame = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = frame->row(y) + 4 * x;
            p[0] = sourceB, p[1] = sourceG, p[2] = sourceR, p[3] = 255;
        }
    return frame;
}

struct Bgr {
    int r = 0, g = 0, b = 0;
};

// The look of the Monochrome effect, the tint (0.7, 0.6, 0.5) over the
// picture's grey: far from the source's 5 : 2 : 1, its channels close
// together (a warm film stock leaves them 130 apart).
bool monochrome(Bgr c) {
    return c.b > 20 && c.r < 2 * c.g && c.g < 2 * c.b && c.r >= c.g && c.g >= c.b && c.r - c.b < 60;
}

// Holds the screen's render queue: an export started meanwhile waits at its first frame.
class RenderQueueHold : public editortest::QueueHold {
public:
    explicit RenderQueueHold(EditView& edit) : QueueHold(edit.renderQueue()) {}
};

class EditExportTest : public EditScreenTest {
protected:
    void TearDown() override {
        hold.reset();
        quorin::MainSettings::defaultSettings.isGeoTaggingOn = false;
        EditScreenTest::TearDown();
    }

    // A 2-s 64 x 36 movie at 30 fps with a tone, opened as a video edit.
    void openMovie(media::AffineTransform transform = {}) {
        addMovie(transform);
        open(sourceAsset);
        ASSERT_TRUE(edit->isVideoEdit);
        ASSERT_TRUE(edit->adjustmentModel);
    }
    // The same movie in the library, not opened.
    void addMovie(media::AffineTransform transform = {}) {
        mediatest::MovieRecipe recipe;
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 36);
        recipe.frames = 60;
        recipe.fps = 30;
        recipe.toneSeconds = 2;
        recipe.transform = transform;
        recipe.frame = colourFrame;
        source = folder.path() / "source.mov";
        ASSERT_EQ(mediatest::writeMovie(source, recipe), media::WriterStatus::completed);
        sourceAsset = addVideo(source);
    }

    // The same for a case of a table after another.
    void openFreshMovie() {
        std::filesystem::remove(folder.path() / "source.mov");  // the last case's
        openMovie();
    }

    // Starts an export and waits for its end; whether a movie was saved.
    bool exportAndWait() {
        std::optional<bool> saved;
        edit->exportFilteredVideo([&](bool s) { saved = s; });
        runUntil([&] { return saved.has_value(); });
        return saved.value_or(false);
    }

    // The library's video assets other than the source.
    std::vector<photos::AssetRef> exported() {
        std::vector<photos::AssetRef> found;
        for (const auto& asset : library->fetchAssets()) {
            if (asset->mediaType == photos::MediaType::video && asset->localIdentifier != sourceAsset->localIdentifier)
                found.push_back(asset);
        }
        return found;
    }

    std::filesystem::path movieOf(const photos::AssetRef& asset) {
        auto file = library->resourceFile(asset, photos::ResourceType::video);
        EXPECT_TRUE(file);
        return file ? file->path : std::filesystem::path{};
    }

    // The middle pixel of the movie's picture at `seconds`.
    static Bgr pictureAt(const std::filesystem::path& movie, double seconds) {
        auto generator = media::AssetImageGenerator::make(media::Asset::make(movie));
        generator->requestedTimeToleranceBefore = pix::MediaTime::zero();
        generator->requestedTimeToleranceAfter = pix::MediaTime::zero();
        auto frame = generator->copyImage(pix::MediaTime::makeWithSeconds(seconds, 600));
        if (!frame || !*frame) return {-1, -1, -1};
        const auto& f = **frame;
        const std::uint8_t* p = f.row(f.height() / 2) + 4 * (f.width() / 2);
        return {p[2], p[1], p[0]};
    }

    // The queues run on the clock alone: settling would wait for a held queue.
    void step() {
        for (int i = 0; i < 4; ++i) clock.advance(0.5);
    }

    void chooseFilmStock() { chooseFilm(6, 0); }
    void chooseMonochrome() { chooseFilm(9, 2); }

    // A fresh movie (a case of a table after another) with a film stock
    // chosen, saved with the render queue held: the export runs until
    // `hold` is released. The user has hidden its progress.
    void startHeldExportOfAFilmStock() {
        openFreshMovie();
        chooseFilmStock();
        settle();
        ASSERT_TRUE(edit->isUnsaved);
        hold.emplace(*edit);
        saveAndHideProgress();
    }
    std::optional<RenderQueueHold> hold;

    // Save from the menu starts the export; the user hides its progress.
    void saveAndHideProgress() {
        tapMenuItem(0);
        ASSERT_TRUE(edit->isExporting());
        auto progress = edit->exportAlert.lock();
        ASSERT_TRUE(progress);
        ASSERT_TRUE(progress->tapAction(editortest::text("cancelButton")));
        step();
        ASSERT_FALSE(alert());
    }

    // The alert on screen says the edit was not saved (and what was kept).
    bool toldSaveFailed() {
        auto* shown = editortest::EditScreenTest::alert();
        return shown && shown->message && shown->message->rfind(editortest::text(EditView::saveFailedKey), 0) == 0;
    }

    testsupport::TempFolder folder;
    std::filesystem::path source;
    photos::AssetRef sourceAsset;
};

// ---- the export table

TEST_F(EditExportTest, TheLibraryGetsTheWholeMovieWithItsSoundThroughTheEdit) {
    openMovie();
    struct Case {
        const char* name;
        float brightness;
        std::int64_t filter;
        bool (*shows)(Bgr);
    };
    const Case cases[] = {
        {"brightness, no filter", 0.3f, -1,
         [](Bgr c) { return c.r + c.g + c.b > sourceR + sourceG + sourceB + 60; }},
        {"Monochrome", 0, 95, monochrome},
    };
    ASSERT_TRUE(dynamic_cast<quorin::MonochromeFilter*>(edit->filterRenderersPhoto[95].get()));
    // An earlier export's leftover stands where the export writes.
    std::filesystem::create_directories(EditView::exportURL().parent_path());
    ASSERT_TRUE(foundation::writeFileAtomically(EditView::exportURL(), foundation::dataFromString("old")));

    const auto probeSource = mediatest::ffprobe(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->adjustmentModel = quorin::freshAdjustmentModel();
        edit->adjustmentModel->brightness = c.brightness;
        edit->adjustmentModel->selectedFilterId = c.filter;
        edit->adjustmentModel->selectedFilterVal1 = 1;  // the filter at full strength
        const auto before = exported().size();
        ASSERT_TRUE(exportAndWait());
        auto movies = exported();
        ASSERT_EQ(movies.size(), before + 1);
        const auto movie = movieOf(movies.back());
        EXPECT_FALSE(std::filesystem::exists(EditView::exportURL()));  // moved into the library

        const auto probe = mediatest::ffprobe(movie);
        const auto* video = probe.firstOfType("video");
        ASSERT_TRUE(video);
        EXPECT_EQ(video->at("codec_name"), "h264");
        EXPECT_EQ(video->at("nb_frames"), "60");
        EXPECT_EQ(video->at("width"), "64");
        EXPECT_EQ(video->at("height"), "36");
        EXPECT_TRUE(probe.firstOfType("audio"));
        EXPECT_NEAR(std::stod(probe.format.at("duration")), std::stod(probeSource.format.at("duration")), 1.0 / 30);
        for (double t : {0.0, 1.0, 1.9}) EXPECT_TRUE(c.shows(pictureAt(movie, t))) << "at " << t;
        // The model was only read.
        EXPECT_EQ(edit->adjustmentModel->selectedFilterId, c.filter);
    }
    EXPECT_FALSE(edit->isExporting());
}

TEST_F(EditExportTest, TheAlertShowsTheProgressUntilNinetyNinePercentThenGoes) {
    openMovie();
    std::optional<bool> saved;
    edit->exportFilteredVideo([&](bool s) { saved = s; });
    auto alert = edit->exportAlert.lock();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), quorin::LocalizationTool::shared().lookupLocalizedString("loadingTitle"));
    ASSERT_EQ(alert->textFields().size(), 1u);
    auto field = alert->textFields().front();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->textAlignment, ui::TextAlignment::center);
    edit->updateExportProgress(0.5);
    EXPECT_EQ(field->text(), "Exporting : %50");
    edit->updateExportProgress(0.427);
    EXPECT_EQ(field->text(), "Exporting : %42");
    edit->updateExportProgress(0.995);
    EXPECT_EQ(field->text(), "Exporting : %42");  // frozen from 0.99 on
    // A second save of the same edit while the first export runs waits for
    // it: one movie, both hear it saved.
    std::optional<bool> second;
    edit->exportFilteredVideo([&](bool s) { second = s; });
    runUntil([&] { return saved.has_value() && second.has_value(); });
    EXPECT_EQ(second, true);
    EXPECT_EQ(saved, true);
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_FALSE(alert->presentingViewController());
}

TEST_F(EditExportTest, TheMenusSaveItemOfAVideoExports) {
    openMovie();
    edit->isUnsaved = true;
    edit->didTapBottomMenuItem(0);
    ASSERT_TRUE(edit->isExporting());
    auto alert = edit->exportAlert.lock();
    ASSERT_TRUE(alert);
    EXPECT_EQ(editortest::EditScreenTest::alert(), alert.get());
    runUntil([&] { return !edit->isExporting(); });
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_FALSE(alert->presentingViewController());
    // The movie in the library is the saved edit: leaving asks nothing.
    settle();
    EXPECT_FALSE(edit->isUnsaved);
}

TEST_F(EditExportTest, TheProgressTextIsDrawnInTheAlertsField) {
    openMovie();
    hold.emplace(*edit);
    std::optional<bool> saved;
    edit->exportFilteredVideo([&](bool s) { saved = s; });
    for (int i = 0; i < 3; ++i) clock.advance(0.5);
    auto alert = edit->exportAlert.lock();
    ASSERT_TRUE(alert);
    auto field = alert->textFields().front();
    const ui::Rect box = field->convertRect(field->bounds(), nullptr);
    auto differing = [&](const imageio::Image& a, const imageio::Image& b) {
        int count = 0;
        for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
            for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
                auto p = a.pixel(x, y), q = b.pixel(x, y);
                count += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90;
            }
        return count;
    };
    field->setText("");
    auto empty = screenshot("edit_export_alert_empty");
    edit->updateExportProgress(0.5);
    auto half = screenshot("edit_export_alert_50");
    EXPECT_GT(differing(empty, half), 40);  // "Exporting : %50" is drawn
    hold->release();
    runUntil([&] { return saved.has_value(); });
    EXPECT_EQ(saved, true);
}

TEST_F(EditExportTest, GeotaggingPutsTheEditorsLocationOnTheSavedMovie) {
    openMovie();
    location::SimulatedWorld::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    location::SimulatedWorld::shared().moveTo(48.8566, 2.3522);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "geotagging on" : "geotagging off");
        quorin::MainSettings::defaultSettings.isGeoTaggingOn = on;
        edit->adjustmentModel->brightness = on ? 0.2f : 0.1f;  // an edit of its own: one export per edit
        ASSERT_TRUE(exportAndWait());
        auto asset = exported().back();
        if (on) {
            ASSERT_TRUE(asset->location);
            EXPECT_NEAR(asset->location->latitude, 48.8566, 1e-6);
            EXPECT_NEAR(asset->location->longitude, 2.3522, 1e-6);
        } else {
            EXPECT_FALSE(asset->location);
        }
    }
    location::SimulatedWorld::shared().reset();
}

// A movie the library refuses is kept under a name of its own: the next
// export (of this edit or another) leaves it, and the user is told once.
TEST_F(EditExportTest, AMovieTheLibraryRefusesIsKeptUnderANameOfItsOwnAndTold) {
    openMovie();
    struct Case {
        const char* name;
        photos::AuthorizationStatus access;
    };
    const Case cases[] = {
        {"access denied", photos::AuthorizationStatus::denied},
        {"access limited", photos::AuthorizationStatus::limited},
    };
    std::vector<std::filesystem::path> keptBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->adjustmentModel->brightness += 0.1f;  // a new edit each time
        library->setAuthorizationStatus(c.access);
        EXPECT_FALSE(exportAndWait());
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->message, quorin::keptResultMessage(editortest::text(EditView::saveFailedKey), true));
        ASSERT_TRUE(alert()->tapAction(editortest::text("closeButton")));
        settle();
        EXPECT_FALSE(alert()) << "told once";
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        EXPECT_TRUE(exported().empty());
        EXPECT_FALSE(std::filesystem::exists(EditView::exportURL()));
        const auto kept = quorin::keptCaptures();
        ASSERT_EQ(kept.size(), keptBefore.size() + 1);
        for (const auto& earlier : keptBefore)
            EXPECT_NE(std::find(kept.begin(), kept.end(), earlier), kept.end()) << "an earlier one stays";
        EXPECT_EQ(mediatest::ffprobe(kept.back()).streams.size(), 2u);
        keptBefore = kept;
    }
    // The next export, of the same edit, reaches the library and leaves both.
    EXPECT_TRUE(exportAndWait());
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_EQ(quorin::keptCaptures(), keptBefore);
}

TEST_F(EditExportTest, AFrameComesOutOfTheEditTheSameInEitherByteOrder) {
    openMovie();
    // A gradient over every channel, BGRA as the decoder gives it.
    auto frame = pix::PixelBuffer::create(96, 64, pix::PixelFormat::bgra32);
    ASSERT_TRUE(frame);
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x) {
            std::uint8_t* p = frame->row(y) + 4 * x;
            p[0] = static_cast<std::uint8_t>(8 * x), p[1] = static_cast<std::uint8_t>(4 * y);
            p[2] = static_cast<std::uint8_t>(255 - 2 * x - y), p[3] = 255;
        }
    auto picture = imageio::imageFromPixelBuffer(*frame);
    ASSERT_TRUE(picture);
    struct Case {
        const char* name;
        std::int64_t filter;
    } cases[] = {{"adjustments alone", -1}, {"a lookup look", 58}, {"Monochrome", 95}, {"a film stock", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = quorin::freshAdjustmentModel();
        model.brightness = 0.05f, model.exposure = 0.3f, model.contrast = 1.2f, model.saturation = 1.1f;
        model.highlight = 0.3f, model.shadows = 0.2f, model.vibrance = 0.3f, model.temperature = 0.2f;
        model.selectedFilterId = c.filter;
        model.selectedFilterVal1 = 1;
        quorin::ExportFrameBuffers buffers;
        pix::PixelBufferRef fromBGRA, fromRGBA;
        edit->renderQueue().sync([&] {
            auto bgra = quorin::exportFrameTexture(frame);
            ASSERT_TRUE(bgra);
            EXPECT_EQ(bgra->pixelFormat(), gpu::PixelFormat::bgra32);
            if (auto result = edit->renderVideoExportFrame(bgra, model)) fromBGRA = buffers.bufferOf(*result);
            auto rgba = quorin::makeTexture(*picture, gpu::PixelFormat::rgba32);
            if (auto result = edit->renderVideoExportFrame(rgba, model)) fromRGBA = buffers.bufferOf(*result);
        });
        ASSERT_TRUE(fromBGRA && fromRGBA);
        int differing = 0;
        for (int y = 0; y < frame->height(); ++y)
            differing += std::memcmp(fromBGRA->row(y), fromRGBA->row(y), 4 * static_cast<std::size_t>(frame->width()))
                             ? 1
                             : 0;
        EXPECT_EQ(differing, 0) << "rows differ";
        // The edit changed the picture: the comparison is of rendered frames.
        EXPECT_NE(std::memcmp(fromBGRA->row(10), frame->row(10), 4 * static_cast<std::size_t>(frame->width())), 0);
    }
}

TEST_F(EditExportTest, FramesThatCannotBeFilteredAreExportedAsTheyWere) {
    openMovie();
    edit->adjustmentModel->selectedFilterId = 95;  // Monochrome
    edit->adjustmentModel->selectedFilterVal1 = 1;
    bool saved = false;
    {
        gpu::FaultInjection noPasses(gpu::Fault::commandBuffer);
        saved = exportAndWait();
    }
    ASSERT_TRUE(saved);
    const Bgr c = pictureAt(movieOf(exported().back()), 1.0);
    EXPECT_NEAR(c.r, sourceR, 16);
    EXPECT_NEAR(c.g, sourceG, 16);
    EXPECT_NEAR(c.b, sourceB, 16);
}

TEST_F(EditExportTest, AFailedExportStopsTheTimerClosesTheAlertAndKeepsNothing) {
    openMovie();
    // A folder with something in it stands where the movie goes: it cannot be removed or written.
    std::filesystem::create_directories(EditView::exportURL() / "inside");
    std::optional<bool> saved;
    edit->exportFilteredVideo([&](bool s) { saved = s; });
    auto alert = edit->exportAlert.lock();
    ASSERT_TRUE(alert);
    runUntil([&] { return saved.has_value(); });
    EXPECT_EQ(saved, false);
    EXPECT_FALSE(edit->isExporting());
    EXPECT_FALSE(alert->presentingViewController());
    // The user is told the movie did not reach the library.
    EXPECT_TRUE(toldSaveFailed());
    const auto text = alert->textFields().front()->text();
    clock.advance(1);  // a timer still running would write the text again
    dispatch::settle(5);
    EXPECT_EQ(alert->textFields().front()->text(), text);
    EXPECT_TRUE(exported().empty());
    std::filesystem::remove_all(EditView::exportURL());
}

TEST_F(EditExportTest, ARotatedMovieIsExportedUpright) {
    openMovie(media::AffineTransform{0, 1, -1, 0, 36, 0});
    ASSERT_TRUE(exportAndWait());
    const auto probe = mediatest::ffprobe(movieOf(exported().back()));
    const auto* video = probe.firstOfType("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->at("width"), "36");
    EXPECT_EQ(video->at("height"), "64");
}

TEST_F(EditExportTest, AVideosSaveAndCloseExportsThenCloses) {
    openMovie();
    edit->isUnsaved = true;
    edit->saveAndClose();
    runUntil([&] { return !edit->isExporting() && !edit->presentingViewController(); });
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_FALSE(edit->isUnsaved);
}

TEST_F(EditExportTest, LeavingDuringAnExportWaitsForItsMovieAndSaveAndCloseDoesNotFail) {
    struct Case {
        const char* name;
        bool unsaved;
        const char* choice;  // in the unsaved-edits alert; none: Back closes at once
    };
    const Case cases[] = {
        {"Save and Close", true, "saveCloseTitle"},
        {"Close", true, "closeButton"},
        {"Back, nothing unsaved", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "source.mov");  // the last case's
        openMovie();
        edit->adjustmentModel->brightness = 0.3f;
        const auto before = exported().size();
        hold.emplace(*edit);
        edit->didTapBottomMenuItem(0);  // Save: the export starts
        ASSERT_TRUE(edit->isExporting());
        // The user closes the progress alert (the export goes on) and leaves.
        ASSERT_TRUE(edit->exportAlert.lock()->tapAction(editortest::text("cancelButton")));
        step();
        ASSERT_FALSE(alert());
        edit->isUnsaved = c.unsaved;
        tap(*edit->backButton);
        step();
        if (c.choice) {
            ASSERT_TRUE(alert());
            ASSERT_TRUE(alert()->tapAction(editortest::text(c.choice)));
            step();
        }
        // Nothing failed: the screen stays, showing the export's progress.
        EXPECT_FALSE(toldSaveFailed());
        EXPECT_TRUE(edit->presentingViewController());
        EXPECT_EQ(alert(), edit->exportAlert.lock().get());

        // Only the presenter keeps the screen now, as in the app.
        std::weak_ptr<EditView> screen = edit;
        edit.reset();
        hold->release();
        runUntil([&] {
            auto shown = screen.lock();
            return exported().size() == before + 1 && (!shown || !shown->presentingViewController());
        });
        EXPECT_TRUE(screen.expired());  // closed once the movie was saved
        // The movie asked for is in the library, through the edit.
        const Bgr c0 = pictureAt(movieOf(exported().back()), 1.0);
        EXPECT_GT(c0.r + c0.g + c0.b, sourceR + sourceG + sourceB + 60);
        EXPECT_FALSE(alert());
    }
}

// ---- edits made while an export runs

// A film stock is saved; while its export runs (its progress hidden) the
// user chooses Monochrome, then does one more thing. The export marks saved
// only the film stock; the newer film is exported after it when the user
// saves it, and lost only when the user closes without saving.
TEST_F(EditExportTest, AFilmChosenDuringAnExportStaysUnsavedUntilItsOwnExport) {
    enum class Then { nothing, save, saveAndClose, close };
    struct Case {
        const char* name;
        Then then;
        std::size_t movies;  // exported
        bool closed;
    };
    const Case cases[] = {
        {"nothing more", Then::nothing, 1, false},
        {"Save again", Then::save, 2, false},
        {"Back, Save and Close", Then::saveAndClose, 2, true},
        {"Back, Close", Then::close, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startHeldExportOfAFilmStock();
        const auto before = exported().size();
        chooseMonochrome();
        ASSERT_EQ(edit->adjustmentModel->selectedFilterId, 95);
        switch (c.then) {
        case Then::nothing:
            break;
        case Then::save:
            tapMenuItem(0);
            // Not dropped: the running export's progress is shown.
            EXPECT_EQ(alert(), edit->exportAlert.lock().get());
            EXPECT_FALSE(toldSaveFailed());
            break;
        case Then::saveAndClose:
        case Then::close:
            tap(*edit->backButton);
            ASSERT_TRUE(alert());
            ASSERT_EQ(alert()->message, editortest::text("unsavedEdits"));
            ASSERT_TRUE(alert()->tapAction(editortest::text(c.then == Then::close ? "closeButton" : "saveCloseTitle")));
            step();
            EXPECT_EQ(alert(), edit->exportAlert.lock().get());
            break;
        }
        hold->release();
        runUntil([&] {
            return exported().size() == before + c.movies && !edit->isExporting() &&
                   (edit->presentingViewController() == nullptr) == c.closed;
        });
        const auto movies = exported();
        ASSERT_EQ(movies.size(), before + c.movies);
        // The first movie holds the film stock, the second Monochrome.
        EXPECT_FALSE(monochrome(pictureAt(movieOf(movies[before]), 1.0)));
        if (c.movies == 2) {
            EXPECT_TRUE(monochrome(pictureAt(movieOf(movies[before + 1]), 1.0)));
        }
        if (c.closed) {
            EXPECT_FALSE(alert());
            continue;
        }
        // Saved again: nothing is left unsaved. Else Monochrome is in no
        // movie: the save plate stays red and Back asks.
        const bool unsaved = c.then == Then::nothing;
        EXPECT_EQ(edit->isUnsaved, unsaved);
        auto* plate = dynamic_cast<quorin::EditViewBottomMenuCell*>(menuItemCell(0));
        ASSERT_TRUE(plate);
        EXPECT_EQ(plate->cellImage->backgroundColor() == ui::Color::redColor(), unsaved);
        tap(*edit->backButton);
        settle();
        if (unsaved) {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->message, editortest::text("unsavedEdits"));
            ASSERT_TRUE(alert()->tapAction(editortest::text("closeButton")));
            settle();
        }
        EXPECT_FALSE(edit->presentingViewController());
    }
}

// The user leaves during an export: the unsaved-edits alert is still up
// when the export ends. Saved, the choice needs no second export; failed,
// the failure waits for the alert to go and is shown, and the screen stays
// with the edit, whichever choice was made.
TEST_F(EditExportTest, AnUnsavedEditsAlertLeftOpenAsTheExportEndsActsOnItsOutcome) {
    struct Case {
        const char* name;
        bool fails;
        const char* choice;
    };
    const Case cases[] = {
        {"saved, Save and Close", false, "saveCloseTitle"},
        {"saved, Close", false, "closeButton"},
        {"failed, Save and Close", true, "saveCloseTitle"},
        {"failed, Close", true, "closeButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startHeldExportOfAFilmStock();
        const auto before = exported().size();
        tap(*edit->backButton);
        ASSERT_TRUE(alert());
        auto* asking = alert();
        ASSERT_EQ(asking->message, editortest::text("unsavedEdits"));
        // The library refuses the movie.
        if (c.fails) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        hold->release();
        runUntil([&] { return !edit->isExporting(); });
        EXPECT_EQ(alert(), asking);  // still up
        EXPECT_EQ(edit->isUnsaved, c.fails);

        ASSERT_TRUE(asking->tapAction(editortest::text(c.choice)));
        step();
        EXPECT_FALSE(edit->isExporting());  // nothing started again
        settle();
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);  // to count
        EXPECT_EQ(exported().size(), before + (c.fails ? 0 : 1));
        if (!c.fails) {
            EXPECT_FALSE(edit->presentingViewController());
            EXPECT_FALSE(alert());
            continue;
        }
        ASSERT_TRUE(toldSaveFailed());
        ASSERT_TRUE(alert()->tapAction(editortest::text("closeButton")));
        settle();
        EXPECT_TRUE(edit->presentingViewController());
        EXPECT_TRUE(edit->isUnsaved);
        EXPECT_FALSE(alert());
        closeScreen();
    }
}

// ---- one export per edit

// Save pressed again and again, while the export runs and after it: one
// movie for one edit, the Save plate no longer red; a new edit exports again.
TEST_F(EditExportTest, SaveExportsEachEditOnce) {
    openMovie();
    chooseFilmStock();
    settle();
    ASSERT_TRUE(edit->isUnsaved);
    hold.emplace(*edit);
    for (int press = 0; press < 3; ++press) edit->didTapBottomMenuItem(0);
    EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::videoExport), 1);
    hold->release();
    runUntil([&] { return !edit->isExporting() && exported().size() == 1; });
    EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::videoExport), 0);
    EXPECT_FALSE(edit->isUnsaved);
    auto* plate = dynamic_cast<quorin::EditViewBottomMenuCell*>(menuItemCell(0));
    ASSERT_TRUE(plate);
    EXPECT_NE(plate->cellImage->backgroundColor(), ui::Color::redColor());

    // Later presses with the edit unchanged start nothing.
    for (int press = 0; press < 2; ++press) {
        tapMenuItem(0);
        clock.advance(10);
        settle();
        EXPECT_FALSE(edit->isExporting());
        EXPECT_FALSE(alert());
    }
    EXPECT_EQ(exported().size(), 1u);

    // Another film is another edit: Save exports it.
    chooseMonochrome();
    settle();
    ASSERT_TRUE(edit->isUnsaved);
    tapMenuItem(0);
    runUntil([&] { return !edit->isExporting() && exported().size() == 2; });
    EXPECT_TRUE(monochrome(pictureAt(movieOf(exported().back()), 1.0)));
}

// The same film saved again on the same clip once the editor is opened
// again: the library holds that movie already, so nothing is exported and
// the edit counts as saved. With that movie deleted, Save exports it again.
TEST_F(EditExportTest, AnEditTheLibraryHoldsIsNotExportedAgainWhenTheEditorOpensAgain) {
    openMovie();
    chooseFilmStock();
    settle();
    tapMenuItem(0);
    runUntil([&] { return !edit->isExporting() && exported().size() == 1; });
    ASSERT_FALSE(edit->isUnsaved);
    closeScreen();

    const auto reopenAndSave = [&] {
        open(sourceAsset);
        settle(3);  // past the rulers' start-up guard
        chooseFilmStock();
        settle();
        ASSERT_TRUE(edit->isUnsaved);
        tapMenuItem(0);
        clock.advance(1);
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(reopenAndSave());
    EXPECT_FALSE(edit->isExporting());
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_FALSE(edit->isUnsaved);
    EXPECT_FALSE(alert());
    closeScreen();

    const auto movie = exported().at(0);
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({movie}); }));
    const auto left = exported().size();
    ASSERT_NO_FATAL_FAILURE(reopenAndSave());
    runUntil([&] { return !edit->isExporting() && exported().size() > left; });
    ASSERT_EQ(exported().size(), 1u);
    EXPECT_NE(exported().at(0)->localIdentifier, movie->localIdentifier);
    EXPECT_FALSE(edit->isUnsaved);
}

// A second editor of the same video saving the same edit while the first
// exports it starts nothing of its own: it hears the first export's end,
// saved with it when the movie is in, and is not told of a failure twice.
TEST_F(EditExportTest, ASecondEditorsSaveOfTheSameEditHearsTheRunningExport) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the export fails" : "the export saves");
        openFreshMovie();
        const auto itemsBefore = library->fetchAssets().count();
        edit->adjustmentModel->brightness = 0.3f;
        edit->isUnsaved = true;
        auto second = std::dynamic_pointer_cast<EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
        ASSERT_TRUE(second);
        second->assetObject = sourceAsset;
        second->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        edit->present(second, true);
        settle();
        ASSERT_TRUE(second->isVideoEdit);
        second->adjustmentModel = edit->adjustmentModel;
        second->isUnsaved = true;
        // A folder with something in it stands where the movie goes.
        if (fails) std::filesystem::create_directories(EditView::exportURL() / "inside");

        std::optional<bool> first, again;
        hold.emplace(*edit);
        edit->exportFilteredVideo([&](bool saved) { first = saved; });
        second->exportFilteredVideo([&](bool saved) { again = saved; });
        EXPECT_FALSE(second->isExporting()) << "one export of the edit";
        // A movie that cannot be written fails before its frames: no moment to look between.
        if (!fails) {
            step();
            EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::videoExport), 1);
            EXPECT_FALSE(again.has_value()) << "the second hears the first's end, not a refusal";
        }
        hold.reset();
        runUntil([&] { return first.has_value() && again.has_value(); });
        EXPECT_EQ(first, !fails);
        EXPECT_EQ(again, !fails);
        EXPECT_EQ(library->fetchAssets().count(), itemsBefore + (fails ? 0 : 1));
        EXPECT_EQ(second->isUnsaved, fails) << "saved with the movie";
        EXPECT_FALSE(dynamic_cast<ui::AlertController*>(second->presentedViewController()))
            << "the second editor tells nothing of its own";
        second->dismiss(false);
        settle();
        second.reset();
        std::filesystem::remove_all(EditView::exportURL());
        closeScreen();
    }
}

// The quit's bound passing during an export keeps the video and its edit
// for the next launch; a video the library does not hold (opened from its
// file) has nothing the next launch could export again, and the quit counts
// it as lost rather than kept.
TEST_F(EditExportTest, AQuitCountsAnExportKeptOnlyWhenItsVideoAndEditAreKept) {
    for (const bool inTheLibrary : {true, false}) {
        SCOPED_TRACE(inTheLibrary ? "a video of the library" : "a video from its file");
        openFreshMovie();
        const auto itemsBefore = library->fetchAssets().count();
        if (!inTheLibrary) edit->assetObject = nullptr;
        edit->adjustmentModel->brightness = 0.3f;
        hold.emplace(*edit);
        edit->exportFilteredVideo();
        ASSERT_TRUE(edit->isExporting());
        quorin::WorkLedger::shared().setQuitBoundForTesting(0);
        EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), inTheLibrary ? 0 : 1);
        EXPECT_EQ(quorin::unfinishedExports().size(), inTheLibrary ? 1u : 0u);
        hold.reset();
        runUntil([&] { return !edit->isExporting(); });
        EXPECT_EQ(library->fetchAssets().count(), itemsBefore);
        EXPECT_TRUE(quorin::keptCaptures().empty());
        quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
        quorin::WorkLedger::shared().resetForLaunch();
        for (const auto& record : quorin::unfinishedExports()) quorin::dropUnfinishedExport(record);
        closeScreen();
    }
}

// An export the last quit cut short, exported again from the launch's
// offer: the editor shows the kept edit's values on its tools, not fresh
// ones, while it exports that edit.
TEST_F(EditExportTest, AnExportFinishedAtLaunchShowsItsEditOnTheTools) {
    addMovie();
    auto kept = quorin::freshAdjustmentModel();
    kept.brightness = 0.3f;
    kept.contrast = 1.2f;
    ASSERT_TRUE(quorin::keepUnfinishedExport(sourceAsset->localIdentifier, kept));
    quorin::offerUnfinishedExports(*nav);
    settle();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(editortest::text("exportNowButton")));
    EditView* shown = nullptr;
    runUntil([&] {
        clock.advance(0.5);
        shown = dynamic_cast<EditView*>(nav->presentedViewController());
        return shown && shown->isVideoEdit && !shown->isExporting() && exported().size() == 1;
    });
    ASSERT_TRUE(shown->adjustmentModel);
    EXPECT_EQ(*shown->adjustmentModel, kept);
    auto& raw = *shown->rawFilterList;
    EXPECT_FLOAT_EQ(raw.brightness, 0.3f);
    EXPECT_FLOAT_EQ(raw.contrast, 1.2f);
    EXPECT_FLOAT_EQ(raw.filterList->brightness, 0.3f);
    EXPECT_FLOAT_EQ(raw.filterList->contrast, 1.2f);
    EXPECT_TRUE(quorin::unfinishedExports().empty());
    shown->dismiss(false);
    settle();
}

// A film chosen and taken off again (on the films list, as a movie has no
// Revert) leaves the video as the library holds it: nothing to save, and
// Back closes without asking. The same after an export, back to its edit.
TEST_F(EditExportTest, AFilmChosenAndTakenOffAgainIsNoUnsavedEdit) {
    struct Case {
        const char* name;
        bool exportedFirst;  // a film stock exported, Monochrome then chosen and taken off
    };
    for (const Case& c : {Case{"the plain movie", false}, Case{"after an export", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "source.mov");  // the last case's
        openMovie();
        if (c.exportedFirst) {
            chooseFilmStock();
            settle();
            tapMenuItem(0);
            runUntil([&] { return !edit->isExporting() && !exported().empty(); });
            ASSERT_FALSE(edit->isUnsaved);
            // Brightness moved and back, then the same film again: its values are the saved ones.
            edit->didSelectPrimaryValue("Brightness", std::nullopt, 0.3f);
            settle();
            ASSERT_TRUE(edit->isUnsaved);
            edit->didSelectPrimaryValue("Brightness", std::nullopt, 0);
            settle();
        } else {
            chooseMonochrome();
            settle();
            ASSERT_TRUE(edit->isUnsaved);
            tapMenuItem(5);
            tapMenuItem(9);
            ASSERT_EQ(edit->rawFilterList->filmsList->selectedIndex, 2) << "the film in use is marked";
            auto* tile = tileCell(*edit->rawFilterList->filmsList, 2);
            ASSERT_TRUE(tile);
            tap(*tile);
            settle();
            ASSERT_EQ(edit->adjustmentModel->selectedFilterId, -1);
        }
        EXPECT_FALSE(edit->isUnsaved);
        auto* plate = dynamic_cast<quorin::EditViewBottomMenuCell*>(menuItemCell(0));
        ASSERT_TRUE(plate);
        EXPECT_NE(plate->cellImage->backgroundColor(), ui::Color::redColor());
        tap(*edit->backButton);
        settle();
        EXPECT_FALSE(alert()) << "nothing to ask about";
        EXPECT_FALSE(edit->presentingViewController());
    }
}

// ---- bad input

TEST_F(EditExportTest, AnUnreadableEmptyOrSoundOnlyMovieGivesNoFrameAndNoExport) {
    open(addPhoto(editortest::redBlueJPEG(20, 10)));
    const auto garbage = folder.path() / "garbage.mov";
    ASSERT_TRUE(foundation::writeFileAtomically(garbage, foundation::dataFromString("not a movie at all")));
    const auto empty = folder.path() / "empty.mov";
    ASSERT_TRUE(foundation::writeFileAtomically(empty, {}));
    const auto sound = folder.path() / "sound.m4a";
    mediatest::MovieRecipe soundOnly;
    soundOnly.type = media::FileType::m4a;
    soundOnly.video = std::nullopt;
    soundOnly.frames = 0;
    soundOnly.toneSeconds = 1;
    ASSERT_EQ(mediatest::writeMovie(sound, soundOnly), media::WriterStatus::completed);

    for (const auto& movie : {garbage, empty, sound}) {
        SCOPED_TRACE(movie.filename().string());
        edit->videoTimelineView.reset();
        const auto picture = edit->editMetalTexture;
        edit->startVideoEdit(movie);
        settle();
        EXPECT_EQ(edit->editMetalTexture, picture);  // no frame
        std::optional<bool> saved;
        edit->exportFilteredVideo([&](bool s) { saved = s; });
        settle();
        EXPECT_EQ(saved, false);
        EXPECT_FALSE(edit->isExporting());
        EXPECT_FALSE(edit->exportAlert.lock());
        ASSERT_TRUE(toldSaveFailed());
        editortest::EditScreenTest::alert()->tapAction(editortest::text("closeButton"));
        settle();
    }
    EXPECT_FALSE(std::filesystem::exists(EditView::exportURL()));
}

}  // namespace
