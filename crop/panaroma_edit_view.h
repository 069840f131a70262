// The panorama finishing screen. From the camera screen it stitches the
// collected frames on the "panorama queue" under a 30-second countdown; from
// the media library it shows a picture at once (`isJustCrop`). The user pans
// and zooms the picture under a fixed 3:1 frame and confirms: the band under
// the frame, its three square thirds and, when the settings ask for it, the
// uncropped picture go to the photo library as JPEG at the highest quality.
//
// Made by name ("PanaromaEditView") through the controller registry; its
// nib of the same name lays it out. The countdown timer and the queued work
// hold the screen weakly, and closing the screen stops the countdown.
//
// Work. The frames handed over are one entry in the work ledger until the
// confirm hands the pictures to their saves (PanoramaSaves, an entry of
// their own) or the user retakes: a quit meanwhile keeps the stitched
// panorama, or the frames while the stitch runs, among the kept captures.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/core/work_ledger.h"
#include "crop/crop_geometry.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/imageio/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class PanoramaSaves;

class PanaromaEditView : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr float countdownSeconds = 30;
    static constexpr double minimumZoom = 1, maximumZoom = 10;

    PanaromaEditView();
    ~PanaromaEditView() override;

    // ---- outlets (bound by the nib)
    ui::Weak<ui::Label> loadertext;
    ui::Weak<ui::View> loaderView;
    ui::Weak<ui::Button> loaderExitAndRetakeButton;
    ui::Weak<ui::Label> countdownText;
    ui::Weak<ui::View> finalEditView;
    ui::ScrollView* scrollView() const { return scrollView_.get(); }
    // Makes the screen the scroll view's delegate, zoom 0 to 10.
    void setScrollView(ui::ScrollView* scrollView);

    std::shared_ptr<dispatch::Timer> selfTimer;
    float selfTimerTime = countdownSeconds;
    std::shared_ptr<ui::ImageView> filteredImageView;
    std::optional<imageio::Image> imageToCrop;
    std::shared_ptr<ui::ImageView> cropView;
    std::shared_ptr<ui::View> cropViewIn1, cropViewIn2, cropViewIn3;
    std::vector<imageio::Image> panaromaImages;
    bool isJustCrop = false;
    bool forceFixedRatio = false;

    // The serial queue every stitch runs on, one for the program: the bridge
    // stitches one panorama at a time, and a screen closed during a stitch
    // must not wait for it when it goes.
    static dispatch::Queue& panoramaQueue();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The frames (panaromaImages) become the screen's work entry; once only.
    void openWork();
    bool holdsWork() const { return work_ != nullptr; }

    void updateSelfTimer();
    void reTakeAction();
    void scropAndFinish() { cropAndFinish(); }

    void stitchCollectedFrames();
    void handleStitchResult(const std::optional<imageio::Image>& panorama);
    void showStitchedImage() { showImage(); }
    void showImageForCropping();
    void recentreZoomedImage();
    // The band under the crop frame and its thirds saved; the CropInfo used,
    // none when nothing was cropped.
    std::optional<CropInfo> cropAndFinish();
    void saveCropThird(const imageio::Image& band, int part);
    // Saves a JPEG with the camera's own tags (the phone, when it was taken,
    // its size); each picture of one confirm is dated a millisecond after
    // the one saved before it, from the moment of the confirm.
    void savePhotoToLibrary(const imageio::Image& image);

    ui::View* viewForZooming(ui::ScrollView&) override { return filteredImageView.get(); }
    void scrollViewDidZoom(ui::ScrollView&) override { recentreZoomedImage(); }

private:
    // The quit: the stitched panorama, or else the frames, kept among the
    // kept captures; true when all of it is kept.
    bool keepForQuit();
    void closeWork();
    // A batch of saves whose refusal is told once, over whatever shows then.
    std::shared_ptr<PanoramaSaves> startSaves();
    WorkTicketRef work_;
    std::shared_ptr<PanoramaSaves> saves_;  // the confirm's, while it adds its pictures
    double finishedAt = 0;   // the moment of the confirm, to the millisecond
    int picturesSaved = 0;   // since that moment
    void buildCropFrame();
    // Shows `image` in a new filteredImageView, fitted to the scroll view.
    void showImage();
    void fitImageView(ui::ContentMode mode);
    void stopCountdown();

    ui::Weak<ui::ScrollView> scrollView_;
};

// Registers the screen's nib and the screen by name (once).
void registerPanaromaEditView();
// Registers only the nib "PanaromaEditView" (once).
void registerPanaromaEditViewNib();

}  // namespace quorin
