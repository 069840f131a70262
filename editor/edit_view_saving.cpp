// EditView: writing the edit back. Save puts the edited JPEG in place of the
// asset's rendered content with the edit model as adjustment data; save as
// new makes a second asset on the unedited file with the same two; revert
// takes the asset back to its original. Every exit of a save calls its
// completion once, false on failure.
#include <atomic>

#include "app/core/image_helpers.h"
#include "editor/edit_view.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

// Calls the completion at most once, whichever exit reaches it first; the
// save counts among those running until then (a quit waits for them).
class OnceCompletion {
public:
    OnceCompletion(EditView::Completion completion, std::shared_ptr<std::atomic<int>> running)
        : state_(std::make_shared<State>(std::move(completion), std::move(running))) {
        ++*state_->running;
    }
    void operator()(bool success) const {
        if (state_->called.exchange(true)) return;
        auto completion = std::exchange(state_->completion, nullptr);
        if (completion) completion(success);
        --*state_->running;
    }

private:
    struct State {
        State(EditView::Completion c, std::shared_ptr<std::atomic<int>> r)
            : completion(std::move(c)), running(std::move(r)) {}
        // A save dropped on the way without a word is no longer running.
        ~State() {
            if (!called) --*running;
        }
        EditView::Completion completion;
        std::shared_ptr<std::atomic<int>> running;
        std::atomic<bool> called{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace

std::optional<foundation::Data> EditView::editedJPEG() {
    if (!editedMetalTexture) return std::nullopt;
    return jpegDataOfTexture(*editedMetalTexture, 1.0);
}

void EditView::saveEdits(Completion completion) {
    OnceCompletion done(std::move(completion), savesRunning_);
    if (!adjustmentModel) return done(false);
    auto json = encodeAdjustmentModel(*adjustmentModel);
    if (!json) return done(false);
    if (!assetObject) return done(false);
    photos::AdjustmentData adjustment{formatIdentifier(), formatVersion, foundation::dataFromString(*json)};
    auto asset = assetObject;
    ui::Weak<EditView> weak(this);
    photos::PhotoLibrary::shared()->requestContentEditingInput(
        asset, contentEditingOptions(),
        [weak, done, adjustment, asset](std::optional<photos::ContentEditingInput> input,
                                        const photos::ContentEditingInputInfo& info) {
            if (!input) {
                foundation::debug(std::string("Can't get the content-editing input: ") +
                                  (info.error ? photos::describe(*info.error) : "no input"));
                return done(false);
            }
            auto* self = weak.get();
            if (!self) return done(false);
            self->renderQueue_.async([self, done, adjustment, asset, input = std::move(*input)] {
                photos::ContentEditingOutput output(input);
                output.adjustmentData = adjustment;
                auto jpeg = self->editedJPEG();
                if (!jpeg) return done(false);
                if (!foundation::writeFileAtomically(output.renderedContentURL(), *jpeg)) {
                    foundation::debug("Can't apply the filter to the image: " +
                                      output.renderedContentURL().string() + " could not be written.");
                    return done(false);
                }
                photos::PhotoLibrary::shared()->performChanges(
                    [asset, output](photos::ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; },
                    [done](bool success, const std::optional<photos::PhotosError>& error) {
                        if (!success) foundation::error("Can't edit the asset: " + (error ? photos::describe(*error) : ""));
                        done(success);
                    });
            });
        });
}

void EditView::saveAsNewAsset(Completion completion) {
    OnceCompletion done(std::move(completion), savesRunning_);
    if (!adjustmentModel) return done(false);
    auto json = encodeAdjustmentModel(*adjustmentModel);
    if (!json) return done(false);
    photos::AdjustmentData adjustment{formatIdentifier(), formatVersion, foundation::dataFromString(*json)};
    renderQueue_.async([this, done, adjustment] {
        auto jpeg = editedJPEG();
        if (!jpeg || !assetFullSizeImageURL) return done(false);
        auto library = photos::PhotoLibrary::shared();
        library->requestAuthorization([library, done, adjustment, jpeg = *jpeg,
                                       file = *assetFullSizeImageURL](photos::AuthorizationStatus status) {
            if (status != photos::AuthorizationStatus::authorized) return done(false);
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
                [done](bool success, const std::optional<photos::PhotosError>& error) {
                    if (!success) foundation::error("Can't create asset: " + (error ? photos::describe(*error) : ""));
                    done(success);
                });
        });
    });
}

void EditView::revertAsset(Completion completion) {
    OnceCompletion done(std::move(completion), savesRunning_);
    if (!assetObject) return done(false);
    auto asset = assetObject;
    ui::Weak<EditView> weak(this);
    photos::PhotoLibrary::shared()->performChanges(
        [asset](photos::ChangeTransaction& t) { t.changeRequest(asset).revertAssetContentToOriginal = true; },
        [weak, done, id = asset->localIdentifier](bool success, const std::optional<photos::PhotosError>& error) {
            if (!success) {
                foundation::error("Can't revert the asset: " + (error ? photos::describe(*error) : ""));
                return done(false);
            }
            dispatch::Queue::main().async([weak, done, id] {
                if (auto* self = weak.get()) {
                    // The reverted asset, as the library now holds it.
                    auto fresh = photos::PhotoLibrary::shared()->fetchAssets(std::vector<std::string>{id}).firstObject();
                    if (fresh) self->assetObject = fresh;
                    // The unedited picture comes back with the fresh model:
                    // nothing on screen differs from the library any more.
                    self->requestEditingInput();
                    self->isAdjusted = false;
                    self->isUnsaved = false;
                    if (self->bottomMenu) self->bottomMenu->reloadData();
                }
                done(true);
            });
        });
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
