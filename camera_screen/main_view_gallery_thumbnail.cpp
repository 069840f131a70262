// The gallery button's picture: the newest item of the photo library. It is
// read at set-up and after each capture, and again whenever the library has
// saved a change: a capture's save lands when the library has taken it,
// which may be well after the capture's own refresh (the depth effect's
// frame, the ND stack, a filtered still, a movie being finished).
#include <atomic>
#include <memory>

#include "camera_screen/main_view.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/device.h"

namespace quorin {

// Hears the library's saved changes (on the library's queue) and refreshes
// the thumbnail on the main queue; changes arriving while a refresh waits
// there join it.
class MainView::GalleryLibraryWatch : public photos::ChangeObserver,
                                      public std::enable_shared_from_this<GalleryLibraryWatch> {
public:
    GalleryLibraryWatch(MainView& screen, const std::shared_ptr<photos::PhotoLibrary>& library)
        : screen_(&screen), library_(library) {}

    bool watches(const photos::PhotoLibrary& library) const { return library_.lock().get() == &library; }

    void photoLibraryDidChange(const photos::Change&) override {
        if (refreshQueued_.exchange(true)) return;
        dispatch::Queue::main().async([weak = weak_from_this()] {
            auto watch = weak.lock();
            if (!watch) return;
            watch->refreshQueued_ = false;
            if (auto* screen = watch->screen_.get()) screen->updateGalleryThumbnail();
        });
    }

private:
    ui::Weak<MainView> screen_;
    std::weak_ptr<photos::PhotoLibrary> library_;
    std::atomic<bool> refreshQueued_ = false;
};

void MainView::watchLibraryForThumbnail(const std::shared_ptr<photos::PhotoLibrary>& library) {
    if (galleryLibraryWatch_ && galleryLibraryWatch_->watches(*library)) return;
    // A library opened anew (another data folder) is the one to hear; the
    // old library holds the old watch weakly and stops calling it.
    galleryLibraryWatch_ = std::make_shared<GalleryLibraryWatch>(*this, library);
    library->registerChangeObserver(galleryLibraryWatch_);
}

void MainView::updateGalleryThumbnail() {
    auto library = cameraFeedManager().photoLibrary();
    if (!library) return;
    watchLibraryForThumbnail(library);
    photos::FetchOptions options;
    options.sort = photos::FetchOptions::Sort::creationDateDescending;
    options.fetchLimit = 1;
    auto newest = library->fetchAssets(options).firstObject();
    ui::Weak<MainView> weak(this);
    if (!newest) {
        // An emptied library leaves no deleted picture on the button: its icon
        // comes back, after any picture asked for before.
        dispatch::Queue::main().async([weak] {
            auto* screen = weak.get();
            if (screen && screen->thumbGalleryImage) screen->thumbGalleryImage->setImage(ui::Image::named("galleryIcon"));
        });
        return;
    }
    // The thumbnail's own size in pixels: a small decode, not the screen's.
    ui::Size size = thumbGalleryImage ? thumbGalleryImage->bounds().size : ui::Size{60, 60};
    double scale = ui::Screen::main().scale();
    photos::ImageRequestOptions request;
    request.synchronous = true;
    photos::ImageManager manager(library);
    manager.requestImage(newest, imageio::Size{size.width * scale, size.height * scale}, photos::ContentMode::aspectFill,
                         request, [weak](std::optional<imageio::Image> image, const photos::RequestInfo&) {
                             if (!image) return;
                             dispatch::Queue::main().async([weak, image = std::move(*image)] {
                                 auto* screen = weak.get();
                                 if (!screen || !screen->thumbGalleryImage) return;
                                 screen->thumbGalleryImage->setImage(ui::Image(image));
                             });
                         });
}

}  // namespace quorin
