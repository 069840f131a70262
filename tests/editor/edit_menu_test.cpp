#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/core/localization_tool.h"
#include "editor/edit_bottom_menu_cells.h"
#include "pickers/ruler_values.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/gpu/trace.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "tests/editor/edit_screen_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using editortest::EditScreenTest;
using editortest::Rgba;
using quorin::EditViewBottomMenuCell;

using editortest::text;

Rgba shotPixel(const imageio::Image& shot, double x, double y) {
    auto c = shot.pixel(static_cast<int>(x), static_cast<int>(y));
    return {c.r, c.g, c.b, c.a};
}
int brightness(Rgba c) { return c.r + c.g + c.b; }
// Red pixels of a ruler's label row around its centre: the chosen value.
int redNearCentre(const imageio::Image& shot, const ui::Rect& box) {
    int red = 0;
    for (double y = box.y(); y < box.y() + 20; ++y)
        for (double x = box.midX() - 20; x < box.midX() + 20; ++x) {
            Rgba c = shotPixel(shot, x, y);
            red += c.r > 180 && c.g < 80 && c.b < 80;
        }
    return red;
}

class EditMenu : public EditScreenTest {
protected:
    void openPhoto() {
        open(addPhoto(editortest::redBlueJPEG(200, 100)));
        settle(3);  // past the rulers' start-up guard
    }
    EditViewBottomMenuCell* menuCell(int item) { return dynamic_cast<EditViewBottomMenuCell*>(menuItemCell(item)); }
    void tapMenu(int item) {
        tapMenuItem(item);
        settle();
    }
    void tapTile(quorin::TileList& list, int row) {
        auto* cell = tileCell(list, row);
        ASSERT_TRUE(cell) << row;
        tap(*cell);
        settle();
    }
    ui::Rect onScreen(const ui::View& v) { return v.convertRect(v.bounds(), nullptr); }
    // A small movie of plain frames, opened in the editor as its video.
    void openMovie() {
        mediatest::MovieRecipe recipe;
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 36);
        recipe.frames = 20;
        const auto movie = folder.path() / "clip.mov";
        ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
        open(addVideo(movie));
        ASSERT_TRUE(edit->isVideoEdit);
        settle(3);  // past the rulers' start-up guard
    }
    // A depth photo: red left, blue right, nearer towards the right.
    void openDepthPhoto() {
        auto map = pix::PixelBuffer::create(60, 40, pix::PixelFormat::disparityFloat32);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const float v = 0.2f + static_cast<float>(x) / 60;
                std::memcpy(map->row(y) + x * 4, &v, 4);
            }
        auto picture = imageio::decodeImage(editortest::redBlueJPEG(120, 80));
        ASSERT_TRUE(picture);
        auto heif = imageio::encodeImage(*picture, imageio::ImageFormat::heif, {},
                                         {{imageio::AuxiliaryType::disparity, map}});
        ASSERT_TRUE(heif);
        open(addPhoto(*heif, "IMG_0003.HEIC"));
        ASSERT_TRUE(edit->isAssetDepth);
        settle(3);
        edit->bottomMenu->reloadData();
    }
    // The textured depth photo, opened with its depth panel showing.
    void openTexturedDepthPhoto() {
        depthAsset = addPhoto(editortest::texturedDepthHEIF(160, 120), "IMG_0004.HEIC");
        open(depthAsset);
        ASSERT_TRUE(edit->isAssetDepth);
        ASSERT_TRUE(edit->depthMap);
        settle(3);  // past the rulers' start-up guard
        edit->bottomMenu->reloadData();
        tapMenu(4);
    }
    // How far the shown picture lies from the photo as loaded.
    double fromLoaded() {
        if (!edited() || !edit->editMetalTexture) return 255;
        return editortest::meanDifference(*edited(), *edit->editMetalTexture);
    }
    // The depth strip's chosen row and the row whose icon is the chosen one.
    std::pair<int, int> stripMarks() {
        auto& strip = *edit->adjustDepthFilters->depthFilterTypeList;
        int shown = -1;
        for (int row = 0; row < quorin::DepthFilterList::rowCount; ++row) {
            auto cell = strip.cellForItemAt(strip, {0, row});
            auto* depthCell = dynamic_cast<quorin::DepthFilterCell*>(cell.get());
            if (depthCell && testscreens::imageName(depthCell->cellImage.get()) == "depthCellIconSelected") shown = row;
        }
        return {strip.filterListSelected, shown};
    }
    // Drags a ruler by `ticks` of its 45-point ticks, as a finger does.
    void dragRuler(ui::CollectionView& ruler, int ticks) {
        ruler.beginDragging();
        ruler.dragBy({ticks * 45.0, 0});
        ruler.endDragging({0, 0});
        settle(3);
    }
    photos::AssetRef depthAsset;
    // Taps effect `item` of the depth panel's strip.
    void tapDepthEffect(int item) {
        auto& strip = *edit->adjustDepthFilters->depthFilterTypeList;
        strip.scrollToItem({0, item}, ui::ScrollPosition::centeredHorizontally, false);
        strip.layoutIfNeeded();
        ASSERT_TRUE(strip.cellForItem({0, item}));
        tap(*strip.cellForItem({0, item}));
        settle();
    }
    testsupport::TempFolder folder;
};

// The texels of a texture, row after row.
std::vector<std::uint8_t> texels(const gpu::Texture& t) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < t.height(); ++y) {
        const std::uint8_t* row = t.contents() + static_cast<std::size_t>(y) * t.bytesPerRow();
        bytes.insert(bytes.end(), row, row + static_cast<std::size_t>(t.width()) * 4);
    }
    return bytes;
}

TEST_F(EditMenu, ItemsFollowTheMediaKind) {
    openPhoto();
    ASSERT_EQ(text("saveButton"), "Save");
    struct Item {
        std::string label;
        const char* image;
    };
    const std::vector<Item> photo{{text("saveButton"), "saveAssetIcon"}, {text("saveNewButton"), "saveNewIcon"},
                                  {text("revertButton"), "resetIcon2"},  {"Crop", "cropIcon"},
                                  {"", ""},                              {"RAW", "rawIcon2"},
                                  {"Films", "filmsIcon"},                {"Filters", "filtersIcon"},
                                  {"Dovizazas", "dovizazasIcon"},        {"Effects", "effectsIcon"}};
    enum Kind { photoKind, depthKind, videoKind };
    for (Kind kind : {photoKind, depthKind, videoKind}) {
        edit->isAssetDepth = kind == depthKind;
        edit->isVideoEdit = kind == videoKind;
        edit->bottomMenu->reloadData();
        ASSERT_EQ(edit->bottomMenu->numberOfItemsInSection(0), 10);
        const int spacer = kind == depthKind ? 3 : 4;
        for (int i = 0; i < 10; ++i) {
            auto size = edit->sizeForItemAt(*edit->bottomMenu, edit->bottomMenu->collectionViewLayout(), {0, i});
            if (i == spacer) {
                EXPECT_EQ(size, (ui::Size{10, 55}));
                menuCell(i);
                EXPECT_TRUE(dynamic_cast<quorin::BlockCell*>(edit->bottomMenu->cellForItem({0, i}))) << kind;
                continue;
            }
            EXPECT_EQ(size, (ui::Size{60, 55}));
            auto* cell = menuCell(i);
            ASSERT_TRUE(cell) << kind << " " << i;
            Item want = photo[static_cast<std::size_t>(i)];
            if (kind == depthKind && i == 4) want = {"DEPTH", "depthAdjustIcon"};
            EXPECT_EQ(cell->cellLabel->text().value_or(""), want.label) << kind << " " << i;
            EXPECT_EQ(testscreens::imageName(cell->cellImage.get()), want.image) << kind << " " << i;
            const double alpha = kind == videoKind && i >= 1 && i <= 3 ? 0.5 : 1;
            EXPECT_EQ(cell->cellLabel->alpha(), alpha) << kind << " " << i;
            EXPECT_EQ(cell->cellImage->alpha(), alpha) << kind << " " << i;
        }
    }
}

TEST_F(EditMenu, PlatesMarkUnsavedAndAdjustedEdits) {
    openPhoto();
    for (bool unsaved : {false, true})
        for (bool adjusted : {false, true}) {
            edit->isUnsaved = unsaved;
            edit->isAdjusted = adjusted;
            edit->bottomMenu->reloadData();
            for (int i : {0, 1, 2, 5}) {
                ui::Color want = ui::Color::clear();
                if (i <= 1 && unsaved) want = ui::Color::redColor();
                if (i == 2 && adjusted) want = ui::Color::orangeColor();
                EXPECT_EQ(menuCell(i)->cellImage->backgroundColor(), want) << unsaved << adjusted << i;
            }
        }
}

TEST_F(EditMenu, TapsSwitchPanelsAndTheSpacerLeavesTheCrop) {
    openPhoto();
    tapMenu(5);
    tapMenu(5);  // twice: the tools still shown, none chosen
    auto& raw = *edit->rawFilterList;
    EXPECT_EQ(raw.alpha(), 1);
    EXPECT_EQ(raw.filterList->alpha(), 1);
    EXPECT_EQ(raw.filmsList->alpha(), 0);
    EXPECT_EQ(raw.filterList->selectedIndex, -1);

    struct Case {
        int item;
        quorin::FilterType kind;
        int tiles;
    };
    for (const Case& c : {Case{6, quorin::FilterType::analog, 17}, Case{7, quorin::FilterType::filters, 40},
                          Case{8, quorin::FilterType::dovizaza, 36}, Case{9, quorin::FilterType::fxfilter, 17}}) {
        tapMenu(c.item);
        EXPECT_EQ(raw.filmsList->alpha(), 1);
        EXPECT_EQ(raw.filterList->alpha(), 0);
        EXPECT_EQ(raw.filmsList->filterTypes, c.kind);
        EXPECT_EQ(raw.filmsList->numberOfItemsIn(*raw.filmsList, 0), c.tiles);
    }

    edit->cropContainer->setAlpha(1);  // as the crop item leaves it
    tapMenu(4);
    EXPECT_EQ(raw.alpha(), 0);
    EXPECT_EQ(edit->adjustDepthFilters->alpha(), 0);
    EXPECT_EQ(edit->cropContainer->alpha(), 1);
    tapMenu(3);
    EXPECT_EQ(edit->cropContainer->alpha(), 1);
    tapMenu(6);
    EXPECT_EQ(edit->cropContainer->alpha(), 0);
    EXPECT_EQ(raw.alpha(), 1);
    // A video's crop item only hides the open panel.
    edit->isVideoEdit = true;
    tapMenu(3);
    EXPECT_EQ(raw.alpha(), 0);
    EXPECT_EQ(edit->cropContainer->alpha(), 0);
}

TEST_F(EditMenu, TheRawToolsShowIconsAndNeutralValuesWhereTheLayoutPutsThem) {
    openPhoto();
    tapMenu(5);
    auto& tools = *edit->rawFilterList->filterList;
    tools.scrollToItem({0, 3}, ui::ScrollPosition::centeredHorizontally, false);
    tools.layoutIfNeeded();
    auto shot = screenshot("edit_menu_raw_tools");
    auto* contrast = dynamic_cast<quorin::FilterCell*>(tools.cellForItem({0, 3}));
    auto* fade = dynamic_cast<quorin::FilterCell*>(tools.cellForItem({0, 5}));
    ASSERT_TRUE(contrast && fade);
    EXPECT_EQ(contrast->selectedValue->text().value_or(""), "1.0");
    // White strokes inside the value label of Contrast and the icon of Fade, on black plates.
    for (const ui::View* view : {static_cast<const ui::View*>(contrast->selectedValue.get()),
                                 static_cast<const ui::View*>(fade->filterImage.get())}) {
        const ui::Rect box = onScreen(*view);
        int light = 0;
        for (double y = box.y(); y < box.maxY(); ++y)
            for (double x = box.x(); x < box.maxX(); ++x) light += brightness(shotPixel(shot, x, y)) > 500;
        EXPECT_GT(light, 15);
        EXPECT_LT(box.maxY(), onScreen(*edit->bottomMenu).y());
    }
    const ui::Rect plate = onScreen(*fade->selectedView);
    EXPECT_LT(brightness(shotPixel(shot, plate.x() + 4, plate.maxY() - 4)), 40);
    // The menu's icons are drawn in its strip.
    const ui::Rect rawIcon = onScreen(*menuCell(5)->cellImage);
    int light = 0;
    shot = screenshot("edit_menu_raw_tools");
    for (double y = rawIcon.y(); y < rawIcon.maxY(); ++y)
        for (double x = rawIcon.x(); x < rawIcon.maxX(); ++x) light += brightness(shotPixel(shot, x, y)) > 500;
    EXPECT_GT(light, 15);
}

TEST_F(EditMenu, WhiteBalanceShowsBothRulersWithRedCentres) {
    openPhoto();
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filterList, 12);
    EXPECT_EQ(raw.selectedRawName, "White Balance");
    window->layoutIfNeeded();
    auto shot = screenshot("edit_menu_white_balance");
    // Green plate under the chosen tile.
    auto* chosen = dynamic_cast<quorin::FilterCell*>(raw.filterList->cellForItem({0, 12}));
    ASSERT_TRUE(chosen);
    const ui::Rect plate = onScreen(*chosen->selectedView);
    const Rgba green = shotPixel(shot, plate.x() + 4, plate.maxY() - 4);
    EXPECT_TRUE(green.g > 140 && green.r < 60) << int(green.r) << " " << int(green.g);
    // Each ruler's red value sits at its centre, the first on the trailing half.
    for (quorin::RulerList* ruler : {static_cast<quorin::RulerList*>(raw.primaryRulerList.get()),
                                     static_cast<quorin::RulerList*>(raw.seconderyRulerList.get())}) {
        const ui::Rect box = onScreen(*ruler);
        EXPECT_GT(redNearCentre(shot, box), 5);
    }
    EXPECT_GT(onScreen(*raw.primaryRulerList).x(), 200);
    EXPECT_LT(onScreen(*raw.seconderyRulerList).maxX(), 230);
    EXPECT_EQ(raw.primaryRulerList->valuesArray.at(static_cast<std::size_t>(raw.primaryRulerList->filterListSelected)),
              1000);
}

TEST_F(EditMenu, DraggingBrightnessBrightensThePictureAndARenderReddensSave) {
    openPhoto();
    edit->isUnsaved = false;
    edit->bottomMenu->reloadData();
    const ui::Rect area = edit->scrollView->frame();
    const double middle = area.y() + area.height() / 2;
    const Rgba before = shotPixel(screenshot("edit_menu_before"), area.width() * 0.25, middle);
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filterList, 0);
    auto& ruler = *raw.primaryRulerList;
    ruler.beginDragging();
    ruler.dragBy({20 * 35, 0});  // twenty ticks towards the bright end
    ruler.endDragging({0, 0});
    settle(5);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_GT(edit->adjustmentModel->brightness, 0.1f);
    EXPECT_EQ(raw.brightness, edit->adjustmentModel->brightness);
    auto* tileCell = dynamic_cast<quorin::FilterCell*>(raw.filterList->cellForItem({0, 0}));
    ASSERT_TRUE(tileCell);
    EXPECT_EQ(tileCell->selectedValue->text().value_or(""), quorin::shortestText(raw.brightness));
    auto shot = screenshot("edit_menu_brightness");
    const Rgba after = shotPixel(shot, area.width() * 0.25, middle);
    EXPECT_GT(brightness(after), brightness(before) + 60);
    // The render marked the edit unsaved: red behind the save item.
    ASSERT_TRUE(edit->isUnsaved);
    const ui::Rect save = onScreen(*menuCell(0)->cellImage);
    shot = screenshot("edit_menu_unsaved");
    const Rgba corner = shotPixel(shot, save.x() + 2, save.y() + 2);
    EXPECT_TRUE(corner.r > 200 && corner.g < 60) << int(corner.r) << " " << int(corner.g);
}

TEST_F(EditMenu, TheDepthPanelOfADepthPhotoShowsMotionBlursTwoRulersAndTheDivider) {
    openPhoto();
    edit->isAssetDepth = true;  // as a loaded disparity map sets it
    edit->bottomMenu->reloadData();
    EXPECT_EQ(menuCell(4)->cellLabel->text().value_or(""), "DEPTH");
    tapMenu(4);
    auto& depth = *edit->adjustDepthFilters;
    EXPECT_EQ(depth.alpha(), 1);
    EXPECT_EQ(edit->rawFilterList->alpha(), 0);
    auto& strip = *depth.depthFilterTypeList;
    strip.scrollToItem({0, 7}, ui::ScrollPosition::centeredHorizontally, false);
    strip.layoutIfNeeded();
    ASSERT_TRUE(strip.cellForItem({0, 7}));
    tap(*strip.cellForItem({0, 7}));
    settle();
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, 7);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterVal1, 10);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterVal2, 90);
    window->layoutIfNeeded();
    auto shot = screenshot("edit_menu_depth_motion_blur");
    // The divider's grey between the two parameter rulers, the rulers' red
    // centres on either side of it.
    const ui::Rect divider = onScreen(*depth.centerView);
    const Rgba grey = shotPixel(shot, divider.midX(), divider.midY());
    EXPECT_TRUE(grey.r > 90 && grey.r < 150 && grey.r == grey.g) << int(grey.r);
    const ui::Rect first = onScreen(*depth.depthFilterList1);
    const ui::Rect second = onScreen(*depth.depthFilterList2);
    EXPECT_NEAR(first.x(), divider.midX(), 2);
    EXPECT_NEAR(second.maxX(), divider.midX(), 2);
    for (const ui::Rect& box : {first, second}) {
        EXPECT_GT(redNearCentre(shot, box), 5);
    }
    // The selected icon in the strip.
    auto* cell = dynamic_cast<quorin::DepthFilterCell*>(strip.cellForItem({0, 7}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(testscreens::imageName(cell->cellImage.get()), "depthCellIconSelected");
}

TEST_F(EditMenu, AVideosRulersTakeTheFingerAndTheTimelineStaysClearOfThePanels) {
    openMovie();
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filterList, 0);  // Brightness
    auto& ruler = *raw.primaryRulerList;
    ASSERT_FALSE(ruler.isHidden());
    const ui::Rect band = onScreen(ruler);
    const ui::Rect timeline = onScreen(*edit->timeLineContainer);
    EXPECT_FALSE(timeline.intersects(onScreen(raw)));
    EXPECT_FALSE(timeline.intersects(onScreen(*edit->bottomMenu)));
    // The picture ends where the timeline begins.
    EXPECT_LE(onScreen(*edit->scrollView).maxY(), timeline.minY() + 1e-9);
    // A finger on the ruler reaches the ruler.
    ui::View* hit = window->hitTest({band.midX(), band.midY()}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isDescendantOf(&ruler)) << typeid(*hit).name();
    ui::TouchDriver(*window).drag({band.midX() + 120, band.midY()}, {band.midX() - 120, band.midY()});
    settle(5);
    ASSERT_TRUE(edit->adjustmentModel);
    // Some six ticks of 0.01 away from 0, whichever way the strip runs.
    EXPECT_GT(std::abs(edit->adjustmentModel->brightness), 0.03f);
    EXPECT_EQ(raw.brightness, edit->adjustmentModel->brightness);
    screenshot("edit_video_brightness_ruler");
}

// From the moment the editor opens on a video (its download under way, the
// loading alert put away) to after it has loaded, Save as new, Revert and
// Crop are dimmed and a tap on each does nothing: no photo save or revert
// is asked of the library, nothing is told, no crop screen is made.
TEST_F(EditMenu, AVideoDimsSaveAsNewRevertAndCropFromTheStartAndTheyDoNothing) {
    foundation::ConsoleCapture console;
    mediatest::MovieRecipe recipe;
    recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 36);
    recipe.frames = 20;
    const auto movie = folder.path() / "clip.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
    auto video = addVideo(movie);
    // Not on the device: the video comes a chunk at a time over the clock.
    library->setCloudOnlyForTesting(video, true);
    edit = std::dynamic_pointer_cast<quorin::EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
    ASSERT_TRUE(edit);
    edit->assetObject = video;
    nav->present(edit, false);
    auto loading = edit->loadingAlert.lock();
    ASSERT_TRUE(loading);
    // Put away: the download goes on, at least four chunks of the clock long.
    ASSERT_TRUE(loading->tapAction(text("cancelButton")));
    for (int i = 0; i < 16 && alert(); ++i) clock.advance(0.05);
    ASSERT_FALSE(alert());

    const auto expectDimmed = [&] {
        for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9}) {
            auto* cell = menuCell(i);
            ASSERT_TRUE(cell) << i;
            const double alpha = i >= 1 && i <= 3 ? 0.5 : 1;
            EXPECT_EQ(cell->cellLabel->alpha(), alpha) << i;
            EXPECT_EQ(cell->cellImage->alpha(), alpha) << i;
        }
    };
    const auto version = refreshed(video)->version;
    const auto tapEach = [&](double seconds) {
        for (int item : {1, 2, 3}) {
            auto* cell = menuItemCell(item);
            ASSERT_TRUE(cell) << item;
            tap(*cell, seconds);
        }
    };
    {
        SCOPED_TRACE("before the video has come");
        ASSERT_NO_FATAL_FAILURE(expectDimmed());
        ASSERT_NO_FATAL_FAILURE(tapEach(0.01));
        ASSERT_FALSE(edit->isVideoEdit) << "the video came before the taps";
    }
    for (int i = 0; i < 40 && !edit->isVideoEdit; ++i) settle(0.25);
    ASSERT_TRUE(edit->isVideoEdit);
    settle(3);  // past the rulers' start-up guard
    // The picture came up without a draw before its texture.
    EXPECT_EQ(console.count("Failed to create preview texture"), 0u);
    {
        SCOPED_TRACE("once the video is in");
        ASSERT_NO_FATAL_FAILURE(expectDimmed());
        screenshot("edit_video_menu");
        tapMenu(6);  // a films list open, as after choosing a film
        ASSERT_NO_FATAL_FAILURE(tapEach(1));
        settle();
        EXPECT_EQ(edit->rawFilterList->alpha(), 0);  // only the open panel hides
    }
    EXPECT_FALSE(alert()) << "nothing to tell";
    EXPECT_EQ(refreshed(video)->version, version);
    EXPECT_EQ(library->fetchAssets().count(), 1u);
    EXPECT_FALSE(edit->isCropViewPrepared);
    EXPECT_EQ(edit->cropContainer->alpha(), 0);
    EXPECT_FALSE(edit->isUnsaved);
}

TEST_F(EditMenu, AFilmChosenOnAMovieComesOffWithASecondTap) {
    openMovie();
    ASSERT_TRUE(edited());
    const auto plain = texels(*edited());
    tapMenu(6);
    auto& films = *edit->rawFilterList->filmsList;
    tapTile(films, 0);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, 0);
    ASSERT_TRUE(edited());
    EXPECT_TRUE(texels(*edited()) != plain);
    screenshot("edit_video_film_chosen");

    // Back to the list after a look at the tools: the film in use is marked,
    // and a tap on it takes the film off the frame (a movie has no Revert).
    tapMenu(5);
    tapMenu(6);
    EXPECT_EQ(films.selectedIndex, 0);
    auto* marked = dynamic_cast<quorin::FilterCell*>(films.cellForItem({0, 0}));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->selectedView->backgroundColor(), quorin::FilterCell::selectionColor());
    tapTile(films, 0);
    EXPECT_EQ(films.selectedIndex, -1);
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    ASSERT_TRUE(edited());
    EXPECT_TRUE(texels(*edited()) == plain);
    // And it stays off as the timeline moves on.
    edit->videoTimelineView->seekToTime(0.3, false);
    settle();
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    screenshot("edit_video_film_removed");
}

TEST_F(EditMenu, APhotoOpensWithoutADrawBeforeItsPicture) {
    foundation::ConsoleCapture console;
    openPhoto();
    EXPECT_EQ(console.count("Failed to create preview texture"), 0u);
    ASSERT_TRUE(edited());
    EXPECT_EQ(edit->metalView->metalTexture(), edited());
    EXPECT_TRUE(edit->metalView->isDrawing());
}

TEST_F(EditMenu, TheFlipPressedIsDrawnAtOnceAndMatchesAFreshRender) {
    openDepthPhoto();
    tapMenu(4);
    tapDepthEffect(8);  // colour inversion: one zone of the picture inverted
    ASSERT_EQ(edit->adjustmentModel->selectedDepthFilterId, 8);
    std::vector<std::uint8_t> shownWith[2];
    for (float flip : {1.0f, 0.0f, 1.0f}) {
        gpu::TraceRecorder trace;
        tap(*edit->adjustDepthFilters->flipButton);
        settle();
        ASSERT_EQ(edit->adjustmentModel->flipValue, flip);
        // One picture per press, with the new flip and the strength it restarts at:
        // no picture of the new flip at the old strength comes first.
        std::vector<std::pair<float, float>> mixes;  // (strength, flip)
        for (const auto& pass : trace.passes())
            if (pass.kernel == "depthMixKernel")
                mixes.emplace_back(pass.buffer(1)->as<float>().value_or(-1), pass.buffer(2)->as<float>().value_or(-1));
        const float strength = flip == 1 ? 0.1f : 0.5f;
        EXPECT_EQ(mixes, (std::vector<std::pair<float, float>>{{strength, flip}})) << flip;
        ASSERT_TRUE(edited());
        ASSERT_EQ(edit->metalView->metalTexture(), edited());
        const auto shown = texels(*edited());
        // What the screen shows is what the model renders (and a save writes).
        edit->renderEditedTexture();
        settle();
        ASSERT_TRUE(edited());
        EXPECT_TRUE(texels(*edited()) == shown) << flip;
        shownWith[static_cast<int>(flip)] = shown;
    }
    // The flip reaches the mix: the other zone takes the effect.
    EXPECT_FALSE(shownWith[0] == shownWith[1]);
}

TEST_F(EditMenu, ClearingTheDepthEffectTakesItOffThePicture) {
    openDepthPhoto();
    tapMenu(4);
    tapDepthEffect(8);
    ASSERT_TRUE(edited());
    const int w = edited()->width(), h = edited()->height();
    const editortest::Rgba inverted[2] = {editortest::texel(*edited(), w / 8, h / 2),
                                         editortest::texel(*edited(), w - w / 8, h / 2)};
    tapDepthEffect(8);  // the chosen effect again: the strip is cleared
    ASSERT_TRUE(edited());
    const editortest::Rgba left = editortest::texel(*edited(), w / 8, h / 2);
    const editortest::Rgba right = editortest::texel(*edited(), w - w / 8, h / 2);
    EXPECT_TRUE(left.r > 180 && left.g < 70 && left.b < 70) << left.r << " " << left.g << " " << left.b;
    EXPECT_TRUE(right.b > 180 && right.r < 70 && right.g < 70) << right.r << " " << right.g << " " << right.b;
    // The effect had changed one of the two sides.
    EXPECT_TRUE(!(inverted[0] == left) || !(inverted[1] == right));
}

TEST_F(EditMenu, RevertPutsTheToolTilesBackToTheFreshValues) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    auto model = quorin::freshAdjustmentModel();
    model.brightness = 0.3f;
    giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
             {foundation::Bundle::main().bundleIdentifier(), "1.0", editortest::modelData(model)});
    open(refreshed(asset));
    settle(3);
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    auto tileText = [&] {
        raw.filterList->reloadData();
        raw.filterList->layoutIfNeeded();
        auto* tile = dynamic_cast<quorin::FilterCell*>(raw.filterList->cellForItem({0, 0}));
        if (!tile) return std::string("no tile");
        // A tile at 0 shows its icon instead of a value.
        return tile->selectedValue->isHidden() ? std::string() : tile->selectedValue->text().value_or("");
    };
    EXPECT_EQ(tileText(), quorin::shortestText(0.3f));
    tapMenu(2);
    settle();
    EXPECT_FALSE(edit->isAdjusted);
    EXPECT_EQ(raw.brightness, 0);
    EXPECT_EQ(tileText(), "");
    EXPECT_EQ(raw.filterList->brightness, 0);
}

// What a blur looks like on this picture: far from the photo as loaded.
constexpr double blurred = 12;
// A picture shown as loaded, through the neutral adjustments.
constexpr double asLoaded = 3;

TEST_F(EditMenu, ADepthPhotoOpensWithNoDepthEffectAndItsStripAndRulerAgree) {
    openTexturedDepthPhoto();
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, quorin::noDepthEffect);
    EXPECT_LT(fromLoaded(), asLoaded);
    EXPECT_EQ(stripMarks(), std::make_pair(-1, -1));
    EXPECT_FALSE(edit->isUnsaved);
    auto& depth = *edit->adjustDepthFilters;
    EXPECT_TRUE(depth.depthFilterList1->isHidden());  // no effect, no parameter
    EXPECT_EQ(depth.depthRulerList->valuesArray.at(static_cast<std::size_t>(depth.depthRulerList->filterListSelected)), 0);

    // On the screen: the squares keep their edges, so pure red, white and blue show.
    auto shot = screenshot("edit_depth_photo_opened");
    const ui::Rect picture = onScreen(*edit->metalView);
    int red = 0, white = 0, blue = 0, samples = 0;
    for (double y = picture.y() + 4; y < picture.maxY() - 4; y += 3)
        for (double x = picture.x() + 4; x < picture.maxX() - 4; x += 3) {
            const Rgba c = shotPixel(shot, x, y);
            if (c.r + c.g + c.b < 60) continue;  // outside the picture
            ++samples;
            red += c.r > 190 && c.g < 60 && c.b < 60;
            white += c.r > 200 && c.g > 200 && c.b > 200;
            blue += c.b > 190 && c.r < 60 && c.g < 80;
        }
    ASSERT_GT(samples, 1000);
    for (int n : {red, white, blue}) EXPECT_GT(n, samples / 5) << red << " " << white << " " << blue << " of " << samples;

    // The picture can show a blur: chosen, it is far from the photo.
    tapDepthEffect(0);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, 0);
    EXPECT_GT(fromLoaded(), blurred);
    EXPECT_EQ(stripMarks(), std::make_pair(0, 0));
}

TEST_F(EditMenu, ASavedDepthEditReopensWithItsEffectAndRevertsWithoutItAndTheStripFollows) {
    openTexturedDepthPhoto();
    tapDepthEffect(0);
    tap(*edit->adjustDepthFilters->flipButton);
    settle();
    ASSERT_GT(fromLoaded(), blurred);
    ASSERT_EQ(edit->adjustDepthFilters->flipValue, 1);
    tapMenu(0);  // save: the blur is baked into the library's picture
    settle();
    ASSERT_FALSE(edit->isUnsaved);
    ASSERT_TRUE(refreshed(depthAsset)->hasAdjustments);

    // Reopened: the saved blur shows and is marked, flipped as saved.
    closeScreen();
    open(refreshed(depthAsset));
    settle(3);
    edit->bottomMenu->reloadData();
    tapMenu(4);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, 0);
    EXPECT_GT(fromLoaded(), blurred);
    EXPECT_EQ(stripMarks(), std::make_pair(0, 0));
    EXPECT_EQ(edit->adjustDepthFilters->flipValue, 1);
    EXPECT_FALSE(edit->isUnsaved);

    // Revert: the panel follows the reverted model.
    tapMenu(2);
    settle();
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, quorin::noDepthEffect);
    EXPECT_LT(fromLoaded(), asLoaded);
    EXPECT_EQ(stripMarks(), std::make_pair(-1, -1));
    EXPECT_EQ(edit->adjustDepthFilters->flipValue, edit->adjustmentModel->flipValue);
    // The row marked before the revert chooses again, with the model's flip.
    if (edit->adjustDepthFilters->alpha() == 0) tapMenu(4);
    tapDepthEffect(0);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, 0);
    EXPECT_EQ(stripMarks(), std::make_pair(0, 0));
    EXPECT_GT(fromLoaded(), blurred);
}

// A depth edit opened again rests each of its rulers on the saved value, so
// the first drag goes on from it instead of replacing it, and opening
// changes nothing.
TEST_F(EditMenu, AReopenedDepthEditsRulersRestOnItsValuesAndADragGoesOnFromThem) {
    const auto resting = [](const quorin::RulerList& r) {
        return r.filterListSelected >= 0 ? r.valuesArray.at(static_cast<std::size_t>(r.filterListSelected)) : -1e9f;
    };
    openTexturedDepthPhoto();
    tapDepthEffect(2);  // Comic: the strength and two parameter rulers
    auto* depth = edit->adjustDepthFilters.get();
    const float strengthStart = edit->adjustmentModel->selectedDepthRulerVal;
    dragRuler(*depth->depthRulerList, -3);
    dragRuler(*depth->depthFilterList1, -4);
    dragRuler(*depth->depthFilterList2, -2);
    const quorin::AdjustmentModelEncode saved = *edit->adjustmentModel;
    ASSERT_GT(std::abs(saved.selectedDepthRulerVal - strengthStart), 0.25f);
    const float onwards = saved.selectedDepthRulerVal > strengthStart ? 1 : -1;
    tapMenu(0);
    settle();
    ASSERT_FALSE(edit->isUnsaved);
    closeScreen();

    open(refreshed(depthAsset));
    settle(3);  // past the rulers' start-up guard
    edit->bottomMenu->reloadData();
    tapMenu(4);
    depth = edit->adjustDepthFilters.get();
    EXPECT_EQ(*edit->adjustmentModel, saved);
    EXPECT_EQ(stripMarks(), std::make_pair(2, 2));
    EXPECT_FLOAT_EQ(resting(*depth->depthRulerList), saved.selectedDepthRulerVal);
    EXPECT_FLOAT_EQ(resting(*depth->depthFilterList1), saved.selectedDepthFilterVal1);
    EXPECT_FLOAT_EQ(resting(*depth->depthFilterList2), saved.selectedDepthFilterVal2);
    EXPECT_FALSE(depth->depthFilterList1->isHidden());
    EXPECT_FALSE(depth->depthFilterList2->isHidden());
    EXPECT_FALSE(edit->isUnsaved);

    // A tick or so on, the same way: from the saved strength, not the start.
    dragRuler(*depth->depthRulerList, -1);
    const float moved = (edit->adjustmentModel->selectedDepthRulerVal - saved.selectedDepthRulerVal) * onwards;
    EXPECT_GT(moved, 0.05f);
    EXPECT_LT(moved, 0.25f);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterVal1, saved.selectedDepthFilterVal1);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, 2);
}

TEST_F(EditMenu, AClearedDepthEffectStaysOffWhateverRulerOrFlipMoves) {
    openTexturedDepthPhoto();
    auto& depth = *edit->adjustDepthFilters;
    tapDepthEffect(0);
    ASSERT_GT(fromLoaded(), blurred);
    tapDepthEffect(0);  // cleared
    ASSERT_LT(fromLoaded(), asLoaded);
    EXPECT_TRUE(depth.depthFilterList1->isHidden());
    edit->isUnsaved = false;

    dragRuler(*depth.depthRulerList, -4);
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, quorin::noDepthEffect);
    EXPECT_LT(fromLoaded(), asLoaded);
    tap(*depth.flipButton);
    settle();
    EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, quorin::noDepthEffect);
    EXPECT_LT(fromLoaded(), asLoaded);
    EXPECT_EQ(edit->adjustmentModel->flipValue, depth.flipValue);  // kept for the next effect
    EXPECT_FALSE(edit->isUnsaved);
    EXPECT_EQ(stripMarks(), std::make_pair(-1, -1));
}

// A film tapped again in the RAW panel comes off: the picture is the photo
// as it opened again, and its strength ruler, moved after, brings nothing
// back.
TEST_F(EditMenu, AFilmRemovedInTheRawPanelStaysOffWhenItsRulerMoves) {
    openPhoto();
    const auto opened = texels(*edited());
    tapMenu(6);  // film stocks
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filmsList, 2);
    ASSERT_GE(edit->adjustmentModel->selectedFilterId, 0);
    ASSERT_GT(editortest::meanDifference(*edited(), *edit->editMetalTexture), asLoaded) << "the film shows";
    tapTile(*raw.filmsList, 2);  // the chosen film again: removed
    ASSERT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_TRUE(texels(*edited()) == opened) << "the film is still drawn";
    EXPECT_EQ(raw.primaryRulerPanel->alpha(), 0);
    dragRuler(*raw.primaryRulerList, 6);
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_TRUE(texels(*edited()) == opened) << "the ruler brought the film back";
}

TEST_F(EditMenu, AFilmTakenOffByRevertStaysOffWhenItsRulerMoves) {
    openPhoto();
    tapMenu(6);
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filmsList, 2);
    ASSERT_GE(edit->adjustmentModel->selectedFilterId, 0);
    tapMenu(0);  // saved, then reverted
    tapMenu(2);
    settle();
    ASSERT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_EQ(raw.filmsList->selectedIndex, -1);
    EXPECT_EQ(raw.primaryRulerPanel->alpha(), 0);
    const auto reverted = texels(*edited());
    dragRuler(*raw.primaryRulerList, 6);
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_TRUE(texels(*edited()) == reverted);
}

TEST_F(EditMenu, ChoosingARawToolOnlyPositionsItsRulers) {
    openPhoto();
    ASSERT_FALSE(edit->isUnsaved);
    const auto before = texels(*edited());
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    for (int tool : {12, 0, 14, 3}) {  // White Balance (unset), Brightness, Haze, Contrast
        tapTile(*raw.filterList, tool);
        EXPECT_FALSE(edit->isUnsaved) << raw.selectedRawName;
        EXPECT_TRUE(*edit->adjustmentModel == quorin::freshAdjustmentModel()) << raw.selectedRawName;
        EXPECT_TRUE(texels(*edited()) == before) << raw.selectedRawName;
    }
    // Back closes without asking: nothing was edited.
    tap(*edit->backButton);
    settle();
    EXPECT_FALSE(alert());
    EXPECT_FALSE(edit->presentingViewController());

    // A user's move does edit.
    openPhoto();
    tapMenu(5);
    tapTile(*edit->rawFilterList->filterList, 12);
    dragRuler(*edit->rawFilterList->primaryRulerList, 10);
    EXPECT_TRUE(edit->isUnsaved);
    EXPECT_GT(edit->adjustmentModel->whiteBalance, 1000);
}

TEST_F(EditMenu, OneTintTickOnAnUnsetWhiteBalanceCastsAsLittleAsOnANeutralOne) {
    openPhoto();
    tapMenu(5);
    auto& raw = *edit->rawFilterList;
    tapTile(*raw.filterList, 12);
    const auto untinted = texels(*edited());
    // Only the tint ruler moves, one tick: the white balance stays unset.
    dragRuler(*raw.seconderyRulerList, 1);
    ASSERT_EQ(edit->adjustmentModel->whiteBalance, 0);
    ASSERT_NE(edit->adjustmentModel->tint, 0);
    const auto tinted = texels(*edited());
    double moved = 0;
    for (std::size_t i = 0; i < tinted.size(); ++i) moved += std::abs(int(tinted[i]) - int(untinted[i]));
    EXPECT_LT(moved / static_cast<double>(tinted.size()), 4);

    // On the screen the halves stay red and blue: no magenta or green veil.
    auto shot = screenshot("edit_tint_one_tick");
    const ui::Rect picture = onScreen(*edit->metalView);
    int red = 0, blue = 0, cast = 0;
    for (double y = picture.y() + 4; y < picture.maxY() - 4; y += 3)
        for (double x = picture.x() + 4; x < picture.maxX() - 4; x += 3) {
            const Rgba c = shotPixel(shot, x, y);
            if (c.r + c.g + c.b < 60) continue;  // outside the picture
            red += c.r > 190 && c.g < 60 && c.b < 60;
            blue += c.b > 190 && c.r < 60 && c.g < 80;
            cast += (c.r > 120 && c.b > 120) || (c.g > 120 && c.r < 120 && c.b < 120);
        }
    EXPECT_GT(red, 500);
    EXPECT_GT(blue, 500);
    EXPECT_EQ(cast, 0);

    // A neutral white balance (5000 K) with the same tint draws the same picture.
    dragRuler(*raw.primaryRulerList, 40);
    ASSERT_EQ(edit->adjustmentModel->whiteBalance, 5000);
    EXPECT_TRUE(texels(*edited()) == tinted);
}

// Choosing a depth effect draws that effect alone, at its own starting
// values, whatever was chosen before it: one picture per choice, made with
// the kernels the effect uses when chosen first on a fresh screen (none of
// the effect before it), the same as that first picture; no two effects
// draw the same picture. Every value the screen hears after a tap carries
// the tapped effect's code.
TEST_F(EditMenu, ChoosingADepthEffectDrawsOnlyThatEffect) {
    struct Drawn {
        std::vector<std::uint8_t> picture;
        std::set<std::string> kernels;
        int pictures = 0;  // the depth mixes made
    };
    const auto choose = [this](int row) {
        gpu::TraceRecorder trace;
        tapDepthEffect(row);
        Drawn drawn;
        for (const auto& pass : trace.passes()) {
            drawn.kernels.insert(pass.kernel);
            drawn.pictures += pass.kernel == "depthMixKernel";
        }
        if (edited()) drawn.picture = texels(*edited());
        return drawn;
    };
    std::map<int, Drawn> alone;
    for (int row : {8, 1, 7}) {
        openTexturedDepthPhoto();
        alone[row] = choose(row);
        ASSERT_EQ(edit->adjustmentModel->selectedDepthFilterId, row);
        EXPECT_GT(fromLoaded(), asLoaded) << row << " draws nothing";
        EXPECT_EQ(alone[row].pictures, 1) << row;
        closeScreen();
    }
    EXPECT_FALSE(alone[8].picture == alone[1].picture || alone[1].picture == alone[7].picture ||
                 alone[8].picture == alone[7].picture);

    const auto codesHeard = [](const foundation::ConsoleCapture& console) {
        std::set<std::string> codes;
        const std::string mark = "selectedDepthFilterCode : ";
        for (const auto& line : console.lines())
            if (auto at = line.find(mark); at != std::string::npos) codes.insert(line.substr(at + mark.size()));
        return codes;
    };
    openTexturedDepthPhoto();
    for (int row : {8, 1, 7, 8}) {
        SCOPED_TRACE(row);
        foundation::ConsoleCapture console;
        const Drawn drawn = choose(row);
        EXPECT_EQ(codesHeard(console), std::set<std::string>{std::to_string(row)});
        EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, row);
        EXPECT_EQ(drawn.pictures, 1);
        EXPECT_EQ(drawn.kernels, alone[row].kernels);
        EXPECT_TRUE(drawn.picture == alone[row].picture) << "not the picture the effect draws alone";
    }
}

}  // namespace
