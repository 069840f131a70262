// The share sheet: the items handed over, the activity types left out, and
// what the user does with it (chooses an activity, or cancels), reported to
// the completion handler. Shown as a card at the foot of a dimmed screen:
// what is shared, one button per offered activity and a Cancel button
// (named "cancelButton" for scripts).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

namespace ui {

namespace ActivityType {
inline constexpr const char* airDrop = "airDrop";
inline constexpr const char* message = "message";
inline constexpr const char* mail = "mail";
inline constexpr const char* copyToPasteboard = "copyToPasteboard";
inline constexpr const char* saveToCameraRoll = "saveToCameraRoll";
inline constexpr const char* print = "print";
inline constexpr const char* assignToContact = "assignToContact";
inline constexpr const char* openInBooks = "openInBooks";
}  // namespace ActivityType

struct ActivityItem {
    enum class Kind { text, url, image };
    Kind kind = Kind::text;
    std::string value;  // the text, or the URL ("file:///...", "https://...")
    std::optional<Image> image;

    static ActivityItem text(std::string text) { return {Kind::text, std::move(text), std::nullopt}; }
    static ActivityItem url(std::string url) { return {Kind::url, std::move(url), std::nullopt}; }
    static ActivityItem ofImage(Image image) { return {Kind::image, {}, std::move(image)}; }
};

class ActivityViewController : public ViewController {
public:
    using Completion = std::function<void(std::optional<std::string> activityType, bool completed)>;

    explicit ActivityViewController(std::vector<ActivityItem> items, std::vector<std::string> applicationActivities = {});

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    const std::vector<std::string>& applicationActivities() const { return applicationActivities_; }
    std::vector<std::string> excludedActivityTypes;
    Completion completionWithItemsHandler;

    // The built-in activities and the application's, minus the excluded.
    std::vector<std::string> availableActivityTypes() const;
    // The user picks an activity: false when it is not offered; otherwise the
    // sheet closes and the handler hears (type, true).
    bool perform(const std::string& activityType);
    // The user closes the sheet: the handler hears (none, false).
    void cancel();
    const std::optional<std::string>& performedActivity() const { return performed_; }

    // The line the sheet shows for an item: a file's name, a text, "Image".
    static std::string itemCaption(const ActivityItem& item);
    void loadView() override;

private:
    void finish(std::optional<std::string> type, bool completed);
    std::vector<ActivityItem> items_;
    std::vector<std::string> applicationActivities_;
    std::optional<std::string> performed_;
    bool finished_ = false;
};

}  // namespace ui
