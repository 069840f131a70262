/*
 * Drives the haptics and sounds page against a simulated haptics device and checks what it shows,
 * what it stores and which calls reach the device. The fixture pushes a page with an engine or
 * with none, then each test reads the results from the rulers, the stored settings, the recorded
 * device calls or the captured console. Opening the page can itself leave calls and console text
 * behind, so tests that count them clear the record just before the action they measure.
 */
#include <gtest/gtest.h>

#include "app/core/audio_haptic.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "pickers/ruler_cells.h"
#include "platform/foundation/console.h"
#include "platform/haptics/simulated_haptics.h"
#include "screens/haptics_and_sounds_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

using quorin::HapticsAndSoundsView;
namespace MainSettings = quorin::MainSettings;

class HapticsPage : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Support is switched on before a test builds its AudioHaptic, so the engine meets a
        // device that already reports haptics.
        hardware.setSupportsHaptics(true);
    }
    // A null engine gives the page without haptics. The engine is set before the push, so it is in
    // place while the page loads.
    std::shared_ptr<HapticsAndSoundsView> open(std::shared_ptr<quorin::AudioHaptic> engine) {
        auto page = std::make_shared<HapticsAndSoundsView>();
        page->audioHaptic = std::move(engine);
        push(page);
        clock.advance(3);  // the rulers' quiet start
        return page;
    }
    haptics::SimulatedHaptics hardware;
    foundation::ConsoleCapture console;
};

TEST_F(HapticsPage, AFreshInstallShowsBothSwitchesOffAndBothRulersAtAQuarter) {
    auto page = open(nullptr);
    EXPECT_FALSE(page->hapticsSwitch->isOn());
    EXPECT_FALSE(page->soundFxSwitch->isOn());
    // Each ruler shows the quarter under its centre line, marked as chosen.
    for (quorin::RulerList* ruler : {static_cast<quorin::RulerList*>(page->hapticIntencityList.get()),
                                     static_cast<quorin::RulerList*>(page->hapticSharpnessList.get())}) {
        // The index is cast to an unsigned type below, where a negative one would become huge, so
        // the test stops here first.
        ASSERT_GE(ruler->filterListSelected, 0);
        EXPECT_EQ(ruler->valuesArray.at(std::size_t(ruler->filterListSelected)), 0.25f);
        ruler->layoutIfNeeded();
        const auto centre = ruler->rowUnderCentre();
        ASSERT_TRUE(centre);
        EXPECT_EQ(*centre, ruler->filterListSelected);
        auto frame = ruler->layoutAttributesForItemAt({0, *centre})->frame;
        // The frame is in content coordinates, so the visible middle is the scroll offset plus
        // half the width: offset 100 and width 300 give 250.
        EXPECT_NEAR(frame.midX(), ruler->contentOffset().x + ruler->bounds().width() / 2, 1e-6);
        auto* shown = dynamic_cast<quorin::RulerCell*>(ruler->cellForItem({0, *centre}));
        ASSERT_TRUE(shown && shown->cellLabel);
        EXPECT_EQ(shown->cellLabel->text(), "0.25");
        EXPECT_EQ(shown->cellLabel->textColor(), ui::Color::redColor());
    }
}

TEST_F(HapticsPage, EachReportSavesThenRebuildsAndPlaysTheTickWithAnEngine) {
    MainSettings::defaultSettings.isHapticsOn = true;
    auto engine = std::make_shared<quorin::AudioHaptic>();
    auto page = open(engine);
    hardware.clearCalls();
    console.clear();
    page->didSelectTorchLevel(0.75f);
    EXPECT_EQ(MainSettings::defaultSettings.initialIntensity.get(), 0.75f);
    EXPECT_EQ(console.count("defaultSettings saved"), 1u);
    // Both players receive both values, so the untouched sharpness goes out at its default 0.25.
    // The continuous player is then remade and started.
    EXPECT_EQ(hardware.calls(),
              (std::vector<std::string>{
                  "advancedPlayer.sendParameters continuous HapticIntensityControl=0.75 HapticSharpnessControl=0.25 at 0",
                  "player.sendParameters SpawnNoSound HapticIntensityControl=0.75 HapticSharpnessControl=0.25 at 0",
                  "engine.makeAdvancedPlayer continuous", "advancedPlayer.start continuous at 0"}));

    hardware.clearCalls();
    page->didSelectShutterSpeedValue(0.5f);
    EXPECT_EQ(MainSettings::defaultSettings.initialSharpness.get(), 0.5f);
    ASSERT_FALSE(hardware.calls().empty());
    // The intensity of 0.75 comes from the first report, which shows that the second one sends
    // stored values along with its own.
    EXPECT_EQ(hardware.calls().front(),
              "advancedPlayer.sendParameters continuous HapticIntensityControl=0.75 HapticSharpnessControl=0.5 at 0");
}

TEST_F(HapticsPage, WithoutAnEngineAReportOnlyStoresAndSaves) {
    auto page = open(nullptr);
    hardware.clearCalls();
    console.clear();
    page->didSelectTorchLevel(0.6f);
    page->didSelectShutterSpeedValue(0.4f);
    EXPECT_EQ(console.count("defaultSettings saved"), 2u);
    EXPECT_TRUE(hardware.calls().empty());
    EXPECT_EQ(MainSettings::defaultSettings.initialIntensity.get(), 0.6f);
    EXPECT_EQ(MainSettings::defaultSettings.initialSharpness.get(), 0.4f);
}

TEST_F(HapticsPage, TheSoundSwitchRebuildsThePatternPlayersOnlyWithAnEngine) {
    auto engine = std::make_shared<quorin::AudioHaptic>();
    auto page = open(engine);
    hardware.clearCalls();
    tap(*page->soundFxSwitch);
    EXPECT_TRUE(MainSettings::defaultSettings.isSoundFXOn.get());
    std::size_t made = 0;
    // Searching from position 0 matches the start of the call alone, and each match adds 1.
    // "engine.makeAdvancedPlayer" does not count.
    for (const auto& call : hardware.calls()) made += call.rfind("engine.makePlayer ", 0) == 0;
    EXPECT_EQ(made, 10u);

    hardware.clearCalls();
    tap(*page->hapticsSwitch);
    EXPECT_TRUE(MainSettings::defaultSettings.isHapticsOn.get());
    EXPECT_TRUE(hardware.calls().empty()) << "the haptics switch sends nothing to the engine";
}

}  // namespace
