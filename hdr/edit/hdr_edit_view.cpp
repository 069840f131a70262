// HDREditView's state, life cycle, the overlay and alerts, cancel and its
// registration.
#include "hdr/edit/hdr_edit_view.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/gpu/texture_cache.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

void registerHDREditViewNib();

namespace S = MainSettings;

HDREditView::HDREditView() : ui::ViewController("HDREditView", "HDREditView") {
    // Told on "hdrprocess", where the running block holds the screen.
    imghdr.stageReport = [this](int done, int total) {
        // Only the two counts are captured. The hop goes through shared_from_this, so a report can
        // be sent only while a shared pointer owns the screen.
        onMain([done, total](HDREditView& self) { self.showProgress(done, total); });
    };
}

HDREditView::~HDREditView() { foundation::debug("deinit"); }

// Takes over the bracket and then opens the work entry. The count in the entry's text is read from
// the member, because the parameter has been moved from by then.
void HDREditView::receiveBracket(std::vector<imageio::Image> frames, std::vector<float> times,
                                 foundation::PlistDict capture, std::vector<bool> saved) {
    images = std::move(frames);
    imageTimes = std::move(times);
    metadata = std::move(capture);
    framesSaved = std::move(saved);
    openWork("the HDR editor's bracket of " + std::to_string(images.size()) + " frames");
}

void HDREditView::setEditedAsset(photos::AssetRef asset) {
    assetObject = std::move(asset);
    // This flag makes viewDidAppear load the library photo where it would otherwise start a merge.
    isEditMode = true;
    openWork("the HDR editor's edit of a library photo");
}

// Tests closed_ when the block runs, not when it is queued, so work already waiting at cancel is
// skipped too. The lambda is mutable so that its hold can be moved on to the main queue instead of
// copied.
void HDREditView::enqueue(std::function<void(HDREditView&)> work) {
    hdrprocessSessionQueue_.async([self = shared_from_this(), work = std::move(work)]() mutable {
        if (!self->closed_) work(*self);
        // The hold ends on the main queue: the screen is never destroyed on
        // its own queue.
        postToMain(std::move(self), {});
    });
}

void HDREditView::onMain(std::function<void(HDREditView&)> work) { postToMain(shared_from_this(), std::move(work)); }

// An empty `work` is still posted, since the block then exists to carry the hold to the main queue
// and release it there. Static, because the caller gives up its own hold by moving it in.
void HDREditView::postToMain(std::shared_ptr<HDREditView> self, std::function<void(HDREditView&)> work) {
    if (!self) return;
    dispatch::Queue::main().async([self = std::move(self), work = std::move(work)] {
        if (work) work(*self);
    });
}

void HDREditView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    showLoader();
    for (ui::View* group : {dragoRulersView.get(), rainHardRulerView.get(), mantiukRulerView.get(),
                            static_cast<ui::View*>(rawFilterList.get()), toneMapRulerView.get()})
        if (group) group->setHidden(true);
    // First on the serial queue, so the filter exists before a merge or load queued from
    // viewDidAppear needs it. The plain `this` relies on the queue being the last member: its
    // destruction finishes queued work while the other fields still live.
    hdrprocessSessionQueue_.async([this] { adjustsFilter = std::make_unique<AdjustsFilter>(); });

    const bool automatic = S::defaultSettings.isApplyAutoColorCorrection.get();
    autoColorCorrectionSwitch->setOn(automatic);
    // The loop above hid the list with the tone groups; it comes back only when the manual colour
    // step is in use.
    if (!automatic) rawFilterList->setHidden(false);
    // A stored 0 picks the first segment and any other value the second, so an unexpected setting
    // still gives a valid index.
    selectHdriMethod->setSelectedSegmentIndex(S::defaultSettings.selectedHDRMethod.get() == 0 ? 0 : 1);
    // Nothing to save until a result is shown.
    saveButton->setEnabled(false);

    scrollView->setMinimumZoomScale(1);
    scrollView->setZoomScale(1);
    scrollView->setMaximumZoomScale(20);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->numberOfTapsRequired = 2;
    // The recognisers and the animation hold the screen weakly, so their callbacks neither keep it
    // alive nor run on it once it is gone.
    ui::Weak<HDREditView> weak(this);
    doubleTap->addAction([weak](ui::GestureRecognizer&) {
        if (auto* self = weak.get()) self->doubleTapped();
    });
    scrollView->addGestureRecognizer(doubleTap);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>();
    singleTap->cancelsTouchesInView = false;
    singleTap->addAction([weak](ui::GestureRecognizer&) {
        if (auto* self = weak.get()) self->hidePlayer();
    });
    scrollView->addGestureRecognizer(singleTap);
    scrollView->setDelegate(this);

    // Generic because the rulers are of different types. An outlet that is not connected is
    // skipped.
    auto setUp = [this](auto& ruler) {
        if (!ruler) return;
        ruler->setUpRuler();
        ruler->delegateVal = this;
    };
    setUp(dragoGammaRuler);
    setUp(dragoSaturationRuler);
    setUp(dragoBiasRuler);
    setUp(mantiukSaturationRuler);
    setUp(mantiukScaleRuler);
    setUp(mantiukGammaRuler);
    setUp(reinhardColorAdaptationRuler);
    setUp(reinhardLightAdaptationRuler);
    setUp(reainHardIntencityRuler);
    setUp(reainHardGammaRuler);
    setUp(toneMapGammaRulerList);

    rawFilterList->delegate = this;
    ui::animate(0.5, 0, ui::AnimationOptions::none, [weak] {
        if (auto* self = weak.get(); self && self->rawFilterList) self->rawFilterList->showFilterList();
    });
    if (auto* list = rawFilterList->filterList.get()) {
        // Minus one means no row is selected; it is set before the reload so that the list is
        // built without a selection.
        list->selectedIndex = -1;
        list->reloadData();
    }
    renderView->setUpMetal();
    // Nothing to show until the first result: drawing starts with it.
    renderView->setDrawing(false);
}

// Moves each ruler to the value its field holds, then starts the input's work: a merge for a
// bracket, a load for a library photo. Edit mode without an asset starts nothing.
void HDREditView::viewDidAppear(bool) {
    const std::pair<HdrRuler*, float> positions[] = {
        {dragoGammaRuler.get(), dragoGamma},
        {dragoSaturationRuler.get(), dragoSaturation},
        {dragoBiasRuler.get(), dragoBias},
        {mantiukSaturationRuler.get(), mantiuksaturation},
        {mantiukScaleRuler.get(), mantiukscale},
        {mantiukGammaRuler.get(), mantiukGamma},
        {reinhardColorAdaptationRuler.get(), rainhardcolor_adapt},
        {reinhardLightAdaptationRuler.get(), rainhardlight_adapt},
        {reainHardIntencityRuler.get(), rainhardIntensity},
        {reainHardGammaRuler.get(), rainhardGamma},
        {toneMapGammaRulerList.get(), toneMapGamma},
    };
    for (const auto& [ruler, value] : positions)
        if (ruler) ruler->positionOn(value);

    if (!isEditMode) {
        startMerge();
        selectHdriMethod->setUserInteractionEnabled(true);
        selectHdriMethod->setAlpha(1);
        return;
    }
    if (assetObject) loadLibraryPhoto();
}

void HDREditView::showLoader() {
    if (loaderView) loaderView->setHidden(false);
    if (loaderLabel) loaderLabel->setText(std::string());
    // Only the width goes to zero; the bar keeps its place and height.
    if (auto* bar = loaderBar.get()) bar->setFrame({bar->frame().minX(), bar->frame().minY(), 0, bar->frame().height()});
}

// A total of zero or less is dropped before the division. With 2 of 5 on a track 200 points wide,
// the label reads "2/5" and the bar is 80 points; the clamp keeps the bar inside the track if
// `done` exceeds `total`.
void HDREditView::showProgress(int done, int total) {
    if (total <= 0 || !loaderLabel || !loaderBar || !loaderTrack) return;
    loaderLabel->setText(std::to_string(done) + "/" + std::to_string(total));
    const double share = std::clamp(double(done) / total, 0.0, 1.0);
    const ui::Rect track = loaderTrack->bounds();
    loaderBar->setFrame({0, 0, track.width() * share, track.height()});
}

void HDREditView::hideLoader() {
    if (loaderView) loaderView->setHidden(true);
}

void HDREditView::presentAlert(const std::string& message, bool hidesLoader, bool offersFusion) {
    auto alert = ui::AlertController::make("Notification", message, ui::AlertStyle::alert);
    ui::Weak<HDREditView> weak(this);
    // The overlay goes when Ok is tapped, not when the alert appears.
    alert->addAction(ui::AlertAction::make("Ok", ui::AlertActionStyle::defaultStyle, [weak, hidesLoader](ui::AlertAction&) {
        if (auto* self = weak.get(); self && hidesLoader) self->hideLoader();
    }));
    if (offersFusion)
        alert->addAction(ui::AlertAction::make(localizedText(useFusionKey), ui::AlertActionStyle::defaultStyle,
                                               [weak](ui::AlertAction&) {
                                                   if (auto* self = weak.get()) self->switchToFusion();
                                               }));
    present(alert, true);
}

// The detailed reason goes to the console only, while the user gets a text chosen by kind. Fusion
// is offered for a single frame, exposure times and calibration, but not when the frames
// themselves are refused.
void HDREditView::presentRefusal(const HdrMergeRefusal& refusal) {
    using Kind = HdrMergeRefusal::Kind;
    foundation::print("HDR merge refused: " + refusal.reason);
    switch (refusal.kind) {
    case Kind::singleFrameTraditional:
        // The overlay stays until Ok, as after every traditional refusal of one frame.
        presentAlert(singleFrameMessage, true, true);
        return;
    case Kind::frames:
        hideLoader();
        presentAlert(localizedText(framesRefusedKey), false);
        return;
    case Kind::exposureTimes:
        hideLoader();
        presentAlert(localizedText(timesRefusedKey), false, true);
        return;
    case Kind::calibration:
        hideLoader();
        presentAlert(localizedText(calibrationRefusedKey), false, true);
        return;
    }
}

void HDREditView::presentFailure(const std::string& reason) {
    foundation::error("HDR edit failed: " + reason);
    hideLoader();
    presentAlert(localizedText(mergeFailedKey), false);
}

// Works through display_, the queue's own hold, and leaves the weak outlet to the main thread.
// Drawing stops before the texture is taken away, and the cache is dropped later, in a main queue
// block.
void HDREditView::stopPreview() {
    if (!display_) return;
    display_->setDrawing(false);
    display_->setMetalTexture(nullptr);
    onMain([](HDREditView& self) {
        if (self.renderView) self.renderView->setTextureCache(nullptr);
    });
}

// With no texture the preview stays stopped and empty. Otherwise drawing resumes last, once the
// texture and mirroring are set.
void HDREditView::showTexture(const gpu::TextureRef& texture) {
    stopPreview();
    if (!display_ || !texture) return;
    display_->setMetalTexture(texture);
    display_->setMirroring(false);
    display_->setDrawing(true);
}

void HDREditView::cancelButtonAction() {
    // A save asked for is never dropped: the screen stays until it has ended.
    if (savesRunning_ > 0) return;
    if (holdsUnkeptFrames()) return askBeforeClosing();
    closeScreen();
}

void HDREditView::closeScreen() {
    // Set before anything is released, so that blocks from enqueue still waiting behind a running
    // merge do nothing when their turn comes.
    closed_ = true;
    closeWork();
    // A merge or tone map running ends at its next check: nothing it makes
    // is shown any more, and a quit that comes later finds no screen to
    // stop it.
    imghdr.stop();
    // The returned frames are discarded here, which empties the screen's bracket.
    takeBracket();
    assetObject = nullptr;
    if (auto* view = renderView.get()) {
        view->setDrawing(false);
        // A fresh cache on the view's own device: nothing cached for this
        // screen's textures outlives it.
        view->setTextureCache(view->device() ? gpu::TextureCache::create(view->device()) : nullptr);
        view->setMetalTexture(nullptr);
    }
    // The queue may be inside a merge: what it holds is cleared after it,
    // and the bridge's kept results go with it.
    hdrprocessSessionQueue_.async([self = shared_from_this()]() mutable {
        self->finalImage.reset();
        self->unEditedHdrImage.reset();
        self->editedMetalTexture = nullptr;
        self->editMetalTexture = nullptr;
        if (self->adjustsFilter) self->adjustsFilter->reset();
        self->adjustsFilter.reset();
        self->imghdr.cleanMemory();
        postToMain(std::move(self), {});
    });
    dismiss(true);
}

void registerHDREditView() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerHDREditViewNib();
        // The factory must make a shared pointer: enqueue, onMain and closeScreen call
        // shared_from_this, which throws on an object no shared pointer owns.
        ui::ViewControllerRegistry::shared().registerClass("HDREditView", [] { return std::make_shared<HDREditView>(); });
    });
}

}  // namespace quorin
