// The edit screen as the library will host it: a fresh, authorised photo
// library in the test's data folder, assets added to it, the screen made by
// name from the controller registry, given its asset and presented full
// screen; the queues settled between steps.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/localization_tool.h"
#include "editor/edit_view.h"
#include "platform/foundation/data.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "tests/editor/editor_test_support.h"
#include "tests/screens/screen_fixture.h"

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
    ui::AlertController* alert() const;
    // The edited picture as the last complete render left it.
    gpu::TextureRef edited() const { return edit->editedMetalTexture; }

    std::shared_ptr<photos::PhotoLibrary> library;
    std::shared_ptr<quorin::EditView> edit;
};

// A localized text by its key, as the screens show it.
inline std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

}  // namespace editortest
