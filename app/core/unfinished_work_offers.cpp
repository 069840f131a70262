/*
 * Walks a list of offers one alert at a time, and looks up the library video an offer's work
 * needs. The list is moved once into a shared constant vector; each alert's buttons hold that
 * vector and their own index, so it lives as long as an alert or a queued block still needs it.
 * Both buttons go on to the next index, and the chain ends past the last offer or when the host
 * has gone. The video lookup stands apart from the chain and answers with the asset or null,
 * dropping the record on one of its two null paths.
 */
#include "app/core/unfinished_work_offers.h"

#include <memory>

#include "app/core/localization_tool.h"
#include "app/core/unfinished_work.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"

namespace quorin {

namespace {

using Offers = std::shared_ptr<const std::vector<UnfinishedWorkOffer>>;

// Two offers make three calls: at 0 and 1 an alert is shown, at 2 the index equals the size and
// the chain ends.
void offerFrom(ui::ViewController& host, Offers offers, std::size_t at) {
    if (at >= offers->size()) return;
    const auto& offer = (*offers)[at];
    auto alert = ui::AlertController::make(offer.title, offer.message, ui::AlertStyle::alert);
    // The handlers hold the host weakly, so a waiting alert does not keep its screen alive; each
    // queued block checks again before touching it.
    ui::Weak<ui::ViewController> weak(&host);
    // Once the alert has gone: the action's screen takes the host, and the
    // next offer waits for it to close.
    alert->addAction(ui::AlertAction::make(offer.actionTitle, ui::AlertActionStyle::defaultStyle,
                                           [weak, offers, at](ui::AlertAction&) {
                                               dispatch::Queue::main().async([weak, offers, at] {
                                                   auto* shown = weak.get();
                                                   if (!shown) return;
                                                   (*offers)[at].act(*shown);
                                                   offerFrom(*shown, offers, at + 1);
                                               });
                                           }));
    alert->addAction(ui::AlertAction::make(localizedText("laterButton"), ui::AlertActionStyle::cancel,
                                           [weak, offers, at](ui::AlertAction&) {
                                               dispatch::Queue::main().async([weak, offers, at] {
                                                   if (auto* shown = weak.get()) offerFrom(*shown, offers, at + 1);
                                               });
                                           }));
    foundation::print("Offered work the last run left unfinished: " + offer.title);
    host.presentWhenFree(alert, true);
}

}  // namespace

photos::AssetRef recordedVideo(ui::ViewController& host, const std::string& assetIdentifier,
                               const std::filesystem::path& record, std::string_view what) {
    auto library = photos::PhotoLibrary::shared();
    const auto access = library->authorizationStatus();
    const bool readable =
        access == photos::AuthorizationStatus::authorized || access == photos::AuthorizationStatus::limited;
    // Without read access the library is not asked at all and the asset stays null, which the next
    // test tells apart from a deleted video.
    auto asset = readable ? library->fetchAssets(std::vector<std::string>{assetIdentifier}).firstObject() : nullptr;
    // A missing asset proves deletion under full access alone. Under limited access the video may
    // just not be among those the user shared, so the record is kept.
    if (!asset && access != photos::AuthorizationStatus::authorized) {
        foundation::warning("The unfinished " + std::string(what) + "'s video cannot be read; it is offered again later");
        auto alert = ui::AlertController::make(localizedText("galleryAccess"), localizedText("cameraRollRequest"),
                                               ui::AlertStyle::alert);
        alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::cancel));
        host.presentWhenFree(alert, true);
        return nullptr;
    }
    // Reached with a null asset under full access, or with an asset that is not a video under
    // either kind of read access.
    if (!asset || asset->mediaType != photos::MediaType::video) {
        // Its video was deleted since: there is nothing left to do.
        foundation::warning("The unfinished " + std::string(what) + "'s video is no longer in the library; its record goes");
        dropUnfinishedWork(record);
        return nullptr;
    }
    return asset;
}

void offerInTurn(ui::ViewController& host, std::vector<UnfinishedWorkOffer> offers) {
    if (offers.empty()) return;
    offerFrom(host, std::make_shared<const std::vector<UnfinishedWorkOffer>>(std::move(offers)), 0);
}

}  // namespace quorin
