// The pager's slow-motion save: a button-less alert counts down while the
// centred clip is copied out of the library (pass-through, M4V), slowed in a
// composition, exported as a QuickTime movie and added to the library as a
// new video by an AssetStreamManager. Each stage starts when the one before
// completed; any other end closes the alert and tells the user. Only the
// save's own two temporary files are removed; a slowed movie the library
// did not take is kept for it. The save is one entry of the work ledger and
// has a record among the unfinished work from its start
// (library/unfinished_slow_motion.h): a quit waits for it, or keeps the
// slowed movie, or leaves the record for the next launch.
#include <cmath>
#include <string>

#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "app/core/view_helpers.h"
#include "library/asset_stream_manager.h"
#include "library/download_progress_alert.h"
#include "library/slow_motion.h"
#include "library/temporary_files.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/asset.h"
#include "platform/media/export_session.h"
#include "platform/ui/short_lived_presentations.h"

namespace quorin {

namespace {

constexpr double countdownInterval = 1.6;
constexpr double pauseBeforeMerge = 0.5;

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// Slows the clip and exports it; the manager takes the finished export.
void mergeAndSaveSlowMotion(const media::AssetRef& clip, const std::shared_ptr<AssetStreamManager>& manager) {
    foundation::debug("start 4");
    auto slowed = makeSlowedMovie(*clip);
    if (!slowed) {
        manager->fail("mediaOpenError");
        return;
    }
    foundation::debug("start 6");
    if (slowed->insertionError) foundation::error("insertion error : " + slowed->insertionError->description());
    foundation::debug("start 7");
    auto output = freshTemporaryFile("mergeVideo_", ".mov");
    manager->videoUrl = output;
    manager->noteProgress(slowed->factor);
    auto session = media::ExportSession::make(slowed->composition, media::export_preset::highestQuality);
    if (!session) {
        manager->fail("couldntsavethemovietoyourphotolibrary");
        return;
    }
    session->setOutputURL(output);
    session->setOutputFileType(media::FileType::quickTimeMovie);
    session->setShouldOptimizeForNetworkUse(false);
    session->exportAsynchronously([manager, session] { manager->saveExportedVideo(session); });
}

}  // namespace

void VelmoraLiteDetail::saveSlowMotionWhenShown(std::filesystem::path record) {
    slowMotionRecord_ = std::move(record);
    savesSlowMotionWhenShown_ = true;
}

void VelmoraLiteDetail::saveSlowMotionButtonAction() {
    auto manager = std::make_shared<AssetStreamManager>();
    // One save a movie: a second press while it runs does nothing.
    const auto item = centredItem();
    std::weak_ptr<AssetStreamManager> weakManager = manager;
    manager->ticket = WorkLedger::shared().open(WorkEntry{
        WorkKind::slowMotionSave, item ? "slowMotionSave:" + item->localIdentifier : std::string(),
        "the slowed copy of a movie", {}, [weakManager] {
            auto running = weakManager.lock();
            return running && running->keepForQuit();
        }});
    if (!manager->ticket) return;
    // Written down before it runs: a quit or a kill on the way leaves the
    // save for the next launch to offer.
    if (item) manager->recordSave(item->localIdentifier, std::exchange(slowMotionRecord_, std::nullopt));
    manager->delegate = this;
    auto alert = ui::AlertController::make(text("savingSlowMotion"), std::nullopt, ui::AlertStyle::alert);
    ui::markShortLived(*alert);  // closed when the save ends
    alert->addTextField([](ui::TextField& field) {
        field.setEnabled(false);
        field.textAlignment = ui::TextAlignment::center;
        field.setText(text("savingImageLoader"));
    });
    alertController = alert;
    textField = alert->textFields().empty() ? nullptr : alert->textFields().front();
    if (timerLoop) timerLoop->invalidate();
    ui::Weak<VelmoraLiteDetail> self(this);
    timerLoop = dispatch::Timer::scheduled(countdownInterval, true, [self](dispatch::Timer&) {
        if (auto* pager = self.get()) pager->runMainLoop();
    });
    present(alert, true, [self, manager] {
        auto* pager = self.get();
        auto asset = pager ? pager->centredItem() : nullptr;
        if (!asset) {
            manager->fail("mediaOpenError");
            return;
        }
        foundation::debug("chunkDurationFinish : " + std::to_string(asset->duration));
        pager->countDown = std::int64_t(std::trunc(asset->duration));
        // The download's progress over the saving alert, which stays up.
        pager->requestOriginalVideo(
            asset,
            [manager](std::optional<photos::VideoFile> file, const photos::RequestInfo&,
                      const std::shared_ptr<DownloadProgressAlert>& download) {
                download->closeAndContinue({});
                if (!file) {
                    dispatch::Queue::main().async([manager] { manager->fail("mediaOpenError"); });
                    return;
                }
                // The recorded file as it is, copied out of the library. The
                // answer comes on the main queue: the copy is named in the
                // save's record before the export makes it, so that a kill
                // while it is written leaves a part-written copy the next
                // launch removes, not a leftover in Recovery.
                auto clip = freshTemporaryFile("VID_", ".mp4");
                manager->assetURL = clip;
                manager->noteProgress();
                auto session = media::ExportSession::make(media::Asset::make(file->path), media::export_preset::passthrough);
                if (!session) {
                    dispatch::Queue::main().async([manager] { manager->fail("couldntsavethemovietoyourphotolibrary"); });
                    return;
                }
                session->setOutputURL(clip);
                session->setOutputFileType(media::FileType::m4v);
                session->exportAsynchronously([manager, session, clip] {
                    dispatch::Queue::main().async([manager, session, clip] {
                        // Kept by its record: the copy is no use now.
                        if (manager->isCutShort()) return removeFile(clip);
                        if (session->status() != media::ExportStatus::completed) {
                            if (auto error = session->error()) foundation::error("clip export : " + error->description());
                            manager->fail("mediaOpenError");
                            return;
                        }
                        dispatch::Queue::main().asyncAfter(pauseBeforeMerge, [manager, clip] {
                            if (manager->isCutShort()) return;
                            mergeAndSaveSlowMotion(media::Asset::make(clip), manager);
                        });
                    });
                });
            },
            pager->alertController.get());
    });
}

void VelmoraLiteDetail::runMainLoop() {
    --countDown;
    if (textField) textField->setText(text("remainingProcess") + " : " + std::to_string(countDown));
    if (countDown <= 0) stopCountdown();
}

void VelmoraLiteDetail::stopCountdown() {
    if (timerLoop) timerLoop->invalidate();
    timerLoop = nullptr;
}

void VelmoraLiteDetail::didFinishSavingVideo() {
    // The save is over: its countdown with it (the pager may go before it reaches zero).
    stopCountdown();
    ui::Weak<VelmoraLiteDetail> self(this);
    auto closePager = [self] {
        auto* pager = self.get();
        if (!pager) return;
        // The confirmation shows on the screen under the pager, which stays.
        ui::Weak<ui::ViewController> under(pager->presentingViewController());
        pager->dismiss(true, [under] {
            if (auto* screen = under.get()) presentMessageSheet(*screen, text("slowMotionSaved"), false, false);
        });
    };
    if (alertController && alertController->presentingViewController())
        alertController->dismiss(false, closePager);
    else
        closePager();
}

void VelmoraLiteDetail::didFailSavingVideo(const std::string& messageKey, std::optional<bool> kept) {
    stopCountdown();
    ui::Weak<VelmoraLiteDetail> self(this);
    // A slowed movie the library did not take says where it is kept.
    const auto message = kept ? keptResultMessage(text(messageKey), *kept) : text(messageKey);
    auto tell = [self, message] {
        if (auto* pager = self.get()) presentMessageSheet(*pager, message, true, true);  // the pager stays open
    };
    if (alertController && alertController->presentingViewController())
        alertController->dismiss(false, tell);
    else
        tell();
}

}  // namespace quorin
