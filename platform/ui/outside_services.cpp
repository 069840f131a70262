/*
 * Keeps in memory what the application asks of its login, analytics and push clients, and journals
 * most calls when a journal was given. The journal is held by raw pointer, so it must outlive the
 * clients that use it. A push permission request waits in a list until answerPermissionPrompt
 * supplies the answer; from then on, requests get the remembered answer through the main queue.
 */
#include "platform/ui/outside_services.h"

#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"

namespace ui {

void SocialLoginClient::setApplicationIdentifier(std::string identifier) {
    applicationIdentifier_ = std::move(identifier);
    if (journal_) journal_->record("socialLogin.setApplicationIdentifier");
}

std::optional<std::string> SocialLoginClient::callbackScheme() const {
    if (!applicationIdentifier_) return std::nullopt;
    return "login" + *applicationIdentifier_;
}

// Every URL is kept and journaled, callback or not; only the result tells them apart.
bool SocialLoginClient::openURL(const std::string& url, std::optional<std::string> sourceApplication,
                                std::optional<std::any> annotation) {
    opened_.push_back({url, std::move(sourceApplication), std::move(annotation)});
    if (journal_) journal_->record("socialLogin.openURL");
    auto scheme = callbackScheme();
    return scheme && url.size() > scheme->size() && url.compare(0, scheme->size(), *scheme) == 0 &&
           url[scheme->size()] == ':';
}

void SocialLoginClient::setAdvertiserIDCollectionEnabled(bool enabled) {
    advertiserIDCollection_ = enabled;
    if (journal_) journal_->record(std::string("socialLogin.advertiserIDCollection ") + (enabled ? "on" : "off"));
}

void SocialLoginClient::setAutoLogAppEventsEnabled(bool enabled) {
    autoLogAppEvents_ = enabled;
    if (journal_) journal_->record(std::string("socialLogin.autoLogAppEvents ") + (enabled ? "on" : "off"));
}

void requestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> completion) {
    if (!completion) return;
    // The answer is read now, not when the completion runs. The cast relies on trackingAnswer
    // following the numeric order of the enum.
    auto status = static_cast<TrackingAuthorizationStatus>(foundation::deviceProfile().trackingAnswer);
    dispatch::Queue::main().async([completion = std::move(completion), status] { completion(status); });
}

void AnalyticsClient::configure() {
    configured_ = true;
    if (journal_) journal_->record("analytics.configure");
}

void AnalyticsClient::logEvent(std::string name, std::map<std::string, std::string> parameters) {
    if (!configured_) return;  // events before configuration are dropped, as the service does
    events_.emplace_back(std::move(name), std::move(parameters));
}

bool PushNotificationClient::start(std::optional<LaunchOptions> launchOptions, std::string applicationIdentifier,
                                   std::function<void(const std::string&)> actionHandler,
                                   std::map<std::string, bool> settings) {
    if (started_) return false;
    bool autoPrompt = true;
    // A missing key leaves the prompt on. The lookup must come before settings is moved into
    // started_.
    if (auto it = settings.find(PushSettingKey::autoPrompt); it != settings.end()) autoPrompt = it->second;
    started_ = Start{std::move(launchOptions), std::move(applicationIdentifier), actionHandler != nullptr, std::move(settings)};
    actionHandler_ = std::move(actionHandler);
    note("push.start");
    if (autoPrompt) promptForPushNotifications({});
    return true;
}

void PushNotificationClient::setInFocusDisplayType(InFocusDisplayType type) {
    displayType_ = type;
    note("push.setInFocusDisplayType");
}

void PushNotificationClient::promptForPushNotifications(std::function<void(bool)> completion) {
    note("push.promptForPushNotifications");
    if (permission_) {
        bool answer = *permission_;
        if (completion) dispatch::Queue::main().async([completion, answer] { completion(answer); });
        return;
    }
    // An empty completion is replaced by one that does nothing, because a non-empty list is what
    // marks the prompt as showing, and the answer calls each entry unchecked.
    waiting_.push_back(completion ? std::move(completion) : [](bool) {});
}

bool PushNotificationClient::answerPermissionPrompt(bool accepted) {
    if (waiting_.empty()) return false;
    permission_ = accepted;
    // The answer is stored and the list detached before any completion runs, so one that prompts
    // again gets the remembered answer through the queue instead of growing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& completion : waiting) completion(accepted);
    return true;
}

}  // namespace ui
