// HDREditView: the full-screen HDR editing screen. It merges a bracket (from
// the camera screen) or one library photo (edit mode) through the bridge,
// shows the result in the editors' preview, re-tone-maps the bridge's kept
// result, passes every result through the automatic or the manual colour
// step, and saves the JPEG into the photo library.
//
// One class, its member functions in files by concern: hdr_edit_view.cpp
// (state, life cycle, cancel, registration), _merge.cpp (merges, showing a
// result, the edit-mode load, zoom and method), _tone.cpp (the tone menu,
// Apply, the rulers), _colour.cpp (the colour steps and the switch),
// _save.cpp, _work.cpp (its work entry and ×'s question), _nib.cpp.
//
// Threads. Views, actions, alerts and the settings live on the main thread.
// Every bridge call, the JPEG and texture work, `adjustsFilter` (the manual
// step too) and the saves run on the serial queue "hdrprocess"; a block
// takes its settings and values when it is queued, and holds the screen,
// so queued work ends before "deinit". Fields marked "hdrprocess" are only
// touched there (tests read them once the queues are idle). After cancel
// every late result is dropped and the bridge's memory is released on the
// same queue.
//
// Work. The screen's input opens one entry in the work ledger (hdrMerge),
// closed when the screen closes (hdr_edit_view_work.cpp). A quit stops the
// bridge and lets the queue reach the stopped merge and the saves asked for
// end; a save queued behind a merge or tone map the quit stopped writes
// nothing, since the result it was asked for was never made. Then, unless
// the merged result reached the library or the kept captures, the bracket
// is kept as its frames. × over such a bracket asks first; its "Keep the
// Frames" closes the screen at once and keeps them off the main thread.
// Frames the capture saved already are never kept again. A result the
// library refuses goes to the refused-result keeper and the user is told.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/capture_hand_offs.h"
#include "app/core/asset_editing.h"
#include "app/core/kept_bracket_frames.h"
#include "app/core/work_ledger.h"
#include "editor/adjustment_model.h"
#include "editor/adjusts_filter.h"
#include "editor/edit_metal_view.h"
#include "editor/edit_panel_delegates.h"
#include "editor/raw_filter_list.h"
#include "hdr/edit/hdr_merge_job.h"
#include "hdr/opencv_wrapper.h"
#include "pickers/hdr_tone_map_rulers.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/plist.h"
#include "platform/gpu/texture.h"
#include "platform/imageio/image.h"
#include "platform/photos/asset.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class HDREditView : public ui::ViewController,
                    public std::enable_shared_from_this<HDREditView>,
                    public HDREditorHandOff,
                    public AssetEditing,
                    public DragoGammaRulerDelegate,
                    public RawFilterListDelegate,
                    public ui::ScrollViewDelegate {
public:
    HDREditView();
    ~HDREditView() override;

    // ---- inputs (HDREditorHandOff: a camera bracket; AssetEditing: a
    // library photo, which is edit mode)
    void receiveBracket(std::vector<imageio::Image> frames, std::vector<float> times, foundation::PlistDict capture,
                        std::vector<bool> framesSaved = {}) override;
    void setEditedAsset(photos::AssetRef asset) override;

    std::vector<imageio::Image> images;
    std::vector<float> imageTimes;
    std::optional<foundation::PlistDict> metadata;
    // The frames the capture saved already (the unprocessed ones): never kept again.
    std::vector<bool> framesSaved;
    bool isEditMode = false;
    photos::AssetRef assetObject;
    double shutterSpeed = 0;

    // ---- outlets (nib "HDREditView")
    ui::Weak<EditMetalView> renderView;
    ui::Weak<ui::ScrollView> scrollView;
    ui::Weak<ui::LayoutConstraint> imageViewTopConstraint;
    ui::Weak<ui::LayoutConstraint> imageViewBottomConstraint;
    ui::Weak<ui::LayoutConstraint> imageViewLeadingConstraint;
    ui::Weak<ui::LayoutConstraint> imageViewTrailingConstraint;
    ui::Weak<ui::View> loaderView;
    ui::Weak<ui::SegmentedControl> selectHdriMethod;
    ui::Weak<ui::SegmentedControl> toneSelectionSegment;
    ui::Weak<ui::Switch> autoColorCorrectionSwitch;
    ui::Weak<RawFilterList> rawFilterList;
    ui::Weak<ui::Button> openCloseToneButton;
    ui::Weak<ui::Label> tonemapLabel;
    ui::Weak<ui::LayoutConstraint> toneMapBottom;
    ui::Weak<ui::LayoutConstraint> toneMenuHeight;
    ui::Weak<ui::View> toneMapRulerView;
    ui::Weak<ui::View> dragoRulersView;
    ui::Weak<ui::View> rainHardRulerView;
    ui::Weak<ui::View> mantiukRulerView;
    ui::Weak<ToneMapGammeList> toneMapGammaRulerList;
    ui::Weak<DragoGammaRuler> dragoGammaRuler;
    ui::Weak<DragoSaturationRuler> dragoSaturationRuler;
    ui::Weak<DragoBiasRuler> dragoBiasRuler;
    ui::Weak<ReinhardGammaRuler> reainHardGammaRuler;
    ui::Weak<ReinhardIntencityRuler> reainHardIntencityRuler;
    ui::Weak<ReinhardLightAdaptationRuler> reinhardLightAdaptationRuler;
    ui::Weak<ReinhardColorAdaptationRuler> reinhardColorAdaptationRuler;
    ui::Weak<MantiukGammaRuler> mantiukGammaRuler;
    ui::Weak<MantiukScaleRuler> mantiukScaleRuler;
    ui::Weak<MantiukSaturation> mantiukSaturationRuler;
    // Beside the nib's own outlets: the bars' buttons and the overlay's texts.
    ui::Weak<ui::Button> cancelButton;
    ui::Weak<ui::Button> saveButton;
    ui::Weak<ui::Button> applyButton;
    ui::Weak<ui::Label> loaderLabel;
    ui::Weak<ui::View> loaderBar;  // inside loaderTrack, its width the share done
    ui::Weak<ui::View> loaderTrack;

    // ---- tone-map state (main thread)
    int selectedToneId = 0;
    float toneMapGamma = 1.0f;
    float dragoGamma = 1.0f;
    float dragoSaturation = 1.0f;
    float dragoBias = 0.85f;
    float rainhardGamma = 1.0f;
    float rainhardIntensity = 0.0f;
    float rainhardlight_adapt = 1.0f;
    float rainhardcolor_adapt = 0.0f;
    float mantiukGamma = 1.0f;
    float mantiukscale = 0.7f;
    float mantiuksaturation = 1.0f;
    // Main thread; the colour step works on a copy.
    std::optional<AdjustmentModelEncode> adjustmentModel;

    // ---- hdrprocess
    OpencvWrapper imghdr;
    std::optional<imageio::Image> finalImage;
    std::optional<imageio::Image> unEditedHdrImage;
    gpu::TextureRef editMetalTexture;
    gpu::TextureRef editedMetalTexture;
    std::unique_ptr<AdjustsFilter> adjustsFilter;
    std::optional<AdjustmentModelEncode> adjustmentModelAuto;
    // Which merge the kept result comes from (tone maps read it).
    bool lastMergeWasFusion = true;
    std::optional<std::filesystem::path> rawFileURL;

    dispatch::Queue& hdrprocessSessionQueue() { return hdrprocessSessionQueue_; }

    // ---- life cycle (hdr_edit_view.cpp)
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // ×: closes the screen; over a bracket whose merge is neither saved nor
    // kept it asks first (keep the frames, close, or stay). Waits while a
    // save runs.
    void cancelButtonAction();

    // ---- merges and preview (hdr_edit_view_merge.cpp)
    void startMerge();
    // The colour step a queued block takes with it: the switch and the
    // manual values as they were when it was queued.
    struct ColourStep {
        bool automatic = false;
        AdjustmentModelEncode manual;
    };
    ColourStep colourStepNow() const;
    // hdrprocess: a result of a merge or tone map; none is a failure.
    void showResult(const std::optional<imageio::Image>& image, const ColourStep& colour);
    void selectHdriMethodValue();
    void resetHdri();
    void doubleTapped();
    void hidePlayer() {}
    ui::View* viewForZooming(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    // Main thread: the busy overlay.
    void showLoader();
    void hideLoader();
    // The bridge's stage report: "done/total" and the bar.
    void showProgress(int done, int total);
    // Main thread: "Notification" with `message` and "Ok" (which hides the
    // overlay when asked to).
    // With `offersFusion`, a second button switches the method to the
    // fusion (which needs no exposure times and no calibration) and merges.
    void presentAlert(const std::string& message, bool hidesLoader, bool offersFusion = false);
    // Main thread: a refused merge: logged, the alert its cause calls for.
    void presentRefusal(const HdrMergeRefusal& refusal);
    // The way out of a refusal: the fusion stored and shown, then a new merge.
    void switchToFusion();
    // Main thread: a refused or failed step: logged, overlay hidden, alert.
    void presentFailure(const std::string& reason);
    // The hdrprocess queue's hold on the preview, set with the outlet.
    void bindDisplay(std::shared_ptr<EditMetalView> display) { display_ = std::move(display); }

    // ---- tone map (hdr_edit_view_tone.cpp)
    void toneSelectionSegmentValue();
    void showHideToneMenu();
    void applyButtonAction();
    static double toneMenuHeightFor(int toneId);
    void didSelectDragoGamma(float value) override { dragoGamma = value; }
    void didSelectDragoSaturation(float value) override { dragoSaturation = value; }
    void didSelectDragoBias(float value) override { dragoBias = value; }
    void didSelectReinhardGamma(float value) override { rainhardGamma = value; }
    void didSelectReinhardIntensity(float value) override { rainhardIntensity = value; }
    void didSelectReinhardLightAdaptation(float value) override { rainhardlight_adapt = value; }
    void didSelectReinhardColorAdaptation(float value) override { rainhardcolor_adapt = value; }
    void didSelectMantiukGamma(float value) override { mantiukGamma = value; }
    void didSelectMantiukScale(float value) override { mantiukscale = value; }
    void didSelectMantiukSaturation(float value) override { mantiuksaturation = value; }
    void didSelectToneMapGamma(float value) override { toneMapGamma = value; }

    // ---- colour (hdr_edit_view_colour.cpp)
    void autoColorCorrectionSwitchVal();
    // hdrprocess.
    void applyAutoColorCorrection();
    void applyAdjustments(const AdjustmentModelEncode& model);
    void removeColorCorrection();
    // Main thread: queues the manual step with the model as it is now.
    void applyManualAdjustments();
    void didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>& entry, float value) override;
    void didSelectSecondaryValue(const std::string&, const std::optional<FilterEntry>&, float) override {}
    void didRemoveFilter() override {}
    void didRemoveDepthFilter() override {}

    // ---- saving (hdr_edit_view_save.cpp)
    void saveButtonAction();

    // The text of every refusal and failure alert (string tables).
    static constexpr const char* mergeFailedKey = "hdrMergeFailed";
    static constexpr const char* framesRefusedKey = "hdrMergeFramesUnusable";
    static constexpr const char* timesRefusedKey = "hdrMergeTimesUnusable";
    static constexpr const char* calibrationRefusedKey = "hdrMergeCalibrationUnusable";
    static constexpr const char* useFusionKey = "hdrUseFusionButton";
    // × over an unsaved merge: the question and its keeping answer.
    static constexpr const char* unsavedBracketKey = "hdrUnsavedBracket";
    static constexpr const char* keepFramesKey = "hdrKeepFramesButton";
    static constexpr const char* singleFrameMessage =
        "Traditional HDRi doesn't support single Image file. Please use Fusion HDRi";

private:
    // Queues `work` on "hdrprocess" holding the screen; dropped after cancel.
    void enqueue(std::function<void(HDREditView&)> work);
    // Main queue, holding the screen.
    void onMain(std::function<void(HDREditView&)> work);
    // Main queue; the hold `self` ends there.
    static void postToMain(std::shared_ptr<HDREditView> self, std::function<void(HDREditView&)> work);
    void runMerge(const HdrMergeJob& job);
    void loadLibraryPhoto();
    void receiveLibraryMetadata(std::optional<foundation::PlistDict> properties);
    // hdrprocess: the working frame of the library photo.
    void receiveLibraryData(const std::optional<foundation::Data>& data, imageio::Orientation orientation,
                            const foundation::PlistDict& properties);
    // hdrprocess: shows `texture` in the preview (drawing off while swapped).
    void showTexture(const gpu::TextureRef& texture);
    void stopPreview();
    // The image as a JPEG at quality 1.0 decodes to, redrawn upright into an
    // RGBA8 texture; none (with "image cannot be loaded") when the JPEG
    // cannot be made.
    static gpu::TextureRef textureFromJPEG(const imageio::Image& image);
    void hideToneGroups();
    ui::View* toneGroup(int toneId) const;
    // What a save takes with it when it is queued.
    struct SaveRequest {
        std::int64_t format = 0;  // selectedFileFormatId
        std::int64_t manual = 0;  // isHDRManual
        bool editMode = false;
        std::optional<foundation::PlistDict> metadata;  // lastCaptureMetadata
    };
    // Main thread: the end of a final save, told or failed; × works again
    // once no save is left.
    void endSave();
    void saveFailed(const std::string& reason);
    // Main thread: the library refused the final save; `kept` when the
    // keeper holds it.
    void saveRefused(const std::string& reason, bool kept);
    // Main thread: the end of a final save whose result the quit stopped.
    void saveLeftUndone();
    // hdrprocess.
    void finalSave(const SaveRequest& request);
    void uncorrectedSave(const SaveRequest& request);
    // `notify`: the final save, which hides the overlay and tells the user.
    // `shownAs`: the orientation that shows the turned image upright.
    void writeToLibrary(const imageio::Image& image, imageio::Orientation shownAs, bool notify,
                        const SaveRequest& request);

    // ---- the work entry (hdr_edit_view_work.cpp), main thread
    void openWork(std::string holds);
    void closeWork();
    // The quit asks the entry to end: the bridge stops, the queue is
    // reached and the saves asked for end, then settleForQuit.
    void finishForQuit();
    void settleForQuit();
    // The bracket's frames kept (in the library, else the kept captures)
    // unless its merged result is safe; true when nothing is left unkept.
    // Waits for the library: the quit's alone.
    bool keepBracket(const std::string& occasion);
    bool resultSafe() const { return (resultSaved_ && !saveLeftUndone_) || resultKept_; }
    // A frame of the bracket would be lost with the screen: the result is
    // not safe and the capture did not save it.
    bool holdsUnkeptFrames() const;
    // The bracket handed over to be kept; the screen holds no frame after.
    BracketFrames takeBracket();
    void askBeforeClosing();
    // "Keep the Frames": the screen closes at once, the frames are kept
    // behind it, and the user is told there when the library refused them.
    void keepFramesAndClose();
    void closeScreen();

    std::shared_ptr<EditMetalView> display_;
    WorkTicketRef work_;
    bool quitAsked_ = false;     // main thread
    bool queueReached_ = false;  // main thread: the quit's mark came off the queue
    bool resultKept_ = false;    // main thread: a refused result is in the keeper
    bool hasResult_ = false;  // main thread: Save is on once a result shows
    int savesRunning_ = 0;    // main thread: saves asked for and not yet ended
    bool resultSaved_ = false;  // main thread: a merged result reached the library
    bool saveLeftUndone_ = false;  // main thread: a save asked for wrote nothing, its result stopped
    // hdrprocess: a merge or tone map was stopped by the quit, so the result
    // held is not the one the saves queued behind it wait for.
    bool resultStopped_ = false;
    std::atomic<bool> closed_{false};
    // Last: destroyed first, so queued work finishes while the rest lives.
    dispatch::Queue hdrprocessSessionQueue_{"hdrprocess"};
};

// Registers the class and its nib under "HDREditView" (once).
void registerHDREditView();

}  // namespace quorin
