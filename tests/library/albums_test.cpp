// The album list between the camera screen and the grid: reached back from
// the grid, its tiles (every item, each smart album, the user's albums and
// folders), their pictures in a screenshot, and a tap opening a new grid.
#include <gtest/gtest.h>

#include <set>

#include "app/core/localization_tool.h"
#include "library/velmora_albums.h"
#include "library/velmora_lite.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"
#include "tests/support/hang_guard.h"

namespace {

using librarytest::LibraryScreens;
using quorin::AlbumsCell;
using quorin::VelmoraAlbums;

using librarytest::identifiers;

class Albums : public LibraryScreens {
protected:
    // The gallery button, then the grid's albums button: the album list on top.
    VelmoraAlbums* openAlbums() {
        auto* grid = openLibrary();
        if (!grid) return nullptr;
        grid->albumsButtonAction();
        waitFor([&] { return dynamic_cast<VelmoraAlbums*>(nav->topViewController()) != nullptr; });
        return dynamic_cast<VelmoraAlbums*>(nav->topViewController());
    }
    // The tile at that place, scrolled into view.
    AlbumsCell* tile(VelmoraAlbums& albums, int section, int item) {
        albums.albumsList->scrollToItem({section, item}, ui::ScrollPosition::none, false);
        albums.albumsList->layoutIfNeeded();
        return dynamic_cast<AlbumsCell*>(albums.albumsList->cellForItem({section, item}));
    }
    // The tile of the smart album with that title.
    AlbumsCell* smartTile(VelmoraAlbums& albums, const std::string& title) {
        for (int i = 1; i < albums.albumsList->numberOfItemsInSection(0); ++i) {
            auto* t = tile(albums, 0, i);
            if (t && t->albumNameLabel->text() == title) return t;
        }
        return nullptr;
    }
};

// On the 430-point phone the list is as wide as the screen: squares of
// 430 / 2 - 5 = 210 points, two to a row inside the 2-point insets, rows
// 2 points apart.
TEST_F(Albums, TilesLieTwoToARow) {
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    ASSERT_EQ(albums->albumsList->frame().width(), 430);
    ui::Rect tiles[3];
    for (int i = 0; i < 3; ++i) {
        auto* t = tile(*albums, 0, i);
        ASSERT_NE(t, nullptr) << i;
        tiles[i] = t->frame();
        EXPECT_EQ(tiles[i].width(), 210) << i;
        EXPECT_EQ(tiles[i].height(), 210) << i;
    }
    EXPECT_EQ(tiles[0].minX(), 2);
    EXPECT_EQ(tiles[1].minY(), tiles[0].minY());
    EXPECT_GE(tiles[1].minX(), tiles[0].maxX() + 2);
    EXPECT_LE(tiles[1].maxX(), 428);
    EXPECT_EQ(tiles[2].minX(), 2);
    EXPECT_EQ(tiles[2].minY(), tiles[0].maxY() + 2);
}

TEST_F(Albums, TilesShowEveryItemEachSmartAlbumAndTheUsersAlbums) {
    std::string albumId, folderId;
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& album = t.creationRequestForAlbum("Trip");
        album.addAssets({red, blue});
        albumId = album.identifier;
        folderId = t.creationRequestForFolder("Years").identifier;
    }));
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    EXPECT_EQ(albums->titleLabel->text(), quorin::LocalizationTool::shared().lookupLocalizedString("mediaLibraryTtitle"));
    EXPECT_EQ(albums->albumsTitleLabel->text(), "Albums");
    // Every smart album, empty ones too, after the tile of every item.
    ASSERT_EQ(albums->albumsList->numberOfItemsInSection(0), int(albums->smartAlbums->count()) + 1);
    ASSERT_GE(albums->smartAlbums->count(), 10u);
    auto* all = tile(*albums, 0, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->albumNameLabel->text(), "All Photos");
    EXPECT_EQ(all->albumItemCountLabel->text(), "3");
    ASSERT_NE(smartTile(*albums, "Favorites"), nullptr);
    EXPECT_EQ(smartTile(*albums, "Favorites")->albumItemCountLabel->text(), "1");
    ASSERT_NE(smartTile(*albums, "Panoramas"), nullptr);
    EXPECT_EQ(smartTile(*albums, "Panoramas")->albumItemCountLabel->text(), "0");
    EXPECT_FALSE(smartTile(*albums, "Panoramas")->albumThumbImage->image());
    ASSERT_EQ(albums->albumsList->numberOfItemsInSection(1), 2);

    // Pictures: every item's tile the newest (blue), the favourites' tile the green one.
    ASSERT_TRUE(waitFor([&] {
        return all->albumThumbImage->image() && smartTile(*albums, "Favorites")->albumThumbImage->image();
    }));
    auto shot = screenshot("library_albums");
    auto at = [&](const ui::View& v) {
        auto p = ui::TouchDriver::centreInWindow(v);
        return shot.pixel(int(p.x), int(p.y));
    };
    auto allPixel = at(*all->albumThumbImage);
    EXPECT_GT(allPixel.b, 200);
    EXPECT_LT(int(allPixel.r) + allPixel.g, 60);
    auto favPixel = at(*smartTile(*albums, "Favorites")->albumThumbImage);
    EXPECT_GT(favPixel.g, 200);
    // Two tiles to a row: the second tile starts right of the first.
    auto* second = tile(*albums, 0, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->frame().y(), all->frame().y(), 0.5);
    EXPECT_GT(second->frame().x(), all->frame().maxX());

    // A tap on the first tile pushes a new grid on the kept result, newest first.
    tap(*all);
    auto* grid = dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->fetchResult);
    EXPECT_EQ(identifiers(*grid->fetchResult),
              (std::vector<std::string>{blue->localIdentifier, green->localIdentifier, red->localIdentifier}));
}

TEST_F(Albums, AUserAlbumOpensItsItemsNewestFirstAndAFolderAnEmptyGrid) {
    // Added newest first: the album's unsorted fetch ends with the older red.
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        t.creationRequestForAlbum("Trip").addAssets({blue, red});
    }));
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    ASSERT_EQ(albums->albumsList->numberOfItemsInSection(1), 1);
    auto* trip = tile(*albums, 1, 0);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->albumNameLabel->text(), "Trip");
    EXPECT_EQ(trip->albumItemCountLabel->text(), "2");
    // The album's tile shows the last of that fetch, not the newest.
    EXPECT_EQ(trip->representedAssetIdentifier, red->localIdentifier);
    ASSERT_TRUE(waitFor([&] { return trip->shownAssetIdentifier == red->localIdentifier; }));
    // Alone in its section, the tile lies in the first column, not the middle.
    EXPECT_EQ(trip->frame().minX(), 2);
    auto shot = screenshot("library_albums_user");
    auto centre = ui::TouchDriver::centreInWindow(*trip->albumThumbImage);
    auto reddish = shot.pixel(int(centre.x), int(centre.y));
    EXPECT_GT(reddish.r, 200);
    EXPECT_LT(int(reddish.g) + reddish.b, 60);
    tap(*trip);
    auto* grid = dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(identifiers(*grid->fetchResult), (std::vector<std::string>{blue->localIdentifier, red->localIdentifier}));
    nav->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() == albums; }));

    // A folder made later: the list follows the library and shows it with 0.
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.creationRequestForFolder("Years"); }));
    ASSERT_TRUE(waitFor([&] { return albums->albumsList->numberOfItemsInSection(1) == 2; }));
    AlbumsCell* folder = nullptr;
    for (int i = 0; i < 2; ++i)
        if (tile(*albums, 1, i) && tile(*albums, 1, i)->albumNameLabel->text() == "Years") folder = tile(*albums, 1, i);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->albumItemCountLabel->text(), "0");
    tap(*folder);
    grid = dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->fetchResult->count(), 0u);
}

// A tile reused for another album before its picture came shows the
// placeholder when that late picture comes, never the other album's picture;
// a tile whose own picture came first keeps it (decodes end in any order).
TEST_F(Albums, ALatePictureOnAReusedTileShowsThePlaceholderUnlessItsOwnCameFirst) {
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    auto placeholderFirst = albums->cellForItemAt(*albums->albumsList, {0, 0});
    auto* tile = dynamic_cast<AlbumsCell*>(placeholderFirst.get());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->representedAssetIdentifier, blue->localIdentifier);
    tile->representedAssetIdentifier = red->localIdentifier;  // taken over before blue's picture came
    ASSERT_TRUE(waitFor([&] { return tile->albumThumbImage->image().has_value(); }));
    EXPECT_EQ(tile->albumThumbImage->image()->name(), "albumsIconLarge");

    auto ownFirst = albums->cellForItemAt(*albums->albumsList, {0, 0});
    tile = dynamic_cast<AlbumsCell*>(ownFirst.get());
    ASSERT_NE(tile, nullptr);
    tile->representedAssetIdentifier = tile->shownAssetIdentifier = red->localIdentifier;  // red's picture came
    tile->albumThumbImage->setImage(std::nullopt);
    clock.advance(1);
    dispatch::settle(10);  // blue's late picture comes
    EXPECT_FALSE(tile->albumThumbImage->image().has_value());
}

// Scrolled down by a finger, the tiles of the first rows (every item, the
// recent items, the favourites: each with a picture) are reused for the empty
// albums at the end: those show no picture, neither kept from the tile's
// earlier album nor arriving late for it.
TEST_F(Albums, ATileReusedForAnEmptyAlbumShowsNoPicture) {
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    auto& list = *albums->albumsList;
    // Every item, the recent items, the favourites: their pictures come.
    ASSERT_TRUE(waitFor([&] {
        for (int item = 0; item < 3; ++item) {
            auto* t = dynamic_cast<AlbumsCell*>(list.cellForItem({0, item}));
            if (!t || !t->albumThumbImage->image()) return false;
        }
        return true;
    }));
    std::set<ui::CollectionViewCell*> pictured;
    for (auto& cell : list.visibleCells())
        if (auto* t = dynamic_cast<AlbumsCell*>(cell.get()); t && t->albumThumbImage->image()) pictured.insert(t);
    ASSERT_GE(pictured.size(), 3u);
    ui::TouchDriver touch(*window);
    const ui::Point middle = ui::TouchDriver::centreInWindow(list);
    for (int drag = 0; drag < 3; ++drag) {
        touch.drag(middle + ui::Point{0, 250}, middle + ui::Point{0, -250}, 10);
        clock.advance(3);
    }
    ASSERT_TRUE(waitFor([] { return dispatch::settle(testsupport::kHangGuardSeconds); }));
    clock.advance(1);
    int reusedEmpty = 0;
    for (auto& cell : list.visibleCells()) {
        auto* t = dynamic_cast<AlbumsCell*>(cell.get());
        ASSERT_NE(t, nullptr);
        if (t->albumItemCountLabel->text() != "0") continue;
        if (pictured.count(t)) ++reusedEmpty;
        EXPECT_FALSE(t->albumThumbImage->image()) << t->albumNameLabel->text().value_or("");
    }
    ASSERT_GT(reusedEmpty, 0) << "the scroll reused a pictured tile for an empty album";
    auto shot = screenshot("library_albums_scrolled_to_empty");
    for (auto& cell : list.visibleCells()) {
        auto* t = dynamic_cast<AlbumsCell*>(cell.get());
        if (t->albumItemCountLabel->text() != "0") continue;
        // The tile's own dark grey where a picture would be, not red, green or blue.
        const auto p = ui::TouchDriver::centreInWindow(*t->albumThumbImage);
        const auto px = shot.pixel(int(p.x), int(p.y));
        EXPECT_LT(int(px.r) + px.g + px.b, 120) << t->albumNameLabel->text().value_or("");
    }
}

TEST_F(Albums, AnEmptyLibraryShowsTheFirstTileWithZero) {
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({red, green, blue}); }));
    auto* albums = openAlbums();
    ASSERT_NE(albums, nullptr);
    auto* all = tile(*albums, 0, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->albumItemCountLabel->text(), "0");
    // No picture is asked for: none ever comes.
    ASSERT_TRUE(waitFor([] { return dispatch::settle(testsupport::kHangGuardSeconds); }));
    EXPECT_FALSE(all->albumThumbImage->image().has_value());
}

}  // namespace
