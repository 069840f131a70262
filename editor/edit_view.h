// EditView: the photo editor's full-screen screen. It loads one asset of the
// photo library through its content-editing input, keeps the picture as a
// texture and the edit as an AdjustmentModelEncode, renders the two through
// the chain (depth effect and mix, adjustments, catalogue filter) into the
// EditMetalView, and writes the edit back as adjustment data with a JPEG.
//
// One class, its member functions in files by concern: edit_view.cpp (state,
// life cycle, closing), edit_view_loading.cpp, edit_view_render.cpp (the
// chain and the panels' answers), edit_view_saving.cpp, edit_view_nib.cpp,
// edit_view_zoom.cpp, edit_view_crop.cpp, edit_view_video.cpp (the video
// timeline and its frames) and edit_view_export.cpp (the filtered export).
//
// Threads. Views, alerts, the edit model and the flags live on the main
// thread. Everything that touches the renderers or the textures (loading,
// every render, applying a crop, the saves' read of the picture) runs on
// the screen's one serial render queue, so renders never overlap; a render
// takes a copy of the model made when it was asked for. Fields marked
// "render queue" are only touched there (tests read them once the queues
// are idle).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/asset_editing.h"
#include "app/core/work_ledger.h"
#include "capture/depth_mix_filter.h"
#include "crop/crop_geometry.h"
#include "crop/crop_view_controller.h"
#include "editor/adjustment_model.h"
#include "editor/adjusts_filter.h"
#include "editor/edit_metal_view.h"
#include "editor/adjust_depth_filters.h"
#include "editor/edit_panel_delegates.h"
#include "editor/export_frame_pixels.h"
#include "editor/raw_filter_list.h"
#include "editor/unfinished_exports.h"
#include "filters/core/filter_renderer.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data.h"
#include "platform/gpu/texture.h"
#include "platform/imageio/image.h"
#include "platform/media/export_session.h"
#include "platform/media/video_composition.h"
#include "platform/photos/asset.h"
#include "platform/photos/content_editing.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"
#include "video/timeline_play_status_receiver.h"

namespace dispatch {
class Timer;
}
namespace location {
class LocationManager;
}
namespace ui {
class LayoutConstraint;
class TextField;
}

namespace quorin {

class VideoTimelineView;

class EditView : public ui::ViewController,
                 public AssetEditing,
                 public RawFilterListDelegate,
                 public AdjustDepthRulerListDelegate,
                 public CropViewControllerDelegate,
                 public ui::CollectionViewDataSource,
                 public ui::CollectionViewDelegateFlowLayout,  // also the picture's scroll view delegate
                 public TimelinePlayStatusReceiver {
public:
    using Completion = std::function<void(bool success)>;

    EditView();
    ~EditView() override;

    // ---- outlets (nib "EditView")
    ui::Weak<RawFilterList> rawFilterList;
    ui::Weak<ui::CollectionView> bottomMenu;
    ui::Weak<AdjustDepthFilters> adjustDepthFilters;
    ui::Weak<ui::View> timeLineContainer;
    ui::Weak<ui::View> cropView;
    ui::Weak<ui::View> cropContainer;
    ui::Weak<ui::ScrollView> scrollView;
    ui::Weak<ui::View> backButton;
    ui::Weak<EditMetalView> metalView;
    // The zoomed view's four edges. Kept inactive: the scroll view places the
    // zoomed view itself; their constants say how far it stands off the edges.
    std::shared_ptr<ui::LayoutConstraint> imageViewTopConstraint;
    std::shared_ptr<ui::LayoutConstraint> imageViewBottomConstraint;
    std::shared_ptr<ui::LayoutConstraint> imageViewLeadingConstraint;
    std::shared_ptr<ui::LayoutConstraint> imageViewTrailingConstraint;
    // The render queue's hold on the display, set with the outlet: the
    // display's setters may be called from any thread.
    void bindDisplay(std::shared_ptr<EditMetalView> display) { display_ = std::move(display); }
    // Outlet names in nib order, and those the nib left unbound.
    static const std::vector<std::string>& outletNames();
    std::vector<std::string> unboundOutlets() const;

    // ---- state (main thread unless marked)
    std::shared_ptr<CropViewController> cropViewControllersImage;
    photos::AssetRef assetObject;
    std::optional<AdjustmentModelEncode> adjustmentModel;
    std::optional<CropInfo> cropInfo;
    std::optional<imageio::Image> uiImageForCrop;
    std::atomic<bool> isAssetDepth{false};
    bool isAdjusted = false;
    bool isUnsaved = false;
    bool isVideoEdit = false;
    bool isCropViewPrepared = false;
    int selectedFilterCode = 0;  // filter code - 2
    std::optional<std::filesystem::path> mediaFile;
    std::shared_ptr<VideoTimelineView> videoTimelineView;
    // Where a saved export is tagged when geotagging is on.
    std::unique_ptr<location::LocationManager> locationManager;
    // A video's download alert (its text field shows the progress), while it lives.
    std::weak_ptr<ui::AlertController> loadingAlert;
    const std::string& formatIdentifier();
    static constexpr const char* formatVersion = "1.0";

    // Render queue.
    gpu::TextureRef editMetalTexture;         // the picture being edited (RGBA8)
    gpu::TextureRef editedMetalTexture;       // the last complete render
    gpu::TextureRef editedDepthMetalTexture;  // the depth effect's image
    std::shared_ptr<FilterRenderer> photoFilter;
    std::shared_ptr<FilterRenderer> photoDepthFilter;
    std::unique_ptr<AdjustsFilter> adjustsFilter;
    std::unique_ptr<DepthMixFilter> depthMixFilter;
    std::optional<DepthRenderParameters> depthRenderParameters;
    std::optional<DepthTextureFormat> inputTextureFormat;
    pix::PixelBufferRef depthMap;  // read once per load, turned like the picture
    std::optional<std::filesystem::path> assetFullSizeImageURL;
    // Index = filter code - 2 (codes 2 to 111), and depth-effect code 0 to 14.
    const std::vector<std::shared_ptr<FilterRenderer>> filterRenderersPhoto;
    const std::vector<std::shared_ptr<FilterRenderer>> filterRenderersDepthPhoto;

    dispatch::Queue& renderQueue() { return renderQueue_; }

    void setEditedAsset(photos::AssetRef asset) override { assetObject = std::move(asset); }

    // ---- life cycle (edit_view.cpp)
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void backButtonAction();
    void confirmClose();
    void closeEditSession();
    void releaseEditResources();
    void stopEditDrawing();
    // Saves what is unsaved, then closes; with nothing unsaved it closes.
    // An edit made while the save runs keeps the screen open, unsaved.
    void saveAndClose();
    // Closes once the running export (and one asked for after it) has saved
    // its movie, unless the edit changed after the close was asked for; a
    // failed export leaves the screen open with its message.
    void closeAfterExport();

    // ---- loading (edit_view_loading.cpp)
    bool matchesAdjustmentFormat(const photos::AdjustmentData& data);
    // One load of the asset's picture and edit; its work holds this while
    // it runs, and `loaded` (main thread) runs once the last of it has let
    // go: the edit and the picture are in place, or the load failed.
    struct EditingLoad;
    using EditingLoadRef = std::shared_ptr<EditingLoad>;
    void requestEditingInput(std::function<void()> loaded = {});
    void handleEditingInput(std::optional<photos::ContentEditingInput> input, const photos::ContentEditingInputInfo& info,
                            EditingLoadRef load = nullptr);
    void reportEditingInputFailure(const std::string& description);
    void presentErrorAlert(const std::string& title, const std::string& message);
    // Render queue from here to loadDepthData.
    void loadEditingImage(const photos::ContentEditingInput& input, const photos::AssetRef& asset,
                          EditingLoadRef load = nullptr);
    // False when nothing was loaded.
    bool loadEditingTexture(const std::optional<foundation::Data>& data, const photos::ContentEditingInput* input,
                            EditingLoadRef load = nullptr);
    bool loadFrameTexture(const std::optional<foundation::Data>& data);
    void restoreCropAndRender(const std::optional<AdjustmentModelEncode>& model);
    pix::PixelBufferRef loadDepthData(const foundation::Data& bytes);
    // Render queue: a copy of the picture being edited, in the temporary
    // folder, becomes `assetFullSizeImageURL`; the editor lets go of the
    // last copy. A copy goes once no one holds it: a save as new holds the
    // one it reads until the library has answered.
    struct EditSourceFile;
    void keepEditSource(const foundation::Data& bytes, const std::filesystem::path& extension);
    void dropEditSource();
    void requestVideoAsset();
    void receiveVideoAsset(const std::optional<std::filesystem::path>& url);
    void startVideoEdit(const std::filesystem::path& url);
    // The picture area ends at `timelineTop`, so the timeline hides none of it.
    void makeRoomForTimeline(double timelineTop);

    // ---- zoom (edit_view_zoom.cpp)
    void setUpZoom();
    void updateZoomConstraints(ui::Size size);
    void doubleTapped();
    void toggleZoom();
    ui::View* viewForZooming(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;

    // ---- the embedded crop screen (edit_view_crop.cpp)
    // Makes the crop screen once there is a picture; before that nothing is
    // made and the next crop tap tries again.
    void prepareCropView();
    // Takes the crop screen out of the container; the next crop tap makes one.
    void dropCropView();
    // Main thread: the picture a load brought is what the crop screen crops;
    // one made over the last picture is made again over this one.
    void takeCropPicture(const imageio::Image& picture);
    void embedChildController(const std::shared_ptr<ui::ViewController>& child, ui::View& container);
    void applyCroppedImage(const imageio::Image& cropped);

    // ---- the video timeline and its frames (edit_view_video.cpp)
    void setUpVideoTimeline(const std::filesystem::path& url);
    void timelineSeek(const pix::MediaTime& time, const pix::MediaTime& tolerance) override;
    // Queues the grab and the render of the frame at `time`; a failed grab
    // keeps the frame shown.
    void grabVideoFrame(const std::filesystem::path& url, const pix::MediaTime& time,
                        const pix::MediaTime& tolerance);
    // Render queue: a BGRA frame becomes the picture being edited.
    bool loadVideoFrameTexture(const pix::PixelBuffer& frame);

    // ---- the chain and the panels' answers (edit_view_render.cpp)
    // Main thread: renders the current model on the render queue.
    void renderEditedTexture();
    // Render queue: one render of `model`. A render of an edit marks it
    // unsaved; one that shows the picture as loaded (or a video frame
    // sought) does not, since the library holds what it shows.
    void renderChain(const std::optional<AdjustmentModelEncode>& model, bool marksUnsaved = true);
    // The chain's two last stages; none when a pass fails. Without an
    // adjustment filter or a chosen catalogue filter the input passes.
    gpu::TextureRef renderAdjustments(const AdjustmentModelEncode& model, const gpu::TextureRef& texture);
    gpu::TextureRef renderCatalogueFilter(const AdjustmentModelEncode& model, const gpu::TextureRef& texture);
    // Ignores an index outside `list` (logged); the slot is emptied first.
    void installRenderer(std::int64_t index, const std::vector<std::shared_ptr<FilterRenderer>>& list,
                         std::shared_ptr<FilterRenderer>& slot);
    void didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>& entry, float value) override;
    void didSelectSecondaryValue(const std::string& name, const std::optional<FilterEntry>& entry,
                                 float value) override;
    void didRemoveFilter() override;
    void didRemoveDepthFilter() override {}
    void didselectDepthRulerListValue(int depthFilterCode, float value) override;
    void didselectDepthFilterList1Value(int depthFilterCode, float value) override;
    void didselectDepthFilterList2Value(int depthFilterCode, float value) override;
    void didselectFlipButton(float value) override;
    void didResetDepthFilterType() override;
    void didselectDepthEffectValues(int depthFilterCode, const std::vector<DepthRulerValue>& values) override;
    void cropScreenDidCrop(CropViewController& screen, const imageio::Image& cropped, const CropInfo& info,
                           double trimStart, double trimEnd) override;
    void cropScreenDidFailToCrop(CropViewController&, const imageio::Image&) override {}
    void cropScreenDidCancel(CropViewController& screen, const std::optional<imageio::Image>& original) override;

    // ---- saving (edit_view_saving.cpp); each completion runs once, off
    // the main thread, false on every failure. Each is one entry of the work
    // ledger until the library has answered; while one runs, the others
    // (and a second press of the same) do nothing and call no completion,
    // so the library's changes land in the order they were asked for. A
    // picture the library refuses is kept among the kept captures, and
    // the user is told once.
    void saveEdits(Completion completion);
    void saveAsNewAsset(Completion completion);
    // Completion for tests; the menu passes none.
    void revertAsset(Completion completion = {});
    // A save, save as new or revert of this asset has not ended.
    bool isPhotoEditRunning() const;
    // Main thread: `then` runs once none runs (at once when none does).
    void whenPhotoEditEnds(std::function<void()> then);
    // Main thread, after each of them has closed: the menu again, and who
    // waited (unless another has begun meanwhile: they wait for its end).
    void photoEditEnded();
    // The ledger's key of this asset's photo saves, and of an export of `model`.
    std::string photoEditKey() const;
    std::string exportKey(const AdjustmentModelEncode& model) const;
    // On success, marks saved the edit as it stands when the mark is made.
    void finishSave(bool success);
    // The bottom menu's completion of a save of `saved`: on success the
    // edit is marked saved unless it changed while the save ran.
    void finishSave(bool success, const std::optional<AdjustmentModelEncode>& saved);
    void markSaved();
    // Main thread: marks saved when the edit is still `saved`; an edit
    // made since keeps the mark.
    void markSaved(const std::optional<AdjustmentModelEncode>& saved);

    // ---- the bottom menu (edit_view_menu.cpp): ten items by media kind
    void setUpBottomMenu();
    void didTapBottomMenuItem(int item);
    // The menu's media is a video from the moment the editor opens on one,
    // before its video version has come (`isVideoEdit`).
    bool editsVideo() const {
        return isVideoEdit || (assetObject && assetObject->mediaType == photos::MediaType::video);
    }
    // The spacer's item: 3 for a depth photo, else 4.
    int bottomMenuSpacerItem() const { return isAssetDepth ? 3 : 4; }
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                            int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override { didTapBottomMenuItem(indexPath.item); }

    // ---- the filtered video export (edit_view_export.cpp)
    using ExportCompletion = std::function<void(bool saved)>;
    // Exports the video through the edit into the library and marks saved
    // the edit it exported; `done` (may be empty) hears on the main thread
    // whether a movie was saved. Asked for while an export runs, it waits
    // for that one when it holds the same edit, else the edit as it stands
    // then is exported once that one has saved. Nothing starts without a
    // video file or a video track.
    void exportFilteredVideo(ExportCompletion done = {});
    // Opened to finish an export a quit cut short: its edit is on screen,
    // unsaved, and exported as soon as the video is in. Its record stays
    // until that movie is in the library or kept, and is offered again
    // after a failure or a quit.
    void exportWhenLoaded(const UnfinishedExport& kept);
    // The composition's handler: the frame goes through the edit on the
    // render queue; a frame that cannot be filtered is finished with its
    // source picture.
    void filterVideoExportFrame(const std::shared_ptr<media::VideoCompositionRequest>& request,
                                const AdjustmentModelEncode& model);
    // Render queue: the adjustments and the catalogue filter of `model` on
    // one frame; none when a pass fails.
    gpu::TextureRef renderVideoExportFrame(const gpu::TextureRef& texture, const AdjustmentModelEncode& model);
    void finishVideoExportRequest(const pix::PixelBufferRef& image, media::VideoCompositionRequest& request);
    // Main thread, after the export ended.
    void finishExport(const media::ExportSessionRef& session, const std::filesystem::path& output);
    void saveExportedVideo(const std::filesystem::path& output);
    // One tick of the progress timer: the text while below 0.99.
    void updateExportProgress(double progress);
    // Hears the running export's end (false at once without one), its
    // progress shown again.
    void whenExportEnds(ExportCompletion done);
    bool isExporting() const { return exportSession_ != nullptr; }
    // The edit the library holds of a video: the one last exported, else
    // none (the plain movie). Saving it again does nothing.
    const std::optional<AdjustmentModelEncode>& exportedEdit() const { return libraryEdit_; }
    static std::filesystem::path exportURL();
    std::weak_ptr<ui::AlertController> exportAlert;

    // The failure texts of the saves and of revert.
    static constexpr const char* saveFailedKey = "saveFailedMessage";
    static constexpr const char* revertFailedKey = "revertFailedMessage";
    // The failure text of `key` on screen, once, with whether the result
    // was kept when one was made; an unsaved-edits alert up meanwhile
    // waits for the user to choose again.
    void tellSaveFailed(std::optional<bool> kept = std::nullopt, const char* key = saveFailedKey);

private:
    // The edited picture as a JPEG at full quality, read on the render
    // queue; none without a complete render.
    std::optional<foundation::Data> editedJPEG();
    void setUnsavedOnMain(const std::optional<AdjustmentModelEncode>& model);
    // A depth panel value: logged, written with the effect's code, rendered.
    void depthValueChanged(DepthRulerValue::Ruler ruler, int code, float value);
    // The model takes a depth ruler's value under `code`; nothing is drawn.
    void storeDepthValue(DepthRulerValue::Ruler ruler, int code, float value);
    // Content-editing requests that take our own adjustment data.
    photos::ContentEditingInputRequestOptions contentEditingOptions();
    void postToMain(std::function<void(EditView&)> work);
    // "loadingTitle", one cancel action, a disabled centred field for the
    // progress: the video download's and the export's alert.
    static std::shared_ptr<ui::AlertController> makeProgressAlert();

    // Drops the display's texture cache (main thread; the next draw makes one).
    void dropDisplayTextureCache();

    void endExport(bool saved, std::optional<bool> kept = std::nullopt);
    // The export of `model` under `key` runs in another editor of this
    // video: `done` hears its end, and this edit is saved with it.
    void hearExportElsewhere(const std::string& key, const AdjustmentModelEncode& model, ExportCompletion done);
    static std::map<std::string, ui::Weak<EditView>>& exportingEditors();
    // The progress alert, presented unless it shows.
    void showExportProgress();

    std::shared_ptr<EditMetalView> display_;
    // The running export, its progress timer and field, who hears its end.
    media::ExportSessionRef exportSession_;
    std::shared_ptr<dispatch::Timer> exportTimer_;
    ui::Weak<ui::TextField> exportProgressField_;
    std::vector<ExportCompletion> exportWaiters_;
    // The edit the running export writes.
    std::optional<AdjustmentModelEncode> exportedModel_;
    // A newer edit to export once the running export has saved, and who
    // hears that export's end.
    bool exportsAgain_ = false;
    std::vector<ExportCompletion> nextExportWaiters_;
    // That Save is work of its own until its export starts: an entry of the
    // work ledger and a record of the edit it asked for (replaced when a
    // newer edit is saved meanwhile), taken over by its export.
    void recordQueuedExport(const AdjustmentModelEncode& model);
    // Writes down (or takes over) the record of the export of `model` starting now.
    void recordExport(const AdjustmentModelEncode& model);
    WorkTicketRef queuedExportTicket_;
    std::optional<UnfinishedExport> queuedExportRecord_;
    // Leaving waits for the running export: the screen closes once it ends
    // saved, with the edit still as it was when the close was last asked for.
    bool closesAfterExport_ = false;
    std::optional<AdjustmentModelEncode> closeAskedWith_;
    std::vector<std::function<void()>> photoEditWaiters_;
    // The running export's entry in the work ledger, under its key.
    WorkTicketRef exportTicket_;
    std::string exportKey_;
    // The running export's record, written as it starts: a quit or a kill
    // before its movie is in leaves it for the next launch.
    std::optional<UnfinishedExport> exportRecord_;
    bool exportsWhenLoaded_ = false;
    // The record of the export a quit cut short that this editor finishes,
    // until its movie is in.
    std::optional<UnfinishedExport> resumedExport_;
    // The quit's bound passed during the export: it stopped, and its video
    // and edit were kept for the next launch, which tells of it.
    bool exportCutShort_ = false;
    // See exportedEdit().
    std::optional<AdjustmentModelEncode> libraryEdit_;
    // Save failures told: an unsaved-edits alert that was up meanwhile is
    // stale, its choice waits for the user to see the failure.
    int saveFailuresTold_ = 0;
    // How the export's thread reaches the editor: closed by the destructor,
    // so no frame is queued on a render queue being torn down.
    struct ExportGate {
        std::mutex mutex;
        EditView* owner = nullptr;
    };
    std::shared_ptr<ExportGate> exportGate_;
    // Render queue: the buffers the export's filtered frames go out in.
    ExportFrameBuffers exportFrameBuffers_;
    std::optional<std::string> formatIdentifier_;
    // Render queue: the editor's copy of the picture being edited.
    std::shared_ptr<const EditSourceFile> editSourceCopy_;
    // Render queue: the decoded picture of this load, for a restored crop.
    std::optional<imageio::Image> loadedImage_;
    // The loading alert waits here until the screen is on screen.
    std::shared_ptr<ui::ViewController> pendingLoadingAlert_;
    // Last: destroyed first, so queued work finishes while the rest lives.
    dispatch::Queue renderQueue_{"edit render queue"};
};

void registerEditView();

}  // namespace quorin
