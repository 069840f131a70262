// The HDR editing screen as its openers host it: made by name from the
// controller registry, handed a bracket (as the camera screen hands it) or
// a library photo (as the pager does), presented full screen over the
// screens' window with a fresh, authorised photo library; the queues
// settled between steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hdr/edit/hdr_edit_view.h"
#include "platform/foundation/data.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "tests/screens/screen_fixture.h"

namespace hdredittest {

class HdrEditTest : public testscreens::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bracket as the camera screen hands it over, presented and merged.
    quorin::HDREditView& open(std::vector<imageio::Image> frames, std::vector<float> times,
                              foundation::PlistDict metadata = {}, std::vector<bool> framesSaved = {});
    // Three frames of the small synthetic bracket at 1/8, 1/2 and 2 s.
    quorin::HDREditView& openBracket();
    // A library photo in edit mode, presented, loaded and merged.
    quorin::HDREditView& openAsset(const photos::AssetRef& asset);
    photos::AssetRef addPhoto(const foundation::Data& data);
    // The application's quit as the work ledger runs it; the entries that
    // were neither ended nor kept.
    int quit();
    // × and, over an unsaved bracket, Close: the screen closes discarding
    // it. Only the clock moves, a second.
    void closeDiscarding();
    // Every queue until nothing is left, then the clock.
    void settle(double seconds = 1);
    // The alert on top, if any, and its message.
    ui::AlertController* alert() const { return ui::presentedAlert(*window); }
    std::string alertMessage() const;
    bool loaderShown() const { return !screen->loaderView->isHidden(); }
    std::size_t assetCount() { return library->fetchAssets().count(); }

    std::shared_ptr<photos::PhotoLibrary> library;
    std::shared_ptr<quorin::HDREditView> screen;
};

// A JPEG of w x h in one colour, with an "{Exif}" ExposureTime when `exposureTime` > 0.
foundation::Data photoJPEG(int w, int h, double exposureTime = 0);

}  // namespace hdredittest
