// The watch link: the phone's side of a session with a paired watch, and a
// test peer standing in for the watch application.
//
// The phone activates the session, sends its application context (the
// latest state the watch should have; only the last one counts) and
// messages (dictionaries of property-list values), with or without a reply;
// it receives the watch's messages and contexts through its delegate. Whether
// a watch is supported comes from the device profile; whether it is paired,
// has the application installed and is reachable is the peer's to say.
// Delegate calls and replies run on the session's own queue. Payloads above
// 65536 bytes (as a property list) are refused.
//
// Left out: file and user-info transfers, complication updates.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/foundation/plist.h"

namespace watch {

using Message = foundation::PlistDict;
using ReplyHandler = std::function<void(const Message& reply)>;

enum class ActivationState { notActivated = 0, inactive = 1, activated = 2 };

struct WatchError {
    enum class Code {
        notSupported,
        sessionNotActivated,
        deviceNotPaired,
        watchAppNotInstalled,
        notReachable,
        payloadTooLarge,
        replyTimedOut,
    };
    Code code = Code::notReachable;
    std::string message;
};

inline constexpr std::size_t kMaximumPayloadBytes = 65536;
// The preview the watch application shows, in pixels: the largest watch
// screen, held upright. A larger picture only costs the link.
inline constexpr int kPreviewPixelWidth = 410;
inline constexpr int kPreviewPixelHeight = 502;

class Session;

class SessionDelegate {
public:
    virtual ~SessionDelegate() = default;
    virtual void activationDidComplete(Session&, ActivationState, std::optional<WatchError>) = 0;
    virtual void sessionDidBecomeInactive(Session&) {}
    virtual void sessionDidDeactivate(Session&) {}
    virtual void sessionReachabilityDidChange(Session&) {}
    virtual void didReceiveApplicationContext(Session&, const Message&) {}
    virtual void didReceiveMessage(Session&, const Message&) {}
    virtual void didReceiveMessage(Session&, const Message&, ReplyHandler reply) { reply({}); }
};

class Session {
public:
    static bool isSupported();
    static Session& defaultSession();

    // Non-owning. Waits for a delegate call under way on the session's queue.
    void setDelegate(SessionDelegate* delegate);
    SessionDelegate* delegate() const;

    void activate();
    ActivationState activationState() const;
    bool isPaired() const;
    bool isWatchAppInstalled() const;
    bool isReachable() const;

    // Refused unless activated, paired, installed, and within the payload size.
    std::optional<WatchError> updateApplicationContext(const Message& context);
    Message applicationContext() const;          // the last one sent
    Message receivedApplicationContext() const;  // the last one the watch sent
    // Needs a reachable watch; the error handler hears why not. With a reply
    // handler the watch's reply comes back, or the error replyTimedOut.
    void sendMessage(const Message& message, ReplyHandler reply, std::function<void(const WatchError&)> error);

    // Forgets everything (state, contexts, the peer's settings).
    void resetForTesting();

private:
    friend class TestPeer;
    Session();
    // Runs `f` with the delegate (if there is one by then) on the session's queue.
    void tell(std::function<void(SessionDelegate&, Session&)> f);
    struct State;
    std::shared_ptr<State> state_;
};

// The watch application, as tests and the scripted session drive it.
class TestPeer {
public:
    static TestPeer& shared();

    void setPaired(bool paired);
    void setAppInstalled(bool installed);
    // Reachability changes are told to the phone's delegate.
    void setReachable(bool reachable);
    // How the watch answers messages that want a reply (none: it never answers).
    void setReplier(std::function<std::optional<Message>(const Message&)> replier);

    // What the phone sent.
    std::vector<Message> receivedMessages() const;
    std::vector<Message> receivedContexts() const;

    // Sends to the phone: a message, one that wants a reply, a context.
    void sendMessage(const Message& message);
    void sendMessage(const Message& message, std::function<void(const Message&)> onReply);
    void updateApplicationContext(const Message& context);

private:
    TestPeer() = default;
};

// Size of a message as the link carries it (a binary-free XML property list).
std::size_t payloadSize(const Message& message);

}  // namespace watch
