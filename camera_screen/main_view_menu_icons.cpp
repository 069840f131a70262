// The video preset the settings menu's quality submenu chooses, and its
// icon repainted from the settings record. A preset id read from the
// settings file is checked against the table: an id outside it leaves the
// icon as it is.
#include <array>
#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_icons.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/window.h"

namespace quorin {

namespace {

namespace S = MainSettings;

using settings_menu_icons::row;

struct PresetRow {
    const char* icon;
    capture::SessionPreset preset;
};
constexpr std::array<PresetRow, 6> presetRows{{{"hd4kIcon", capture::SessionPreset::hd3840x2160},
                                               {"hd1080Icon", capture::SessionPreset::hd1920x1080},
                                               {"highIcon", capture::SessionPreset::high},
                                               {"hd720Icon", capture::SessionPreset::hd1280x720},
                                               {"if720Icon", capture::SessionPreset::iFrame1280x720},
                                               {"if570Icon", capture::SessionPreset::iFrame960x540}}};
void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(name ? ui::Image::named(name) : std::nullopt, ui::ControlStates::normal);
}

}  // namespace

// ---- the video preset

void MainView::updateVideoQualityIcon() {
    std::int64_t id = S::defaultSettings.selectedVideoPresetId.get();
    const PresetRow* chosen = row(presetRows, id);
    if (!chosen) return;
    setImage(videoQualityButton.get(), chosen->icon);
    if (auto* list = settingsVideoQualitySelectorList.get()) {
        list->filterListSelected = static_cast<int>(id);
        list->scrollToItem({0, static_cast<int>(id)}, ui::ScrollPosition::centeredHorizontally, true);
        list->layoutIfNeeded();
        list->reloadData();
    }
}

void MainView::didSelectVideoPreset(int presetId) {
    if (audioHaptic) audioHaptic->startContinuousPlayer();
    if (filmList) filmList->selectAnalogTab([](bool) {});
    if (const PresetRow* chosen = row(presetRows, presetId)) {
        setImage(videoQualityButton.get(), chosen->icon);
        S::defaultSettings.selectedVideoPresetId = presetId;
    }
    saveSettings();
    // A new preset starts in standard range; HDR video is chosen again.
    S::defaultSettings.isHDRVideoEnable = false;
    cameraFeedManager().setHDRVideo(false);
    if (nsRulerButton1)
        nsRulerButton1->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
    applySelectedVideoPreset();
}

void MainView::applySelectedVideoPreset() {
    if (S::defaultSettings.quorinModeTag.get() != videoMode) return;
    const PresetRow* chosen = row(presetRows, S::defaultSettings.selectedVideoPresetId.get());
    capture::SessionPreset preset = chosen ? chosen->preset : capture::SessionPreset::high;
    auto& values = S::runTimeValues;
    values.isFrontCameraSelected = false;
    values.currentCameraCode = storedCode(CameraCode::backWideAngle);
    values.sessionPreset = capture::name(preset);
    ui::Weak<MainView> weak(this);
    cameraFeedManager().selectCamera(
        capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back, [weak, preset](bool) {
            auto* screen = weak.get();
            if (!screen) return;
            if (screen->exposurePanel) screen->exposurePanel->selectWideZoomPreset();
            if (screen->previewMetalView) screen->previewMetalView->setMirroring(false);
            S::runTimeValues.isDepthOfFieldOn = false;
            setImage(screen->dofButton.get(), "doficonOff");
            screen->cameraFeedManager().applyPhotoConfiguration(
                preset, [weak, preset](capture::Dimensions size, std::optional<double> maxFrameRate) {
                    // On the session queue: the screen is reached through the main queue.
                    S::runTimeValues.sessionPreset = capture::name(preset);
                    auto* screen = weak.get();
                    if (!screen) return;
                    auto& manager = screen->cameraFeedManager();
                    manager.setVideoBufferSize(false);
                    if (!size.isZero())
                        S::runTimeValues.resolutionText = std::to_string(size.width) + "x" + std::to_string(size.height);
                    if (maxFrameRate) {
                        double top = *maxFrameRate;
                        dispatch::Queue::main().async([weak, top] {
                            auto* shown = weak.get();
                            if (!shown) return;
                            if (shown->modeTools && shown->modeTools->cameraFramerateList)
                                shown->modeTools->cameraFramerateList->setRange(1, static_cast<float>(top), 1, 30);
                            shown->cameraFeedManager().setFrameRate(30);
                        });
                    }
                    screen->setBlurVisible(false);
                    manager.setMovieOutput(false);
                });
        });
}

}  // namespace quorin
