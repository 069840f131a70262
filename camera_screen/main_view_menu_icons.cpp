// The video quality icon of the settings menu, repainted from the settings
// record. A preset id read from the settings file is checked against the
// table: an id outside it leaves the icon as it is.
#include <cstdint>

#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/main_view.h"

namespace quorin {

namespace S = MainSettings;

// ---- the video preset

void MainView::updateVideoQualityIcon() {
    std::int64_t id = S::defaultSettings.selectedVideoPresetId.get();
    const char* icon = videoPresetIcon(id);
    if (!icon) return;
    setImageNamed(videoQualityButton.get(), icon);
    if (auto* list = settingsVideoQualitySelectorList.get()) {
        list->filterListSelected = static_cast<int>(id);
        list->scrollToItem({0, static_cast<int>(id)}, ui::ScrollPosition::centeredHorizontally, true);
        list->layoutIfNeeded();
        list->reloadData();
    }
}

}  // namespace quorin
