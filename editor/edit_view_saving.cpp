// EditView: writing the edit back. Save puts the edited JPEG in place of the
// asset's rendered content with the edit model as adjustment data; save as
// new makes a second asset on the unedited file with the same two; revert
// takes the asset back to its original. Every exit of a save calls its
// completion once, false on failure.
#include <atomic>
#include <mutex>

#include "app/core/image_helpers.h"
#include "app/core/refused_result_keeper.h"
#include "editor/edit_view.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

// One save, save as new or revert in the work ledger, from the press until
// the library has answered: the edited picture it writes, once made, is
// what a refusal or a quit cut short keeps.
struct PhotoEditWork {
    std::mutex mutex;
    std::optional<foundation::Data> picture;
    WorkTicketRef ticket;

    void setPicture(const foundation::Data& jpeg) {
        std::lock_guard lock(mutex);
        picture = jpeg;
    }
    // Into the kept captures; none when there is no picture or it cannot
    // be kept. Kept once: a later call keeps nothing more.
    std::optional<bool> keepPicture() {
        std::lock_guard lock(mutex);
        if (!picture) return std::nullopt;
        const bool kept = !keepRefusedResult(*picture).empty();
        picture.reset();
        return kept;
    }
};

// Opens the ledger's entry of one library operation of the editor; none
// while another of the same asset runs.
std::shared_ptr<PhotoEditWork> openPhotoEdit(const std::string& key, const std::string& holds, bool keepsPicture) {
    auto work = std::make_shared<PhotoEditWork>();
    WorkEntry entry{WorkKind::photoEdit, key, holds, {}, {}};
    if (keepsPicture) {
        // The quit's bound passed before the library answered: the edited
        // picture joins the library at the next opening instead.
        entry.keep = [weak = std::weak_ptr<PhotoEditWork>(work)] {
            auto held = weak.lock();
            return held && held->keepPicture().value_or(false);
        };
    }
    work->ticket = WorkLedger::shared().open(std::move(entry));
    if (!work->ticket) return nullptr;
    return work;
}

// Calls the completion at most once, whichever exit reaches it first; the
// entry closes after it (or when the last copy goes without a word), and
// then `ended` runs: who waits for the next edit hears of it only once this
// one is closed.
class OnceCompletion {
public:
    OnceCompletion(EditView::Completion completion, std::shared_ptr<PhotoEditWork> work, std::function<void()> ended)
        : state_(std::make_shared<State>(std::move(completion), std::move(work), std::move(ended))) {}
    void operator()(bool success) const {
        if (state_->called.exchange(true)) return;
        auto completion = std::exchange(state_->completion, nullptr);
        if (completion) completion(success);
        state_->end();
    }
    PhotoEditWork& work() const { return *state_->work; }

private:
    struct State {
        State(EditView::Completion c, std::shared_ptr<PhotoEditWork> w, std::function<void()> e)
            : completion(std::move(c)), work(std::move(w)), ended(std::move(e)) {}
        ~State() {
            if (!called) end();
        }
        void end() {
            work->ticket->close();
            if (auto then = std::exchange(ended, nullptr)) then();
        }
        EditView::Completion completion;
        std::shared_ptr<PhotoEditWork> work;
        std::function<void()> ended;
        std::atomic<bool> called{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace

std::string EditView::photoEditKey() const {
    return assetObject ? "photoEdit:" + assetObject->localIdentifier : std::string();
}

bool EditView::isPhotoEditRunning() const {
    const auto key = photoEditKey();
    return !key.empty() && WorkLedger::shared().isOpen(key);
}

std::optional<foundation::Data> EditView::editedJPEG() {
    if (!editedMetalTexture) return std::nullopt;
    return jpegDataOfTexture(*editedMetalTexture, 1.0);
}

namespace {

// The entry of one library operation, the bottom menu showing it running
// until it ends; none (and nothing more happens) while another runs.
std::optional<OnceCompletion> beginPhotoEdit(EditView& editor, const std::string& holds, bool keepsPicture,
                                             EditView::Completion completion) {
    auto work = openPhotoEdit(editor.photoEditKey(), holds, keepsPicture);
    if (!work) {
        foundation::debug("The editor's " + holds + " waits for the library's answer to the last one; not asked again");
        return std::nullopt;
    }
    if (editor.bottomMenu) editor.bottomMenu->reloadData();
    return OnceCompletion(std::move(completion), std::move(work), [weak = ui::Weak<EditView>(&editor)] {
        dispatch::Queue::main().async([weak] {
            if (auto* self = weak.get()) self->photoEditEnded();
        });
    });
}

// The library did not take the edited picture: it is kept, when one was
// made, and the user told once.
void failSave(const ui::Weak<EditView>& editor, const OnceCompletion& done, const char* what = EditView::saveFailedKey) {
    const auto kept = done.work().keepPicture();
    dispatch::Queue::main().async([editor, kept, what] {
        if (auto* self = editor.get()) self->tellSaveFailed(kept, what);
    });
    done(false);
}

std::string failureText(const std::optional<photos::PhotosError>& error) { return error ? photos::describe(*error) : ""; }

}  // namespace

void EditView::saveEdits(Completion completion) {
    auto began = beginPhotoEdit(*this, "the photo editor's save", true, std::move(completion));
    if (!began) return;
    OnceCompletion done = *began;
    ui::Weak<EditView> weak(this);
    if (!adjustmentModel || !assetObject) return failSave(weak, done);
    auto json = encodeAdjustmentModel(*adjustmentModel);
    if (!json) return failSave(weak, done);
    photos::AdjustmentData adjustment{formatIdentifier(), formatVersion, foundation::dataFromString(*json)};
    // The picture first, so that a refusal of the library keeps it.
    renderQueue_.async([this, weak, done, adjustment, asset = assetObject, options = contentEditingOptions()] {
        auto jpeg = editedJPEG();
        if (!jpeg) return failSave(weak, done);
        done.work().setPicture(*jpeg);
        photos::PhotoLibrary::shared()->requestContentEditingInput(
            asset, options,
            [weak, done, adjustment, asset, jpeg = *jpeg](std::optional<photos::ContentEditingInput> input,
                                                          const photos::ContentEditingInputInfo& info) {
                if (!input) {
                    foundation::error(std::string("Can't get the content-editing input: ") +
                                      (info.error ? photos::describe(*info.error) : "no input"));
                    return failSave(weak, done);
                }
                photos::ContentEditingOutput output(*input);
                output.adjustmentData = adjustment;
                if (!foundation::writeFileAtomically(output.renderedContentURL(), jpeg)) {
                    foundation::error("Can't apply the filter to the image: " + output.renderedContentURL().string() +
                                      " could not be written.");
                    return failSave(weak, done);
                }
                photos::PhotoLibrary::shared()->performChanges(
                    [asset, output](photos::ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; },
                    [weak, done](bool success, const std::optional<photos::PhotosError>& error) {
                        if (!success) {
                            foundation::error("Can't edit the asset: " + failureText(error));
                            return failSave(weak, done);
                        }
                        // The library's photo carries an edit now: Revert can take it off.
                        dispatch::Queue::main().async([weak] {
                            if (auto* self = weak.get()) self->isAdjusted = true;
                        });
                        done(true);
                    });
            });
    });
}

void EditView::saveAsNewAsset(Completion completion) {
    auto began = beginPhotoEdit(*this, "the photo editor's save as new", true, std::move(completion));
    if (!began) return;
    OnceCompletion done = *began;
    ui::Weak<EditView> weak(this);
    if (!adjustmentModel) return failSave(weak, done);
    auto json = encodeAdjustmentModel(*adjustmentModel);
    if (!json) return failSave(weak, done);
    photos::AdjustmentData adjustment{formatIdentifier(), formatVersion, foundation::dataFromString(*json)};
    renderQueue_.async([this, weak, done, adjustment] {
        auto jpeg = editedJPEG();
        if (!jpeg || !assetFullSizeImageURL) return failSave(weak, done);
        done.work().setPicture(*jpeg);
        auto library = photos::PhotoLibrary::shared();
        // The editor's copy stays until the library has read it, whether
        // the editor closes or loads another picture meanwhile.
        library->requestAuthorization([library, weak, done, adjustment, jpeg = *jpeg, file = *assetFullSizeImageURL,
                                       source = editSourceCopy_](photos::AuthorizationStatus status) {
            if (status != photos::AuthorizationStatus::authorized) return failSave(weak, done);
            library->performChanges(
                [file, adjustment, jpeg](photos::ChangeTransaction& t) {
                    auto& creation = t.creationRequestForAssetFromImage(file);
                    photos::ContentEditingOutput output(creation.placeholderForCreatedAsset());
                    output.adjustmentData = adjustment;
                    // A rendered file that cannot be written leaves the output
                    // off: the change then makes a plain copy, which fails no one.
                    if (foundation::writeFileAtomically(output.renderedContentURL(), jpeg))
                        creation.contentEditingOutput = output;
                },
                [weak, done, source](bool success, const std::optional<photos::PhotosError>& error) {
                    if (!success) {
                        foundation::error("Can't create asset: " + failureText(error));
                        return failSave(weak, done);
                    }
                    done(true);
                });
        });
    });
}

void EditView::revertAsset(Completion completion) {
    auto began = beginPhotoEdit(*this, "the photo editor's revert", false, std::move(completion));
    if (!began) return;
    OnceCompletion done = *began;
    ui::Weak<EditView> weak(this);
    if (!assetObject) return failSave(weak, done, revertFailedKey);
    auto asset = assetObject;
    photos::PhotoLibrary::shared()->performChanges(
        [asset](photos::ChangeTransaction& t) { t.changeRequest(asset).revertAssetContentToOriginal = true; },
        [weak, done, id = asset->localIdentifier](bool success, const std::optional<photos::PhotosError>& error) {
            if (!success) {
                foundation::error("Can't revert the asset: " + failureText(error));
                return failSave(weak, done, revertFailedKey);
            }
            dispatch::Queue::main().async([weak, done, id] {
                auto* self = weak.get();
                if (!self) return done(true);
                // The reverted asset, as the library now holds it.
                auto fresh = photos::PhotoLibrary::shared()->fetchAssets(std::vector<std::string>{id}).firstObject();
                if (fresh) self->assetObject = fresh;
                self->isAdjusted = false;
                // The revert ends once the unedited picture and the fresh
                // model are on screen: a save asked before then would write
                // back the edit just taken off.
                self->requestEditingInput([weak, done] {
                    if (auto* self = weak.get()) {
                        // Nothing on screen differs from the library any more.
                        self->isUnsaved = false;
                        if (self->bottomMenu) self->bottomMenu->reloadData();
                    }
                    done(true);
                });
            });
        });
}

void EditView::whenPhotoEditEnds(std::function<void()> then) {
    if (!isPhotoEditRunning()) return then();
    photoEditWaiters_.push_back(std::move(then));
}

void EditView::photoEditEnded() {
    if (bottomMenu) bottomMenu->reloadData();
    // Another began before this end was heard: the waiters wait for its end.
    if (isPhotoEditRunning()) return;
    for (auto& then : std::exchange(photoEditWaiters_, {})) then();
}

void EditView::finishSave(bool success) {
    if (success) postToMain([](EditView& self) { self.markSaved(); });
}

void EditView::finishSave(bool success, const std::optional<AdjustmentModelEncode>& saved) {
    if (success) postToMain([saved](EditView& self) { self.markSaved(saved); });
}

void EditView::markSaved() {
    isUnsaved = false;
    if (bottomMenu) bottomMenu->reloadData();
}

void EditView::markSaved(const std::optional<AdjustmentModelEncode>& saved) {
    if (adjustmentModel == saved) markSaved();
}

}  // namespace quorin
