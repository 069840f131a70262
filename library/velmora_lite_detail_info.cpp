// The item pager's info and share buttons. Both work on the centred item's
// original file, fetched behind the download progress alert: info presents
// MediaInfo over it; share writes a temporary copy (a photo re-encoded as
// "IMG_n.jpg", a video copied as "VID_n.mp4" in an M4V container) and hands
// it to the share sheet, AirDrop left out, pointing at the share button;
// the copy is removed once the sheet is done with it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/core/localization_tool.h"
#include "app/core/view_helpers.h"
#include "library/download_progress_alert.h"
#include "library/media_info.h"
#include "library/temporary_files.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/media/asset.h"
#include "platform/media/export_session.h"
#include "platform/ui/activity_view_controller.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// Writes `bytes` to `file`; the error's text when that fails.
std::optional<std::string> writeBytes(const std::filesystem::path& file, const foundation::Data& bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return std::string(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int writeError = errno;
    if (std::fclose(out) != 0 || !written) return std::string(std::strerror(written ? errno : writeError));
    return std::nullopt;
}

void presentMediaInfo(VelmoraLiteDetail& pager, const std::filesystem::path& file, bool isVideo) {
    auto info = std::make_shared<MediaInfo>();
    info->mediaFile = file;
    info->isNewInfo = true;
    info->isVideo = isVideo;
    pager.present(std::move(info), true);
}

void tellCannotSave(VelmoraLiteDetail& pager, const std::filesystem::path& file, const std::string& error) {
    foundation::error(error);
    foundation::error("file cant not be save at path " + file.string() + ", with error : " + error);
    presentMessageSheet(pager, text("fileCantNotBeSavedAtPathError") + " : " + error, true, false);
}

}  // namespace

void VelmoraLiteDetail::fetchOriginalVideo(
    std::function<void(const std::filesystem::path&, std::shared_ptr<DownloadProgressAlert>)> next) {
    auto item = centredItem();
    if (!item || item->mediaType != photos::MediaType::video) return;
    ui::Weak<VelmoraLiteDetail> self(this);
    requestOriginalVideo(
        item, [self, next = std::move(next)](std::optional<photos::VideoFile> file, const photos::RequestInfo& info,
                                             const std::shared_ptr<DownloadProgressAlert>& shown) {
            dispatch::Queue::main().async([self, shown, next, file, cancelled = info.cancelled] {
                auto* pager = self.get();
                if (!pager) return;
                if (file) {
                    next(file->path, shown);
                    return;
                }
                // Called off: the alert closes, nothing to tell.
                if (cancelled) return shown->closeAndContinue({});
                shown->closeAndContinue([self] {
                    if (auto* p = self.get()) presentMessageSheet(*p, text("mediaOpenError"), true, true);
                });
            });
        });
}

void VelmoraLiteDetail::infoButtonAction() {
    indexp = centredIndexPath();
    auto item = centredItem();
    if (!item) return;
    ui::Weak<VelmoraLiteDetail> self(this);
    if (item->mediaType == photos::MediaType::image) {
        fetchFullSizeImage(
            [self](const std::filesystem::path& file) {
                if (auto* pager = self.get()) presentMediaInfo(*pager, file, false);
            },
            true);
    } else if (item->mediaType == photos::MediaType::video) {
        fetchOriginalVideo([self](const std::filesystem::path& file, std::shared_ptr<DownloadProgressAlert> alert) {
            alert->closeAndContinue([self, file] {
                if (auto* pager = self.get()) presentMediaInfo(*pager, file, true);
            });
        });
    }
}

void VelmoraLiteDetail::shareButtonAction(ui::View* sender) {
    auto item = centredItem();
    if (!item) return;
    ui::Weak<VelmoraLiteDetail> self(this);
    ui::Weak<ui::View> button(sender);
    if (item->mediaType == photos::MediaType::image) {
        // Unlike info, sharing leaves `indexp` as it was.
        auto kept = indexp;
        fetchFullSizeImage(
            [self, button](const std::filesystem::path& file) {
                auto* pager = self.get();
                if (!pager) return;
                auto target = freshTemporaryFile("IMG_", ".jpg");
                auto bytes = foundation::readFile(file);
                if (!bytes) {
                    foundation::error("The file couldn't be opened because it doesn't exist.");
                    return;
                }
                auto image = imageio::decodeImage(*bytes);
                if (!image) return;
                // The picture alone: no metadata of the source goes along.
                auto jpeg = imageio::jpegData(*image, 1.0);
                if (!jpeg || jpeg->empty()) {
                    tellCannotSave(*pager, target, "no JPEG data");
                    return;
                }
                if (auto error = writeBytes(target, *jpeg)) {
                    tellCannotSave(*pager, target, *error);
                    return;
                }
                pager->presentShareSheet(target, button.get());
            },
            true);
        indexp = kept;
    } else if (item->mediaType == photos::MediaType::video) {
        fetchOriginalVideo([self, button](const std::filesystem::path& file, std::shared_ptr<DownloadProgressAlert> alert) {
            auto target = freshTemporaryFile("VID_", ".mp4");
            auto session = media::ExportSession::make(media::Asset::make(file), media::export_preset::passthrough);
            if (!session) return;  // the alert waits for its cancel action
            session->setOutputURL(target);
            session->setOutputFileType(media::FileType::m4v);
            session->exportAsynchronously([self, button, alert, session, target] {
                dispatch::Queue::main().async([self, button, alert, session, target] {
                    alert->closeAndContinue([self, button, session, target] {
                        auto* pager = self.get();
                        if (!pager) return;
                        // Only a finished copy is handed on.
                        if (session->status() != media::ExportStatus::completed) {
                            auto error = session->error();
                            tellCannotSave(*pager, target, error ? error->description() : "export not completed");
                            return;
                        }
                        pager->presentShareSheet(target, button.get());
                    });
                });
            });
        });
    }
}

void VelmoraLiteDetail::presentShareSheet(const std::filesystem::path& file, ui::View* sender) {
    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<ui::ActivityItem>{ui::ActivityItem::url("file://" + file.string())});
    sheet->excludedActivityTypes = {ui::ActivityType::airDrop};
    sheet->popoverPresentationController().sourceView = sender;
    // The copy is the sheet's until the user has shared it or cancelled:
    // removed then, so shares leave nothing behind in the temporary folder.
    sheet->completionWithItemsHandler = [file](std::optional<std::string>, bool) { removeFile(file); };
    present(std::move(sheet), true);
}

}  // namespace quorin
