// The colour step: the automatic values, the switch, the panel's reports.
#include <gtest/gtest.h>

#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"

namespace {

namespace S = quorin::MainSettings;

class HdrColour : public hdredittest::HdrEditTest {
protected:
    // Acts as a tap would: the new state is set first, so the change event finds it in place, and
    // settle lets the rendering finish before the test looks at the result.
    void flip(bool on) {
        screen->autoColorCorrectionSwitch->setOn(on);
        screen->autoColorCorrectionSwitch->sendActions(ui::ControlEvent::valueChanged);
        settle();
    }
};

TEST_F(HdrColour, TheSwitchAppliesTheSevenAutomaticValuesOrShowsTheResultUncorrected) {
    auto& s = openBracket();
    // The list has to be visible at the start, or finding it hidden after the switch would prove
    // nothing.
    ASSERT_FALSE(s.rawFilterList->isHidden());
    flip(true);
    EXPECT_TRUE(testscreens::storedSettings().isApplyAutoColorCorrection.get());
    EXPECT_TRUE(s.rawFilterList->isHidden());
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(s.adjustmentModelAuto && s.adjustsFilter);
    const auto& f = *s.adjustsFilter;
    // Pairs each value on the filter with the one expected. Seven are set away from zero, and
    // brightness is handed over as 0.
    const std::pair<float, float> handed[] = {{f.exposure, 0.1f},   {f.temperature, 0.2f}, {f.contrast, 1.07f},
                                              {f.saturation, 1.03f}, {f.sharpen, 0.45f},    {f.gamma, 1.1f},
                                              {f.noiceReduction, 0.3f}, {f.brightness, 0.0f}};
    for (const auto& [value, expected] : handed) EXPECT_FLOAT_EQ(value, expected);
    EXPECT_FLOAT_EQ(s.adjustmentModelAuto->gamma, 1.1f);
    ASSERT_TRUE(s.editedMetalTexture);
    // With the correction on, the edited texture is a separate one; switched off, it is the
    // uncorrected texture itself again, as checked below.
    EXPECT_NE(s.editedMetalTexture, s.editMetalTexture);

    // Capture starts only now, so the message must come from switching off.
    foundation::ConsoleCapture console;
    flip(false);
    EXPECT_TRUE(console.contains("removeColorCorrection"));
    EXPECT_FALSE(s.rawFilterList->isHidden());
    EXPECT_EQ(s.editedMetalTexture, s.editMetalTexture);
    EXPECT_TRUE(s.finalImage->samePixels(*s.unEditedHdrImage));
    EXPECT_FALSE(testscreens::storedSettings().isApplyAutoColorCorrection.get());
}

TEST_F(HdrColour, APanelReportSetsItsFieldAndRendersAgainWithoutBloomOrTint) {
    auto& s = openBracket();
    // Bloom and tint are given values in the model, so the zeros found on the filter show that
    // they were held back and not merely unset.
    s.adjustmentModel = quorin::freshAdjustmentModel();
    s.adjustmentModel->bloom = 5;
    s.adjustmentModel->tint = 7;
    foundation::ConsoleCapture console;
    // The report's name picks the field: Temp sets temperature in the model, and the render then
    // hands it to the filter.
    s.didSelectPrimaryValue("Temp", std::nullopt, 0.5f);
    settle();
    EXPECT_TRUE(console.contains("filterName : Temp"));
    EXPECT_FLOAT_EQ(s.adjustmentModel->temperature, 0.5f);
    EXPECT_FLOAT_EQ(s.adjustsFilter->temperature, 0.5f);
    EXPECT_FLOAT_EQ(s.adjustsFilter->bloom, 0.0f);
    EXPECT_FLOAT_EQ(s.adjustsFilter->tint, 0.0f);
    ASSERT_TRUE(s.editedMetalTexture);
    EXPECT_EQ(s.editedMetalTexture, s.adjustsFilter->outputTexture());

    // A name outside the table changes no field and still renders.
    const auto model = *s.adjustmentModel;
    // Clearing the filter's copy makes the second render visible: 0.5 can come back only if the
    // unchanged model was handed over again.
    s.adjustsFilter->temperature = 0;
    s.didSelectPrimaryValue("Bloom", std::nullopt, 0.9f);
    settle();
    EXPECT_TRUE(console.contains("filterName : Bloom"));
    EXPECT_EQ(*s.adjustmentModel, model);
    EXPECT_FLOAT_EQ(s.adjustsFilter->temperature, 0.5f);
}

}  // namespace
