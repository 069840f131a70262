// Saved programs on the simulated camera: what a save stores per lens and
// keeps across a settings save and load, the summary and alert texts, the
// deletion (stale alerts included), applying a program after its lens
// switch, and malformed stored programs; the add view and the alert drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/core/view_helpers.h"
#include "camera_screen/exposure_panel_controller.h"
#include "platform/foundation/console.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/renderer.h"
#include "platform/foundation/device_profile.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using Programs = quorin::ProgramList;

// Fixture for the saved-program tests. A program is a vector of four floats in a fixed order:
// exposure bias, lens position, lens code, zoom. The tests read and write these by index, so a
// change of order breaks stored lists as well as the expectations here.
class SavedPrograms : public testcamera::ShownCameraScreen {
protected:
    // Looked up on each call, since a lens switch can put another device in use; a reference held
    // across a switch may name the old camera.
    capture::CaptureDevice& device() { return *screen->activeVideoDevice(); }
    void switchTo(capture::DeviceType type, capture::DevicePosition position = capture::DevicePosition::back) {
        screen->cameraFeedManager().selectCamera(type, position);
        // The empty block returns after the work queued before it on the session queue, so the
        // selection has run there before the clock moves on.
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(1);
    }
    // The wide camera at zoom 2, lens 0.5, bias -1.
    void setUpWide() {
        S::defaultSettings.selectedZoomRate = 1000.0f;
        screen->setZoomFactor(2);
        screen->setLensPosition(0.5f);
        screen->exposurePanelController().didselectExposureValue(-1);
        clock.advance(4);
    }
    // Null when nothing is presented or when what is presented is no alert, so callers assert on
    // it before use.
    ui::AlertController* shownAlert() { return dynamic_cast<ui::AlertController*>(nav->presentedViewController()); }
};

// Follows one program through the add view: the label is filled from the camera, the save writes
// the same four values to the list, and a reload reads them back.
TEST_F(SavedPrograms, SavingStoresBiasLensCodeAndZoomAndSurvivesASettingsReload) {
    showStill();
    // The expected lens code 1 and the text CAM:Wide hold only if the screen starts on the wide
    // camera.
    ASSERT_EQ(device().deviceType(), capture::DeviceType::builtInWideAngleCamera);
    setUpWide();
    screen->exposurePanelController().showProgramAddView();
    screen->exposurePanelController().updateProgramAddLabel();
    EXPECT_EQ(screen->presetAddView->alpha(), 1);
    EXPECT_EQ(screen->programAddLabel->text().value_or(""), "E:-1.00 F:0.50   CAM:Wide   ZOOM:2.00");
    screen->performAction("saveProgram:", nullptr);
    clock.advance(0.6);
    EXPECT_EQ(screen->presetAddView->alpha(), 0);
    EXPECT_EQ(S::defaultSettings.programList.get(), (Programs{{-1, 0.5f, 1, 2}}));
    EXPECT_EQ(screen->exposurePanel->programList->numberOfItemsIn(*screen->exposurePanel->programList, 0), 1);

    // Emptied in memory first, so that the program can only come back from what the save wrote to
    // storage.
    S::defaultSettings.programList = Programs{};
    quorin::loadSettings();
    EXPECT_EQ(S::defaultSettings.programList.get(), (Programs{{-1, 0.5f, 1, 2}})) << "saved with the settings";

    screen->performAction("cancelProgram:", nullptr);
    EXPECT_EQ(S::defaultSettings.programList.get().size(), 1u) << "cancel stores nothing";
}

// The lens code comes from the device in use: the front camera gives 4, whatever its lens type. A
// virtual camera stands for several lenses and has no code, so both the label update and the save
// leave things as they were.
TEST_F(SavedPrograms, FrontProgramsGetCodeFourAndVirtualCamerasSaveNothing) {
    showStill();
    switchTo(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::front);
    ASSERT_EQ(device().position(), capture::DevicePosition::front);
    screen->exposurePanelController().updateProgramAddLabel();
    EXPECT_NE(screen->programAddLabel->text().value_or("").find("CAM:Front"), std::string::npos);
    screen->exposurePanelController().saveProgramForActiveCamera();
    ASSERT_EQ(S::defaultSettings.programList.get().size(), 1u);
    EXPECT_EQ(S::defaultSettings.programList.get()[0][2], 4);

    switchTo(capture::DeviceType::builtInTripleCamera);
    ASSERT_TRUE(device().isVirtualDevice());
    // A marker text: it would be replaced if the update wrote anything for the virtual camera.
    screen->programAddLabel->setText("before");
    screen->exposurePanelController().updateProgramAddLabel();
    screen->exposurePanelController().saveProgramForActiveCamera();
    EXPECT_EQ(screen->programAddLabel->text().value_or(""), "before");
    // Still the one front program saved above.
    EXPECT_EQ(S::defaultSettings.programList.get().size(), 1u);
}

// The alert remembers which program it asked about, not just its row. The first half changes the
// row under the open alert and expects no deletion; the second leaves the list alone and expects
// the deletion to be stored.
TEST_F(SavedPrograms, TheAlertAsksBeforeDeletingAndALateAnswerDeletesNoNeighbour) {
    showStill();
    S::defaultSettings.programList = Programs{{0, 0.1f, 1, 1}, {1, 0.2f, 2, 1}};
    // Section 0, row 1: rows count from 0 and the message from 1, hence "number 2" below.
    screen->didLongPressProgram({0, 1});
    clock.drain();
    auto* alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), quorin::appDisplayName());
    EXPECT_EQ(alert->message, "Attention! Program number 2 will be deleted.");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->style, ui::AlertActionStyle::cancel);
    EXPECT_EQ(alert->actions()[0]->title, "Cancel");
    EXPECT_EQ(alert->actions()[1]->title, "Delete");
    // The list changes under the open alert: row 1 now holds another program.
    S::defaultSettings.programList = Programs{{0, 0.1f, 1, 1}, {5, 0.9f, 3, 3}};
    // Deleting by row alone would remove the new program {5, 0.9, 3, 3} and leave one entry; the
    // size of 2 shows that the answer was dropped.
    ASSERT_TRUE(alert->tapAction("Delete"));
    clock.advance(1);
    EXPECT_EQ(S::defaultSettings.programList.get().size(), 2u) << "the alert named another program";

    S::defaultSettings.programList = Programs{{0, 0.1f, 1, 1}};
    screen->confirmProgramDeletion({0, 0}, *screen);
    clock.drain();
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction("Delete"));
    clock.advance(1);
    EXPECT_TRUE(S::defaultSettings.programList.get().empty());
    // Reads the list from storage again: had the deletion changed only the memory, the program
    // would return here.
    quorin::loadSettings();
    EXPECT_TRUE(S::defaultSettings.programList.get().empty()) << "the empty list was saved";
    // -1 means no row is selected, so no selection points at the deleted row.
    EXPECT_EQ(screen->exposurePanel->programList->filterListSelected, -1);
}

TEST_F(SavedPrograms, ApplyingSwitchesTheLensThenSetsZoomFocusAndBias) {
    showStill();
    S::defaultSettings.selectedZoomRate = 1000.0f;
    // Bias -1.5, lens position 0.25, code 2 (ultra wide), zoom 1.5. The switch has to come first,
    // as zoom, focus and bias belong to a device and would otherwise land on the camera being
    // left.
    screen->applyProgram(0, {-1.5f, 0.25f, 2, 1.5f});
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.advance(2);
    // Taken only after the switch, so that the checks read the ultra wide camera.
    auto& d = device();
    EXPECT_EQ(d.deviceType(), capture::DeviceType::builtInUltraWideCamera);
    // The running camera code is numbered differently from a program's lens code: the ultra wide
    // is 2 in the program and 5 here.
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 5);
    EXPECT_DOUBLE_EQ(d.videoZoomFactor(), 1.5);
    EXPECT_EQ(quorin::currentZoomFactor.load(), 1.5f);
    EXPECT_FLOAT_EQ(d.lensPosition(), 0.25f);
    EXPECT_FLOAT_EQ(d.exposureTargetBias(), -1.5f);
    EXPECT_EQ(d.exposureMode(), capture::ExposureMode::continuousAutoExposure);
    EXPECT_EQ(screen->currentExposure, -1.5f);
    // The status refresh (every 2 s) rewrites the text from the device as "%.2f".
    EXPECT_EQ(std::stof(S::runTimeValues.exposureBiasText.get()), -1.5f);
    EXPECT_FALSE(screen->exposurePanel->manualFocusList->isUserInteractionEnabled());
    // Each configuration lock taken on the device must have been given back.
    auto counters = d.lockCounters();
    EXPECT_EQ(counters.locks, counters.unlocks);
}

// A telephoto program on a phone without a telephoto camera: the switch
// fails and the camera in use keeps its zoom, focus, bias and code.
TEST_F(SavedPrograms, AProgramWhoseLensCannotBeSelectedChangesNothing) {
    // The profile is set and the devices rebuilt before the screen is shown, so that the screen
    // starts with this phone's cameras.
    foundation::setDeviceProfile("dual");
    capture::resetDevices();
    showStill();
    S::defaultSettings.selectedZoomRate = 1000.0f;
    auto& d = device();
    const auto type = d.deviceType();
    const float lens = d.lensPosition(), bias = d.exposureTargetBias();
    const double zoom = d.videoZoomFactor();
    const auto code = S::runTimeValues.currentCameraCode.get();
    screen->exposurePanel->didSelectProgram({1.0f, 0.8f, 3, 3.0f});
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.advance(2);
    // Fetched again, so that a switch to some other camera would show as well.
    auto& now = device();
    EXPECT_EQ(now.deviceType(), type);
    EXPECT_EQ(now.videoZoomFactor(), zoom);
    EXPECT_EQ(now.lensPosition(), lens);
    EXPECT_EQ(now.exposureTargetBias(), bias);
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), code);
}

TEST_F(SavedPrograms, MalformedStoredProgramsApplyNothingWrong) {
    showStill();
    // NaN compares false with every number, so a clamp built on comparisons alone can let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double zoom = device().videoZoomFactor();
    const float bias = device().exposureTargetBias();
    // In turn: a program without its zoom, one with a NaN bias and one with a NaN zoom.
    for (const auto& program : std::vector<std::vector<float>>{{1, 2, 3}, {nan, 0.5f, 1, 1}, {0, 0.5f, 1, nan}}) {
        screen->applyProgram(1, program);
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(1);
        EXPECT_EQ(device().videoZoomFactor(), zoom);
        EXPECT_EQ(device().exposureTargetBias(), bias);
    }
    // Code 9 reaches no lens through the strip; a lens of 7 and a bias far
    // outside the range are clamped to what the device takes.
    screen->exposurePanel->didSelectProgram({0, 0.5f, 9, 1});
    // Lens position 7 ends at 1, the upper end of its range, and bias -100 at the device's own
    // minimum.
    screen->applyProgram(1, {-100, 7, 1, 1});
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.advance(1);
    EXPECT_FLOAT_EQ(device().lensPosition(), 1);
    EXPECT_FLOAT_EQ(device().exposureTargetBias(), device().minExposureTargetBias());
    // Front programs are listed but never applied.
    S::runTimeValues.currentCameraCode = 3;
    // Code 3 was set by hand just before, so any switch made for the front program would overwrite
    // it.
    screen->exposurePanel->didSelectProgram({0, 0.5f, 4, 1});
    clock.advance(1);
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 3);
}

// Counts pixels of the rendered window, which catches a label that holds the right text but is
// hidden, covered or drawn in the wrong colour.
TEST_F(SavedPrograms, TheAddViewShowsTheWhiteSummaryOnADarkCard) {
    showStill();
    setUpWide();
    screen->exposurePanel->openProgramAdd();
    clock.advance(1);
    auto picture = ui::render(*window, 1);
    auto* label = screen->programAddLabel.get();
    // Converted to window coordinates; at scale 1 these are also the picture's pixel coordinates.
    ui::Rect frame = label->convertRect(label->bounds(), nullptr);
    int white = 0, dark = 0;
    for (int x = int(frame.minX()); x < int(frame.maxX()); ++x)
        for (int y = int(frame.minY()); y < int(frame.maxY()); ++y) {
            auto c = picture.colorAt(x, y);
            // Smoothed glyph edges between 0.2 and 0.8 count as neither white nor dark.
            if (c.red > 0.8 && c.green > 0.8 && c.blue > 0.8) ++white;
            if (c.red < 0.2 && c.green < 0.2 && c.blue < 0.2) ++dark;
        }
    EXPECT_GT(white, 40) << "summary text";
    EXPECT_GT(dark, white) << "on the dark card";
    auto* card = screen->presetAddView.get();
    ui::Rect cardFrame = card->convertRect(card->bounds(), nullptr);
    // A point 20 in from the card's left edge and 4 above its bottom, to check the card itself and
    // not only what lies behind the label.
    auto corner = picture.colorAt(int(cardFrame.minX()) + 20, int(cardFrame.maxY()) - 4);
    EXPECT_LT(corner.red, 0.2);
}

TEST_F(SavedPrograms, TheDeletionAlertIsDrawnOverTheCameraScreen) {
    showStill();
    S::defaultSettings.programList = Programs{{0, 0.1f, 1, 1}};
    const ui::Point centre{window->bounds().midX(), window->bounds().midY()};
    // Sampled before the alert opens, as the reference for the same point afterwards.
    auto before = ui::render(*window, 1).colorAt(int(centre.x), int(centre.y));
    screen->didLongPressProgram({0, 0});
    clock.advance(1);
    ASSERT_TRUE(shownAlert());
    auto picture = ui::render(*window, 1);
    auto after = picture.colorAt(int(centre.x), int(centre.y));
    // The three channel differences are summed: 0.1 in each gives 0.3 and passes, 0.05 in each
    // gives 0.15 and fails.
    EXPECT_GT(std::abs(after.red - before.red) + std::abs(after.green - before.green) + std::abs(after.blue - before.blue),
              0.2)
        << "the alert's card covers the screen's centre";
}

}  // namespace
