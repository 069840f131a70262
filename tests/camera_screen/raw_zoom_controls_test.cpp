// A zoom refused for a Bayer RAW photo leaves the zoom controls where the
// camera is: the zoom ruler, the zoom presets' mark and the remembered zoom
// value. The ruler is scrolled as a finger leaves it; the shutter is tapped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/core/localization_tool.h"
#include "camera_panels/exposure_panel.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class RawZoomControls : public testcamera::ShownCameraScreen {
protected:
    // The screen on `phone`, RAW chosen, in photo mode.
    void showWithRaw(const char* phone, bool manualCamera) {
        foundation::setDeviceProfile(phone);
        capture::resetDevices();
        S::defaultSettings.isCameraManual = manualCamera;
        S::defaultSettings.selectedFileFormatId = 3;
        S::defaultSettings.isInfoOn = true;
        showStill();
        settle(1);
        // The zoom row open, as its button opens it.
        screen->exposurePanel->zoomButton->sendActions(ui::ControlEvent::touchUpInside);
        settle(1);
    }
    quorin::ZoomPanelList& ruler() { return *screen->exposurePanel->ManualZoomList; }
    // The ruler scrolled to `factor` and let go.
    void scrollRulerTo(float factor) {
        auto& list = ruler();
        list.layoutIfNeeded();
        int row = 0;
        for (std::size_t r = 0; r < list.valuesArray.size(); ++r)
            if (std::fabs(list.valuesArray[r] - factor) < std::fabs(list.valuesArray[std::size_t(row)] - factor))
                row = int(r);
        list.scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
        list.scrollViewDidEndDecelerating(list);
        settle(1);
    }
    float rulerValue() {
        auto& list = ruler();
        if (list.filterListSelected < 0) return -1;
        return list.valuesArray.at(std::size_t(list.filterListSelected));
    }
    // The background image of each zoom preset, in order.
    std::string presetMarks() {
        std::string out;
        for (auto* button : {screen->exposurePanel->button05.get(), screen->exposurePanel->button1.get(),
                             screen->exposurePanel->Button25.get()})
            out += testcamera::background(button) + " ";
        return out;
    }
    double cameraZoom() { return screen->activeVideoDevice()->videoZoomFactor(); }
};

// The single-lens phone's automatic camera gives Bayer RAW: a ruler value
// is refused, and the ruler, the preset mark and the zoom value stay on
// the camera's zoom. The pro phone's automatic camera has no Bayer RAW (its
// photo would be a JPEG): the same value zooms, and the shutter then takes
// the photo at that zoom without resetting it.
TEST_F(RawZoomControls, ARulerValueIsRefusedOnlyWhereTheCameraWouldTakeBayerRaw) {
    struct Case {
        const char* phone;
        bool refused;
    } cases[] = {{"single", true}, {"pro", false}};
    const std::string refusal = quorin::localizedText("bayerRawZoomError");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        showWithRaw(c.phone, false);
        const double before = cameraZoom();
        const std::string marks = presetMarks();
        screen->infoLabel->setText("");
        scrollRulerTo(3.0f);
        if (c.refused) {
            EXPECT_EQ(screen->infoLabel->text().value_or(""), refusal);
            EXPECT_EQ(cameraZoom(), before);
            EXPECT_FLOAT_EQ(rulerValue(), float(before)) << "the ruler goes back to the camera's zoom";
            EXPECT_FLOAT_EQ(quorin::currentZoomFactor.load(), float(before));
            EXPECT_EQ(presetMarks(), marks) << "the preset mark stays on the camera's zoom";
        } else {
            EXPECT_NE(screen->infoLabel->text().value_or(""), refusal);
            EXPECT_NEAR(cameraZoom(), 3.0, 0.01);
            EXPECT_FLOAT_EQ(rulerValue(), 3.0f);
            ui::TouchDriver(*window).tap(*screen->shutterButton);
            settle(3);
            EXPECT_NEAR(cameraZoom(), 3.0, 0.01) << "the shutter keeps the zoom of a JPEG";
            EXPECT_FLOAT_EQ(rulerValue(), 3.0f);
            screen->cameraFeedManager().waitForPhotoCaptures();
        }
        settle(3);
    }
}

// The shutter refuses a RAW photo at a zoom and sets the camera back to 1x:
// the ruler and the zoom value follow the camera there. The manual camera
// zooms by the ruler whatever the format (its presets mark lenses and stay);
// the automatic camera of the single-lens phone zoomed while JPEG was
// chosen, and RAW was chosen after.
TEST_F(RawZoomControls, TheShutterResettingTheZoomPutsTheRulerAndTheZoomValueBackAtOneX) {
    struct Case {
        const char* phone;
        bool manualCamera;
    } cases[] = {{"pro", true}, {"single", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        showWithRaw(c.phone, c.manualCamera);
        if (!c.manualCamera) S::defaultSettings.selectedFileFormatId = 0;
        scrollRulerTo(3.0f);
        ASSERT_NEAR(cameraZoom(), 3.0, 0.01);
        ASSERT_FLOAT_EQ(quorin::currentZoomFactor.load(), 3.0f);
        S::defaultSettings.selectedFileFormatId = 3;
        const std::string marks = presetMarks();
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        settle(3);
        EXPECT_EQ(cameraZoom(), 1.0);
        EXPECT_FLOAT_EQ(rulerValue(), 1.0f);
        EXPECT_FLOAT_EQ(quorin::currentZoomFactor.load(), 1.0f);
        if (c.manualCamera) {
            EXPECT_EQ(presetMarks(), marks) << "the manual camera's presets mark lenses, not zooms";
        } else {
            EXPECT_EQ(testcamera::background(screen->exposurePanel->button05.get()), "selectionButtonSelected")
                << "the automatic camera's 1x preset";
        }
        screen->cameraFeedManager().waitForPhotoCaptures();
        settle(3);
    }
}

}  // namespace
