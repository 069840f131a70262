// EditView's state, life cycle and closing.
#include "editor/edit_view.h"

#include <mutex>
#include <utility>

#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "filters/factory/filter_factory.h"
#include "platform/foundation/bundle.h"
#include "platform/dispatch/timer.h"
#include "platform/location/location_manager.h"
#include "video/video_timeline_view.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/window.h"

namespace quorin {

void registerEditViewNib();

EditView::EditView()
    : ui::ViewController("EditView"),
      filterRenderersPhoto(makeFilterRenderers(editorLastFilterCode)),
      filterRenderersDepthPhoto(makeDepthEffectRenderers(depthPhotoEffectCount)) {}

EditView::~EditView() {
    // Frames still asked for fail the export rather than reach a gone editor.
    if (exportGate_) {
        std::lock_guard lock(exportGate_->mutex);
        exportGate_->owner = nullptr;
    }
    if (exportSession_) exportSession_->cancelExport();
    if (exportTimer_) exportTimer_->invalidate();
    // Whoever waits for the export hears that no movie came.
    if (!exportKey_.empty()) exportingEditors().erase(exportKey_);
    for (auto& done : std::exchange(exportWaiters_, {})) dispatch::Queue::main().async([done] { done(false); });
    // Runs before the queue goes, the last of its work.
    renderQueue_.async([this] { dropEditSource(); });
}

const std::string& EditView::formatIdentifier() {
    if (!formatIdentifier_) formatIdentifier_ = foundation::Bundle::main().bundleIdentifier();
    return *formatIdentifier_;
}

void EditView::postToMain(std::function<void(EditView&)> work) {
    dispatch::Queue::main().async([weak = ui::Weak<EditView>(this), work = std::move(work)] {
        if (auto* self = weak.get()) work(*self);
    });
}

void EditView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    renderQueue_.async([this] {
        adjustsFilter = std::make_unique<AdjustsFilter>();
        depthMixFilter = std::make_unique<DepthMixFilter>();
    });
    metalView->setUpMetal();
    // Nothing to show until the picture's texture is in place: the loading
    // turns drawing on once the view holds it.
    metalView->setDrawing(false);
    rawFilterList->delegate = this;
    adjustDepthFilters->delegate = this;
    setUpBottomMenu();
    rawFilterList->setAlpha(0);
    cropContainer->setAlpha(0);
    adjustDepthFilters->setAlpha(0);
    requestEditingInput();
    setUpZoom();
    requestVideoAsset();
}

void EditView::viewDidLayoutSubviews() {
    bottomMenu->setContentInset({0, 0, 0, 0});
    bottomMenu->reloadData();
}

void EditView::viewDidAppear(bool) {
    if (pendingLoadingAlert_) present(std::exchange(pendingLoadingAlert_, nullptr), true);
}

void EditView::viewDidDisappear(bool) { stopEditDrawing(); }

void EditView::backButtonAction() { confirmClose(); }

void EditView::confirmClose() {
    if (!isUnsaved) {
        closeEditSession();
        return;
    }
    auto alert = ui::AlertController::make(localizedText("attentionTitle"), localizedText("unsavedEdits"),
                                           ui::AlertStyle::alert);
    ui::Weak<EditView> weak(this);
    // A save that failed while the alert was up changes what the choice
    // means: the failure is shown once the alert has gone and the screen
    // stays, so the user chooses again knowing it.
    auto choose = [weak, told = saveFailuresTold_](void (EditView::*choice)()) {
        return [weak, told, choice](ui::AlertAction&) {
            dispatch::Queue::main().async([weak, told, choice] {
                auto* self = weak.get();
                if (self && self->saveFailuresTold_ == told) (self->*choice)();
            });
        };
    };
    alert->addAction(ui::AlertAction::make(localizedText("saveCloseTitle"), ui::AlertActionStyle::defaultStyle,
                                           choose(&EditView::saveAndClose)));
    alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::defaultStyle,
                                           choose(&EditView::closeEditSession)));
    present(alert, true);
}

void EditView::saveAndClose() {
    // Saved meanwhile (an export that ended while the alert was up): the
    // library holds the edit, a second save would only repeat it.
    if (!isUnsaved) return closeEditSession();
    // The screen closes once the edit is in the library, unless the user
    // edited while it was saved; a save that fails is told by the save.
    ui::Weak<EditView> weak(this);
    auto closeIfSaved = [weak](bool saved) {
        auto* self = weak.get();
        if (self && saved && !self->isUnsaved) self->closeEditSession();
    };
    // A video's edit is saved by its export (the running one when it holds
    // this edit, else one after it).
    if (isVideoEdit) return exportFilteredVideo(closeIfSaved);
    // Asked while the library answers another save or a revert: this one
    // follows it, with the edit as it stands then.
    if (isPhotoEditRunning())
        return whenPhotoEditEnds([weak] {
            if (auto* self = weak.get()) self->saveAndClose();
        });
    saveEdits([weak, closeIfSaved, saving = adjustmentModel](bool success) {
        dispatch::Queue::main().async([weak, closeIfSaved, saving, success] {
            auto* self = weak.get();
            if (!self) return;
            // A failure was told by the save.
            if (!success) return;
            self->markSaved(saving);
            closeIfSaved(true);
        });
    });
}

void EditView::closeAfterExport() {
    closeAskedWith_ = adjustmentModel;
    // One close waits, however often the user asks to leave meanwhile.
    if (std::exchange(closesAfterExport_, true)) return whenExportEnds({});
    whenExportEnds([weak = ui::Weak<EditView>(this)](bool saved) {
        auto* self = weak.get();
        if (!self) return;
        self->closesAfterExport_ = false;
        // Not saved: the failure is on screen and the editor stays. Edited
        // since the close was asked for (the progress hidden): the newer
        // edit stays on screen.
        if (!saved || self->adjustmentModel != self->closeAskedWith_) return;
        // An export asked for after this one runs now: the close waits for it too.
        self->closeEditSession();
    });
}

void EditView::tellSaveFailed(std::optional<bool> kept, const char* key) {
    ++saveFailuresTold_;
    const auto reason = localizedText(key);
    presentErrorAlert(localizedText("attentionTitle"), kept ? keptResultMessage(reason, *kept) : reason);
}

void EditView::stopEditDrawing() {
    if (!metalView) return;
    metalView->setDrawing(false);
    metalView->setMetalTexture(nullptr);
    metalView->setTextureCache(nullptr);
}

void EditView::closeEditSession() {
    // The export asked for runs through this screen's filters: leaving now
    // would cancel it and lose the movie, so the screen waits for it.
    if (isExporting()) return closeAfterExport();
    stopEditDrawing();
    releaseEditResources();
    renderQueue_.async([this] {
        editMetalTexture = nullptr;
        editedMetalTexture = nullptr;
    });
    assetObject = nullptr;
    // Back to the screen that opened the editor (the library's pager), with
    // whatever the editor still shows over itself.
    if (ui::ViewController* presenter = presentingViewController()) presenter->dismiss(true);
}

void EditView::releaseEditResources() {
    uiImageForCrop.reset();
    dropCropView();
    renderQueue_.async([this] {
        if (photoFilter) photoFilter->resetFilter();
        photoFilter.reset();
        if (adjustsFilter) adjustsFilter->reset();
        adjustsFilter.reset();
    });
}

void registerEditView() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerEditViewNib();
        ui::ViewControllerRegistry::shared().registerClass("EditView", [] { return std::make_shared<EditView>(); });
    });
}

}  // namespace quorin
