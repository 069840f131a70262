// The library the way a user reaches it: the camera screen's gallery
// button, the grid of the seeded library, selection and deletion, column
// changes, outside changes; then the pager over it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "library/deletion_prompt.h"
#include "library/swipe_selecting_collection_view.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/raw_image.h"
#include "platform/photos/library_state.h"
#include "platform/photos/work_pool.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"

namespace {

using librarytest::LibraryFromCamera;
using librarytest::LibraryScreens;
using quorin::AssetCell;
namespace S = quorin::MainSettings;

AssetCell* cellAt(quorin::VelmoraLite& grid, int item) { return dynamic_cast<AssetCell*>(grid.galleryList->cellForItem({0, item})); }

imageio::Image::RGBA pixelAt(const imageio::Image& shot, ui::Point p) { return shot.pixel(int(p.x), int(p.y)); }

// Whether a near-white pixel lies across the middle row of `view`.
bool hasWhite(const imageio::Image& shot, const ui::View& view) {
    ui::Point c = ui::TouchDriver::centreInWindow(view);
    for (double dx = -view.bounds().width() / 2; dx < view.bounds().width() / 2; dx += 1) {
        auto p = pixelAt(shot, c + ui::Point{dx, 0});
        if (p.r > 200 && p.g > 200 && p.b > 200) return true;
    }
    return false;
}

using librarytest::identifiers;

// Whether red is drawn across the middle row of `label`'s text.
bool drawsRed(const imageio::Image& shot, const ui::Label& label) {
    const ui::Point text = ui::TouchDriver::centreInWindow(label);
    for (double dx = -40; dx < 40; dx += 1) {
        auto p = pixelAt(shot, text + ui::Point{dx, 0});
        if (p.r > 180 && p.g < 120 && p.b < 120) return true;
    }
    return false;
}

// A finger drawn across the grid's first row, from its first cell to its
// third, in ten steps of a twentieth of a second.
void swipeAcrossTheFirstRow(ui::Window& window, dispatch::ManualClock& clock, quorin::VelmoraLite& grid) {
    ui::TouchDriver touch(window);
    const ui::Point from = ui::TouchDriver::centreInWindow(*cellAt(grid, 0));
    const ui::Point to = ui::TouchDriver::centreInWindow(*cellAt(grid, 2));
    int finger = touch.down(from);
    for (int step = 1; step <= 10; ++step) {
        touch.move(finger, from + ui::Point{(to.x - from.x) * step / 10, 0});
        clock.advance(0.05);
    }
    touch.up(finger);
    clock.advance(1);
}

TEST_F(LibraryFromCamera, TheGalleryButtonShowsTheGridNewestFirstOverTheAlbumList) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->viewControllers()[0]->className(), "MainView");
    EXPECT_EQ(nav->viewControllers()[1]->className(), "VelmoraAlbums");
    ASSERT_EQ(grid->galleryList->numberOfItemsInSection(0), 3);
    EXPECT_EQ(identifiers(*grid->fetchResult),
              (std::vector<std::string>{blue->localIdentifier, green->localIdentifier, red->localIdentifier}));
    EXPECT_EQ(grid->infoLabel->text(), "0 Videos, 3 Photos, Storage " + S::runTimeValues.diskSpaceText.get());
    EXPECT_EQ(grid->mediaLibraryTtitle->text(), "Library");
    EXPECT_EQ(cellAt(*grid, 0)->mediaTypeLabel->text(), "JPG");
    EXPECT_EQ(cellAt(*grid, 1)->mediaTypeLabel->text(), "HDR");
    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));

    auto shot = screenshot("library_grid");
    const std::pair<int, librarytest::Colour> expected[] = {{0, {0, 0, 1}}, {1, {0, 1, 0}}, {2, {1, 0, 0}}};
    for (const auto& [item, colour] : expected) {
        auto* cell = cellAt(*grid, item);
        auto p = pixelAt(shot, ui::TouchDriver::centreInWindow(*cell->assetImage));
        EXPECT_NEAR(p.r, colour.r * 255, 40) << item;
        EXPECT_NEAR(p.g, colour.g * 255, 40) << item;
        EXPECT_NEAR(p.b, colour.b * 255, 40) << item;
        // The badge sits on a darkened strip at the cell's bottom left.
        auto badge = pixelAt(shot, ui::TouchDriver::centreInWindow(*cell->mediaTypeLabel) + ui::Point{30, 0});
        EXPECT_LT(int(badge.r) + badge.g + badge.b, 200) << item;
    }
    // Three columns of the grid's width less 5 points.
    EXPECT_NEAR(cellAt(*grid, 0)->frame().width(), grid->galleryList->frame().width() / 3 - 5, 0.01);
    // The bars: the title bar above the grid, the tools below it, black chrome.
    auto top = pixelAt(shot, {ui::TouchDriver::centreInWindow(*grid->mediaLibraryTtitle).x, 20});
    EXPECT_LT(int(top.r) + top.g + top.b, 80);
    EXPECT_GT(grid->bottomMenu->frame().minY(), grid->galleryList->frame().maxY() - 1);
}

// A RAW+JPEG capture, saved as the camera saves it (the JPEG shown, the DNG
// beside it), wears a badge that says it holds the RAW too; a plain JPEG's
// badge does not. One that lands while the grid shows wears it at once, and
// the cells moved along keep theirs.
TEST_F(LibraryScreens, ARawAndJpegItemsBadgeSaysItHoldsTheRawToo) {
    auto jpeg = imageio::encodeImage(*imageio::Image::filled(240, 180, 1, 1, 0), imageio::ImageFormat::jpeg);
    ASSERT_TRUE(jpeg);
    auto saveRawAndJpeg = [&](double date) {
        const auto dng = data.path() / "capture.dng";
        imageio::RawImage mosaic;
        mosaic.width = 64;
        mosaic.height = 48;
        mosaic.whiteLevel = 4095;
        mosaic.samples.assign(std::size_t(64 * 48), 2000);
        auto raw = imageio::encodeDNG(mosaic, {});
        ASSERT_TRUE(raw);
        ASSERT_TRUE(foundation::writeFileAtomically(dng, *raw));
        ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            auto& request = t.creationRequestForAsset();
            request.addResource(photos::ResourceType::photo, *jpeg);
            request.addResource(photos::ResourceType::alternatePhoto, dng);
            request.creationDate = date;
        }));
    };
    saveRawAndJpeg(5000);
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->galleryList->numberOfItemsInSection(0), 4);
    EXPECT_EQ(cellAt(*grid, 0)->mediaTypeLabel->text(), "JPG+RAW");
    EXPECT_EQ(cellAt(*grid, 1)->mediaTypeLabel->text(), "JPG") << "blue holds no RAW";

    saveRawAndJpeg(6000);
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 5; }));
    const char* badges[] = {"JPG+RAW", "JPG+RAW", "JPG"};
    for (int item = 0; item < 3; ++item) {
        auto* cell = cellAt(*grid, item);
        ASSERT_NE(cell, nullptr) << item;
        EXPECT_EQ(cell->mediaTypeLabel->text(), badges[item]) << item;
    }
}

// Four pictures in three columns: the oldest, alone on the second row,
// lies in the first column as in reading order, not in the middle one; so
// does a picture alone in the grid.
TEST_F(LibraryScreens, ALoneLastTileLiesInTheFirstColumn) {
    add({1, 1, 0}, 500);
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->galleryList->numberOfItemsInSection(0), 4);
    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
    const ui::Rect first = cellAt(*grid, 0)->frame(), last = cellAt(*grid, 3)->frame();
    EXPECT_EQ(first.minX(), 2);
    EXPECT_EQ(last.minX(), 2);
    EXPECT_GT(last.minY(), first.maxY());

    auto shot = screenshot("library_grid_lone_last");
    auto* lastCell = cellAt(*grid, 3);
    auto p = pixelAt(shot, ui::TouchDriver::centreInWindow(*lastCell->assetImage));
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 200);
    EXPECT_LT(p.b, 60);
    // The middle of the second row is the grid's black.
    auto middle = pixelAt(shot, ui::TouchDriver::centreInWindow(*lastCell) + ui::Point{first.width() + 4, 0});
    EXPECT_LT(int(middle.r) + middle.g + middle.b, 40);
    // A tap where it is drawn opens it.
    auto* pager = openPager(*grid, 3);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(pager->centredItem());
    EXPECT_EQ(pager->centredItem()->creationDate, std::optional<double>(500));
    pager->dismiss(false);
    clock.advance(1);

    // Alone in the grid.
    ASSERT_FALSE(library->performChangesAndWait(
        [&](photos::ChangeTransaction& t) { t.deleteAssets({red, green, blue}); }));
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 1; }));
    grid->galleryList->layoutIfNeeded();
    EXPECT_EQ(cellAt(*grid, 0)->frame().minX(), 2);
}

TEST_F(LibraryScreens, ColumnsCycleAndEachPressIsSaved) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* columns = grid->bottomMenu->subviews()[2].get();  // select, caption, columns, ...
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 4; ++i) {
        foundation::UserDefaults::standard().removeObject("defaultSettings");
        tap(*columns);
        seen.push_back(S::defaultSettings.thumbDivider);
        EXPECT_TRUE(foundation::UserDefaults::standard().contains("defaultSettings")) << i;
        EXPECT_NEAR(cellAt(*grid, 0)->frame().width(), grid->galleryList->frame().width() / double(seen.back()) - 5, 0.01);
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 5, 4, 3}));

    S::defaultSettings.thumbDivider = 7;
    tap(*columns);
    EXPECT_EQ(S::defaultSettings.thumbDivider, 7);
    EXPECT_NEAR(cellAt(*grid, 0)->frame().width(), grid->galleryList->frame().width() / 7 - 5, 0.01);
    // Never a divisor: three columns drawn, the stored value kept.
    S::defaultSettings.thumbDivider = 0;
    grid->galleryList->reloadData();
    EXPECT_NEAR(cellAt(*grid, 0)->frame().width(), grid->galleryList->frame().width() / 3 - 5, 0.01);
    EXPECT_EQ(S::defaultSettings.thumbDivider, 0);
}

// The captions under the select and columns tools follow the language.
TEST_F(LibraryScreens, TheSelectAndGridCaptionsFollowTheLanguage) {
    struct Case {
        const char* language;
        const char* select;
        const char* columns;
    };
    const Case cases[] = {{"de", "Auswählen", "Raster"}, {"ja", "選択", "グリッド"}, {"en", "Select", "Grid"}};
    for (const auto& c : cases) {
        quorin::LocalizationTool().loadLanguageTable(c.language);
        auto* grid = openLibrary();
        ASSERT_NE(grid, nullptr) << c.language;
        const auto& tools = grid->bottomMenu->subviews();  // each tool's button, then its caption
        ASSERT_GE(tools.size(), 4u);
        auto* select = dynamic_cast<ui::Label*>(tools[1].get());
        auto* columns = dynamic_cast<ui::Label*>(tools[3].get());
        ASSERT_TRUE(select && columns) << c.language;
        EXPECT_EQ(select->text(), c.select) << c.language;
        EXPECT_EQ(columns->text(), c.columns) << c.language;
        nav->popToRootViewController(false);
        clock.advance(1);
    }
}

TEST_F(LibraryScreens, SelectionTicksTheTappedItemsAndShowsTheDeleteBar) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* select = grid->bottomMenu->subviews()[0].get();
    tap(*select);
    EXPECT_TRUE(grid->isSelectionActive);
    tap(*cellAt(*grid, 0));
    tap(*cellAt(*grid, 2));
    tap(*cellAt(*grid, 1));
    tap(*cellAt(*grid, 1));  // twice: unticked again
    EXPECT_EQ(presented(), nullptr);
    ASSERT_EQ(grid->selectedDeleteMediaNew.size(), 2u);
    EXPECT_EQ(grid->selectedDeleteMediaNew[0]->localIdentifier, blue->localIdentifier);
    EXPECT_EQ(S::runTimeValues.librarySelection.get(), (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 0)->selectionImage.get()), "checkBoxIcon");
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 1)->selectionImage.get()), "");
    EXPECT_FALSE(cellAt(*grid, 2)->selectionImage->isHidden());

    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
    auto shot = screenshot("library_selection");
    EXPECT_EQ(grid->deleteView->alpha(), 1);
    // The strip is dark, its delete text red.
    auto bar = pixelAt(shot, {2, grid->deleteView->frame().minY() + 4});
    EXPECT_LT(int(bar.r) + bar.g + bar.b, 80);
    EXPECT_TRUE(drawsRed(shot, *grid->deleteLabel));
    EXPECT_EQ(grid->deleteLabel->text(), "Delete");
    // The white box is drawn over the ticked blue picture, not the green one.
    EXPECT_TRUE(hasWhite(shot, *cellAt(*grid, 0)->selectionImage));
    EXPECT_FALSE(hasWhite(shot, *cellAt(*grid, 1)->selectionImage));

    // Off and on again keeps the ticks; cancel clears them.
    tap(*select);
    EXPECT_TRUE(cellAt(*grid, 0)->selectionImage->isHidden());
    tap(*select);
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 0)->selectionImage.get()), "checkBoxIcon");
    tap(*grid->cancelLabel);
    EXPECT_FALSE(grid->isSelectionActive);
    EXPECT_TRUE(grid->selectedDeleteMediaNew.empty());
    EXPECT_TRUE(S::runTimeValues.librarySelection.get().empty());
    EXPECT_EQ(grid->deleteView->alpha(), 0);
}

// Delete is red and answers only while something is ticked: not on entering
// selection mode, nor once the last tick is taken off again.
TEST_F(LibraryScreens, DeleteIsActiveOnlyWithSomethingTicked) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* select = grid->bottomMenu->subviews()[0].get();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool active;
    };
    const Step steps[] = {
        {"selection mode on, nothing ticked", [&] { tap(*select); }, false},
        {"one item ticked", [&] { tap(*cellAt(*grid, 1)); }, true},
        {"mode off and on again, the tick kept", [&] { tap(*select); tap(*select); }, true},
        {"the tick taken off", [&] { tap(*cellAt(*grid, 1)); }, false},
        {"ticked, then cancelled, then the mode on again",
         [&] {
             tap(*cellAt(*grid, 0));
             tap(*grid->cancelLabel);
             tap(*select);
         },
         false},
    };
    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
    for (const auto& step : steps) {
        step.act();
        ASSERT_TRUE(grid->isSelectionActive) << step.what;
        const std::string name = step.active ? "library_selection_delete_active" : "library_selection_delete_inactive";
        auto shot = screenshot(name);
        EXPECT_EQ(drawsRed(shot, *grid->deleteLabel), step.active) << step.what;
        tap(*grid->deleteLabel);
        EXPECT_EQ(ui::presentedAlert(*window) != nullptr, step.active) << step.what;
        if (auto* alert = ui::presentedAlert(*window)) {
            alert->tapAction("Cancel");
            clock.advance(1);
        }
        EXPECT_EQ(grid->galleryList->numberOfItemsInSection(0), 3) << step.what;
    }
}

// A cancel clears the ticks, and the grid view's selection with them: a swipe
// from a cell before the one ticked and cancelled ticks every cell it crosses.
TEST_F(LibraryScreens, APanAcrossCellsTicksEachCellItCrosses) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* select = grid->bottomMenu->subviews()[0].get();
    tap(*select);
    tap(*cellAt(*grid, 2));
    tap(*grid->cancelLabel);
    ASSERT_TRUE(grid->selectedDeleteMediaNew.empty());
    tap(*select);

    swipeAcrossTheFirstRow(*window, clock, *grid);
    EXPECT_EQ(S::runTimeValues.librarySelection.get(), (std::vector<std::int64_t>{0, 1, 2}));
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(testscreens::imageName(cellAt(*grid, item)->selectionImage.get()), "checkBoxIcon") << item;
    EXPECT_TRUE(grid->galleryList->isScrollEnabled());
    EXPECT_EQ(presented(), nullptr) << "a swipe in selection mode opens nothing";
}

// A swipe that starts on a cell the grid view still held selected from
// before selection mode (the photo viewed in the pager and closed, a tick
// cleared by Cancel, a tick left by a refused delete) ticks that cell and
// every cell it crosses, as a swipe from any unticked cell does.
TEST_F(LibraryScreens, ASwipeFromACellLeftSelectedTicksEveryCellItCrosses) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto* select = grid->bottomMenu->subviews()[0].get();
    struct Way {
        const char* name;
        std::function<void()> leaveTheFirstCellSelected;
    };
    const Way ways[] = {
        {"viewed in the pager",
         [&] {
             auto* pager = openPager(*grid, 0);
             ASSERT_NE(pager, nullptr);
             pager->backButtonAction();
             ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
             clock.advance(1);
             tap(*select);
         }},
        {"ticked, then cancelled",
         [&] {
             tap(*select);
             tap(*cellAt(*grid, 0));
             tap(*grid->cancelLabel);
             tap(*select);
         }},
        {"ticked, then a refused delete",
         [&] {
             library->setDeletionConfirmation(photos::DeletionConfirmation::refuse);
             tap(*select);
             tap(*cellAt(*grid, 0));
             tap(*grid->deleteLabel);
             ASSERT_TRUE(ui::presentedAlert(*window));
             ui::presentedAlert(*window)->tapAction("Delete");
             ASSERT_TRUE(waitFor([&] { return !grid->isSelectionActive; }));
             library->setDeletionConfirmation(photos::DeletionConfirmation::confirm);
             clock.advance(1);
             tap(*select);
         }},
    };
    for (const auto& way : ways) {
        way.leaveTheFirstCellSelected();
        ASSERT_TRUE(grid->isSelectionActive) << way.name;
        ASSERT_TRUE(grid->selectedDeleteMediaNew.empty()) << way.name;
        swipeAcrossTheFirstRow(*window, clock, *grid);
        EXPECT_EQ(S::runTimeValues.librarySelection.get(), (std::vector<std::int64_t>{0, 1, 2})) << way.name;
        EXPECT_EQ(grid->selectedDeleteMediaNew.size(), 3u) << way.name;
        for (int item = 0; item < 3; ++item)
            EXPECT_EQ(testscreens::imageName(cellAt(*grid, item)->selectionImage.get()), "checkBoxIcon")
                << way.name << " " << item;
        if (&way == &ways[0]) {
            ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
            auto shot = screenshot("library_swipe_from_viewed_cell");
            for (int item = 0; item < 3; ++item) EXPECT_TRUE(hasWhite(shot, *cellAt(*grid, item)->selectionImage)) << item;
        }
        EXPECT_EQ(presented(), nullptr) << way.name;
        tap(*grid->cancelLabel);
    }
}

TEST_F(LibraryScreens, DeletingTheTickedItemsAcceptedAndRefused) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto deleteTicked = [&](int item) {
        tap(*grid->bottomMenu->subviews()[0]);
        tap(*cellAt(*grid, item));
        tap(*grid->deleteLabel);
        auto* alert = ui::presentedAlert(*window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), "Attention");
        EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Cancel", "Delete"}));
        alert->tapAction("Delete");
        waitFor([&] { return !grid->isSelectionActive; });
    };
    library->setDeletionConfirmation(photos::DeletionConfirmation::refuse);
    deleteTicked(0);
    EXPECT_FALSE(grid->isSelectionActive);
    EXPECT_TRUE(grid->selectedDeleteMediaNew.empty());
    EXPECT_EQ(grid->galleryList->numberOfItemsInSection(0), 3);

    library->setDeletionConfirmation(photos::DeletionConfirmation::confirm);
    deleteTicked(0);
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 2; }));
    EXPECT_EQ(identifiers(*grid->fetchResult), (std::vector<std::string>{green->localIdentifier, red->localIdentifier}));
    EXPECT_EQ(cellAt(*grid, 0)->mediaTypeLabel->text(), "HDR");
}

// With the application's own prompt installed, as it runs: the grid warns,
// then the library asks about its items in other words; afterwards the grid
// is out of selection mode and its counts line follows the library.
TEST_F(LibraryScreens, GridDeleteAsksTwoDifferentQuestionsThenLeavesSelectionAndRecounts) {
    quorin::installDeletionPrompt();
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    const std::string storage = ", Storage " + S::runTimeValues.diskSpaceText.get();
    EXPECT_EQ(grid->infoLabel->text(), "0 Videos, 3 Photos" + storage);
    tap(*grid->bottomMenu->subviews()[0]);
    tap(*cellAt(*grid, 0));
    tap(*cellAt(*grid, 1));
    tap(*grid->deleteLabel);
    auto* warning = ui::presentedAlert(*window);
    ASSERT_NE(warning, nullptr);
    const auto firstTitle = warning->alertTitle();
    const auto firstMessage = warning->message;
    ASSERT_TRUE(warning->tapAction("Delete"));
    ASSERT_TRUE(waitFor([&] { return ui::presentedAlert(*window) && ui::presentedAlert(*window)->alertTitle() != firstTitle; }));
    auto* prompt = ui::presentedAlert(*window);
    EXPECT_NE(prompt->alertTitle(), firstTitle);
    EXPECT_NE(prompt->message, firstMessage);
    EXPECT_EQ(prompt->message, "Items to delete from this device: 2");
    ASSERT_TRUE(prompt->tapAction("Delete"));
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 1 && !grid->isSelectionActive; }));
    clock.advance(1);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    EXPECT_EQ(grid->deleteView->alpha(), 0);
    EXPECT_TRUE(cellAt(*grid, 0)->selectionImage->isHidden());
    EXPECT_EQ(grid->infoLabel->text(), "0 Videos, 1 Photos" + storage);
    screenshot("library_grid_after_delete");
    // A new item from elsewhere counts at once too.
    ASSERT_TRUE(addMovie(30, 30, "clip.mov"));
    ASSERT_TRUE(waitFor([&] { return grid->infoLabel->text() == "1 Videos, 1 Photos" + storage; }));
    photos::PhotoLibrary::setDeletionConfirmer({});
}

// The Cancel/Delete strip belongs to selection mode: once a delete has ended
// the mode (the tick boxes gone), the next picture of the screen shows the
// grid's black where the strip was, not the strip fading out after it.
TEST_F(LibraryScreens, TheDeleteStripLeavesWithSelectionMode) {
    quorin::installDeletionPrompt();
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    tap(*grid->bottomMenu->subviews()[0]);
    tap(*cellAt(*grid, 0));
    tap(*grid->deleteLabel);
    ASSERT_TRUE(ui::presentedAlert(*window));
    ASSERT_TRUE(ui::presentedAlert(*window)->tapAction("Delete"));
    ASSERT_TRUE(waitFor([&] { return ui::presentedAlert(*window) && ui::presentedAlert(*window)->alertTitle() != "Attention"; }));
    ASSERT_TRUE(ui::presentedAlert(*window)->tapAction("Delete"));
    ASSERT_TRUE(waitFor([&] { return !grid->isSelectionActive; }));
    EXPECT_TRUE(cellAt(*grid, 0)->selectionImage->isHidden());
    auto shot = screenshot("library_grid_delete_strip_gone");
    const ui::Point strip = ui::TouchDriver::centreInWindow(*grid->deleteView);
    const ui::Point text = ui::TouchDriver::centreInWindow(*grid->deleteLabel);
    EXPECT_LT(int(pixelAt(shot, {4, strip.y}).r) + pixelAt(shot, {4, strip.y}).g + pixelAt(shot, {4, strip.y}).b, 10);
    for (double dx = -40; dx < 40; dx += 1) {
        const auto p = pixelAt(shot, text + ui::Point{dx, 0});
        EXPECT_FALSE(p.r > 120 && p.g < 90) << "the red Delete is still drawn at " << dx;
        if (p.r > 120 && p.g < 90) break;
    }
    photos::PhotoLibrary::setDeletionConfirmer({});
}

TEST_F(LibraryScreens, OutsideChangesMatchAFreshFetchAndTicksFollowTheirItems) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    tap(*grid->bottomMenu->subviews()[0]);
    tap(*cellAt(*grid, 1));  // green ticked
    auto fresh = [&] {
        photos::FetchOptions options;
        options.sort = photos::FetchOptions::Sort::creationDateDescending;
        return identifiers(library->fetchAssets(options));
    };
    auto yellow = add({1, 1, 0}, 4000);
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 4; }));
    EXPECT_EQ(identifiers(*grid->fetchResult), fresh());
    // The tick stays with green, now the third item.
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 2)->selectionImage.get()), "checkBoxIcon");
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 1)->selectionImage.get()), "");
    EXPECT_EQ(S::runTimeValues.librarySelection.get(), (std::vector<std::int64_t>{2}));

    tap(*cellAt(*grid, 1));  // blue ticked too, then deleted from outside
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({blue}); }));
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 3; }));
    EXPECT_EQ(identifiers(*grid->fetchResult), fresh());
    EXPECT_EQ(testscreens::imageName(cellAt(*grid, 1)->selectionImage.get()), "checkBoxIcon");
    EXPECT_EQ(cellAt(*grid, 0)->representedAssetIdentifier, yellow->localIdentifier);
    ASSERT_EQ(grid->selectedDeleteMediaNew.size(), 1u);
    EXPECT_EQ(grid->selectedDeleteMediaNew[0]->localIdentifier, green->localIdentifier);
}

// Two outside additions heard before the grid has taken in the first: the
// second's details were worked out against a result the grid has replaced,
// so the grid reloads whole, and shows the library as a fresh fetch does.
TEST_F(LibraryScreens, ChangesAgainstAReplacedResultReloadTheWholeGrid) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto yellow = add({1, 1, 0}, 4000);
    auto cyan = add({0, 1, 1}, 5000);
    photos::detail::callbackQueue().sync([] {});  // both heard, the main queue not yet run
    ASSERT_TRUE(waitFor([&] { return grid->galleryList->numberOfItemsInSection(0) == 5; }));
    clock.advance(1);
    const std::vector<std::string> expected = {cyan->localIdentifier, yellow->localIdentifier, blue->localIdentifier,
                                               green->localIdentifier, red->localIdentifier};
    EXPECT_EQ(identifiers(*grid->fetchResult), expected);
    for (int item = 0; item < 5; ++item) {
        auto* cell = cellAt(*grid, item);
        ASSERT_NE(cell, nullptr) << item;
        EXPECT_EQ(cell->representedAssetIdentifier, expected[std::size_t(item)]) << item;
    }
    EXPECT_EQ(grid->infoLabel->text(), "0 Videos, 5 Photos, Storage " + S::runTimeValues.diskSpaceText.get());
}

// The library keeps its observers while it walks them: a change can still be
// on its way to the grid when the user leaves it. Gone by the time the change
// arrives, the grid hears nothing of it (its counts line, kept here, shows
// what it showed).
TEST_F(LibraryScreens, AChangeInFlightReachesNoGridThatIsGone) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    // Heard after the grid, it holds the library's walk until told.
    class Gate : public photos::ChangeObserver {
    public:
        void photoLibraryDidChange(const photos::Change&) override {
            if (heard.exchange(true)) return;
            entered.set_value();
            release.wait();
        }
        std::atomic<bool> heard{false};
        std::promise<void> entered, released;
        std::shared_future<void> release = released.get_future().share();
    };
    auto gate = std::make_shared<Gate>();
    library->registerChangeObserver(gate);
    // Whatever happens below, the library's walk goes on at the end.
    struct Release {
        Gate& gate;
        ~Release() {
            if (gate.release.wait_for(std::chrono::seconds(0)) != std::future_status::ready) gate.released.set_value();
        }
    } releaseAtEnd{*gate};
    auto counts = std::static_pointer_cast<ui::Label>(grid->infoLabel->shared());
    const auto countsBefore = counts->text();
    ui::Weak<quorin::VelmoraLite> gridAlive(grid);

    add({1, 1, 0}, 4000);
    gate->entered.get_future().wait();  // the grid's watch has posted what it heard
    // The whole library let go at once (as the window's screens are when the
    // application closes them), before what the watch posted has run.
    window->setRootViewController(nullptr);
    nav.reset();
    ASSERT_FALSE(gridAlive.get());
    clock.drain();  // what the watch posted arrives
    EXPECT_EQ(counts->text(), countsBefore);
    gate->released.set_value();
    photos::detail::callbackQueue().sync([] {});
    clock.advance(1);
    EXPECT_EQ(counts->text(), countsBefore);
    library->unregisterChangeObserver(gate.get());
}

TEST_F(LibraryFromCamera, BackReturnsToTheCameraScreen) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    grid->backButtonAction();
    clock.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController()->className(), "MainView");
}

}  // namespace

namespace {

// The caching window: half a screen above and below what shows, moved only
// past a third of the view's height, preparing exactly the items inside.
TEST_F(LibraryScreens, TheCachingWindowFollowsScrolls) {
    for (int i = 0; i < 57; ++i) add({0.2, 0.2, 0.2}, 100 + i);
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto& list = *grid->galleryList;
    auto itemsIn = [&](const ui::Rect& rect) {
        std::set<int> items;
        for (const auto& a : list.collectionViewLayout().layoutAttributesForElements(rect).value_or(std::vector<ui::LayoutAttributes>{}))
            if (a.category == ui::ElementCategory::cell) items.insert(a.indexPath.item);
        return items;
    };
    auto window = [&] {
        ui::Rect visible{list.contentOffset(), list.bounds().size};
        return visible.insetBy(0, -0.5 * visible.height());
    };
    grid->imageManager->waitForCaching();
    EXPECT_EQ(grid->previousPreheatRect, window());
    auto prepared = itemsIn(window());
    EXPECT_EQ(grid->imageManager->cachedImageCount(), prepared.size());
    EXPECT_LT(prepared.size(), 60u);

    // A small scroll leaves the window where it was.
    ui::Rect before = grid->previousPreheatRect;
    list.setContentOffset({0, 100});
    EXPECT_EQ(grid->previousPreheatRect, before);
    // A long one moves it: the items of the strip that came are prepared,
    // then those of the strip that left are forgotten (a row across both
    // edges goes too).
    list.setContentOffset({0, 1400});
    grid->imageManager->waitForCaching();
    ui::Rect now = window();
    EXPECT_EQ(grid->previousPreheatRect, now);
    for (int item : itemsIn({now.minX(), before.maxY(), now.width(), now.maxY() - before.maxY()})) prepared.insert(item);
    for (int item : itemsIn({now.minX(), before.minY(), now.width(), now.minY() - before.minY()})) prepared.erase(item);
    EXPECT_EQ(grid->imageManager->cachedImageCount(), prepared.size());
    EXPECT_GT(prepared.size(), 10u);
    EXPECT_FALSE(prepared.count(0));
}

// A cell reused for another item cancels its earlier picture: items a
// fling passes before their pictures are decoded are never decoded.
TEST_F(LibraryScreens, CellsReusedBeforeTheirPictureArrivesCancelIt) {
    const auto grey = *imageio::encodeImage(*imageio::Image::filled(240, 180, 0.3, 0.3, 0.3), imageio::ImageFormat::jpeg);
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        for (int i = 0; i < 117; ++i) {
            auto& creation = t.creationRequestForAsset();
            creation.addResource(photos::ResourceType::photo, grey);
            creation.creationDate = 100 + i;
        }
    }));
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    auto& list = *grid->galleryList;
    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
    grid->imageManager->waitForCaching();

    std::mutex mutex;
    std::set<std::string> decoded;
    photos::ImageManager::setDecodeHookForTesting([&](const std::string& id) {
        std::lock_guard lock(mutex);
        decoded.insert(id);
    });
    std::map<AssetCell*, std::string> passed;
    {
        // Every decoding thread held: the pictures asked for wait.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        for (unsigned k = 0; k < photos::detail::photoWorkThreads(); ++k)
            photos::detail::submitPhotoWork(photos::detail::WorkPriority::request, [released] { released.wait(); });
        list.setContentOffset({0, 1600});
        for (const auto& c : list.visibleCells())
            if (auto* cell = dynamic_cast<AssetCell*>(c.get()); cell && cell->representedAssetIdentifier)
                passed[cell] = *cell->representedAssetIdentifier;
        list.setContentOffset({0, list.contentSize().height - list.bounds().height()});
        release.set_value();
    }
    std::erase_if(passed, [](const auto& entry) { return entry.first->representedAssetIdentifier == entry.second; });
    EXPECT_GT(passed.size(), 6u);
    ASSERT_TRUE(waitFor([&] { return thumbnailsShown(*grid); }));
    grid->imageManager->waitForCaching();
    photos::ImageManager::setDecodeHookForTesting({});
    EXPECT_FALSE(decoded.empty());  // the cells now shown
    for (const auto& [cell, id] : passed) EXPECT_FALSE(decoded.count(id)) << id;
}

}  // namespace
