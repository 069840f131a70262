/*
 * Drives the HDR edit screen the way the app does: the screen is made by name, given either a
 * bracket or a library photo, presented, and then waited for. Queued work and the test clock are
 * moved on together by settle, which the opening helpers call, so a test can check results as soon
 * as the screen is handed back. The screen, the photo library and the work ledger are shared
 * state; set-up and tear-down reset the ledger on both sides of a test.
 */
#include "tests/hdr/edit/hdr_edit_fixture.h"

#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/controller_registry.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/support/hang_guard.h"

namespace hdredittest {

void HdrEditTest::SetUp() {
    // The base set-up runs first. The screen must be registered before a test opens it, because it
    // is made by name from the registry.
    ScreenTest::SetUp();
    quorin::WorkLedger::shared().resetForLaunch();
    quorin::registerHDREditView();
    library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
}

void HdrEditTest::TearDown() {
    if (screen) {
        // Work still running may use the screen, so it is drained before the screen is released,
        // and once more for whatever the release sets off.
        if (screen->presentingViewController()) screen->dismiss(false);
        settle();
        screen.reset();
        settle();
    }
    quorin::WorkLedger::shared().resetForLaunch();
    ScreenTest::TearDown();
}

quorin::HDREditView& HdrEditTest::open(std::vector<imageio::Image> frames, std::vector<float> times,
                                       foundation::PlistDict metadata, std::vector<bool> framesSaved) {
    screen = std::dynamic_pointer_cast<quorin::HDREditView>(ui::ViewControllerRegistry::shared().make("HDREditView"));
    EXPECT_TRUE(screen);
    // The bracket is handed over before the screen is presented, so its input is there when it
    // appears. The returned reference is good only while the fixture holds the screen.
    screen->receiveBracket(std::move(frames), std::move(times), std::move(metadata), std::move(framesSaved));
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(screen, true);
    settle();
    return *screen;
}

quorin::HDREditView& HdrEditTest::openBracket() {
    // The times climb by a factor of four and are given twice, once to draw the frames and once as
    // the floats the screen receives; the two lists must agree.
    return open(hdrtest::smallBracket({0.125, 0.5, 2.0}), {0.125f, 0.5f, 2.0f});
}

quorin::HDREditView& HdrEditTest::openAsset(const photos::AssetRef& asset) {
    screen = std::dynamic_pointer_cast<quorin::HDREditView>(ui::ViewControllerRegistry::shared().make("HDREditView"));
    EXPECT_TRUE(screen);
    screen->setEditedAsset(asset);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(screen, true);
    settle();
    return *screen;
}

photos::AssetRef HdrEditTest::addPhoto(const foundation::Data& data) {
    std::string id;
    auto error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& creation = t.creationRequestForAsset();
        creation.addResource(photos::ResourceType::photo, data);
        // The identifier is noted inside the change, but the photo can be fetched only after the
        // change has been made.
        id = creation.identifier;
    });
    EXPECT_FALSE(error);
    return library->fetchAssets(std::vector<std::string>{id}).firstObject();
}

void HdrEditTest::settle(double seconds) {
    // Finished work may start a timer, and a timer may queue more work, so draining and advancing
    // take turns. A chain longer than three rounds needs another call.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        clock.advance(seconds);
    }
}

void HdrEditTest::closeDiscarding() {
    screen->cancelButtonAction();
    // The question appears only when there is something unsaved, so a close without an alert is
    // accepted as well.
    if (auto* asking = alert()) {
        EXPECT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::unsavedBracketKey));
        EXPECT_TRUE(asking->tapAction(quorin::localizedText("closeButton")));
    }
    clock.advance(1);
}

int HdrEditTest::quit() {
    // Returns the ledger's count of work lost when the time allowed for quitting is over.
    const int lost = quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound);
    // The next launch's ledger, for a case that opens the screen again.
    quorin::WorkLedger::shared().resetForLaunch();
    return lost;
}

std::string HdrEditTest::alertMessage() const {
    auto* shown = alert();
    // An empty string stands for no alert as well as for an alert without a message.
    return shown && shown->message ? *shown->message : "";
}

foundation::Data photoJPEG(int w, int h, double exposureTime) {
    auto picture = imageio::Image::filled(w, h, 0.4, 0.5, 0.6);
    foundation::PlistDict properties{{"LossyCompressionQuality", 1.0}};
    // With a time of 0 or less the Exif entry is left out altogether, which is how a test gets a
    // photo without an exposure time.
    if (exposureTime > 0) properties["{Exif}"] = foundation::PlistDict{{"ExposureTime", exposureTime}};
    return *imageio::encodeImage(*picture, imageio::ImageFormat::jpeg, properties);
}

}  // namespace hdredittest
