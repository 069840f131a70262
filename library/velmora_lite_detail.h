// VelmoraLiteDetail: the library's full-screen item pager. One page per
// item of the grid's fetch result, paged sideways, under a top bar (back,
// type, position, favourite, delete) and a tool bar (edit, HDR edit, crop,
// record audio, play). A tap on the list fades the bars; a tap on a video
// plays it; a downward swipe closes the pager. Every action works on the
// item under the centre of the list when it runs.
//
// The editors are made by class name through the controller registry and
// presented full screen over the pager, which comes back to the same item
// when they close. The crop and record-audio hand-offs fetch the item's
// full-size file first, behind the download progress alert.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/asset_stream_manager.h"
#include "library/asset_texts.h"
#include "platform/dispatch/timer.h"
#include "platform/photos/image_manager.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "video/create_photo_audio.h"

namespace ui {
class GestureRecognizer;
}

namespace quorin {

class LibraryWatch;
class DownloadProgressAlert;

class VelmoraLiteDetail : public ui::ViewController,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegateFlowLayout,
                          public AssetStreamManagerDelegate,
                          public CreatePhotoAudioDelegate {
public:
    // Its view comes from the nib "VelmoraLiteDetail"; over the shared library.
    VelmoraLiteDetail();
    ~VelmoraLiteDetail() override;

    ui::Weak<ui::Button> hdrEditButton;
    ui::Weak<ui::View> topBar;
    ui::Weak<ui::Button> favButton;
    ui::Weak<ui::Button> playNormalVideoButton;
    ui::Weak<ui::View> toolBarView;
    ui::Weak<ui::View> navView;
    ui::Weak<ui::Button> cropPanaromaButton;
    ui::Weak<ui::Button> recordAudioButton;
    ui::Weak<ui::Button> playSlowMotionButton;
    ui::Weak<ui::Button> saveSlowMotionButton;
    ui::Weak<ui::Button> editButton;
    ui::Weak<ui::Label> typeLabel;
    ui::Weak<ui::CollectionView> detailList;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ui::FlowLayout> layout;

    // Set by the opener before presentation.
    std::optional<photos::AssetFetchResult> fetchResult;
    std::optional<ui::IndexPath> indexp;
    std::vector<photos::AssetRef> selectedDeleteMediaNew;
    std::shared_ptr<photos::CachingImageManager> imageManager;
    bool isPlayerHidden = false;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The item under the centre of the list's visible rectangle.
    std::optional<ui::IndexPath> centredIndexPath();
    photos::AssetRef centredItem();
    // Bars, heart, type text and title for the centred item; stores it in `indexp`.
    void updateForCentredItem();
    // The buttons that depend on the item, as shown now.
    PagerButtons shownButtons() const;
    void showButtons(const PagerButtons& buttons);
    void showFavourite(bool favourite);

    // ---- actions
    void backButtonAction();
    void handleSwipes(ui::GestureRecognizer& recognizer);
    void hidePlayer();
    void favButtonAction();
    void deleButtonAction();
    void playButtonTapped();
    void playNormalVideoButtonAction();
    void playSlowMotionButtonAction();
    void editButtonAction();
    void hdrEditButtonAction();
    void cropPanaromaButtonAction();
    void recordAudioButtonAction();
    void didRequestRerecord(const foundation::Data& imageData) override;
    // The centred item's original file described (MediaInfo), or shared as a
    // temporary copy ("IMG_n.jpg", "VID_n.mp4") on the share sheet.
    void infoButtonAction();
    void shareButtonAction(ui::View* sender);

    // ---- slow-motion save: an alert counting down while the clip is copied,
    // slowed, exported and added to the library as a new video.
    void saveSlowMotionButtonAction();
    // Opened to finish a save the last run left unfinished: it starts once
    // the pager shows, under the record `record`, which goes once the
    // slowed copy is in the library or kept.
    void saveSlowMotionWhenShown(std::filesystem::path record);
    void runMainLoop();
    // Stops the countdown for good (the save ended, or the pager goes).
    void stopCountdown();
    void didFinishSavingVideo() override;
    void didFailSavingVideo(const std::string& messageKey, std::optional<bool> kept) override;
    std::shared_ptr<ui::AlertController> alertController;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<dispatch::Timer> timerLoop;
    std::int64_t countDown = 100;

    // ---- collection view
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // The alert of the file fetch in progress (tests look at it).
    DownloadProgressAlert* progressAlert() const { return progress_.get(); }
    // The latest request for a video's file (0 before the first).
    photos::RequestID videoRequest = 0;

private:
    void applyLibraryChange(const photos::FetchResultChangeDetails<photos::Asset>& details, bool stale);
    // Plays a movie file of the item, slowed by `factor`.
    void playVideo(const photos::AssetRef& asset, bool slowed);
    // The centred photo's full-size file (without its edits when
    // `original`), fetched behind the progress alert, then `next` with its
    // path; no file: "mediaOpenError". Not for videos.
    void fetchFullSizeImage(std::function<void(const std::filesystem::path&)> next, bool original = false);
    // The centred video's original movie file behind the progress alert,
    // then `next` with it and the alert, still shown, on the main queue; no
    // file: "mediaOpenError".
    void fetchOriginalVideo(std::function<void(const std::filesystem::path&, std::shared_ptr<DownloadProgressAlert>)> next);
    // The video's recorded file (not its edited version), downloaded when
    // it is only in the cloud, behind a new progress alert over `host`;
    // `handler` hears the answer with that alert.
    using OriginalVideoHandler = std::function<void(std::optional<photos::VideoFile>, const photos::RequestInfo&,
                                                    const std::shared_ptr<DownloadProgressAlert>&)>;
    void requestOriginalVideo(const photos::AssetRef& asset, OriginalVideoHandler handler, ui::ViewController* host = nullptr);
    // Shows a new progress alert over `host` (the pager when none) and points
    // `progressHandler` at it.
    void showDownloadProgress(std::function<void(double)>& progressHandler, ui::ViewController* host = nullptr);
    void presentShareSheet(const std::filesystem::path& file, ui::View* sender);
    void presentFullScreen(std::shared_ptr<ui::ViewController> screen);
    // The editor of that class name on the centred item, full screen.
    void presentEditor(const char* name);

    std::shared_ptr<photos::PhotoLibrary> library_;
    std::shared_ptr<LibraryWatch> watch_;
    // The item the user was on: a library change that moves it (a new copy
    // saved by an editor, a delete before it) moves `indexp` with it.
    std::string centredIdentifier_;
    std::shared_ptr<DownloadProgressAlert> progress_;
    std::optional<std::filesystem::path> slowMotionRecord_;
    bool savesSlowMotionWhenShown_ = false;
};

// The nibs "VelmoraLiteDetail" and "PhotosCell" (once).
void registerVelmoraLiteDetailNibs();

}  // namespace quorin
