// The edit screen as the library will host it: a fresh, authorised photo
// library in the test's data folder, assets added to it, the screen made by
// name from the controller registry, given its asset and presented full
// screen; the queues settled between steps.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/core/localization_tool.h"
#include "editor/edit_view.h"
#include "editor/tile_list.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "tests/editor/editor_test_support.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/hang_guard.h"

namespace editortest {

// A JPEG of w x h stored pixels, red on the left half and blue on the right,
// tagged with EXIF `orientation`.
foundation::Data redBlueJPEG(int w, int h, int orientation = 1);
// The same picture in one colour.
foundation::Data plainJPEG(int w, int h, Rgba colour);
// A depth photo (HEIF) of w x h: squares of 8 pixels, red, white and blue,
// whose stored disparity map (half size) runs from far on the left to near
// on the right, so a depth effect shows on the picture's edges.
foundation::Data texturedDepthHEIF(int w, int h);
// How far two pictures of one size lie apart: the mean absolute difference
// of their colour channels, 0 to 255.
double meanDifference(const gpu::Texture& a, const gpu::Texture& b);
// Adjustment data bytes of `model`, as the editor writes them.
foundation::Data modelData(const quorin::AdjustmentModelEncode& model);

class EditScreenTest : public testscreens::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One photo asset made from `data`, named `filename` as imported.
    photos::AssetRef addPhoto(const foundation::Data& data, const std::string& filename = "IMG_0001.JPG");
    // The asset as the library holds it now.
    photos::AssetRef refreshed(const photos::AssetRef& asset);
    // One video asset made from the movie file (copied in).
    photos::AssetRef addVideo(const std::filesystem::path& movie);
    // Gives the asset an edit: rendered picture and adjustment data.
    void giveEdit(const photos::AssetRef& asset, const foundation::Data& rendered, photos::AdjustmentData data);

    // The screen made by name, with `asset`, presented and loaded.
    std::shared_ptr<quorin::EditView> open(const photos::AssetRef& asset);
    // Closes the screen without a question and forgets it.
    void closeScreen();
    // Runs every queue until nothing is left, then the clock.
    void settle(double seconds = 1);
    // Runs the main queue until `done`, giving up after a minute of real
    // time: for work of other threads (an export, a library change) that no
    // clock step finishes. Whether it came.
    template <class F>
    bool runMainUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kHangGuardSeconds);
        dispatch::runMainLoop([&] { return done() || std::chrono::steady_clock::now() > deadline; });
        return done();
    }
    // The same, then settles.
    template <class F>
    void runUntil(F done) {
        ASSERT_TRUE(runMainUntil(done));
        settle();
    }
    // The bottom menu's cell of `item`, and a tile of a films or tools
    // list, scrolled into view for a tap.
    ui::View* menuItemCell(int item);
    ui::View* tileCell(quorin::TileList& list, int row);
    // Taps them as the user does, the clock alone running (the queues may
    // be held): a menu item, and a film of the list the item opens (6 film
    // stocks, 7 looks, 8 film titles, 9 effects).
    void tapMenuItem(int item);
    void chooseFilm(int menuItem, int row);
    // The crop screen's Crop of the open 200 x 100 photo: the centred
    // `size` at scale 1, cut from the screen's picture and handed back.
    void cropCentre(ui::Size size);
    ui::AlertController* alert() const;
    // The edited picture as the last complete render left it.
    gpu::TextureRef edited() const { return edit->editedMetalTexture; }

    std::shared_ptr<photos::PhotoLibrary> library;
    std::shared_ptr<quorin::EditView> edit;
};

// A localized text by its key, as the screens show it.
inline std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

}  // namespace editortest
