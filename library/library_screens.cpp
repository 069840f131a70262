/*
 * Ties screen names to factories in the controller registry, so that a screen can be made from its
 * name without the caller knowing its type.
 */
#include "library/library_screens.h"

#include <mutex>

#include "library/file_recovery.h"
#include "library/media_info.h"
#include "library/audio_files.h"
#include "library/player_view_controller.h"
#include "library/velmora_albums.h"
#include "library/velmora_lite.h"
#include "library/velmora_lite_detail.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

void registerLibraryScreens() {
    static std::once_flag once;
    // Later calls do nothing, and a call from a second thread waits here until the first has
    // finished registering.
    std::call_once(once, [] {
        auto& registry = ui::ViewControllerRegistry::shared();
        registry.registerClass("VelmoraLite", [] { return std::make_shared<VelmoraLite>(); });
        registry.registerClass("VelmoraLiteDetail", [] { return std::make_shared<VelmoraLiteDetail>(); });
        // The name asked for need not be the name of the type built: this one yields the app's own
        // PlayerViewController.
        registry.registerClass("AVPlayerViewController", [] { return std::make_shared<PlayerViewController>(); });
        registry.registerClass("VelmoraAlbums", [] { return std::make_shared<VelmoraAlbums>(); });
        registry.registerClass("FileRecovery", [] { return std::make_shared<FileRecovery>(); });
        registry.registerClass("MediaInfo", [] { return std::make_shared<MediaInfo>(); });
        // The sound-file gallery and the file preview.
        registerAudioFiles();
    });
}

}  // namespace quorin
