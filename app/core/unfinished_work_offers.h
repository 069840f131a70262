// At launch, the work the last run left unfinished is offered, one alert a
// piece, the oldest first; the next shows once the one before is answered,
// after the screen its action opened has closed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/photos/asset.h"

namespace ui {
class ViewController;
}

namespace quorin {

struct UnfinishedWorkOffer {
    std::string title, message, actionTitle;
    // Runs on the main thread once the alert has gone, over `host`.
    std::function<void(ui::ViewController& host)> act;
};

// "Later" leaves a piece for the next launch.
void offerInTurn(ui::ViewController& host, std::vector<UnfinishedWorkOffer> offers);

// The library's video the record `record` names, to do its work again over
// `host`. None when it cannot be read (without full access it may only be
// hidden: the user is told why nothing opens, and the record waits for a
// launch that can read it) or is gone (the record goes). `what` names the
// work for the console ("export").
photos::AssetRef recordedVideo(ui::ViewController& host, const std::string& assetIdentifier,
                               const std::filesystem::path& record, std::string_view what);

}  // namespace quorin
