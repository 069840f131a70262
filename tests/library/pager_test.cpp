// The item pager over the grid: opening an item, paging, the bars, the
// favourite and delete actions, zooming, and the hand-offs to the editor
// screens with the progress alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "crop/panaroma_edit_view.h"
#include "editor/edit_view.h"
#include "hdr/edit/hdr_edit_view.h"
#include "video/create_photo_audio.h"
#include "app/core/unfinished_work.h"
#include "library/deletion_prompt.h"
#include "library/download_progress_alert.h"
#include "library/file_preview_controller.h"
#include "library/file_recovery.h"
#include "library/movie_frames.h"
#include "library/photos_cell.h"
#include "library/player_view_controller.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/unfinished_slow_motion.h"
#include "platform/photos/work_pool.h"
#include "tests/platform/media/soundless_track_movie.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "app/core/button_touches.h"
#include "app/core/localization_tool.h"
#include "app/core/kept_captures.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "platform/media/asset.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

using librarytest::LibraryScreens;
using quorin::PhotosCell;
using quorin::VelmoraLiteDetail;

std::string backgroundName(const ui::Button* button) {
    auto image = button ? button->backgroundImage(ui::ControlStates::normal) : std::nullopt;
    return image ? image->name() : "";
}

PhotosCell* centredPage(VelmoraLiteDetail& pager) {
    auto path = pager.centredIndexPath();
    return path ? dynamic_cast<PhotosCell*>(pager.detailList->cellForItem(*path)) : nullptr;
}

class Pager : public LibraryScreens {
protected:
    VelmoraLiteDetail* open(int item) {
        grid = openLibrary();
        if (!grid) return nullptr;
        return openPager(*grid, item);
    }
    quorin::VelmoraLite* grid = nullptr;
};

TEST_F(Pager, OpensOnTheTappedItemAndSwipesToTheNext) {
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    EXPECT_FALSE(pager->detailList->isHidden());
    EXPECT_EQ(pager->titleLabel->text(), "1 / 3");
    EXPECT_EQ(pager->typeLabel->text(), "HDR");
    EXPECT_EQ(backgroundName(pager->favButton.get()), "favFilledIcon");
    quorin::PagerButtons still;
    EXPECT_TRUE(pager->shownButtons() == still);
    ASSERT_TRUE(waitFor([&] { return centredPage(*pager) && centredPage(*pager)->filteredImageView->image(); }));

    auto shot = screenshot("library_pager");
    auto middle = shot.pixel(int(window->bounds().width() / 2), int(window->bounds().height() / 2));
    EXPECT_GT(middle.g, 200);
    EXPECT_LT(int(middle.r) + middle.b, 80);
    // The favourite icon is drawn (a red heart) where the bar puts it.
    auto heart = shot.pixel(int(ui::TouchDriver::centreInWindow(*pager->favButton).x),
                            int(ui::TouchDriver::centreInWindow(*pager->favButton).y));
    EXPECT_GT(heart.r, 200);
    EXPECT_LT(heart.g, 120);

    // A swipe to the left pages to the next (older) item.
    ui::TouchDriver touch(*window);
    double y = window->bounds().height() / 2, w = window->bounds().width();
    touch.drag({w * 0.8, y}, {w * 0.1, y}, 8);
    clock.advance(4);
    EXPECT_FALSE(pager->detailList->isDecelerating());
    EXPECT_EQ(pager->titleLabel->text(), "2 / 3");
    EXPECT_EQ(pager->typeLabel->text(), "JPEG");
    EXPECT_EQ(pager->indexp, (ui::IndexPath{0, 2}));
    ASSERT_TRUE(waitFor([&] { return centredPage(*pager) && centredPage(*pager)->filteredImageView->image(); }));
    auto red = screenshot("library_pager_next").pixel(int(w / 2), int(y));
    EXPECT_GT(red.r, 200);
}

// After a swipe the list glides on to the next page; the title and the type
// follow the page in the middle all the way, not only once it has stopped.
TEST_F(Pager, TheTitleFollowsThePageShownDuringTheGlide) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->titleLabel->text(), "0 / 3");
    ui::TouchDriver touch(*window);
    const double y = window->bounds().height() / 2, w = window->bounds().width();
    touch.drag({w * 0.8, y}, {w * 0.1, y}, 8);
    int glidingOnTheNewPage = 0;
    for (int step = 0; step < 200 && (step < 2 || pager->detailList->isDecelerating()); ++step) {
        auto centred = pager->centredIndexPath();
        ASSERT_TRUE(centred);
        EXPECT_EQ(pager->titleLabel->text(), std::to_string(centred->item) + " / 3") << step;
        EXPECT_EQ(pager->typeLabel->text(), centred->item == 1 ? "HDR" : "JPEG") << step;
        if (pager->detailList->isDecelerating() && centred->item == 1) ++glidingOnTheNewPage;
        clock.advance(0.05);
    }
    EXPECT_GT(glidingOnTheNewPage, 0) << "the list glided with the next page in the middle";
    EXPECT_FALSE(pager->detailList->isDecelerating());
    EXPECT_EQ(pager->titleLabel->text(), "1 / 3");
}

TEST_F(Pager, TapsFadeTheBarsAndBackCloses) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*pager->detailList);
    EXPECT_TRUE(pager->isPlayerHidden);
    EXPECT_EQ(pager->toolBarView->alpha(), 0);
    EXPECT_EQ(pager->navView->alpha(), 0);
    EXPECT_EQ(pager->presentedViewController(), nullptr);  // a photo does not play
    tap(*pager->detailList);
    EXPECT_EQ(pager->toolBarView->alpha(), 1);
    pager->backButtonAction();
    clock.advance(1);
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(Pager, FavouriteShowsTheNewFlagAndARefusalChangesNothing) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(backgroundName(pager->favButton.get()), "favEmptyIcon");
    tap(*pager->favButton);
    ASSERT_TRUE(waitFor([&] { return backgroundName(pager->favButton.get()) == "favFilledIcon"; }));
    EXPECT_TRUE(library->fetchAssets(std::vector<std::string>{blue->localIdentifier}).firstObject()->isFavorite);

    // Refused: the change ends with its console line; the icon and the
    // item's flag in the library are as they were.
    foundation::ConsoleCapture console;
    library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    tap(*pager->favButton);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& line : console.lines())
            if (line.rfind("Can't mark the asset as a Favorite: ", 0) == 0) return true;
        return false;
    }));
    clock.advance(1);
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_EQ(backgroundName(pager->favButton.get()), "favFilledIcon");
    EXPECT_TRUE(library->fetchAssets(std::vector<std::string>{blue->localIdentifier}).firstObject()->isFavorite);
}

// The heart shows the centred item's flag after every kind of swipe (the
// neighbours' pages are laid out as well), and a tap on it turns exactly
// that flag. Green (item 1) is a favourite, blue (item 0) and red are not.
TEST_F(Pager, TheHeartFollowsTheCentredItemAfterSwipesBackAndSpringBacks) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    ui::TouchDriver touch(*window);
    const double y = window->bounds().height() / 2, w = window->bounds().width();
    auto swipe = [&](double from, double to) {
        touch.drag({w * from, y}, {w * to, y}, 8);
        clock.advance(4);
        ASSERT_FALSE(pager->detailList->isDecelerating());
    };
    auto centredFlag = [&] {
        auto item = pager->centredItem();
        return item && library->fetchAssets(std::vector<std::string>{item->localIdentifier}).firstObject()->isFavorite;
    };
    struct Step {
        const char* what;
        double from, to;
        int centred;
    };
    const Step steps[] = {
        {"forward to green", 0.8, 0.1, 1},
        {"forward to red", 0.8, 0.1, 2},
        {"back to green", 0.1, 0.8, 1},
        {"back to blue", 0.1, 0.8, 0},
        {"a short pull towards green that springs back", 0.5, 0.4, 0},
        {"forward to green again", 0.8, 0.1, 1},
        {"a short pull towards blue that springs back", 0.4, 0.5, 1},
    };
    for (const auto& s : steps) {
        swipe(s.from, s.to);
        ASSERT_EQ(pager->centredIndexPath(), (ui::IndexPath{0, s.centred})) << s.what;
        EXPECT_EQ(backgroundName(pager->favButton.get()), centredFlag() ? "favFilledIcon" : "favEmptyIcon") << s.what;
    }
    // Back on blue after a swipe back, the heart is empty and a tap fills it
    // for blue, leaving green a favourite.
    swipe(0.1, 0.8);
    ASSERT_EQ(pager->centredIndexPath(), (ui::IndexPath{0, 0}));
    ASSERT_EQ(backgroundName(pager->favButton.get()), "favEmptyIcon");
    ASSERT_TRUE(waitFor([&] { return centredPage(*pager) && centredPage(*pager)->filteredImageView->image(); }));
    auto shot = screenshot("library_pager_heart_after_swipe_back");
    auto centre = ui::TouchDriver::centreInWindow(*pager->favButton);
    EXPECT_LT(shot.pixel(int(centre.x), int(centre.y)).r, 200) << "no red heart drawn over blue";
    tap(*pager->favButton);
    ASSERT_TRUE(waitFor([&] { return backgroundName(pager->favButton.get()) == "favFilledIcon"; }));
    auto flag = [&](const photos::AssetRef& a) {
        return library->fetchAssets(std::vector<std::string>{a->localIdentifier}).firstObject()->isFavorite;
    };
    EXPECT_TRUE(flag(blue));
    EXPECT_TRUE(flag(green));
    EXPECT_FALSE(flag(red));
    shot = screenshot("library_pager_heart_filled_for_blue");
    EXPECT_GT(shot.pixel(int(centre.x), int(centre.y)).r, 200);
}

TEST_F(Pager, DeleteAsksThroughTheInstalledPromptAndClosesThePagerEitherWay) {
    quorin::installDeletionPrompt();
    auto prompt = [&]() -> ui::AlertController* {
        return dynamic_cast<ui::AlertController*>(window->topViewController());
    };
    auto text = [](const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); };
    auto* pager = open(2);
    ASSERT_NE(pager, nullptr);
    tap(*buttonSending(*pager, "deleButtonAction:"));
    // The deletion waits for the user's answer.
    ASSERT_TRUE(waitFor([&] { return prompt() != nullptr; }));
    EXPECT_EQ(prompt()->alertTitle(), "Delete from the photo library?");
    EXPECT_EQ(prompt()->message, "Items to delete from this device: 1");
    EXPECT_EQ(library->fetchAssets().count(), 3u);
    ASSERT_TRUE(prompt()->tapAction(text("cancelButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    EXPECT_EQ(library->fetchAssets().count(), 3u);

    clock.advance(1);
    grid->galleryList->deselectItem({0, 2}, false);  // a tap on a selected cell only deselects it
    pager = openPager(*grid, 2);
    ASSERT_NE(pager, nullptr);
    pager->deleButtonAction();
    ASSERT_TRUE(waitFor([&] { return prompt() != nullptr; }));
    ASSERT_TRUE(prompt()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 2; }));
    EXPECT_FALSE(library->fetchAssets().contains(red->localIdentifier));
}

TEST_F(Pager, DoubleTapsZoomInStepsOfTwoAndBackFromThree) {
    const std::pair<double, double> steps[] = {{1, 3}, {3, 1}, {2.5, 4.5}, {9, 1}};
    for (auto [from, to] : steps) EXPECT_EQ(PhotosCell::zoomAfterDoubleTap(from), to) << from;
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    auto* page = centredPage(*pager);
    ASSERT_NE(page, nullptr);
    ui::TouchDriver(*window).tap(ui::TouchDriver::centreInWindow(*page), 2);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(page->scrollView->zoomScale(), 3);
    page->scrollView->setZoomScale(9);
    page->doubleTapped();
    clock.advance(1);
    EXPECT_DOUBLE_EQ(page->scrollView->zoomScale(), 1);
}

// Two fingers spreading on the page zoom the picture about them; pinched
// back, the picture returns to the page's middle, whole.
TEST_F(Pager, APinchZoomsThePageAndPinchedBackThePictureIsCentred) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    auto* page = centredPage(*pager);
    ASSERT_NE(page, nullptr);
    ui::ScrollView& scroll = *page->scrollView;
    const ui::Point middle = ui::TouchDriver::centreInWindow(scroll);
    ui::TouchDriver touch(*window);
    touch.pinch(middle + ui::Point{60, 90}, 100, 250);
    clock.advance(1);
    EXPECT_NEAR(scroll.zoomScale(), 2.5, 0.05);
    EXPECT_NEAR(page->filteredImageView->frame().width(), scroll.bounds().width() * scroll.zoomScale(), 1);
    EXPECT_GT(scroll.contentOffset().x, 0) << "zoomed about the fingers, right of the middle";

    touch.pinch(middle + ui::Point{-80, -120}, 250, 40);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1);
    const ui::Point picture = ui::TouchDriver::centreInWindow(*page->filteredImageView);
    EXPECT_NEAR(picture.x, middle.x, 0.5);
    EXPECT_NEAR(picture.y, middle.y, 0.5);
    EXPECT_NEAR(page->filteredImageView->frame().width(), scroll.bounds().width(), 0.5);
}

// The real HDR editing screen gets the centred item in its editing mode,
// full screen.
TEST_F(Pager, HdrEditOpensTheHdrEditorInEditModeOnTheCentredItem) {
    quorin::registerHDREditView();
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    tap(*pager->hdrEditButton);
    auto* hdr = dynamic_cast<quorin::HDREditView*>(pager->presentedViewController());
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_TRUE(hdr->isEditMode);
    ASSERT_TRUE(hdr->assetObject);
    EXPECT_EQ(hdr->assetObject->localIdentifier, green->localIdentifier);
}

TEST_F(Pager, EditOpensTheEditorOnTheCentredItem) {
    quorin::registerEditView();
    auto* pager = open(2);
    ASSERT_NE(pager, nullptr);
    tap(*pager->editButton);
    auto* editor = dynamic_cast<quorin::EditView*>(pager->presentedViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    ASSERT_TRUE(editor->assetObject);
    EXPECT_EQ(editor->assetObject->localIdentifier, red->localIdentifier);
}

// Save New in the editor puts a copy first in the library; back in the
// pager, the user is still on the photo they edited, not on whatever now
// stands at its old place. The editor loads and renders its picture on its
// own threads: the edit and the save wait until it has.
TEST_F(Pager, AfterSaveNewInTheEditorThePagerIsBackOnTheEditedPhoto) {
    quorin::registerEditView();
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    tap(*pager->editButton);
    auto* editor = dynamic_cast<quorin::EditView*>(pager->presentedViewController());
    ASSERT_NE(editor, nullptr);
    // Asked once every thread has settled: the render queue is idle then.
    auto rendered = [&] {
        if (!dispatch::settle(testsupport::kHangGuardSeconds)) return false;
        bool done = false;
        editor->renderQueue().sync([&] { done = editor->editedMetalTexture && editor->assetFullSizeImageURL; });
        return done;
    };
    ASSERT_TRUE(waitFor(rendered));
    editor->didSelectPrimaryValue("Saturation", std::nullopt, 0.2f);
    ASSERT_TRUE(waitFor([&] { return dispatch::settle(testsupport::kHangGuardSeconds); }));
    std::optional<bool> saved;
    editor->saveAsNewAsset([&](bool ok) {
        saved = ok;
        editor->finishSave(ok);
    });
    ASSERT_TRUE(waitFor([&] { return saved.has_value() && pager->fetchResult->count() == 4; }));
    ASSERT_TRUE(*saved);
    ASSERT_TRUE(editor->backButton);
    tap(*editor->backButton);
    ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
    clock.advance(1);
    ASSERT_TRUE(pager->centredItem());
    EXPECT_EQ(pager->centredItem()->localIdentifier, green->localIdentifier);
    EXPECT_EQ(pager->titleLabel->text(), "2 / 4");
    screenshot("library_pager_after_save_new");
    // The copy is first in the list, one page back.
    EXPECT_NE(pager->fetchResult->object(0)->localIdentifier, green->localIdentifier);
}

TEST_F(Pager, CropOnACloudOnlyPhotoShowsProgressThenTheDecodedImage) {
    quorin::registerPanaromaEditView();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    // Off the device from now on, once the page itself has loaded it.
    ASSERT_TRUE(waitFor([&] { return centredPage(*pager) && centredPage(*pager)->filteredImageView->image(); }));
    library->setCloudOnlyForTesting(blue, true);
    foundation::ConsoleCapture console;
    tap(*pager->cropPanaromaButton, 0);
    auto* progress = pager->progressAlert();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->alert().alertTitle(), "Loading");
    EXPECT_EQ(progress->alert().actionTitles(), (std::vector<std::string>{"Cancel"}));
    ASSERT_NE(progress->textField(), nullptr);
    EXPECT_FALSE(progress->textField()->isEnabled());
    auto cropScreen = [&] { return dynamic_cast<quorin::PanaromaEditView*>(pager->presentedViewController()); };
    ASSERT_TRUE(waitFor([&] { return cropScreen() != nullptr; }));
    EXPECT_EQ(progress->textField()->text().value_or(""), "%100.0");
    std::vector<double> reports;
    for (const auto& line : console.lines())
        if (line.rfind("Asset download progress is at ", 0) == 0) reports.push_back(std::stod(line.substr(30)));
    // The download's chunks, rising to the whole.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_LT(reports.front(), 1.0);
    EXPECT_EQ(reports.back(), 1.0);
    EXPECT_EQ(progress->alert().presentingViewController(), nullptr);  // closed before the crop screen came

    auto* crop = cropScreen();
    EXPECT_TRUE(crop->isJustCrop);
    ASSERT_TRUE(crop->imageToCrop);
    EXPECT_EQ(crop->imageToCrop->pixelWidth(), 240);
    EXPECT_EQ(crop->imageToCrop->pixelHeight(), 180);
    EXPECT_EQ(pager->indexp, (ui::IndexPath{0, 0}));
}

TEST_F(Pager, CropOpensTheCropScreenOnTheFullSizeImage) {
    quorin::registerPanaromaEditView();
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    tap(*pager->cropPanaromaButton);
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<quorin::PanaromaEditView*>(pager->presentedViewController()); }));
    auto* crop = dynamic_cast<quorin::PanaromaEditView*>(pager->presentedViewController());
    EXPECT_TRUE(crop->isJustCrop);
    ASSERT_TRUE(crop->imageToCrop);
    EXPECT_EQ(crop->imageToCrop->pixelWidth(), 240);
    EXPECT_EQ(crop->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
}

TEST_F(Pager, RecordAudioGetsTheStoredHeifBytes) {
    quorin::registerCreatePhotoAudio();
    auto heif = add({0.5, 0.5, 0.5}, 5000, 0, false, imageio::ImageFormat::heif);
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->typeLabel->text(), "HEIF");
    tap(*pager->recordAudioButton);
    auto soundScreen = [&] { return dynamic_cast<quorin::CreatePhotoAudio*>(pager->presentedViewController()); };
    ASSERT_TRUE(waitFor([&] { return soundScreen() != nullptr; }));
    auto* sound = soundScreen();
    // The pager answers the sound screen.
    EXPECT_EQ(sound->delegate.get(), static_cast<quorin::CreatePhotoAudioDelegate*>(pager));
    auto file = library->resourceFile(heif, photos::ResourceType::photo);
    ASSERT_TRUE(file);
    ASSERT_TRUE(sound->imageData);
    EXPECT_EQ(*sound->imageData, *foundation::readFile(file->path));
}

}  // namespace

namespace {

class Movies : public Pager {
protected:
    void playsSlowed(double toneSeconds) {
        auto movie = addMovie(240, 120, "fast.mov", toneSeconds);
        ASSERT_TRUE(movie);
        auto* pager = open(0);
        ASSERT_NE(pager, nullptr);
        ASSERT_TRUE(pager->shownButtons().playSlowMotion);
        tap(*pager->playSlowMotionButton);
        ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; }));
        auto* player = playerOf(*pager);
        ASSERT_TRUE(player->player && player->player->currentItem());
        auto item = player->player->currentItem();
        auto source = media::Asset::make(library->resourceFile(movie, photos::ResourceType::video)->path);
        EXPECT_NEAR(item->duration().seconds(), 8 * source->duration().seconds(), 0.01);
        auto sound = item->asset()->tracks(media::MediaType::audio);
        ASSERT_EQ(sound.size(), toneSeconds > 0 ? 1u : 0u);
        if (!sound.empty()) {
            EXPECT_NEAR(sound.front()->timeRange.duration.seconds(), 8 * toneSeconds, 0.05);
        }

        // Playing on the manual clock: the picture shows over the black backdrop.
        ASSERT_TRUE(waitFor([&] { return player->pictureView->image().has_value(); }));
        EXPECT_EQ(player->player->rate(), 1.0f);
        auto shot = screenshot(toneSeconds > 0 ? "library_player_sound" : "library_player_silent");
        auto middle = shot.pixel(int(window->bounds().width() / 2), int(window->bounds().height() / 2));
        EXPECT_GT(int(middle.r) + middle.g + middle.b, 30);
        // Closing frees the controller: keep its player to see it stopped.
        auto playback = player->player;
        tap(*player->doneButton);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
        EXPECT_EQ(playback->rate(), 0.0f);
    }
    // Presses save and waits for its end on the pager: the saving alert
    // closed, the countdown stopped, the save's message with OK.
    void saveEndsWithTheMessage(VelmoraLiteDetail& pager,
                                const std::string& message = quorin::LocalizationTool::shared().lookupLocalizedString(
                                    "couldntsavethemovietoyourphotolibrary")) {
        tap(*pager.saveSlowMotionButton);
        ASSERT_TRUE(waitFor([&] {
            auto* sheet = dynamic_cast<ui::AlertController*>(pager.presentedViewController());
            return sheet && sheet != pager.alertController.get();
        }));
        auto* sheet = dynamic_cast<ui::AlertController*>(pager.presentedViewController());
        EXPECT_EQ(sheet->message, message);
        EXPECT_EQ(sheet->actionTitles(), std::vector<std::string>{"OK"});
        EXPECT_FALSE(pager.alertController->presentingViewController());
        EXPECT_FALSE(pager.timerLoop);
    }
    // Saves a clip of `frames` at 240 per second slowed and looks at the
    // countdown after its first tick; the save then goes on to its end.
    void countsDownOnce(int frames, const char* afterFirstTick, bool stillCounting) {
        addMovie(240, frames, "fast.mov");
        const auto before = library->fetchAssets().count();
        auto* pager = open(0);
        ASSERT_NE(pager, nullptr);
        tap(*pager->saveSlowMotionButton, 0);
        auto field = pager->textField;
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text().value_or(""), quorin::LocalizationTool::shared().lookupLocalizedString("savingImageLoader"));
        clock.advance(1.6);
        EXPECT_EQ(field->text().value_or(""), afterFirstTick);
        EXPECT_EQ(pager->timerLoop != nullptr, stillCounting);
        ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == before + 1; }));
    }
    quorin::PlayerViewController* playerOf(VelmoraLiteDetail& pager) {
        return dynamic_cast<quorin::PlayerViewController*>(pager.presentedViewController());
    }
    // Takes the movie off the device once the open pager's pages have
    // loaded (a page's own picture request would download it again).
    void offTheDevice(const photos::AssetRef& movie) {
        ASSERT_TRUE(waitFor([] { return dispatch::settle(testsupport::kHangGuardSeconds); }));
        library->setCloudOnlyForTesting(movie, true);
    }
    // A one-second movie, taken off the device once the pager is open on
    // it, and its play button tapped: the progress alert once it shows how
    // far the download is.
    struct CloudPlay {
        photos::AssetRef movie;
        VelmoraLiteDetail* pager = nullptr;
        quorin::DownloadProgressAlert* progress = nullptr;
    };
    CloudPlay playOffTheDevice() {
        CloudPlay play;
        play.movie = addMovie(30, 30, "clip.mov");
        play.pager = play.movie ? open(0) : nullptr;
        if (!play.pager) return play;
        offTheDevice(play.movie);
        play.progress = tapAndSeeProgress(*play.pager, *play.pager->playNormalVideoButton);
        return play;
    }
    // Taps `button`; the progress alert once it shows how far the download is.
    quorin::DownloadProgressAlert* tapAndSeeProgress(VelmoraLiteDetail& pager, const ui::View& button) {
        tap(button, 0);
        auto shows = [&] {
            auto* p = pager.progressAlert();
            return p && p->textField()->text().value_or("").starts_with("%");
        };
        return waitFor(shows) ? pager.progressAlert() : nullptr;
    }
};

TEST_F(Movies, AMovieCellShowsItsDurationAndFrameAndATapPlaysTheOriginal) {
    quorin::installMovieFrameProvider();
    auto movie = addMovie(30, 75, "clip.mov");
    ASSERT_TRUE(movie);
    grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* cell = dynamic_cast<quorin::AssetCell*>(grid->galleryList->cellForItem({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mediaTypeLabel->text(), "00:00:02");
    EXPECT_TRUE(waitFor([&] { return cell->assetImage->image().has_value(); }));

    auto* pager = openPager(*grid, 0);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->typeLabel->text(), "MOV");
    quorin::PagerButtons buttons;
    buttons.cropPanorama = buttons.recordAudio = buttons.hdrEdit = false;
    buttons.playNormalVideo = true;
    EXPECT_TRUE(pager->shownButtons() == buttons);
    // A tap on a video page fades the bars and plays the file as recorded.
    tap(*pager->detailList);
    ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; }));
    auto file = library->resourceFile(movie, photos::ResourceType::video);
    ASSERT_TRUE(file);
    EXPECT_EQ(playerOf(*pager)->url, file->path);
    EXPECT_EQ(playerOf(*pager)->slowMotionFactor, 1.0);
    EXPECT_TRUE(pager->isPlayerHidden);
    photos::setVideoFrameProvider({});
}

// The page's own play button, found by its name as a script finds it: a
// slow-motion clip plays slowed by its frame rate, under the slow-motion
// icon; an ordinary clip of 50 frames a second (the camera offers 31 to 59)
// plays as recorded, under the play icon.
TEST_F(Movies, ThePlayButtonSlowsOnlyASlowMotionClip) {
    struct Case {
        int fps;
        const char* icon;
        double factor;
    };
    const Case cases[] = {{50, "playIcon", 1}, {240, "slowMotionModeOn", 8}};
    for (const auto& c : cases) {
        const std::string name = "clip" + std::to_string(c.fps) + ".mov";
        ASSERT_TRUE(addMovie(c.fps, c.fps, name.c_str()));  // one second, the newest item
        auto* pager = open(0);
        ASSERT_NE(pager, nullptr) << c.fps;
        auto play = ui::reachableViewsNamed(*window, "playButton");
        ASSERT_EQ(play.size(), 1u) << c.fps;
        auto* button = dynamic_cast<ui::Button*>(play[0].view);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->image(ui::ControlStates::normal));
        EXPECT_EQ(button->image(ui::ControlStates::normal)->name(), c.icon) << c.fps;
        tap(*play[0].view);
        ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; })) << c.fps;
        auto* player = playerOf(*pager);
        EXPECT_EQ(player->slowMotionFactor, c.factor) << c.fps;
        ASSERT_TRUE(player->player && player->player->currentItem());
        EXPECT_NEAR(player->player->currentItem()->duration().seconds(), c.factor, 0.05) << c.fps;
        EXPECT_EQ(player->modalTransitionStyle, ui::ModalTransitionStyle::crossDissolve);
        tap(*player->doneButton);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
        pager->backButtonAction();
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
        nav->popToRootViewController(false);
        clock.advance(1);
    }
}

// One tap on any play control of a slow-motion clip's pager, the page's own
// button or one of the tool bar's, plays the clip once, as that control
// plays it: buttons pass their touches on to the views behind them, as the
// application sets them up, yet no second progress alert or player is
// pushed at the ones already shown.
TEST_F(Movies, OneTapOnAPlayControlPlaysOnce) {
    quorin::installButtonTouchForwarding();
    struct Uninstall {
        ~Uninstall() { ui::Button::setTouchObserver(nullptr); }
    } uninstall;
    ASSERT_TRUE(addMovie(240, 240, "fast.mov"));
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    auto pageButton = ui::reachableViewsNamed(*window, "playButton");
    ASSERT_EQ(pageButton.size(), 1u);
    struct Control {
        const char* what;
        ui::View* view;
        double factor;
    };
    const Control controls[] = {{"the page's play button", pageButton[0].view, 8},
                                {"play", pager->playNormalVideoButton.get(), 1},
                                {"slow-motion play", pager->playSlowMotionButton.get(), 8}};
    for (const auto& c : controls) {
        ASSERT_NE(c.view, nullptr) << c.what;
        foundation::ConsoleCapture console;
        tap(*c.view);
        ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; })) << c.what;
        ASSERT_TRUE(waitFor([] { return dispatch::settle(testsupport::kHangGuardSeconds); })) << c.what;
        clock.advance(2);
        for (const auto& line : console.lines())
            EXPECT_EQ(line.find("already presenting"), std::string::npos) << c.what << ": " << line;
        ASSERT_NE(playerOf(*pager), nullptr) << c.what;
        EXPECT_EQ(playerOf(*pager)->slowMotionFactor, c.factor) << c.what;
        tap(*playerOf(*pager)->doneButton);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; })) << c.what;
        clock.advance(1);
    }
}

// The save is over once the slowed copy is in the library: its countdown
// stops with it, though the clip was long enough for it to go on counting.
TEST_F(Movies, AFinishedSaveStopsItsCountdown) {
    addMovie(240, 2400, "long.mov");  // ten seconds: sixteen of countdown
    const auto before = library->fetchAssets().count();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*pager->saveSlowMotionButton);
    std::weak_ptr<dispatch::Timer> countdown = pager->timerLoop;
    ASSERT_FALSE(countdown.expired());
    // The slowed copy is written on a worker thread: each step of the clock
    // waits for the work it set going, however long a loaded machine takes,
    // so the countdown cannot run out on its own before the save is done.
    ASSERT_TRUE(waitFor([&] { return dispatch::settle(testsupport::kHangGuardSeconds) && library->fetchAssets().count() == before + 1; }));
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<ui::AlertController*>(presented()) != nullptr; }));
    auto timer = countdown.lock();
    EXPECT_FALSE(timer && timer->isValid()) << "the countdown still fires every 1.6 s";
}

// The player's and the file preview's close buttons speak the user's
// language, as every other button does.
TEST_F(Movies, ThePlayerAndThePreviewCloseInTheUsersLanguage) {
    addMovie(30, 30, "clip.mov");
    for (const char* language : {"de", "ja", "en"}) {
        quorin::LocalizationTool().loadLanguageTable(language);
        const std::string close = quorin::LocalizationTool::shared().lookupLocalizedString("closeButton");
        auto* pager = open(0);
        ASSERT_NE(pager, nullptr) << language;
        tap(*pager->playNormalVideoButton);
        ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; })) << language;
        auto* done = playerOf(*pager)->doneButton.get();
        EXPECT_EQ(done->title(ui::ControlStates::normal).value_or(""), close) << language;
        EXPECT_GE(done->bounds().width(), done->intrinsicContentSize().width) << language;
        tap(*done);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; })) << language;

        auto preview = std::make_shared<quorin::QLSPreviewController>();
        EXPECT_EQ(preview->doneButton().title(ui::ControlStates::normal).value_or(""), close) << language;
        pager->backButtonAction();
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
        nav->popToRootViewController(false);
        clock.advance(1);
    }
}

// A video kept only in the cloud is downloaded behind the progress alert,
// which shows how far it is, then plays, cross-dissolving in like every
// video. Off the device once its page has loaded (the page's own picture
// request would download it too).
TEST_F(Movies, ACloudOnlyVideoShowsItsDownloadProgressThenPlays) {
    const auto play = playOffTheDevice();
    const auto& movie = play.movie;
    auto* pager = play.pager;
    auto* progress = play.progress;
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->alert().presentingViewController(), pager);
    EXPECT_NE(progress->textField()->text(), "%100.0");  // part of the way
    ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; }));
    EXPECT_EQ(progress->alert().presentingViewController(), nullptr);
    EXPECT_EQ(progress->textField()->text(), "%100.0");
    EXPECT_EQ(playerOf(*pager)->modalTransitionStyle, ui::ModalTransitionStyle::crossDissolve);
    EXPECT_EQ(playerOf(*pager)->url, library->resourceFile(movie, photos::ResourceType::video)->path);
    EXPECT_FALSE(library->isCloudOnly(movie->localIdentifier));
}

// The file of a video on the device comes at once, before the progress
// alert has finished appearing: the alert still closes and the player
// still comes.
TEST_F(Movies, AVideoAnsweredBeforeTheAlertHasAppearedStillPlays) {
    addMovie(30, 30, "clip.mov");
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*pager->playNormalVideoButton, 0);
    auto* progress = pager->progressAlert();
    ASSERT_NE(progress, nullptr);
    // The answer is in before the clock has moved the presentation on.
    ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; }));
    EXPECT_EQ(progress->alert().presentingViewController(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !progress->alert().isViewLoaded() || !progress->alert().view().window(); }));
}

// A video request called off (the library cancels it) closes the progress
// alert: the pager is usable again, with no player and no error.
TEST_F(Movies, ACancelledVideoRequestClosesTheAlertQuietly) {
    auto movie = addMovie(30, 30, "clip.mov");
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    offTheDevice(movie);
    ASSERT_NE(tapAndSeeProgress(*pager, *pager->playNormalVideoButton), nullptr);
    photos::ImageManager::defaultManager().cancelImageRequest(pager->videoRequest);
    ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
    clock.advance(3);
    EXPECT_EQ(pager->presentedViewController(), nullptr);
    EXPECT_TRUE(library->isCloudOnly(movie->localIdentifier));
}

// The pager's own progress alert, shown by the play button for a video off
// the device: its field, disabled and centred, rises in "%" texts; the
// user's Cancel closes only the alert, and the download goes on to play.
TEST_F(Movies, TheProgressFieldRisesAndCancelClosesOnlyTheAlert) {
    const auto play = playOffTheDevice();
    const auto& movie = play.movie;
    auto* pager = play.pager;
    auto* progress = play.progress;
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->textField()->textAlignment, ui::TextAlignment::center);
    EXPECT_FALSE(progress->textField()->isEnabled());
    EXPECT_NE(progress->textField()->text(), "%100.0");  // part of the way
    ASSERT_TRUE(progress->alert().tapAction("Cancel"));
    EXPECT_TRUE(library->isCloudOnly(movie->localIdentifier));
    // Not cancelled with it: the file still comes and the player opens.
    ASSERT_TRUE(waitFor([&] { return playerOf(*pager) != nullptr; }));
    EXPECT_FALSE(library->isCloudOnly(movie->localIdentifier));
    EXPECT_EQ(progress->textField()->text(), "%100.0");
}

// A clip kept only in the cloud is saved slowed too: its download shows
// over the saving alert with its progress and closes by itself; the save
// then goes on to the slowed copy.
TEST_F(Movies, SavingACloudOnlyClipDownloadsItBehindTheProgressAlertFirst) {
    auto movie = addMovie(240, 240, "fast.mov", 1);
    ASSERT_TRUE(movie);
    const auto before = library->fetchAssets().count();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    offTheDevice(movie);
    auto* progress = tapAndSeeProgress(*pager, *pager->saveSlowMotionButton);
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(pager->alertController);
    EXPECT_EQ(progress->alert().presentingViewController(), pager->alertController.get());
    ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == before + 1; }));
    EXPECT_EQ(progress->alert().presentingViewController(), nullptr);
    EXPECT_EQ(progress->textField()->text(), "%100.0");
    EXPECT_FALSE(library->isCloudOnly(movie->localIdentifier));
    ASSERT_TRUE(waitFor([&] { return presented() != nullptr && dynamic_cast<ui::AlertController*>(presented()); }));
    EXPECT_EQ(dynamic_cast<ui::AlertController*>(presented())->message, "Slow motion video saved");
}

// The slow-motion button plays the clip stretched eight times, its sound with
// it; a clip without sound plays slowed too. The player shows the picture and
// "Done" closes it back to the pager.
TEST_F(Movies, TheSlowMotionButtonPlaysPictureAndSoundStretched) { playsSlowed(0.5); }
TEST_F(Movies, TheSlowMotionButtonPlaysASilentClipStretched) { playsSlowed(0); }


// A slow-motion clip whose sound track holds no sample (a recording
// the microphone never fed) cannot give the slowed copy its sound:
// the page's play button tells so over the player, and once the user has
// read it the clip plays on, slowed.
TEST_F(Movies, AFailedTrackInsertionIsToldAndTheClipStillPlays) {
    auto recorded = data.path() / "recorded.mov";
    mediatest::MovieRecipe recipe;
    recipe.fps = 240;
    recipe.frames = 120;
    recipe.keyFrameInterval = 240;
    ASSERT_EQ(mediatest::writeMovie(recorded, recipe), media::WriterStatus::completed);
    auto soundless = data.path() / "soundless.mov";
    ASSERT_TRUE(mediatest::copyWithEmptySoundTrack(recorded, soundless));
    ASSERT_TRUE(addMovieFile(soundless));
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    auto play = ui::reachableViewsNamed(*window, "playButton");
    ASSERT_EQ(play.size(), 1u);
    tap(*play[0].view);

    auto sheetOver = [](ui::ViewController* screen) {
        return screen ? dynamic_cast<ui::AlertController*>(screen->presentedViewController()) : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return sheetOver(playerOf(*pager)) != nullptr; }));
    auto* player = playerOf(*pager);
    auto* sheet = sheetOver(player);
    const auto told = sheet->message.value_or("");
    const auto lead = quorin::LocalizationTool::shared().lookupLocalizedString("compositionTrackAError") + " : ";
    EXPECT_TRUE(told.starts_with(lead)) << told;
    EXPECT_GT(told.size(), lead.size()) << "the error's description follows";
    EXPECT_EQ(sheet->actionTitles(), std::vector<std::string>{"OK"});
    ASSERT_TRUE(sheet->tapAction("OK"));
    ASSERT_TRUE(waitFor([&] { return player->presentedViewController() == nullptr; }));

    // The player stays, playing the picture slowed eight times.
    ASSERT_EQ(playerOf(*pager), player);
    EXPECT_EQ(player->slowMotionFactor, 8.0);
    ASSERT_TRUE(player->player && player->player->currentItem());
    EXPECT_NEAR(player->player->currentItem()->duration().seconds(), 4.0, 0.05);
    ASSERT_TRUE(waitFor([&] { return player->pictureView->image().has_value(); }));
    EXPECT_EQ(player->player->rate(), 1.0f);
}

}  // namespace

namespace {

// An item outside the type rows and without subtypes keeps the type text of
// the item shown before it.
TEST_F(Pager, AnItemOutsideTheTypeRowsKeepsThePreviousText) {
    add({0.3, 0.3, 0.3}, 500, 0, false, imageio::ImageFormat::png);  // the oldest: the last page
    auto* pager = open(2);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->typeLabel->text(), "JPEG");
    ui::TouchDriver touch(*window);
    double y = window->bounds().height() / 2, w = window->bounds().width();
    touch.drag({w * 0.8, y}, {w * 0.1, y}, 8);
    clock.advance(4);
    EXPECT_EQ(pager->titleLabel->text(), "3 / 4");
    EXPECT_EQ(pager->typeLabel->text(), "JPEG");
}

// The save: a new video about eight times as long in the library, the source
// untouched, the save's own temporary files gone and another file kept; the
// pager closes and the confirmation shows on the grid's navigation.
TEST_F(Movies, TheSaveAddsTheSlowedCopyAndKeepsUnrelatedTemporaryFiles) {
    auto movie = addMovie(240, 240, "fast.mov", 1);
    ASSERT_TRUE(movie);
    auto temporary = foundation::temporaryFolder();
    std::filesystem::create_directories(temporary);
    auto unrelated = temporary / "capture-in-flight.dng";
    std::ofstream(unrelated) << "raw";
    const auto before = library->fetchAssets().count();
    const auto sourceBytes = foundation::readFile(library->resourceFile(movie, photos::ResourceType::video)->path);
    ASSERT_TRUE(sourceBytes);
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(pager->shownButtons().saveSlowMotion);
    tap(*pager->saveSlowMotionButton);
    ASSERT_TRUE(pager->alertController);
    EXPECT_EQ(pager->alertController->alertTitle(), "Saving Slow Motion");
    EXPECT_TRUE(pager->alertController->actions().empty());
    ASSERT_TRUE(pager->textField);
    EXPECT_FALSE(pager->textField->isEnabled());

    ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == before + 1; }));
    ASSERT_TRUE(waitFor([&] { return presented() != nullptr && dynamic_cast<ui::AlertController*>(presented()); }));
    EXPECT_EQ(dynamic_cast<ui::AlertController*>(presented())->message, "Slow motion video saved");

    photos::FetchOptions newest;
    newest.sort = photos::FetchOptions::Sort::creationDateDescending;
    auto saved = library->fetchAssets(newest).firstObject();
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->localIdentifier, movie->localIdentifier);
    EXPECT_EQ(saved->mediaType, photos::MediaType::video);
    const auto sourceFile = library->resourceFile(movie, photos::ResourceType::video)->path;
    EXPECT_EQ(foundation::readFile(sourceFile), sourceBytes);
    auto source = media::Asset::make(sourceFile);
    auto copy = media::Asset::make(library->resourceFile(saved, photos::ResourceType::video)->path);
    EXPECT_NEAR(source->duration().seconds(), 1, 0.05);
    EXPECT_NEAR(copy->duration().seconds(), 8 * source->duration().seconds(), 0.2);
    EXPECT_EQ(copy->tracks(media::MediaType::audio).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(unrelated));
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        auto name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("VID_") || name.starts_with("mergeVideo_")) << name;
    }
}

// A message to be read told over what shows as the pager closes after its
// slow-motion save takes the grid first: the "saved" confirmation waits for
// it, rather than being dropped, and shows for its two seconds once the
// message has been read.
TEST_F(Movies, TheSavedConfirmationWaitsForAMessageThatTookTheGridFirst) {
    addMovie(240, 120, "fast.mov");
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*pager->saveSlowMotionButton, 0);
    // The save has ended and the pager is on its way out.
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    const std::string message = "Your photo library did not take a.mov. The file stays in Recovery.";
    quorin::tellOverWhatShows(message);
    auto topAlert = [&] { return dynamic_cast<ui::AlertController*>(window->topViewController()); };
    ASSERT_TRUE(waitFor([&] { return topAlert() && topAlert()->message == message; }));
    EXPECT_EQ(topAlert()->presentingViewController(), nav.get());
    clock.advance(3);
    ASSERT_TRUE(topAlert());
    ASSERT_EQ(topAlert()->message, message) << "the message is read first";
    ASSERT_TRUE(topAlert()->tapAction(quorin::localizedText("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return topAlert() && topAlert()->message == quorin::localizedText("slowMotionSaved"); }))
        << "the confirmation was dropped";
    clock.advance(1);
    EXPECT_NE(topAlert(), nullptr) << "it shows for two seconds";
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; })) << "it closes by itself";
}

// Refused access ends the save: the countdown stops, the saving alert closes
// and the message shows on the pager with OK, saying that the slowed movie
// is kept in Recovery; nothing is added, and the kept movie is the slowed one.
TEST_F(Movies, RefusedAccessClosesTheSavingAlertWithTheMessage) {
    addMovie(240, 120, "fast.mov");
    const auto before = library->fetchAssets().count();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    // Access taken away in the settings while the pager is open.
    library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    saveEndsWithTheMessage(*pager, quorin::keptResultMessage(librarytest::text("couldntsavethemovietoyourphotolibrary"), true));
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_EQ(library->fetchAssets().count(), before);
    const auto kept = quorin::keptCaptures();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NEAR(media::Asset::make(kept.front())->duration().seconds(), 8 * 0.5, 0.2) << "the slowed movie";
    for (const auto& entry : std::filesystem::directory_iterator(foundation::temporaryFolder())) {
        auto name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("VID_") || name.starts_with("mergeVideo_")) << name;
    }
}

// A failed export of the slowed movie (every name it can draw is taken by a
// folder that cannot be removed) ends the save like refused access: the
// countdown stops, the saving alert closes, the message shows with OK;
// nothing is added, the source is untouched and the copied clip is removed.
TEST_F(Movies, AFailedExportClosesTheSavingAlertWithTheMessage) {
    auto movie = addMovie(240, 120, "fast.mov", 0.5);
    ASSERT_TRUE(movie);
    const auto sourceFile = library->resourceFile(movie, photos::ResourceType::video)->path;
    const auto sourceBytes = foundation::readFile(sourceFile);
    ASSERT_TRUE(sourceBytes);
    takeEveryTemporaryName("mergeVideo_", ".mov");
    const auto before = library->fetchAssets().count();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    saveEndsWithTheMessage(*pager);
    EXPECT_EQ(library->fetchAssets().count(), before);
    EXPECT_EQ(foundation::readFile(sourceFile), sourceBytes);
    for (const auto& entry : std::filesystem::directory_iterator(foundation::temporaryFolder()))
        EXPECT_NE(entry.path().filename().string().rfind("VID_", 0), 0u) << entry.path();
}

// A kill while the clip is copied out of the library for its slowed copy
// leaves the copy written in part: the save's record names it before the
// copy is made, so the next launch's tidying removes it, and Recovery does
// not list it as left over. The kill comes as the copy's file is made: the
// pager has had the clip's answer (its progress alert closed, the answer's
// first step) and the main queue has run nothing since.
TEST_F(Movies, AClipCopyAKillCutShortIsRemovedAtTheNextLaunchNotListedInRecovery) {
    namespace fs = std::filesystem;
    addMovie(240, 120, "fast.mov");
    const auto before = library->fetchAssets().count();
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(waitFor([] { return dispatch::settle(testsupport::kHangGuardSeconds); }));
    // The library's picture threads held: the clip's answer comes when the test lets it.
    std::promise<void> release;
    auto held = release.get_future().share();
    std::vector<std::function<void()>> holds;
    for (unsigned k = 0; k < photos::detail::photoWorkThreads(); ++k)
        holds.push_back([held] { held.wait_for(testsupport::kHoldBound); });
    photos::detail::submitPhotoWork(photos::detail::WorkPriority::request, std::move(holds));
    tap(*pager->saveSlowMotionButton, 0);
    auto progressShown = [&] {
        auto* progress = pager->progressAlert();
        return progress && progress->alert().presentingViewController() != nullptr;
    };
    const bool asked = waitFor(progressShown);
    release.set_value();
    ASSERT_TRUE(asked);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kHangGuardSeconds);
    dispatch::runMainLoop([&] { return !progressShown() || std::chrono::steady_clock::now() > giveUp; });
    ASSERT_FALSE(progressShown());
    // The copy's export runs on a thread of its own: its file is made with
    // the main queue standing.
    const fs::path temporary = foundation::temporaryFolder();
    auto theCopy = [&]() -> std::optional<fs::path> {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(temporary, ignored))
            if (entry.path().filename().string().starts_with("VID_")) return entry.path();
        return std::nullopt;
    };
    ASSERT_TRUE(testsupport::stepUntil([&] { return theCopy().has_value(); },
                                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    const fs::path copy = *theCopy();
    // The data folder as the kill leaves it: the records of the work under way, the copy begun.
    std::vector<std::pair<fs::path, foundation::Data>> records;
    for (const auto& entry : fs::directory_iterator(quorin::unfinishedWorkFolder()))
        if (auto bytes = foundation::readFile(entry.path())) records.emplace_back(entry.path(), *bytes);
    ASSERT_FALSE(records.empty()) << "the save is written down from its start";

    // This process goes on to the save's end; then the folder is put back as the kill left it.
    ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == before + 1; }));
    ASSERT_TRUE(waitFor([&] {
        auto* saved = dynamic_cast<ui::AlertController*>(presented());
        return saved && saved->message == quorin::localizedText("slowMotionSaved");
    }));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; })) << "the confirmation closes by itself";
    clock.advance(1);
    for (const auto& [file, bytes] : records) ASSERT_TRUE(foundation::writeFileAtomically(file, bytes));
    std::ofstream(copy, std::ios::binary) << "ftyp, cut short";

    // The next launch tidies before anything lists what was left behind.
    quorin::tidyUnfinishedWork({quorin::unfinishedSlowMotionKind()});
    EXPECT_FALSE(fs::exists(copy)) << copy.filename().string() << " is left";
    auto* recoveryButton = buttonSending(*grid, "fileRecoveryAction:");
    ASSERT_NE(recoveryButton, nullptr);
    tap(*recoveryButton);
    quorin::FileRecovery* recovery = nullptr;
    ASSERT_TRUE(waitFor([&] { return (recovery = dynamic_cast<quorin::FileRecovery*>(nav->topViewController())) != nullptr; }))
        << "Recovery not reached";
    for (const auto& name : recovery->audioFileNames) EXPECT_FALSE(name.starts_with("VID_")) << name << " is listed";
    EXPECT_EQ(quorin::unfinishedSlowMotionSaves().size(), 1u) << "the save is offered again";
}

// The countdown of a real save: set to the clip's whole seconds once the
// saving alert is up, each tick (every 1.6 s) lowers it and shows it, and at
// zero the timer stops. The first tick comes before the slowed export can
// have started its work.
TEST_F(Movies, TheSaveCountsDownATwoSecondClipFromTwo) { countsDownOnce(480, "Remaining : 1", true); }
TEST_F(Movies, TheSaveCountsDownAOneSecondClipToZeroAndStops) { countsDownOnce(240, "Remaining : 0", false); }

}  // namespace

namespace {

TEST_F(Pager, ALateImageOnAReusedPageIsDropped) {
    // The oldest item's file no longer decodes: its page stays empty.
    auto broken = library->resourceFile(red, photos::ResourceType::photo);
    ASSERT_TRUE(broken);
    std::ofstream(broken->path, std::ios::trunc) << "not a picture";
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    auto& list = *pager->detailList;
    // Page 0 asks again for its picture (the item now off the device) ...
    library->setCloudOnlyForTesting(blue, true);
    list.reloadData();
    list.layoutIfNeeded();
    auto* page = centredPage(*pager);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->filteredImageView->image());
    // ... and before the picture arrives the page is reused for the broken item
    // (paging through the next one leaves it on top of the reuse pool).
    for (double pageIndex : {1.0, 2.0}) {
        list.setContentOffset({pageIndex * list.bounds().width(), 0});
        list.layoutIfNeeded();
    }
    ASSERT_EQ(centredPage(*pager), page);
    ASSERT_EQ(page->representedAssetIdentifier, red->localIdentifier);
    ASSERT_TRUE(waitFor([&] { return !library->isCloudOnly(blue->localIdentifier); }));
    // A few more turns of the main queue, where the picture is delivered.
    int turns = 0;
    waitFor([&] { return ++turns > 20; });
    EXPECT_FALSE(page->filteredImageView->image());
}

}  // namespace

namespace {

using Orientation = ui::InterfaceOrientation;

// The phone turned in the pager. Five items, newest first: blue, green,
// red, yellow and magenta; the fourth, yellow, is "3 / 5".
class PagerTurned : public Pager {
protected:
    struct Shown {
        photos::AssetRef asset;
        librarytest::Colour colour;
    };
    void SetUp() override {
        Pager::SetUp();
        // Yellow, the item the pager turns on, lies between a video and a
        // favourite: a neighbour's tools or heart shown for it are seen.
        auto video = addMovie(30, 30, "clip.mov", 0, 750);
        auto yellow = add({1, 1, 0}, 500);
        auto magenta = add({1, 0, 1}, 250, 0, true);
        shown = {{blue, {0, 0, 1}},   {green, {0, 1, 0}},    {red, {1, 0, 0}},
                 {video, {0, 0, 0}},  {yellow, {1, 1, 0}},   {magenta, {1, 0, 1}}};
    }
    void TearDown() override {
        turn(Orientation::portrait);
        Pager::TearDown();
    }
    static void turn(Orientation orientation) { ui::Application::shared().setInterfaceOrientation(orientation); }
    // A swipe towards the next item with some speed: the list glides on to it.
    void flickToTheNext() {
        ui::TouchDriver touch(*window);
        const double y = window->bounds().height() / 2, w = window->bounds().width();
        const int finger = touch.down({w * 0.6, y});
        for (int step = 1; step <= 4; ++step) {
            clock.advance(ui::ScrollView::frameInterval);
            touch.move(finger, {w * (0.6 - 0.05 * step), y});
        }
        touch.up(finger);
    }
    bool favourite(const photos::AssetRef& asset) {
        return library->fetchAssets(std::vector<std::string>{asset->localIdentifier}).firstObject()->isFavorite;
    }
    // The heart shows the still `item`'s flag and the tools are a still's:
    // neither the video's play nor the favourite's heart beside it.
    void expectItsOwnBars(VelmoraLiteDetail& pager, int item) {
        const auto& asset = shown[std::size_t(item)].asset;
        ASSERT_NE(asset->mediaType, photos::MediaType::video);
        EXPECT_EQ(backgroundName(pager.favButton.get()), favourite(asset) ? "favFilledIcon" : "favEmptyIcon");
        EXPECT_TRUE(pager.shownButtons() == quorin::PagerButtons{}) << "a video's tools shown";
    }
    // Every item's favourite flag, in the pager's order.
    std::vector<bool> favourites() {
        std::vector<bool> flags;
        for (const auto& s : shown) flags.push_back(favourite(s.asset));
        return flags;
    }
    // The pager on `item` (a still): its title names it, the tools' item is
    // it, its heart and its tools are its own, the page lies on the screen's
    // page grid, and across the middle of the screen only its picture shows
    // (black beside it).
    void expectOn(VelmoraLiteDetail& pager, int item, const std::string& what) {
        SCOPED_TRACE(what);
        const auto& [asset, colour] = shown[std::size_t(item)];
        EXPECT_EQ(pager.titleLabel->text(), std::to_string(item) + " / 6");
        ASSERT_TRUE(pager.centredItem());
        EXPECT_EQ(pager.centredItem()->localIdentifier, asset->localIdentifier);
        expectItsOwnBars(pager, item);
        const auto& list = *pager.detailList;
        // The size to rounding: a frame read back mid-glide can carry it.
        EXPECT_NEAR(list.bounds().width(), window->bounds().width(), 1e-6);
        EXPECT_NEAR(list.bounds().height(), window->bounds().height(), 1e-6);
        EXPECT_NEAR(list.contentOffset().x, item * list.bounds().width(), 2);  // the pages' 2-point inset
        ASSERT_TRUE(waitFor([&] {
            auto* page = centredPage(pager);
            return page && page->representedAssetIdentifier == asset->localIdentifier && page->filteredImageView->image();
        }));
        const auto shot = screenshot("library_pager_turned_" + what);
        const int y = int(window->bounds().height() / 2), width = int(window->bounds().width());
        int own = 0, other = 0;
        for (int x = 4; x < width - 4; ++x) {
            const auto p = shot.pixel(x, y);
            const int brightest = std::max({int(p.r), int(p.g), int(p.b)});
            if (brightest < 60) continue;  // the black beside a picture
            // By its hue: a picture's edge is blended with the black.
            auto near = [&](int channel, double wanted) { return std::abs(channel * 255 / brightest - int(wanted * 255)) < 60; };
            ++(near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b) ? own : other);
        }
        EXPECT_EQ(other, 0) << "no other item's picture shows";
        EXPECT_GT(own, width / 2);
    }
    std::vector<Shown> shown;
};

// Turned at rest, to either side, back, twice the same way: the pager stays
// on the item and its tools act on it.
TEST_F(PagerTurned, ThePagerStaysOnTheItemAndItsToolsActOnIt) {
    quorin::registerEditView();
    quorin::installDeletionPrompt();
    auto* pager = open(4);
    ASSERT_NE(pager, nullptr);
    expectOn(*pager, 4, "opened");
    const std::pair<Orientation, const char*> turns[] = {
        {Orientation::landscapeLeft, "landscape_left"},   {Orientation::portrait, "portrait"},
        {Orientation::landscapeRight, "landscape_right"}, {Orientation::landscapeLeft, "landscape_left_again"},
    };
    for (const auto& [orientation, what] : turns) {
        turn(orientation);
        expectOn(*pager, 4, what);
        clock.advance(1);
        expectOn(*pager, 4, std::string(what) + "_later");
    }
    // The bars follow the width: delete at the right end (drawn there), the
    // tools across the whole bar.
    const double width = window->bounds().width();
    auto* remove = buttonSending(*pager, "deleButtonAction:");
    ASSERT_NE(remove, nullptr);
    const auto trash = ui::TouchDriver::centreInWindow(*remove);
    EXPECT_GT(trash.x, width - 60);
    EXPECT_NEAR(ui::TouchDriver::centreInWindow(*pager->recordAudioButton).x, width / 2, 1);
    const auto bars = screenshot("library_pager_turned_bars");
    int drawn = 0;
    for (int dx = -12; dx <= 12; ++dx)
        for (int dy = -12; dy <= 12; ++dy) {
            const auto p = bars.pixel(int(trash.x) + dx, int(trash.y) + dy);
            drawn += int(p.r) + p.g + p.b > 600;
        }
    EXPECT_GT(drawn, 10);

    auto flags = favourites();
    tap(*pager->favButton);
    ASSERT_TRUE(waitFor([&] { return favourite(shown[4].asset); }));
    flags[4] = true;
    EXPECT_EQ(favourites(), flags) << "only the item's flag turned";
    ASSERT_TRUE(waitFor([&] { return backgroundName(pager->favButton.get()) == "favFilledIcon"; }));
    expectItsOwnBars(*pager, 4);
    tap(*pager->editButton);
    auto* editor = dynamic_cast<quorin::EditView*>(pager->presentedViewController());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->assetObject);
    EXPECT_EQ(editor->assetObject->localIdentifier, shown[4].asset->localIdentifier);
    // Turned back under the editor, the pager is on the item when it shows again.
    turn(Orientation::portrait);
    clock.advance(1);
    editor->dismiss(false);
    ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
    expectOn(*pager, 4, "turned_under_the_editor");

    tap(*buttonSending(*pager, "deleButtonAction:"));
    auto prompt = [&] { return dynamic_cast<ui::AlertController*>(window->topViewController()); };
    ASSERT_TRUE(waitFor([&] { return prompt() != nullptr; }));
    ASSERT_TRUE(prompt()->tapAction(librarytest::text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == 5; }));
    EXPECT_FALSE(library->fetchAssets().contains(shown[4].asset->localIdentifier));
}

// On a video's page, turned every way: the play button follows the page,
// below its middle on the screen, and a tap on it plays the video; the bars
// are the video's.
TEST_F(PagerTurned, AVideoPagesPlayButtonFollowsThePage) {
    auto* pager = open(3);
    ASSERT_NE(pager, nullptr);
    const std::pair<Orientation, const char*> turns[] = {
        {Orientation::landscapeLeft, "landscape_left"},
        {Orientation::portrait, "portrait"},
        {Orientation::landscapeRight, "landscape_right"},
    };
    for (const auto& [orientation, what] : turns) {
        SCOPED_TRACE(what);
        turn(orientation);
        clock.advance(0.1);
        EXPECT_EQ(pager->titleLabel->text(), "3 / 6");
        EXPECT_EQ(backgroundName(pager->favButton.get()), "favEmptyIcon");
        quorin::PagerButtons video;
        video.cropPanorama = video.recordAudio = video.hdrEdit = false;
        video.playNormalVideo = true;
        EXPECT_TRUE(pager->shownButtons() == video) << "a still's tools shown";
        auto* page = centredPage(*pager);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->representedAssetIdentifier, shown[3].asset->localIdentifier);
        ui::Button& play = *page->playButton;
        EXPECT_FALSE(play.isHidden());
        const ui::Point centre = ui::TouchDriver::centreInWindow(play);
        const ui::Rect screen = window->bounds();
        EXPECT_NEAR(centre.x, screen.width() / 2, 3);
        EXPECT_NEAR(centre.y, screen.height() * 0.72, 3);
        screenshot(std::string("library_pager_video_") + what);
        const auto reachable = ui::reachableViewsNamed(*window, "playButton");
        ASSERT_EQ(reachable.size(), 1u) << "the play button on the screen, reachable";
        EXPECT_EQ(reachable[0].view, &play);
        tap(play);
        auto player = [&] { return dynamic_cast<quorin::PlayerViewController*>(pager->presentedViewController()); };
        ASSERT_TRUE(waitFor([&] { return player() != nullptr; }));
        tap(*player()->doneButton);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
    }
}

// On the last item, turned and turned back, with a swipe between: the
// pages follow the screen's new width.
TEST_F(PagerTurned, TheLastItemStaysLastAndSwipesPageAtTheNewWidth) {
    auto* pager = open(5);
    ASSERT_NE(pager, nullptr);
    turn(Orientation::landscapeRight);
    expectOn(*pager, 5, "last_landscape");
    ui::TouchDriver touch(*window);
    const double y = window->bounds().height() / 2, w = window->bounds().width();
    touch.drag({w * 0.1, y}, {w * 0.8, y}, 8);
    clock.advance(4);
    expectOn(*pager, 4, "swiped_back_in_landscape");
    turn(Orientation::portrait);
    expectOn(*pager, 4, "swiped_back_turned_to_portrait");
}

// Turned while the list still glides after a swipe, early and late in the
// glide: the glide ends on one item, the one the title names, which the
// tools act on.
TEST_F(PagerTurned, TurnedDuringTheGlideThePagerRestsOnTheItemItsTitleNames) {
    for (const int frames : {1, 12}) {
        SCOPED_TRACE(frames);
        grid = openLibrary();
        ASSERT_NE(grid, nullptr);
        auto* pager = openPager(*grid, 4);
        ASSERT_NE(pager, nullptr);
        flickToTheNext();
        for (int frame = 0; frame < frames; ++frame) clock.advance(ui::ScrollView::frameInterval);
        ASSERT_TRUE(pager->detailList->isDecelerating());
        turn(Orientation::landscapeLeft);
        EXPECT_FALSE(pager->detailList->isDecelerating());
        const int titled = std::stoi(pager->titleLabel->text().value_or("-1"));
        ASSERT_TRUE(titled == 4 || titled == 5) << titled;
        expectOn(*pager, titled, "during_the_glide_" + std::to_string(frames));
        clock.advance(2);
        expectOn(*pager, titled, "after_the_glide_" + std::to_string(frames));
        auto flags = favourites();
        tap(*pager->favButton);
        ASSERT_TRUE(waitFor([&] { return favourite(shown[std::size_t(titled)].asset) != flags[std::size_t(titled)]; }));
        const bool now = flags[std::size_t(titled)] = !flags[std::size_t(titled)];
        EXPECT_EQ(favourites(), flags) << "only the titled item's flag turned";
        ASSERT_TRUE(waitFor([&] { return backgroundName(pager->favButton.get()) == (now ? "favFilledIcon" : "favEmptyIcon"); }));
        expectItsOwnBars(*pager, titled);

        pager->backButtonAction();
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
        turn(Orientation::portrait);
        nav->popToRootViewController(false);
        clock.advance(1);
    }
}

// The large-screen phone turns every way, upside down too.
class PagerTurnedOnAPad : public PagerTurned {
protected:
    PagerTurnedOnAPad() { deviceProfile = "pad"; }
};

TEST_F(PagerTurnedOnAPad, ThePagerStaysOnTheItemEveryWayUp) {
    auto* pager = open(4);
    ASSERT_NE(pager, nullptr);
    const std::pair<Orientation, const char*> turns[] = {
        {Orientation::landscapeLeft, "pad_landscape_left"},
        {Orientation::portraitUpsideDown, "pad_upside_down"},
        {Orientation::landscapeRight, "pad_landscape_right"},
        {Orientation::portrait, "pad_portrait"},
    };
    for (const auto& [orientation, what] : turns) {
        turn(orientation);
        expectOn(*pager, 4, what);
    }
    auto flags = favourites();
    tap(*pager->favButton);
    ASSERT_TRUE(waitFor([&] { return favourite(shown[4].asset); }));
    flags[4] = true;
    EXPECT_EQ(favourites(), flags);
}

}  // namespace
