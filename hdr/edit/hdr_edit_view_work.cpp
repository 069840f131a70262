// HDREditView's entry in the work ledger: opened with the screen's input,
// ended by a quit (the bridge stopped, the saves asked for let end, then the
// bracket kept unless its result is safe), closed with the screen; and ×'s
// question over a bracket whose merge is neither saved nor kept.
#include <utility>

#include "app/core/kept_bracket_frames.h"
#include "app/core/localization_tool.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"

namespace quorin {

void HDREditView::openWork(std::string holds) {
    if (work_) return work_->setHolds(std::move(holds));
    // The entry holds the screen weakly: the screen's ticket closes it when
    // the screen goes.
    std::weak_ptr<HDREditView> weak = weak_from_this();
    work_ = WorkLedger::shared().open(WorkEntry{
        .kind = WorkKind::hdrMerge,
        .key = {},
        .holds = std::move(holds),
        .finish =
            [weak] {
                if (auto self = weak.lock()) self->finishForQuit();
            },
        .keep =
            [weak] {
                auto self = weak.lock();
                return !self || self->keepBracket("Quitting before the HDR bracket was merged");
            },
    });
}

void HDREditView::closeWork() {
    if (auto work = std::exchange(work_, nullptr)) work->close();
}

void HDREditView::finishForQuit() {
    quitAsked_ = true;
    // The merge or tone map running stops at its next check and later ones
    // are refused; with no save asked for, nothing queued is worth running.
    imghdr.stop();
    if (savesRunning_ == 0) closed_ = true;
    // The queue reaches the mark once the stopped merge has let go and the
    // saves queued before it have run; each save then tells whether it
    // reached the library.
    hdrprocessSessionQueue_.async([self = shared_from_this()]() mutable {
        postToMain(std::move(self), [](HDREditView& screen) {
            screen.queueReached_ = true;
            screen.settleForQuit();
        });
    });
}

void HDREditView::settleForQuit() {
    if (!quitAsked_ || !queueReached_ || savesRunning_ > 0) return;
    // Whatever is still queued is dropped.
    closed_ = true;
    keepBracket("Quitting before the HDR bracket was merged");
    closeWork();
}

bool HDREditView::keepBracket(const std::string& occasion) {
    // A library photo is in the library already.
    if (isEditMode || resultSafe() || images.empty()) return true;
    const auto kept = keepBracketFrames(*photos::PhotoLibrary::shared(), images, imageTimes,
                                        metadata.value_or(foundation::PlistDict{}), occasion);
    // Frames that could not all be kept stay with the screen: the user may
    // free some room and try again.
    if (kept.kept < images.size()) return false;
    images.clear();
    imageTimes.clear();
    metadata.reset();
    return true;
}

void HDREditView::askBeforeClosing() {
    auto alert = ui::AlertController::make(localizedText("attentionTitle"), localizedText(unsavedBracketKey),
                                           ui::AlertStyle::alert);
    ui::Weak<HDREditView> weak(this);
    // Chosen on the next turn: a save that ended meanwhile may have made the
    // result safe, and then closing keeps nothing twice.
    auto choose = [weak](bool keep) {
        return [weak, keep](ui::AlertAction&) {
            dispatch::Queue::main().async([weak, keep] {
                auto* self = weak.get();
                if (!self || self->savesRunning_ > 0) return;
                if (keep && !self->keepBracket("The HDR editor closed before its merge was saved"))
                    return self->presentAlert(localizedText("resultNotKept"), false);
                self->closeScreen();
            });
        };
    };
    alert->addAction(ui::AlertAction::make(localizedText(keepFramesKey), ui::AlertActionStyle::defaultStyle, choose(true)));
    alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::destructive, choose(false)));
    alert->addAction(ui::AlertAction::make(localizedText("cancelButton"), ui::AlertActionStyle::cancel, {}));
    present(alert, true);
}

}  // namespace quorin
