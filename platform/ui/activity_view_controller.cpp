#include "platform/ui/activity_view_controller.h"

#include <algorithm>

namespace ui {

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items, std::vector<std::string> applicationActivities)
    : ViewController("ActivityViewController", std::nullopt),
      items_(std::move(items)),
      applicationActivities_(std::move(applicationActivities)) {}

std::vector<std::string> ActivityViewController::availableActivityTypes() const {
    std::vector<std::string> all = {ActivityType::airDrop,          ActivityType::message,  ActivityType::mail,
                                    ActivityType::copyToPasteboard, ActivityType::saveToCameraRoll, ActivityType::print,
                                    ActivityType::assignToContact,  ActivityType::openInBooks};
    all.insert(all.end(), applicationActivities_.begin(), applicationActivities_.end());
    std::erase_if(all, [&](const std::string& t) {
        return std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), t) != excludedActivityTypes.end();
    });
    return all;
}

bool ActivityViewController::perform(const std::string& activityType) {
    auto offered = availableActivityTypes();
    if (finished_ || std::find(offered.begin(), offered.end(), activityType) == offered.end()) return false;
    performed_ = activityType;
    finish(activityType, true);
    return true;
}

void ActivityViewController::cancel() {
    if (!finished_) finish(std::nullopt, false);
}

void ActivityViewController::finish(std::optional<std::string> type, bool completed) {
    finished_ = true;
    auto handler = completionWithItemsHandler;
    dismiss(true, [handler, type, completed] {
        if (handler) handler(type, completed);
    });
}

}  // namespace ui
