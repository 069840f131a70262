// The panorama finishing screen as its openers host it: made by name,
// presented full screen over the camera screen's place, fed overlapping
// synthetic frames (camera entry) or a picture (library entry), confirmed
// with its check button, and the photo library looked at afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/core/error_catalogue.h"
#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "app/core/main_settings.h"
#include "crop/panaroma_edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "tests/crop/panorama_frames.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/hang_guard.h"

namespace {

using imageio::Image;
using quorin::PanaromaEditView;

// Mean of |a - b| over the colour channels of a w x h region.
double meanDifference(const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto p = a.pixel(ax + x, ay + y), q = b.pixel(bx + x, by + y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * w * h);
}

void expectNear(const ui::Rect& a, const ui::Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

// A window pixel as 0-255 channels.
struct Rgb {
    int r, g, b;
};
Rgb at(const Image& shot, ui::Point p) {
    auto c = shot.pixel(int(p.x), int(p.y));
    return {c.r, c.g, c.b};
}
bool isWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool isDark(Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }
// A 1-point white line whose top edge lies at `top` covers at least two
// thirds of one of the two pixel rows it touches.
bool whiteLineAt(const Image& shot, double x, double top) {
    for (double y : {std::floor(top), std::floor(top) + 1}) {
        const Rgb c = at(shot, {x, y});
        if (std::min({c.r, c.g, c.b}) >= 165) return true;
    }
    return false;
}

// A large picture for the library entry: a gradient with a mark in each
// third of its middle band, so that the thirds can be told apart.
Image largePicture(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &pixels[std::size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = std::uint8_t(x * 255 / width);
            row[x * 4 + 1] = std::uint8_t(y * 255 / height);
            row[x * 4 + 2] = 60;
            row[x * 4 + 3] = 255;
        }
    }
    return *Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, pixels.data(), std::size_t(width) * 4);
}

class PanoramaEditScreen : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        foundation::setConsoleQuiet(true);
        quorin::registerPanaromaEditView();
        library = photos::PhotoLibrary::shared();
        library->setAuthorizationAnswer(photos::AuthorizationStatus::authorized);
    }
    void TearDown() override {
        if (screen) screen->reTakeAction();
        ScreenTest::TearDown();
        dispatch::settle(testsupport::kHangGuardSeconds);
        foundation::setConsoleQuiet(false);
    }

    // Made by name as the openers make it, prepared, presented and appeared.
    void present(const std::function<void(PanaromaEditView&)>& prepare) {
        auto made = ui::ViewControllerRegistry::shared().make("PanaromaEditView");
        screen = std::dynamic_pointer_cast<PanaromaEditView>(made);
        ASSERT_TRUE(screen);
        prepare(*screen);
        nav->present(screen, true);
        clock.advance(0.6);  // the presentation ends; the stitch waits 1 s more
    }
    void presentFrames(std::vector<Image> frames) {
        present([&](PanaromaEditView& s) { s.panaromaImages = std::move(frames); });
    }
    // The stitch runs on its queue; the clock waits for it.
    void letTheStitchRun() { clock.advance(1.0); }
    ui::Button& checkButton() { return button("scropAndFinish:"); }
    ui::Button& retakeButton() { return button("reTakeAction:"); }
    // The bar button wired to `action` (the loader's exit button aside).
    ui::Button& button(const std::string& action) {
        ui::Button* found = nullptr;
        std::function<void(ui::View&)> walk = [&](ui::View& v) {
            if (auto* b = dynamic_cast<ui::Button*>(&v); b && b != screen->loaderExitAndRetakeButton.get())
                for (const auto& target : b->actionsForTarget(screen.get(), ui::ControlEvent::touchUpInside))
                    if (target == action) found = b;
            for (auto& child : v.subviews()) walk(*child);
        };
        walk(screen->view());
        EXPECT_TRUE(found) << action;
        return *found;
    }
    // The photos the library holds once every save has finished, largest first.
    std::vector<Image> savedPhotos() {
        EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        std::vector<Image> photos;
        for (const auto& asset : library->fetchAssets()) {
            auto file = library->resourceFile(asset, photos::ResourceType::photo);
            EXPECT_TRUE(file);
            if (!file) continue;
            auto data = foundation::readFile(file->path);
            auto image = data ? imageio::decodeImage(*data) : std::nullopt;
            EXPECT_TRUE(image);
            if (image) photos.push_back(*image);
        }
        std::sort(photos.begin(), photos.end(),
                  [](const Image& a, const Image& b) {
                      return double(a.pixelWidth()) * a.pixelHeight() > double(b.pixelWidth()) * b.pixelHeight();
                  });
        return photos;
    }
    Image shownImage() { return *screen->filteredImageView->image()->pixels(); }
    ui::Rect inWindow(const ui::View& v) { return v.convertRect(v.bounds(), nullptr); }

    std::shared_ptr<photos::PhotoLibrary> library;
    std::shared_ptr<PanaromaEditView> screen;
};

TEST_F(PanoramaEditScreen, RegisteredByNameAndLaidOutAtTheScreenSize) {
    EXPECT_FALSE(ui::ViewControllerRegistry::shared().isPlaceholder("PanaromaEditView"));
    presentFrames({});
    EXPECT_EQ(screen->view().bounds(), (ui::Rect{0, 0, 430, 932}));
    EXPECT_EQ(nav->presentedViewController(), screen.get());
    ASSERT_TRUE(screen->scrollView() && screen->finalEditView && screen->loaderView && screen->countdownText &&
                screen->loadertext && screen->loaderExitAndRetakeButton);
    EXPECT_EQ(screen->scrollView()->delegate(), screen.get());
    EXPECT_EQ(screen->scrollView()->maximumZoomScale(), 10);
}

TEST_F(PanoramaEditScreen, CameraEntryStitchesTheFramesAndConfirmSavesTheBandAndItsThirds) {
    presentFrames(croptest::threePanoramaViews());
    // Working: the loader with the countdown, the exit button transparent.
    EXPECT_FALSE(screen->loaderView->isHidden());
    EXPECT_EQ(screen->loaderExitAndRetakeButton->alpha(), 0);
    EXPECT_EQ(screen->countdownText->text(), "30");
    auto working = screenshot("panorama_edit_working");
    const ui::Rect digits = inWindow(*screen->countdownText);
    bool digitPixels = false;
    for (double x = digits.minX(); x < digits.maxX(); x += 1) digitPixels |= isWhite(at(working, {x, digits.midY()}));
    EXPECT_TRUE(digitPixels) << "countdown digits drawn";
    const ui::Rect exit = inWindow(*screen->loaderExitAndRetakeButton);
    EXPECT_TRUE(isDark(at(working, {exit.midX(), exit.minY() + 4}))) << "exit button invisible";

    letTheStitchRun();
    EXPECT_TRUE(screen->loaderView->isHidden());
    ASSERT_TRUE(screen->imageToCrop);
    ASSERT_TRUE(screen->filteredImageView);
    const Image panorama = *screen->imageToCrop;
    EXPECT_GE(panorama.pixelWidth(), 2 * croptest::viewWidth - 20);
    EXPECT_EQ(screen->countdownText->text(), "29");  // the countdown runs on its own
    EXPECT_TRUE(screen->selfTimer && screen->selfTimer->isValid());
    // The 3:1 frame across the finishing container's middle.
    const double W = screen->finalEditView->frame().width(), H = screen->finalEditView->frame().height();
    expectNear(screen->cropView->frame(), {0, H / 2 - W / 6, W, W / 3});
    expectNear(screen->cropViewIn2->frame(), {W / 3, 0, W / 3, W / 3});
    EXPECT_EQ(screen->scrollView()->zoomScale(), 1);
    EXPECT_EQ(screen->scrollView()->minimumZoomScale(), 1);

    // Ready: white frame lines at H/2 ± W/6, picture in the cells, both bar buttons.
    auto ready = screenshot("panorama_edit_ready");
    const ui::Rect frame = inWindow(*screen->cropView);
    for (double x : {frame.minX() + 60, frame.midX() + 10, frame.maxX() - 60}) {
        EXPECT_TRUE(whiteLineAt(ready, x, frame.minY())) << x;
        EXPECT_TRUE(whiteLineAt(ready, x, frame.maxY() - 1)) << x;
    }
    for (auto* cell : {screen->cropViewIn1.get(), screen->cropViewIn2.get(), screen->cropViewIn3.get()}) {
        const ui::Rect r = inWindow(*cell);
        const Rgb c = at(ready, {r.midX(), r.midY()});
        EXPECT_FALSE(isDark(c) || (c.r > 200 && c.g < 60 && c.b < 60)) << "picture, not background, in a cell";
    }
    for (auto* b : {&checkButton(), &retakeButton()}) {
        const ui::Rect r = inWindow(*b);
        bool icon = false;
        for (double x = r.minX(); x < r.maxX(); x += 1) icon |= !isDark(at(ready, {x, r.midY()}));
        EXPECT_TRUE(icon) << "bar button drawn";
    }

    // Confirm without pan or zoom: the middle 3:1 band of the panorama.
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
    auto info = screen->cropAndFinish();
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->translation.x, 0, 1e-9);
    EXPECT_NEAR(info->translation.y, 0, 1e-9);
    EXPECT_EQ(info->scale, 1);
    EXPECT_NEAR(info->cropSize.width, W, 1e-9);
    EXPECT_NEAR(info->cropSize.height, W / 3, 1e-9);
    const Image band = shownImage();
    const int bw = band.pixelWidth(), bh = band.pixelHeight();
    EXPECT_NEAR(bw, panorama.pixelWidth(), 1);
    EXPECT_NEAR(bh, bw / 3.0, 1);
    const int top = (panorama.pixelHeight() - bh) / 2;
    EXPECT_LT(meanDifference(band, 2, 2, panorama, 2, top + 2, bw - 4, bh - 4), 6);

    auto photos = savedPhotos();
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[0].pixelWidth(), bw);
    EXPECT_EQ(photos[0].pixelHeight(), bh);
    EXPECT_LT(meanDifference(photos[0], 0, 0, band, 0, 0, bw, bh), 12);
    // Three squares: the band's middle, left and right thirds, one each
    // (told apart by the third each matches best; JPEG blurs the corners).
    std::vector<int> matched;
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(photos[i].pixelWidth(), bw / 3.0, 1);
        EXPECT_EQ(photos[i].pixelHeight(), bh);
        const int side = std::min(photos[i].pixelWidth(), bw / 3) - 2;
        std::vector<double> differences;
        for (int third = 0; third < 3; ++third)
            differences.push_back(meanDifference(photos[i], 1, 1, band, third * bw / 3 + 1, 1, side, bh - 2));
        const auto best = std::min_element(differences.begin(), differences.end());
        EXPECT_LT(*best, 16);
        matched.push_back(int(best - differences.begin()));
    }
    std::sort(matched.begin(), matched.end());
    EXPECT_EQ(matched, (std::vector<int>{0, 1, 2}));

    // The band is shown whole; a second confirm crops it again.
    EXPECT_EQ(screen->filteredImageView->contentMode(), ui::ContentMode::scaleAspectFit);
    tap(checkButton());
    EXPECT_NEAR(shownImage().pixelWidth(), bw, 2);
    EXPECT_EQ(savedPhotos().size(), 8u);
}

TEST_F(PanoramaEditScreen, ZoomedInTheBandCoversHalfAsMuchEachWay) {
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    ASSERT_TRUE(screen->imageToCrop);
    const Image panorama = *screen->imageToCrop;
    screen->scrollView()->setZoomScale(2);
    // Re-centred at every zoom.
    EXPECT_EQ(screen->filteredImageView->center(), screen->scrollView()->center());
    auto info = screen->cropAndFinish();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->scale, 2);
    const Image band = shownImage();
    EXPECT_NEAR(band.pixelWidth(), panorama.pixelWidth() / 2.0, 1);
    EXPECT_NEAR(band.pixelHeight(), panorama.pixelWidth() / 6.0, 1);
    // The band is centred where the frame's centre lies over the picture.
    const double pointsPerPixel = info->imageViewSize.width / panorama.pixelWidth() * info->scale;
    const int x0 = int(std::lround(panorama.pixelWidth() / 2.0 - info->translation.x / pointsPerPixel -
                                   band.pixelWidth() / 2.0));
    const int y0 = int(std::lround(panorama.pixelHeight() / 2.0 - info->translation.y / pointsPerPixel -
                                   band.pixelHeight() / 2.0));
    EXPECT_LT(meanDifference(band, 2, 2, panorama, x0 + 2, y0 + 2, band.pixelWidth() - 4, band.pixelHeight() - 4), 12);
}

TEST_F(PanoramaEditScreen, TheUncroppedPanoramaIsSavedWhenTheSettingsAskForIt) {
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = true;
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    ASSERT_TRUE(screen->cropAndFinish());
    auto photos = savedPhotos();
    ASSERT_EQ(photos.size(), 5u);
    EXPECT_EQ(photos[0].pixelWidth(), screen->imageToCrop->pixelWidth());
    EXPECT_EQ(photos[0].pixelHeight(), screen->imageToCrop->pixelHeight());
}

// The band, its thirds and the uncropped copy carry the tags the camera
// gives its photos: when they were made (each a millisecond after the one
// before), the phone, their size. A library rebuilt from the files dates
// and orders them as the library did.
TEST_F(PanoramaEditScreen, SavedPicturesCarryTheirDateAndCameraAndKeepTheirPlaceThroughARebuild) {
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = true;
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    tap(checkButton());
    ASSERT_EQ(savedPhotos().size(), 5u);
    const auto saved = library->fetchAssets();
    std::vector<std::string> order;
    std::vector<double> dates;
    for (const auto& asset : saved) {
        order.push_back(asset->localIdentifier);
        dates.push_back(asset->creationDate.value_or(0));
        auto file = library->resourceFile(asset, photos::ResourceType::photo);
        ASSERT_TRUE(file);
        const auto metadata = imageio::readMetadata(*foundation::readFile(file->path));
        auto text = [&](const char* dictionary, const char* key) {
            auto dict = metadata.find(dictionary);
            const auto* value = dict == metadata.end() ? nullptr : dict->second.find(key);
            const auto* string = value ? value->get<std::string>() : nullptr;
            return string ? *string : std::string("(missing)");
        };
        auto number = [&](const char* key) {
            auto dict = metadata.find("{Exif}");
            return imageio::numberValue(dict == metadata.end() ? nullptr : dict->second.find(key)).value_or(-1);
        };
        EXPECT_EQ(text("{TIFF}", "Make"), "Quorin");
        EXPECT_NE(text("{TIFF}", "Model"), "(missing)");
        EXPECT_EQ(text("{Exif}", "DateTimeOriginal"), imageio::exifDateText(*asset->creationDate));
        EXPECT_EQ(text("{Exif}", "SubSecTimeOriginal").size(), 3u);
        EXPECT_EQ(number("PixelXDimension"), asset->pixelWidth);
        EXPECT_EQ(number("PixelYDimension"), asset->pixelHeight);
    }
    for (std::size_t i = 1; i < dates.size(); ++i) EXPECT_NEAR(dates[i] - dates[i - 1], 0.001, 1e-5);  // oldest first

    // The catalogue lost: the files alone give the same dates and order.
    const auto copy = foundation::dataFolder() / "Rebuilt";
    std::filesystem::create_directories(copy);
    std::filesystem::copy(library->folder() / "resources", copy / "resources", std::filesystem::copy_options::recursive);
    auto rebuilt = *photos::PhotoLibrary::open(copy);
    rebuilt->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    std::vector<std::string> rebuiltOrder;
    std::size_t i = 0;
    for (const auto& asset : rebuilt->fetchAssets()) {
        rebuiltOrder.push_back(asset->localIdentifier);
        if (i < dates.size()) {
            EXPECT_NEAR(asset->creationDate.value_or(0), dates[i++], 1e-6);
        }
    }
    EXPECT_EQ(rebuiltOrder, order);
}

// A confirm whose pictures the library refuses keeps them among the kept
// captures where it can and tells the user once: access denied, every
// picture kept; a full volume, where nothing can be kept either.
TEST_F(PanoramaEditScreen, ARefusedConfirmKeepsThePicturesAndTellsTheUserOnce) {
    struct Case {
        const char* name;
        bool denied;  // else a full volume
        const char* reasonKey;
        std::size_t kept;
    };
    const Case cases[] = {
        {"access denied", true, "photosErrorAccessDenied", 4},
        {"a full volume", false, "photosErrorFileError", 0},
    };
    const auto small = foundation::documentsFolder() / "small";
    ASSERT_TRUE(foundation::writeFileAtomically(small, foundation::dataFromString("a few bytes")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
        presentFrames(croptest::threePanoramaViews());
        letTheStitchRun();
        ASSERT_TRUE(screen->imageToCrop);
        {
            std::optional<mediatest::FullStorage> full;
            if (c.denied) library->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
            else full.emplace(small);
            ASSERT_TRUE(screen->cropAndFinish());
            EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        }
        library->setAuthorizationAnswer(photos::AuthorizationStatus::authorized);
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        clock.advance(1);
        EXPECT_EQ(library->fetchAssets().count(), 0u);
        const auto kept = quorin::keptCaptures();
        EXPECT_EQ(kept.size(), c.kept);
        const auto* told = ui::presentedAlert(*window);
        ASSERT_TRUE(told && told->message);
        const auto reason = quorin::localizedText("couldntsavethephototoyourphotolibrary") + ": " +
                            quorin::localizedText(c.reasonKey);
        EXPECT_EQ(*told->message, quorin::keptResultMessage(reason, c.kept > 0));
        EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::panorama), 0) << "the work has ended";
        ASSERT_TRUE(told->presentingViewController());
        told->presentingViewController()->dismiss(false);
        clock.advance(1);
        EXPECT_FALSE(ui::presentedAlert(*window)) << "told once";
        for (const auto& file : kept) std::filesystem::remove(file);
        screen->reTakeAction();
        clock.advance(1);
        screen.reset();
    }
    std::filesystem::remove(small);
}

// The library refuses the confirmed pictures only after the user has closed
// the finishing screen: the refusal is told over what shows then (the
// screen under it), not lost in the log.
TEST_F(PanoramaEditScreen, ARefusalAfterTheScreenClosedIsToldOverWhatShows) {
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    ASSERT_TRUE(screen->imageToCrop);
    // The refused pictures wait at the keeper until the screen has closed.
    std::promise<void> closed;
    std::shared_future<void> closing = closed.get_future().share();
    struct HookRemoved {
        ~HookRemoved() { quorin::setKeepHookForTesting({}); }
    } hookRemoved;
    quorin::setKeepHookForTesting(
        [closing] { closing.wait_for(std::chrono::duration<double>(testsupport::kHangGuardSeconds)); });
    library->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
    ASSERT_TRUE(screen->cropAndFinish());
    screen->reTakeAction();
    clock.advance(1);
    ASSERT_FALSE(nav->presentedViewController()) << "the finishing screen has closed";
    screen.reset();
    closed.set_value();
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    clock.advance(1);
    library->setAuthorizationAnswer(photos::AuthorizationStatus::authorized);
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_EQ(quorin::keptCaptures().size(), 4u);
    const auto* told = ui::presentedAlert(*window);
    ASSERT_TRUE(told && told->message);
    const auto reason = quorin::localizedText("couldntsavethephototoyourphotolibrary") + ": " +
                        quorin::localizedText("photosErrorAccessDenied");
    EXPECT_EQ(*told->message, quorin::keptResultMessage(reason, true));
    for (const auto& file : quorin::keptCaptures()) std::filesystem::remove(file);
}

// The library refuses a confirmed picture while the quit keeps the batch:
// the refusal and the quit each keep what they took, every picture once.
// The first refusal is held as it starts keeping until the quit has taken
// the pictures left and keeps its first; the quit waits for it to end.
TEST_F(PanoramaEditScreen, ARefusalWhileTheQuitKeepsKeepsEachPictureOnce) {
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    ASSERT_TRUE(screen->imageToCrop);
    std::promise<void> refusalKeeps, quitKeeps;
    auto refusalKeeping = refusalKeeps.get_future();
    std::shared_future<void> quitKeeping = quitKeeps.get_future().share();
    std::atomic<bool> refusalHeld{false}, quitSeen{false};
    // The hook goes with the values it reads, however the test ends.
    struct HookRemoved {
        ~HookRemoved() { quorin::setKeepHookForTesting({}); }
    } hookRemoved;
    quorin::setKeepHookForTesting([&, quitKeeping] {
        if (!dispatch::isMainThread()) {
            if (refusalHeld.exchange(true)) return;
            refusalKeeps.set_value();
            quitKeeping.wait_for(std::chrono::duration<double>(testsupport::kHangGuardSeconds));
        } else if (!quitSeen.exchange(true)) {
            quitKeeps.set_value();
        }
    });
    library->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
    ASSERT_TRUE(screen->cropAndFinish());
    const bool held = refusalKeeping.wait_for(std::chrono::duration<double>(testsupport::kHangGuardSeconds)) ==
                      std::future_status::ready;
    quorin::WorkLedger::shared().setQuitBoundForTesting(0);
    EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
    quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    if (!quitSeen.exchange(true)) quitKeeps.set_value();
    library->setAuthorizationAnswer(photos::AuthorizationStatus::authorized);
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    ASSERT_TRUE(held) << "the first refusal reached the keeper";
    EXPECT_EQ(quorin::keptCaptures().size(), 4u) << "the band and its thirds, each once";
    EXPECT_EQ(library->fetchAssets().count(), 0u);
    quorin::WorkLedger::shared().resetForLaunch();
}

// The quit at each step of the finishing screen's work: during the stitch
// the frames are kept, over the stitched panorama not yet confirmed the
// panorama is, and the confirm's saves on their way end in the library.
// At the next launch the kept captures join the library.
TEST_F(PanoramaEditScreen, AQuitAtEachStepKeepsWhatTheScreenHolds) {
    struct Case {
        const char* name;
        bool stitched, confirmed;
        std::size_t kept, saved;
        const char* said;
    };
    const Case cases[] = {
        {"during the stitch", false, false, 3, 0, "Quitting before the panorama was confirmed: 3 frames kept"},
        {"stitched, not confirmed", true, false, 1, 0,
         "Quitting before the panorama was confirmed: the stitched panorama kept"},
        {"the confirm's saves on their way", true, true, 0, 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
        quorin::WorkLedger::shared().resetForLaunch();
        const std::size_t before = library->fetchAssets().count();
        presentFrames(croptest::threePanoramaViews());
        if (c.stitched) letTheStitchRun();
        ASSERT_EQ(screen->imageToCrop.has_value(), c.stitched);
        if (c.confirmed) ASSERT_TRUE(screen->cropAndFinish());
        foundation::ConsoleCapture console;
        EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
        if (c.said) EXPECT_TRUE(console.contains(c.said));
        EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        const auto kept = quorin::keptCaptures();
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_EQ(library->fetchAssets().count(), before + c.saved);
        // The library refused nothing here: each kept file is named as kept, no more.
        for (const auto& file : kept) EXPECT_TRUE(console.contains("Kept among the kept captures: " + file.string()));
        for (const auto& line : console.lines()) EXPECT_EQ(line.find("did not take"), std::string::npos) << line;
        if (c.stitched && !c.confirmed && !kept.empty()) {
            auto data = foundation::readFile(kept.front());
            auto picture = data ? imageio::decodeImage(*data) : std::nullopt;
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->pixelWidth(), screen->imageToCrop->pixelWidth()) << "the panorama, uncropped";
        }
        // The next launch, its access granted: the kept captures join the library.
        quorin::WorkLedger::shared().resetForLaunch();
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        std::optional<int> joined;
        quorin::joinKeptCaptures(library, [&](int n) { joined = n; });
        for (int i = 0; i < 100 && !joined; ++i) {
            EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
            clock.advance(0.1);
        }
        EXPECT_EQ(joined.value_or(-1), static_cast<int>(c.kept));
        EXPECT_EQ(library->fetchAssets().count(), before + c.saved + c.kept);
        screen->reTakeAction();
        clock.advance(1);
        screen.reset();
    }
}

TEST_F(PanoramaEditScreen, TooFewFramesShowTheLandscapeMessageWhileTheCountdownRunsOut) {
    const std::string message = quorin::makeError(quorin::QuorinErrorType::panoramaonlyworksinLandscape).message().value();
    struct Case {
        const char* name;
        std::vector<Image> frames;
    } cases[] = {{"no frames", {}}, {"one frame", {croptest::panoramaView(0)}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        presentFrames(c.frames);
        letTheStitchRun();
        EXPECT_FALSE(screen->loaderView->isHidden());
        EXPECT_EQ(screen->loaderExitAndRetakeButton->alpha(), 1);
        EXPECT_EQ(screen->loadertext->text(), message);
        EXPECT_FALSE(screen->filteredImageView);
        // Nothing to confirm.
        EXPECT_FALSE(screen->cropAndFinish());
        if (c.frames.empty()) {
            auto failed = screenshot("panorama_edit_failed");
            const ui::Rect text = inWindow(*screen->loadertext);
            bool textPixels = false;
            for (double x = text.minX(); x < text.maxX(); x += 1)
                for (double y = text.minY(); y < text.maxY(); y += 4) textPixels |= isWhite(at(failed, {x, y}));
            EXPECT_TRUE(textPixels) << "message drawn";
            const ui::Rect exit = inWindow(*screen->loaderExitAndRetakeButton);
            const Rgb face = at(failed, {exit.minX() + 20, exit.minY() + 4});
            EXPECT_NEAR(face.r, 58, 4);
            EXPECT_NEAR(face.b, 60, 4);
        }
        // The countdown goes on to 0 and stops there.
        clock.advance(40);
        EXPECT_EQ(screen->countdownText->text(), "0");
        EXPECT_FALSE(screen->selfTimer);
        EXPECT_EQ(screen->selfTimerTime, 0);
        // The exit button closes the screen.
        tap(*screen->loaderExitAndRetakeButton);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        screen.reset();
        clock.advance(1);
    }
}

TEST_F(PanoramaEditScreen, ClosingStopsTheCountdownAndTheScreenGoes) {
    // Closed from Ready with the retake button: the countdown stops.
    presentFrames(croptest::threePanoramaViews());
    letTheStitchRun();
    auto timer = screen->selfTimer;
    ASSERT_TRUE(timer && timer->isValid());
    tap(retakeButton());
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(timer->isValid());
    std::weak_ptr<PanaromaEditView> closed = screen;
    screen.reset();
    clock.advance(2);
    EXPECT_TRUE(closed.expired());
    // Dismissed while working: neither the countdown nor the stitch keeps it.
    presentFrames(croptest::threePanoramaViews());
    nav->dismiss(false);
    std::weak_ptr<PanaromaEditView> working = screen;
    screen.reset();
    letTheStitchRun();
    clock.advance(3);
    EXPECT_TRUE(working.expired());
}

TEST_F(PanoramaEditScreen, LibraryEntryShowsALargePictureAtOnceAndSavesAtFullSize) {
    const Image picture = largePicture(8064, 6048);
    foundation::ConsoleCapture console;
    present([&](PanaromaEditView& s) {
        s.isJustCrop = true;
        s.imageToCrop = picture;
    });
    // No countdown, no stitch: the picture is shown at once.
    EXPECT_FALSE(screen->selfTimer);
    EXPECT_TRUE(screen->loaderView->isHidden());
    ASSERT_TRUE(screen->filteredImageView);
    EXPECT_FALSE(screen->scrollView()->isHidden());
    EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(), "stitching..."), 0);
    quorin::MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn = false;
    ASSERT_TRUE(screen->cropAndFinish());
    auto photos = savedPhotos();
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[0].pixelWidth(), 8064);
    // A third of the width high, give or take the crop's floor of a
    // product that lands a hair under a whole pixel.
    EXPECT_NEAR(photos[0].pixelHeight(), 2688, 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(photos[i].pixelWidth(), 2688);
        EXPECT_EQ(photos[i].pixelHeight(), photos[0].pixelHeight());
    }
}

}  // namespace
