// HDREditView's entry in the work ledger: opened with the screen's input,
// ended by a quit (the bridge stopped, the saves asked for let end, then the
// bracket kept unless its result is safe), closed with the screen; and ×'s
// question over a bracket whose merge is neither saved nor kept, whose
// "Keep the Frames" keeps them behind the closed screen.
#include <utility>

#include "app/core/bracket_frames_keeping.h"
#include "app/core/kept_bracket_frames.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "capture/library_failure_text.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/foundation/console.h"
#include "platform/dispatch/queue.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"

namespace quorin {

namespace {

// The frames kept behind the closed editor: the user hears of a refusal
// (where they are kept, or that they could not be) over what shows by then.
void tellKeptFrames(const KeptBracketFrames& kept) {
    if (!kept.refusal && kept.all()) return;
    tellOverWhatShows(keptResultMessage(kept.refusal ? photoRefusalText(*kept.refusal) : std::string(), kept.all()));
}

}  // namespace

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

bool HDREditView::holdsUnkeptFrames() const {
    if (isEditMode || resultSafe()) return false;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (i >= framesSaved.size() || !framesSaved[i]) return true;
    return false;
}

BracketFrames HDREditView::takeBracket() {
    BracketFrames bracket{std::move(images), std::move(imageTimes), metadata.value_or(foundation::PlistDict{}),
                          std::move(framesSaved)};
    images.clear();
    imageTimes.clear();
    framesSaved.clear();
    metadata.reset();
    return bracket;
}

bool HDREditView::keepBracket(const std::string& occasion) {
    // A library photo is in the library already.
    if (!holdsUnkeptFrames()) return true;
    // Taken, whatever the library answers: frames kept in part are never
    // kept a second time.
    return keepBracketFrames(*photos::PhotoLibrary::shared(), takeBracket(), occasion).all();
}

void HDREditView::keepFramesAndClose() {
    if (holdsUnkeptFrames())
        keepBracketFramesInBackground(takeBracket(), "The HDR editor closed before its merge was saved", tellKeptFrames);
    closeScreen();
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
                if (keep) return self->keepFramesAndClose();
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
