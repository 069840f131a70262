// The item pager's hand-offs to the editors: the photo and video editor
// and the HDR editor get the item; the crop screen and the sound-for-a-
// photo screen get its full-size file, fetched behind the progress alert.
// The screens are made by class name through the controller registry.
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
#include "video/create_photo_audio.h"

namespace quorin {

namespace {

// A screen of `Screen`'s class made by its name; none when the registry
// holds something else under it.
template <class Screen>
std::shared_ptr<Screen> makeScreen(const char* name) {
    return std::dynamic_pointer_cast<Screen>(ui::ViewControllerRegistry::shared().make(name));
}

}  // namespace

void VelmoraLiteDetail::presentEditor(const char* name) {
    auto item = centredItem();
    if (!item) return;
    auto editor = makeScreen<ui::ViewController>(name);
    auto* editing = dynamic_cast<AssetEditing*>(editor.get());
    if (!editing) {
        foundation::print(std::string(name) + " does not edit library items");
        return;
    }
    // The HDR editor takes the item in its editing mode.
    editing->setEditedAsset(item);
    presentFullScreen(std::move(editor));
}

void VelmoraLiteDetail::presentFullScreen(std::shared_ptr<ui::ViewController> screen) {
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(std::move(screen), true);
}

void VelmoraLiteDetail::editButtonAction() { presentEditor("EditView"); }

void VelmoraLiteDetail::hdrEditButtonAction() { presentEditor("HDREditView"); }

void VelmoraLiteDetail::showDownloadProgress(std::function<void(double)>& progressHandler, ui::ViewController* host) {
    progress_ = std::make_shared<DownloadProgressAlert>();
    std::weak_ptr<DownloadProgressAlert> alert = progress_;
    progressHandler = [alert](double progress) {
        foundation::debug("Asset download progress is at " + std::to_string(progress));
        if (auto a = alert.lock()) a->progress(progress);
    };
    progress_->show(host ? *host : *this);
}

void VelmoraLiteDetail::requestOriginalVideo(const photos::AssetRef& asset, OriginalVideoHandler handler,
                                             ui::ViewController* host) {
    photos::VideoRequestOptions options;
    options.version = photos::ContentVersion::unadjusted;
    options.networkAccessAllowed = true;
    showDownloadProgress(options.progressHandler, host);
    videoRequest = photos::ImageManager::defaultManager().requestVideo(
        asset, options, [handler = std::move(handler), shown = progress_](std::optional<photos::VideoFile> file,
                                                                          const photos::RequestInfo& info) {
            handler(std::move(file), info, shown);
        });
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
        auto crop = makeScreen<PanaromaEditView>("PanaromaEditView");
        if (!crop) return;
        crop->isJustCrop = true;
        crop->imageToCrop = *image;
        pager->presentFullScreen(std::move(crop));
    });
}

void VelmoraLiteDetail::recordAudioButtonAction() {
    ui::Weak<VelmoraLiteDetail> self(this);
    fetchFullSizeImage([self](const std::filesystem::path& file) {
        auto* pager = self.get();
        auto bytes = foundation::readFile(file);
        if (!pager || !bytes) return;
        auto screen = makeScreen<CreatePhotoAudio>("CreatePhotoAudio");
        if (!screen) return;
        screen->delegate = pager;
        // The file as stored, not re-encoded.
        screen->imageData = *bytes;
        pager->present(std::move(screen), true, [] {});
    });
}

// The sound screen closes itself to record again; nothing else changes here.
void VelmoraLiteDetail::didRequestRerecord(const foundation::Data&) {}

}  // namespace quorin
