// The item pager's actions: closing, the bars, favourite, delete and the
// video taps. Each works on the item under the centre of the list.
#include <filesystem>

#include "app/core/localization_tool.h"
#include "app/core/view_helpers.h"
#include "library/player_view_controller.h"
#include "library/slow_motion.h"
#include "library/download_progress_alert.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/media/asset.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

void VelmoraLiteDetail::backButtonAction() { dismiss(true); }

void VelmoraLiteDetail::handleSwipes(ui::GestureRecognizer& recognizer) {
    auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
    if (swipe && (swipe->direction & ui::SwipeDirection::down)) dismiss(true);
}

void VelmoraLiteDetail::hidePlayer() {
    isPlayerHidden = !isPlayerHidden;
    double alpha = isPlayerHidden ? 0 : 1;
    ui::Weak<VelmoraLiteDetail> self(this);
    ui::animate(0.75, 0, ui::AnimationOptions::none, [self, alpha] {
        auto* pager = self.get();
        if (!pager) return;
        for (auto* bar : {pager->navView.get(), pager->toolBarView.get(), pager->topBar.get()})
            if (bar) bar->setAlpha(alpha);
        pager->view().layoutIfNeeded();
    }, [](bool) {});
}

void VelmoraLiteDetail::favButtonAction() {
    auto item = centredItem();
    if (!item) return;
    bool favourite = !item->isFavorite;
    ui::Weak<VelmoraLiteDetail> self(this);
    library_->performChanges([item, favourite](photos::ChangeTransaction& t) { t.changeRequest(item).isFavorite = favourite; },
                             [self, favourite](bool success, const std::optional<photos::PhotosError>& error) {
                                 if (!success) {
                                     foundation::debug("Can't mark the asset as a Favorite: " +
                                                       (error ? photos::describe(*error) : std::string()));
                                     return;
                                 }
                                 // The item is a snapshot that still reports the
                                 // old flag: the icon shows the flag just set.
                                 dispatch::Queue::main().async([self, favourite] {
                                     if (auto* pager = self.get()) pager->showFavourite(favourite);
                                 });
                             });
}

void VelmoraLiteDetail::deleButtonAction() {
    auto item = centredItem();
    if (!item) return;
    selectedDeleteMediaNew = {item};
    ui::Weak<VelmoraLiteDetail> self(this);
    library_->performChanges(
        [assets = selectedDeleteMediaNew](photos::ChangeTransaction& t) { t.deleteAssets(assets); },
        [self](bool success, const std::optional<photos::PhotosError>& error) {
            foundation::debug(std::string("Finished deleting asset. ") +
                              (success ? "Success" : (error ? photos::describe(*error) : std::string("failed"))));
            // Deleted or not, the pager closes.
            dispatch::Queue::main().async([self] {
                auto* pager = self.get();
                if (!pager) return;
                pager->selectedDeleteMediaNew.clear();
                // The pager itself closes, from the screen under it, not a
                // message shown over it meanwhile (which then shows there).
                if (auto* under = pager->presentingViewController()) under->dismiss(true);
                else pager->dismiss(true);
                ui::animate(0.75, 0, ui::AnimationOptions::none, [self] {
                    if (auto* p = self.get()) p->view().layoutIfNeeded();
                });
            });
        });
}

void VelmoraLiteDetail::didSelectItemAt(ui::CollectionView&, ui::IndexPath) {
    indexp = centredIndexPath();
    auto item = centredItem();
    if (item && item->mediaType == photos::MediaType::video) playVideo(item, false);
}

void VelmoraLiteDetail::playButtonTapped() {
    auto item = centredItem();
    if (item && item->mediaType == photos::MediaType::video) playVideo(item, playsSlowed(*item));
}

void VelmoraLiteDetail::playNormalVideoButtonAction() {
    auto item = centredItem();
    if (item && item->mediaType == photos::MediaType::video) playVideo(item, false);
}

void VelmoraLiteDetail::playSlowMotionButtonAction() {
    auto item = centredItem();
    if (item && item->mediaType == photos::MediaType::video) playVideo(item, true);
}

void VelmoraLiteDetail::playVideo(const photos::AssetRef& asset, bool slowed) {
    // One play at a time. A tap on the page's play button also reaches the
    // page behind it (buttons pass their touches on), which would start the
    // clip again over the first play's alert.
    if (presentedViewController()) return;
    ui::Weak<VelmoraLiteDetail> self(this);
    requestOriginalVideo(
        asset, [self, slowed](std::optional<photos::VideoFile> file, const photos::RequestInfo& info,
                              const std::shared_ptr<DownloadProgressAlert>& shown) {
            // Called off: the alert closes, nothing to tell.
            if (info.cancelled) return shown->closeAndContinue({});
            shown->closeAndContinue([self, slowed, file] {
                auto* pager = self.get();
                if (!pager) return;
                auto& texts = LocalizationTool::shared();
                auto movie = file ? media::Asset::make(file->path) : nullptr;
                media::AssetRef played = movie;
                double factor = 1;
                std::string insertionMessage;
                if (movie && slowed) {
                    auto slowedMovie = makeSlowedMovie(*movie);
                    // No video track: nothing to play slowed.
                    if (!slowedMovie) movie = nullptr;
                    else {
                        if (slowedMovie->insertionError)
                            insertionMessage = texts.lookupLocalizedString("compositionTrackAError") + " : " +
                                               slowedMovie->insertionError->description();
                        played = slowedMovie->composition;
                        factor = slowedMovie->factor;
                    }
                }
                if (!movie) {
                    presentMessageSheet(*pager, texts.lookupLocalizedString("mediaOpenError"), true, true);
                    return;
                }
                auto screen = ui::ViewControllerRegistry::shared().make("AVPlayerViewController");
                if (auto* player = dynamic_cast<PlayerViewController*>(screen.get())) {
                    player->player = media::Player::make(media::PlayerItem::make(played));
                    player->url = file->path;
                    player->slowMotionFactor = factor;
                }
                screen->modalTransitionStyle = ui::ModalTransitionStyle::crossDissolve;
                // One presentation at a time: the failed insertion is told
                // over the playing clip, so that OK leaves the player on screen.
                ui::Weak<ui::ViewController> shownPlayer(screen.get());
                pager->present(screen, true, [shownPlayer, insertionMessage] {
                    auto* player = shownPlayer.get();
                    if (player && !insertionMessage.empty()) presentMessageSheet(*player, insertionMessage, true, false);
                });
            });
        });
}

}  // namespace quorin
