// The item pager's hand-offs to the editors: the photo and video editor
// and the HDR editor get the item; the crop screen and the sound-for-a-
// photo screen get its full-size file, fetched behind the progress alert.
// The screens are made by class name; until one is built the registry's
// stand-in receives the same inputs by name.
#include <any>

#include "app/core/asset_editing.h"
#include "app/core/localization_tool.h"
#include "app/core/view_helpers.h"
#include "crop/panaroma_edit_view.h"
#include "library/download_progress_alert.h"
#include "library/velmora_lite_detail.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/stand_in_screen.h"
#include "video/create_photo_audio.h"

namespace quorin {

namespace {

std::shared_ptr<ui::ViewController> makeScreen(const char* name,
                                               std::initializer_list<std::pair<const char*, std::any>> inputs) {
    auto screen = ui::ViewControllerRegistry::shared().make(name);
    if (auto* standIn = dynamic_cast<ui::StandInScreen*>(screen.get()))
        for (const auto& [input, value] : inputs) standIn->setInput(input, value);
    return screen;
}

// An editor of one asset gets it through AssetEditing; a stand-in by name.
std::shared_ptr<ui::ViewController> makeEditor(const char* name, const photos::AssetRef& item,
                                               std::initializer_list<std::pair<const char*, std::any>> more = {}) {
    auto screen = makeScreen(name, more);
    if (auto* editor = dynamic_cast<AssetEditing*>(screen.get())) editor->setEditedAsset(item);
    else if (auto* standIn = dynamic_cast<ui::StandInScreen*>(screen.get())) standIn->setInput("assetObject", item);
    return screen;
}

}  // namespace

void VelmoraLiteDetail::presentFullScreen(std::shared_ptr<ui::ViewController> screen) {
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(std::move(screen), true);
}

void VelmoraLiteDetail::editButtonAction() {
    auto item = centredItem();
    if (!item) return;
    presentFullScreen(makeEditor("EditView", item));
}

void VelmoraLiteDetail::hdrEditButtonAction() {
    auto item = centredItem();
    if (!item) return;
    presentFullScreen(makeEditor("HDREditView", item, {{"isEditMode", true}}));
}

void VelmoraLiteDetail::showDownloadProgress(std::function<void(double)>& progressHandler) {
    progress_ = std::make_shared<DownloadProgressAlert>();
    std::weak_ptr<DownloadProgressAlert> alert = progress_;
    progressHandler = [alert](double progress) {
        foundation::debug("Asset download progress is at " + std::to_string(progress));
        if (auto a = alert.lock()) a->progress(progress);
    };
    progress_->show(*this);
}

void VelmoraLiteDetail::fetchFullSizeImage(std::function<void(const std::filesystem::path&)> next, bool original) {
    indexp = centredIndexPath();
    auto item = centredItem();
    if (!item || item->mediaType != photos::MediaType::image) return;
    photos::ContentEditingInputRequestOptions options;
    options.networkAccessAllowed = true;
    // Understanding every earlier edit's data gives the original picture.
    if (original) options.canHandleAdjustmentData = [](const photos::AdjustmentData&) { return true; };
    showDownloadProgress(options.progressHandler);
    ui::Weak<VelmoraLiteDetail> self(this);
    auto shown = progress_;
    library_->requestContentEditingInput(
        item, options,
        [self, shown, next = std::move(next)](std::optional<photos::ContentEditingInput> input,
                                              const photos::ContentEditingInputInfo&) {
            std::optional<std::filesystem::path> url;
            if (input) url = input->fullSizeImageURL;
            shown->closeAndContinue([self, url, next] {
                auto* pager = self.get();
                if (!pager) return;
                if (!url) {
                    // No file to go on with.
                    presentMessageSheet(*pager, LocalizationTool::shared().lookupLocalizedString("mediaOpenError"), true,
                                        true);
                    return;
                }
                next(*url);
            });
        });
}

void VelmoraLiteDetail::cropPanaromaButtonAction() {
    ui::Weak<VelmoraLiteDetail> self(this);
    fetchFullSizeImage([self](const std::filesystem::path& file) {
        auto* pager = self.get();
        auto bytes = foundation::readFile(file);
        if (!pager || !bytes) return;
        auto image = imageio::decodeImage(*bytes);
        if (!image) return;
        auto crop = makeScreen("PanaromaEditView", {{"isJustCrop", true}, {"imageToCrop", *image}});
        if (auto* screen = dynamic_cast<PanaromaEditView*>(crop.get())) {
            screen->isJustCrop = true;
            screen->imageToCrop = *image;
        }
        pager->presentFullScreen(std::move(crop));
    });
}

void VelmoraLiteDetail::recordAudioButtonAction() {
    ui::Weak<VelmoraLiteDetail> self(this);
    fetchFullSizeImage([self](const std::filesystem::path& file) {
        auto* pager = self.get();
        auto bytes = foundation::readFile(file);
        if (!pager || !bytes) return;
        // The file as stored, not re-encoded.
        auto screen = makeScreen("CreatePhotoAudio", {{"delegate", ui::Weak<VelmoraLiteDetail>(pager)}, {"imageData", *bytes}});
        if (auto* soundPhoto = dynamic_cast<CreatePhotoAudio*>(screen.get())) soundPhoto->imageData = *bytes;
        pager->present(std::move(screen), true, [] {});
    });
}

}  // namespace quorin
