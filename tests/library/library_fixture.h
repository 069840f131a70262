// The library screens on a seeded photo library: the screens' window
// fixture with a stand-in for the camera screen at the root (the real one,
// with its running simulated camera, for the tests about the way from it:
// LibraryFromCamera), an authorised library in the fresh data folder, and
// pictures of known colours to add.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/localization_tool.h"
#include "library/velmora_lite.h"
#include "library/velmora_lite_detail.h"
#include "platform/imageio/image_format.h"
#include "platform/photos/photo_library.h"
#include "tests/screens/screen_fixture.h"

namespace librarytest {

struct Colour {
    double r, g, b;
};

class LibraryScreens : public testscreens::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A picture of one colour, 240 x 180, added with its creation date.
    photos::AssetRef add(Colour colour, double date, std::uint32_t subtypes = 0, bool favourite = false,
                         imageio::ImageFormat format = imageio::ImageFormat::jpeg);
    // A movie of `frames` numbered frames at `fps` (with a tone of
    // `toneSeconds`), written as `name` and added with its creation date
    // (by default the newest item).
    photos::AssetRef addMovie(int fps, int frames, const char* name, double toneSeconds = 0, double date = 9000);
    // The movie at `path`, added with its creation date (by default the newest item).
    photos::AssetRef addMovieFile(const std::filesystem::path& path, double date = 9000);
    // A yellow still with a 2 s movie of numbered frames, the newest item.
    // The page may start playing while opening the pager still runs the
    // clock (a one-second tap): how far depends on how fast the library's
    // threads answer. A movie longer than that tap still plays when the
    // test first looks.
    photos::AssetRef addLivePhoto();
    // Takes every name a temporary file `prefix`n`extension` can draw (n
    // under 6000) with a folder that cannot be removed: writes there fail.
    static void takeEveryTemporaryName(const std::string& prefix, const std::string& extension);
    // Runs the main queue and the clock until `done` (a few seconds of polls at most).
    bool waitFor(const std::function<bool()>& done);
    // The grid on top, over the album list, as the camera screen's gallery
    // button leaves them (on the real camera screen: tapped).
    quorin::VelmoraLite* openLibrary();
    // Taps the grid's item `item`; the pager presented over it.
    quorin::VelmoraLiteDetail* openPager(quorin::VelmoraLite& grid, int item);
    // What is presented over the navigation (the grid presents through it).
    ui::ViewController* presented() const;
    // The button in `owner`'s view that sends `action` to it; null when none.
    static ui::View* buttonSending(ui::ViewController& owner, const std::string& action);
    // Every visible cell of the grid has its thumbnail.
    static bool thumbnailsShown(quorin::VelmoraLite& grid);
    // In a two-column tile list of three, the third tile lies alone in the
    // first column, the grid's black beside it, in the screenshot `name`.
    void expectTheLoneThirdTileInTheFirstColumn(ui::CollectionView& list, const std::string& name);

    std::shared_ptr<photos::PhotoLibrary> library;
    photos::AssetRef red, green, blue;  // blue newest, red oldest; green is HDR
    // The real camera screen at the root rather than a stand-in; set before SetUp.
    bool onCameraScreen = false;
    // The simulated device ("pro", "pad", ...); set before SetUp.
    std::string deviceProfile = "pro";
};

// The library under the real camera screen, for the tests of the way
// between them (the gallery button, back to the camera).
class LibraryFromCamera : public LibraryScreens {
protected:
    LibraryFromCamera() { onCameraScreen = true; }
};

// A localized text by its key, as the screens show it.
inline std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

// The local identifiers of a fetch's assets, in its order.
inline std::vector<std::string> identifiers(const photos::AssetFetchResult& result) {
    std::vector<std::string> ids;
    for (const auto& a : result) ids.push_back(a->localIdentifier);
    return ids;
}

}  // namespace librarytest
