/*
 * Fills the shared controller registry with factories that turn a class name into a new screen. A
 * template makes the factory for a screen type, and one function runs through the list under a
 * once flag. No screen is constructed at that point; one comes to life when a caller such as the
 * settings menu asks the registry for its name. Registration therefore has to run before the first
 * lookup.
 */
#include "screens/screens.h"

#include <memory>
#include <mutex>

#include "platform/ui/controller_registry.h"
#include "screens/application_icons_view.h"
#include "screens/capture_option_pages.h"
#include "screens/file_format_views.h"
#include "screens/haptics_and_sounds_view.h"
#include "screens/hdr_algorithm_view.h"
#include "screens/hdr_settings_view.h"
#include "screens/help_pages.h"
#include "screens/introduction_view.h"
#include "screens/multi_camera_view.h"
#include "screens/self_timer_view.h"
#include "screens/settings_view.h"
#include "screens/video_settings_pages.h"

namespace quorin {

namespace {

// The string is the lookup key and the type is what gets built. Nothing ties the two together, so
// both must change in step. Screen needs a constructor that takes no arguments.
template <class Screen>
void registerScreen(const char* name) {
    ui::ViewControllerRegistry::shared().registerClass(name, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerScreens() {
    // Later calls return without registering again, and a call from a second thread waits until
    // the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        registerScreen<IntroductionView>("IntroductionView");
        registerScreen<SettingsView>("SettingsView");
        registerScreen<FileFormatView>("FileFormatView");
        registerScreen<DepthFileFormatView>("DepthFileFormatView");
        registerScreen<AdvancedSettingsView>("AdvancedSettingsView");
        registerScreen<GeoTaggingView>("GeoTaggingView");
        registerScreen<CopyrightView>("CopyrightView");
        registerScreen<DatestampView>("DatestampView");
        registerScreen<StabilizationView>("StabilizationView");
        registerScreen<ApplicationIconsView>("ApplicationIconsView");
        registerScreen<VideoZoomView>("VideoZoomView");
        registerScreen<VideoQualityView>("VideoQualityView");
        registerScreen<VideoStabilizationView>("VideoStabilizationView");
        registerScreen<VolumeButtonsView>("VolumeButtonsView");
        registerScreen<HapticsAndSoundsView>("HapticsAndSoundsView");
        registerScreen<UserManualView>("UserManualView");
        registerScreen<TutorialView>("TutorialView");
        registerScreen<PopUPView>("PopUPView");
        registerScreen<HDRSettingsView>("HDRSettingsView");
        registerScreen<SelfTimerView>("SelfTimerView");
        registerScreen<HDRAlgoritrhmView>("HDRAlgoritrhmView");
        registerScreen<MultiCameraView>("MultiCameraView");
    });
}

}  // namespace quorin
