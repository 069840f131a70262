/*
 * Fills the controller registry by calling the registration function of each group of screens, so
 * that later code can make a screen from its name alone.
 */
#include "app/application_screens.h"

#include <memory>

#include "app/language_view.h"
#include "camera_screen/main_view.h"
#include "crop/crop_video_view_controller.h"
#include "crop/panaroma_edit_view.h"
#include "editor/edit_view.h"
#include "hdr/edit/hdr_edit_view.h"
#include "library/library_screens.h"
#include "platform/ui/controller_registry.h"
#include "screens/screens.h"
#include "video/create_photo_audio.h"

namespace quorin {

void registerApplicationScreens() {
    registerMainView();
    registerScreens();
    registerLibraryScreens();
    registerEditView();
    registerHDREditView();
    registerPanaromaEditView();
    registerCropVideoViewController();
    registerCreatePhotoAudio();
    // Registers a factory, not an instance: each run of it makes a new LanguageView.
    ui::ViewControllerRegistry::shared().registerClass("LanguageView", [] { return std::make_shared<LanguageView>(); });
}

}  // namespace quorin
