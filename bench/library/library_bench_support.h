// What the library benchmarks share: the program's set-up, a window the
// size of the phone's screen showing the grid over the seeded library, and
// questions about the cells it shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/velmora_lite.h"
#include "platform/foundation/data.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/window.h"

namespace benchlibrary {

// Main thread, quiet console, default settings, English texts, the library
// screens and the movie frames the grid's movie cells need.
void prepareProgram();

class Screen {
public:
    static Screen& shared();

    // A fresh grid (its own empty cache) over the library, shown and laid out.
    quorin::VelmoraLite* showGrid();
    // Takes the grid away and waits until its decodes have stopped.
    void closeGrid();
    // The assets the first screen shows, and the pixel size it asks for.
    const std::vector<photos::AssetRef>& firstScreenAssets();
    imageio::Size thumbnailSize();

    std::shared_ptr<photos::PhotoLibrary> library;
    std::shared_ptr<ui::Window> window;

private:
    Screen();
    void measureFirstScreen();
    std::shared_ptr<quorin::VelmoraLite> grid_;
    std::vector<photos::AssetRef> firstScreen_;
    imageio::Size thumbnailSize_;
};

// Every visible cell shows its final picture (not the quick degraded one).
bool finalThumbnailsShown(quorin::VelmoraLite& grid);
std::vector<std::string> visibleIdentifiers(quorin::VelmoraLite& grid);
// How many of the cells showing `identifiers` lack their final picture.
std::size_t cellsWithoutFinalThumbnail(quorin::VelmoraLite& grid, const std::vector<std::string>& identifiers);

// A small JPEG for inserts.
foundation::Data smallJPEG();

// The slow-motion save and its direct libav* baseline (slow_motion_save.cpp).
void registerSlowMotionSave();

}  // namespace benchlibrary
