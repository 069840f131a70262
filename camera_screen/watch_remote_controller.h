// The watch remote: the session's delegate while the camera screen lives. A
// message from the watch is read on the session's queue and each key it
// holds with a value of the expected type becomes one block on the main
// queue, in the protocol's order; the phone sends back the preview frames
// and the ND "ghost mode" notice as its application context.
#pragma once

#include <optional>

#include "platform/ui/object.h"
#include "platform/watch/watch_session.h"

namespace quorin {

class MainView;

class WatchRemoteController final : public watch::SessionDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit WatchRemoteController(MainView& screen);
    ~WatchRemoteController() override;

    // The default session's delegate from the screen's first appearance.
    void connect();
    void disconnect();
    // Called on the session's queue: reads the message there and moves each
    // recognised key's effect onto the main queue, in the protocol's order.
    void handleWatchMessage(const watch::Message& message);
    // Replaces the watch's application context with `message`.
    void send(const watch::Message& message);
    void sendFrame(const foundation::Data& jpeg);

    void activationDidComplete(watch::Session&, watch::ActivationState, std::optional<watch::WatchError>) override {}
    using watch::SessionDelegate::didReceiveMessage;
    // Only messages that carry a reply handler are read; a message without
    // one is ignored.
    void didReceiveMessage(watch::Session&, const watch::Message& message, watch::ReplyHandler reply) override;

private:
    MainView& screen_;
    ui::Weak<MainView> weakScreen_;
};

}  // namespace quorin
