// The settings menu's icons repainted from the settings record (icons are
// never bound to it). Ids read from the settings file are checked against
// their tables: an id outside one leaves the icon as it is.
#include <array>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/main_view.h"
#include "camera_screen/shutter_controller.h"
#include "multicam/audio_recording_stereo.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/window.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// The entry of `table` at `id`, or null for an id outside it.
template <class T, std::size_t N>
const T* row(const std::array<T, N>& table, std::int64_t id) {
    return id >= 0 && id < static_cast<std::int64_t>(N) ? &table[static_cast<std::size_t>(id)] : nullptr;
}

struct GridRow {
    const char* button;
    const char* photo;  // null: no overlay
    const char* video;
};
constexpr std::array<GridRow, 5> gridRows{{{"grid1", "quorinGrid1", "quorinGrid1Video"},
                                           {"gridTick", "quorinGridTick", "quorinGridTickVideo"},
                                           {"grid2", "quorinGridTarget", "quorinGridTargetVideo"},
                                           {"gridGolden", "quorinGridGolden", "quorinGridGoldenVideo"},
                                           {"gridOff", nullptr, nullptr}}};
constexpr std::array<const char*, 6> fileFormatIcons{"jpegIcon", "heifIcon", "tiffIcon", "rawIcon", "jpgPlusRAWIcon",
                                                      "proRawIcon"};
struct TimerRow {
    const char* settingsButton;
    const char* timerButton;
};
constexpr std::array<TimerRow, 2> timerRows{{{"timerIcon", "timerOff"}, {"timerContinious", "continiousModeIcon"}}};
struct MicRow {
    const char* image;
    const char* caption;
};
constexpr std::array<MicRow, 3> micRows{{{"monoMicOn", "Mic Mono"}, {"backMicOn", "Mic Back"}, {"frontMicOn", "Mic Front"}}};
constexpr std::array<const char*, 3> hdrModeIcons{"autoIcon", "manualIcon", "semi_ManualIcon"};
void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(name ? ui::Image::named(name) : std::nullopt, ui::ControlStates::normal);
}

}  // namespace

// ---- refreshers

void MainView::updateGridOverlay() {
    const GridRow* chosen = row(gridRows, S::defaultSettings.selectedGridId.get());
    if (!chosen) return;
    setImage(gridButton.get(), chosen->button);
    const char* overlay = S::defaultSettings.quorinModeTag.get() > hdrMode ? chosen->video : chosen->photo;
    if (quorinGrid) quorinGrid->setImage(overlay ? ui::Image::named(overlay) : std::nullopt);
}

void MainView::updateFileFormatIcon() {
    auto& settings = S::defaultSettings;
    std::int64_t id = 0, count = 6;
    bool photoModes = false;
    switch (settings.quorinModeTag.get()) {
        case depthPhotoMode: case depthVideoMode: id = settings.selectedDepthFileFormatId.get(); count = 2; break;
        case videoMode: id = settings.selectedVideoPhotoCaptureFileFormatId.get(); count = 3; break;
        case livePhotoMode: id = settings.selectedLiveFileFormatId.get(); count = 3; break;
        default: id = settings.selectedFileFormatId.get(); photoModes = true; break;
    }
    if (id < 0 || id >= count) return;
    setImage(fileformatButton.get(), fileFormatIcons[static_cast<std::size_t>(id)]);
    // RAW favours speed; ProRAW keeps the stored prioritisation.
    if (photoModes && (id == 3 || id == 4)) cameraFeedManager().setPhotoQualityPrioritization(0);
}

void MainView::updateTimerTypeIcons() {
    if (const TimerRow* chosen = row(timerRows, S::defaultSettings.selectedSelfTimerId.get())) {
        setImage(timerSettingsButton.get(), chosen->settingsButton);
        if (timerButton)
            timerButton->setBackgroundImage(ui::Image::named(chosen->timerButton), ui::ControlStates::normal);
    }
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().asyncAfter(1.0, [weak] {
        auto* screen = weak.get();
        if (!screen || !screen->settingsShutterTimer) return;
        if (auto* list = screen->settingsShutterTimer->selectionList.get())
            list->selectValue(true, S::defaultSettings.selectedSelfTimerValue.get());
    });
    shutter_->disarm();
}

void MainView::updateMicTypeButton() {
    const MicRow* chosen = row(micRows, S::defaultSettings.selectedMicTypeId.get());
    if (!chosen) return;
    setImage(micTypeButton.get(), chosen->image);
    if (settingsMicTypeLabel) settingsMicTypeLabel->setText(chosen->caption);
}

void MainView::setupStereoRecorderForMicType() {
    updateMicTypeButton();
    const auto id = S::defaultSettings.selectedMicTypeId.get();
    // Mono keeps whatever recorder there is.
    if (id != 1 && id != 2) return;
    int orientation = 0;
    if (auto* window = view().window()) orientation = static_cast<int>(window->interfaceOrientation());
    auto* meter = levelMeterView.get();
    streoRecording = id == 1 ? AudioRecordingStereo::makeBackStereo(orientation, meter, *this)
                             : AudioRecordingStereo::makeFrontStereo(orientation, meter, *this);
}

void MainView::updateHDRModeIcon() {
    if (auto* icon = row(hdrModeIcons, S::defaultSettings.isHDRManual.get())) setImage(hdriSettingButton.get(), *icon);
    if (S::defaultSettings.quorinModeTag.get() == hdrMode) setHdrRulerButtonVisible(true);
}

void MainView::updateVideoQualityIcon() {
    std::int64_t id = S::defaultSettings.selectedVideoPresetId.get();
    const char* icon = videoPresetIcon(id);
    if (!icon) return;
    setImage(videoQualityButton.get(), icon);
    if (auto* list = settingsVideoQualitySelectorList.get()) {
        list->filterListSelected = static_cast<int>(id);
        list->scrollToItem({0, static_cast<int>(id)}, ui::ScrollPosition::centeredHorizontally, true);
        list->layoutIfNeeded();
        list->reloadData();
    }
}

}  // namespace quorin
