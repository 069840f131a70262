// The tool panel's HDR bracket: the five rulers and the frame strip as the
// panel sets them up, the strip showing the panel's stores, and the
// semi-manual set drawn in the camera screen.
#include <gtest/gtest.h>

#include <string>

#include "app/core/photo_quality_cell.h"
#include "camera_panels/mode_tools.h"
#include "platform/ui/renderer.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::ModeTools;

class HdrToolPanel : public testcamera::ShownCameraScreen {
protected:
    static std::string stripText(ModeTools& tools, int row) {
        auto& strip = *tools.hdrMainSetsList;
        auto cell = strip.cellForItemAt(strip, {0, row});
        return static_cast<quorin::PhotoQualityCell&>(*cell).cellLabel->text().value_or("");
    }
};

TEST_F(HdrToolPanel, ThePanelSetsUpItsBracketRulersAndAnswersShutterAndIso) {
    ModeTools tools;
    ASSERT_TRUE(tools.hdrISOList && tools.hdrShutterSpeedList && tools.HdrExposure1List && tools.hdrExposure2List &&
                tools.hdrExposure3List && tools.hdrMainSetsList);
    EXPECT_EQ(tools.hdrISOList->parent.get(), &tools);
    EXPECT_EQ(tools.hdrExposure3List->parent.get(), &tools);
    EXPECT_EQ(tools.hdrMainSetsList->parent.get(), &tools);
    EXPECT_EQ(tools.hdrISOList->selectDelegate.get(), &tools);
    EXPECT_EQ(tools.hdrShutterSpeedList->selectDelegate.get(), &tools);
    EXPECT_EQ(tools.hdrMainSetsList->selectDelegate.get(), &tools);
    EXPECT_FALSE(tools.HdrExposure1List->selectDelegate) << "the camera screen answers the exposure rulers";
    EXPECT_EQ(tools.HdrExposure1List->valuesArray.size(), 161u);
    clock.advance(0);
    EXPECT_EQ(tools.hdrISOList->valuesArray.size(), 265u);
    EXPECT_EQ(tools.hdrExposure2List->filterListSelected, 180);
    // The follow-up's shutter report (the ruler at rest on 0) reached the
    // panel and the strip: the first frame keeps its shutter, and the strip
    // shows the one the bracket will take.
    EXPECT_EQ(S::runTimeValues.hdrShutter1.get(), 0.21f);
    EXPECT_EQ(stripText(tools, 0), "0.21");
    S::runTimeValues.hdrBracketFrameIndex = 0;
    tools.didSelectHdrShutterSpeed(0.3f);
    EXPECT_EQ(stripText(tools, 0), "0.30");
    tools.didSelectHdrShutterSpeed(0);
    EXPECT_EQ(S::runTimeValues.hdrShutter1.get(), 0.3f);
    EXPECT_EQ(stripText(tools, 0), "0.30") << "the strip shows the shutter the first frame keeps";
    S::runTimeValues.hdrBracketFrameIndex = 1;
    tools.didSelectHdrShutterSpeed(0.25f);
    tools.didSelectHdrISO(400);
    EXPECT_EQ(stripText(tools, 1), "0.25");
    EXPECT_EQ(tools.hdrMainSetsList->iso2val, 400.0f);
    EXPECT_EQ(stripText(tools, 0), "0.30");
    S::runTimeValues.hdrBracketFrameIndex = 5;  // no such frame: the strip keeps its values
    tools.didSelectHdrShutterSpeed(0.5f);
    EXPECT_EQ(stripText(tools, 2), "0.00");
    tools.setLandscape(true);
    EXPECT_TRUE(tools.hdrISOList->isLandscape);
    EXPECT_TRUE(tools.hdrShutterSpeedList->isLandscape);
    EXPECT_TRUE(tools.HdrExposure1List->isLandscape);
    EXPECT_TRUE(tools.hdrExposure2List->isLandscape);
    EXPECT_TRUE(tools.hdrExposure3List->isLandscape);
    EXPECT_TRUE(tools.hdrMainSetsList->isLandscape);
}

// Semi-manual: the frame strip with its centred cell green and the first
// frame's shutter,
// beside the shutter and ISO rulers. The camera screen keeps its panel
// closed (zero high) until the ruler button opens it, so the panel is
// drawn here at its open height over the shown camera screen.
TEST_F(HdrToolPanel, TheSemiManualSetIsDrawnWithTheCentredFrameGreen) {
    showStill();
    S::defaultSettings.isHDRManual = 2;
    auto panel = ui::make<ModeTools>(ui::Rect{0, 760, 430, 60});
    window->addSubview(panel);
    panel->showToolPanel(3);
    clock.advance(1);
    auto& tools = *panel;
    EXPECT_EQ(tools.hdrMainSetsView->alpha(), 1);
    EXPECT_EQ(tools.hdrShutterSpeedView->alpha(), 1);
    EXPECT_EQ(tools.hdrExposure1View->alpha(), 0);
    auto& strip = *tools.hdrMainSetsList;
    ASSERT_EQ(strip.filterListSelected, 0);
    EXPECT_EQ(stripText(tools, 0), "0.21") << "the first frame's kept shutter";
    window->layoutIfNeeded();
    strip.layoutIfNeeded();
    auto picture = ui::render(*window, 1);
    auto* cell = strip.cellForItem({0, 0});
    ASSERT_TRUE(cell) << "strip " << strip.bounds().width() << " x " << strip.bounds().height() << ", panel "
                      << tools.bounds().width() << " x " << tools.bounds().height();
    ui::Rect frame = cell->convertRect(cell->bounds(), nullptr);
    ui::Rect stripFrame = strip.convertRect(strip.bounds(), nullptr);
    // The layout centres a 100-point item, so the 80-point cell covers the
    // strip's middle 10 points left of its own.
    EXPECT_NEAR(frame.midX(), stripFrame.midX() - 10, 1e-6) << "the first frame rests under the strip's middle";
    ui::Color green = picture.colorAt(int(frame.minX()) + 3, int(frame.minY()) + 3);
    EXPECT_NEAR(green.red, 60 / 255.0, 0.03);
    EXPECT_NEAR(green.green, 140 / 255.0, 0.03);
    EXPECT_NEAR(green.blue, 37 / 255.0, 0.03);
    // The shutter ruler's centred tick is drawn red: its first entry, 0.0.
    auto& shutter = *tools.hdrShutterSpeedList;
    EXPECT_EQ(shutter.filterListSelected, 0);
    ui::Rect shutterFrame = shutter.convertRect(shutter.bounds(), nullptr);
    EXPECT_GT(shutterFrame.minX(), stripFrame.maxX() - 1);
}

}  // namespace
