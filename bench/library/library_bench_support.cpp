/*
 * Puts the photo grid on screen for the benchmarks and answers questions about the cells it shows.
 * One shared Screen owns the library, the window and the current grid, so a grid is shown, queried
 * through the free functions, then closed before the next measurement. The first screen's assets
 * and thumbnail size come from showing a grid once and are kept for later calls.
 */
#include "bench/library/library_bench_support.h"

#include <algorithm>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "bench/library/seeded_library.h"
#include "library/library_screens.h"
#include "library/movie_frames.h"
#include "library/swipe_selecting_collection_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace benchlibrary {

// The calling thread becomes the main one, so the later calls that drain the main queue belong on
// it too.
void prepareProgram() {
    dispatch::setMainThread();
    foundation::setConsoleQuiet(true);
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::LocalizationTool().loadLanguageTable("en");
    quorin::registerLibraryScreens();
    quorin::installMovieFrameProvider();
}

Screen& Screen::shared() {
    static Screen screen;
    return screen;
}

// The library is null when seeding fails, so callers test it before use.
Screen::Screen() : library(seededLibrary()), window(ui::make<ui::Window>(ui::Screen::main().bounds())) {
    window->makeKeyAndVisible();
}

// The returned pointer is borrowed: grid_ keeps the grid alive until closeGrid or the next
// showGrid.
quorin::VelmoraLite* Screen::showGrid() {
    grid_ = std::make_shared<quorin::VelmoraLite>();
    auto nav = std::make_shared<ui::NavigationController>(grid_);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    dispatch::drainMain();
    return grid_.get();
}

void Screen::closeGrid() {
    if (grid_) grid_->imageManager->stopCachingImagesForAllAssets();
    window->setRootViewController(nullptr);
    grid_.reset();
    dispatch::settle(120);  // the decodes already started finish
}

// Identifiers and size are copied out before closeGrid drops the grid. An empty result is not
// remembered, so the next call measures again.
void Screen::measureFirstScreen() {
    if (!firstScreen_.empty()) return;
    auto* grid = showGrid();
    std::vector<std::string> ids = visibleIdentifiers(*grid);
    thumbnailSize_ = grid->thumbnailSize.value_or(imageio::Size{});
    closeGrid();
    auto fetched = library->fetchAssets(ids);
    // Walks the identifiers on the outside so the assets end up in the cells' order, whatever
    // order the fetch returned.
    for (const auto& id : ids)
        for (std::size_t k = 0; k < fetched.count(); ++k)
            if (fetched.object(k)->localIdentifier == id) firstScreen_.push_back(fetched.object(k));
}

const std::vector<photos::AssetRef>& Screen::firstScreenAssets() {
    measureFirstScreen();
    return firstScreen_;
}

imageio::Size Screen::thumbnailSize() {
    measureFirstScreen();
    return thumbnailSize_;
}

namespace {

// For a 200 x 200 target, a 267 x 200 picture passes (200 >= 199) and an 80 x 60 one fails; the
// one pixel of slack absorbs rounding.
bool hasFinalThumbnail(const quorin::AssetCell& cell, const imageio::Size& target) {
    const auto* view = cell.assetImage.get();
    const auto* image = view && view->image() ? view->image()->pixels() : nullptr;
    if (!image) return false;
    // Aspect fill: the final picture's shorter side is the target's.
    return std::min(image->pixelWidth(), image->pixelHeight()) >= std::min(target.width, target.height) - 1;
}

}  // namespace

bool finalThumbnailsShown(quorin::VelmoraLite& grid) {
    auto* list = grid.galleryList.get();
    if (!list || !grid.thumbnailSize) return false;
    auto cells = list->visibleCells();
    // all_of is true for an empty range, so a grid with no cells yet would otherwise count as
    // finished.
    if (cells.empty()) return false;
    return std::all_of(cells.begin(), cells.end(), [&](const auto& c) {
        auto* cell = dynamic_cast<quorin::AssetCell*>(c.get());
        return cell && hasFinalThumbnail(*cell, *grid.thumbnailSize);
    });
}

std::vector<std::string> visibleIdentifiers(quorin::VelmoraLite& grid) {
    std::vector<std::string> ids;
    if (auto* list = grid.galleryList.get())
        for (const auto& c : list->visibleCells())
            if (auto* cell = dynamic_cast<quorin::AssetCell*>(c.get()); cell && cell->representedAssetIdentifier)
                ids.push_back(*cell->representedAssetIdentifier);
    return ids;
}

std::size_t cellsWithoutFinalThumbnail(quorin::VelmoraLite& grid, const std::vector<std::string>& identifiers) {
    std::size_t late = 0;
    auto* list = grid.galleryList.get();
    // With no list or size to judge by, every identifier counts as late.
    if (!list || !grid.thumbnailSize) return identifiers.size();
    for (const auto& c : list->visibleCells()) {
        auto* cell = dynamic_cast<quorin::AssetCell*>(c.get());
        if (!cell || !cell->representedAssetIdentifier) continue;
        // Cells outside the list are ignored, and identifiers no longer on screen add nothing to
        // the count.
        if (std::find(identifiers.begin(), identifiers.end(), *cell->representedAssetIdentifier) == identifiers.end())
            continue;
        if (!hasFinalThumbnail(*cell, *grid.thumbnailSize)) ++late;
    }
    return late;
}

foundation::Data smallJPEG() { return *imageio::jpegData(*imageio::Image::filled(64, 48, 0.2, 0.5, 0.8), 0.8); }

}  // namespace benchlibrary
