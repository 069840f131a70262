// Stand-ins for the outside SDKs the application starts at launch: a
// social-login client, an analytics client and a push-notification client
// with the system's notification-permission prompt. They do no networking:
// they record what they are asked, in one journal shared by the three so
// that the order of calls can be checked, and answer as the real services
// would. Their application identifiers come from the caller (settings of the
// build), never from here.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/application.h"

namespace ui {

class ServiceJournal {
public:
    void record(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

class SocialLoginClient {
public:
    explicit SocialLoginClient(ServiceJournal* journal = nullptr) : journal_(journal) {}

    void setApplicationIdentifier(std::string identifier);
    const std::optional<std::string>& applicationIdentifier() const { return applicationIdentifier_; }
    // The scheme of the login callbacks it handles: "login" + identifier.
    std::optional<std::string> callbackScheme() const;

    struct OpenedURL {
        std::string url;
        std::optional<std::string> sourceApplication;
        std::optional<std::any> annotation;
    };
    // Hands an incoming URL to the client: true when it is a login callback.
    bool openURL(const std::string& url, std::optional<std::string> sourceApplication, std::optional<std::any> annotation);
    const std::vector<OpenedURL>& openedURLs() const { return opened_; }

    // Whether the client may collect the advertiser identifier and log app
    // events on its own; unset until the application decides.
    void setAdvertiserIDCollectionEnabled(bool enabled);
    void setAutoLogAppEventsEnabled(bool enabled);
    std::optional<bool> advertiserIDCollectionEnabled() const { return advertiserIDCollection_; }
    std::optional<bool> autoLogAppEventsEnabled() const { return autoLogAppEvents_; }

private:
    ServiceJournal* journal_;
    std::optional<std::string> applicationIdentifier_;
    std::optional<bool> advertiserIDCollection_;
    std::optional<bool> autoLogAppEvents_;
    std::vector<OpenedURL> opened_;
};

// The system's app-tracking permission. The simulated device's profile
// holds the user's answer; the completion runs on the main queue, after the
// caller's current work.
enum class TrackingAuthorizationStatus { notDetermined, restricted, denied, authorized };
void requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion);

class AnalyticsClient {
public:
    explicit AnalyticsClient(ServiceJournal* journal = nullptr) : journal_(journal) {}

    // With the default configuration.
    void configure();
    bool isConfigured() const { return configured_; }
    void logEvent(std::string name, std::map<std::string, std::string> parameters = {});
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>>& events() const { return events_; }

private:
    ServiceJournal* journal_;
    bool configured_ = false;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events_;
};

// How a notification arriving while the application is in front is shown.
enum class InFocusDisplayType { none = 0, inAppAlert = 1, notification = 2 };

namespace PushSettingKey {
inline constexpr const char* autoPrompt = "autoPrompt";          // prompt for permission at start
inline constexpr const char* inAppLaunchURL = "inAppLaunchURL";  // open a notification's URL inside the application
}  // namespace PushSettingKey

class PushNotificationClient {
public:
    explicit PushNotificationClient(ServiceJournal* journal = nullptr) : journal_(journal) {}

    struct Start {
        std::optional<LaunchOptions> launchOptions;
        std::string applicationIdentifier;
        bool hasActionHandler = false;
        std::map<std::string, bool> settings;
    };
    // Starts the client; the result says whether it started (a second start
    // is refused). With the auto-prompt setting on, it prompts at once.
    bool start(std::optional<LaunchOptions> launchOptions, std::string applicationIdentifier,
               std::function<void(const std::string&)> actionHandler, std::map<std::string, bool> settings);
    const std::optional<Start>& started() const { return started_; }

    void setInFocusDisplayType(InFocusDisplayType type);
    InFocusDisplayType inFocusDisplayType() const { return displayType_; }

    // Asks the user for permission. The system asks once: while the prompt
    // is up the answer waits for the user; once answered, later prompts get
    // the remembered answer at once (from the main queue).
    void promptForPushNotifications(std::function<void(bool accepted)> completion);
    bool isPermissionPromptShowing() const { return !waiting_.empty(); }
    // The user answers the prompt; false when no prompt is showing.
    bool answerPermissionPrompt(bool accepted);
    const std::optional<bool>& permission() const { return permission_; }

private:
    void note(const std::string& entry) {
        if (journal_) journal_->record(entry);
    }
    ServiceJournal* journal_;
    std::optional<Start> started_;
    std::function<void(const std::string&)> actionHandler_;
    InFocusDisplayType displayType_ = InFocusDisplayType::inAppAlert;
    std::vector<std::function<void(bool)>> waiting_;
    std::optional<bool> permission_;
};

}  // namespace ui
