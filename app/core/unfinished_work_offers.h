// At launch, the work the last run left unfinished is offered, one alert a
// piece, the oldest first; the next shows once the one before is answered,
// after the screen its action opened has closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

}  // namespace quorin
