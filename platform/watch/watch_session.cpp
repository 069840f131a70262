/*
 * Plays both ends of the watch link inside one process. Session checks that the link is usable,
 * records what the phone sends in the shared State, and answers through its queue; TestPeer
 * changes that same State and sends to the phone's delegate. Delegate calls go through tell, which
 * looks the delegate up when the queued task runs. The state mutex is released before delegates,
 * the replier or handlers run, so they can call back into the session.
 */
#include "platform/watch/watch_session.h"

#include "platform/foundation/device_profile.h"

namespace watch {

// Held by shared_ptr so that queued tasks and reply handlers can keep it alive by themselves.
struct Session::State {
    // Guards the fields below except the queue. It is not recursive, so code holding it must not
    // call the session's locking getters.
    mutable std::mutex mutex;
    // Held while the delegate is called: replacing the delegate waits for a
    // call under way, so a delegate that detaches itself is never called after.
    std::recursive_mutex delegateCall;
    SessionDelegate* delegate = nullptr;
    ActivationState activation = ActivationState::notActivated;
    Message sentContext, receivedContext;
    bool paired = true, installed = true, reachable = true;
    std::function<std::optional<Message>(const Message&)> replier;
    std::vector<Message> peerMessages, peerContexts;
    dispatch::Queue queue{"watch session queue"};
};

namespace {

WatchError error(WatchError::Code code, std::string message) { return {code, std::move(message)}; }

}  // namespace

// Serialises the whole message to measure it, so the cost grows with the payload.
std::size_t payloadSize(const Message& message) { return foundation::xmlPlist(foundation::PlistValue(message)).size(); }

bool Session::isSupported() { return foundation::deviceProfile().hasWatch; }

Session& Session::defaultSession() {
    // Allocated once and not deleted, so the raw `this` in queued tasks stays valid until the
    // process ends.
    static Session* session = new Session();
    return *session;
}

Session::Session() : state_(std::make_shared<State>()) {}

void Session::setDelegate(SessionDelegate* delegate) {
    // Taken before the state mutex, the same order as in tell; reversing it could deadlock. Being
    // recursive, it lets a delegate replace itself from inside its own callback.
    std::lock_guard call(state_->delegateCall);
    std::lock_guard lock(state_->mutex);
    state_->delegate = delegate;
}

SessionDelegate* Session::delegate() const {
    std::lock_guard lock(state_->mutex);
    return state_->delegate;
}

// The outcome is copied under the lock and told afterwards on the queue, so the delegate hears it
// later. Activating again tells it again.
void Session::activate() {
    std::optional<WatchError> failure;
    ActivationState result;
    {
        std::lock_guard lock(state_->mutex);
        if (!isSupported()) {
            failure = error(WatchError::Code::notSupported, "This device does not support a watch");
            state_->activation = ActivationState::notActivated;
        } else {
            state_->activation = ActivationState::activated;
        }
        result = state_->activation;
    }
    tell([result, failure](SessionDelegate& d, Session& s) { d.activationDidComplete(s, result, failure); });
}

ActivationState Session::activationState() const {
    std::lock_guard lock(state_->mutex);
    return state_->activation;
}

bool Session::isPaired() const {
    std::lock_guard lock(state_->mutex);
    return isSupported() && state_->paired;
}

bool Session::isWatchAppInstalled() const {
    std::lock_guard lock(state_->mutex);
    return isSupported() && state_->paired && state_->installed;
}

bool Session::isReachable() const {
    std::lock_guard lock(state_->mutex);
    return isSupported() && state_->activation == ActivationState::activated && state_->paired && state_->installed &&
           state_->reachable;
}

namespace {
// Why the phone cannot reach its watch application at all (nullopt: it can).
std::optional<WatchError> unusable(const Session& s) {
    // The getters lock the mutex themselves, so call this without holding it. The order decides
    // which error is reported: a session neither activated nor paired gives sessionNotActivated.
    if (s.activationState() != ActivationState::activated) {
        return error(WatchError::Code::sessionNotActivated, "The session is not activated");
    }
    if (!s.isPaired()) return error(WatchError::Code::deviceNotPaired, "No watch is paired");
    if (!s.isWatchAppInstalled()) return error(WatchError::Code::watchAppNotInstalled, "The watch application is not installed");
    return std::nullopt;
}
}  // namespace

std::optional<WatchError> Session::updateApplicationContext(const Message& context) {
    if (auto e = unusable(*this)) return e;
    // A context of exactly 65536 bytes still passes.
    if (payloadSize(context) > kMaximumPayloadBytes) return error(WatchError::Code::payloadTooLarge, "The context is too large");
    std::lock_guard lock(state_->mutex);
    // The phone's copy is overwritten, while the peer's list keeps every context sent until a
    // reset.
    state_->sentContext = context;
    state_->peerContexts.push_back(context);
    return std::nullopt;
}

Message Session::applicationContext() const {
    std::lock_guard lock(state_->mutex);
    return state_->sentContext;
}

Message Session::receivedApplicationContext() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivedContext;
}

void Session::sendMessage(const Message& message, ReplyHandler reply, std::function<void(const WatchError&)> errorHandler) {
    // Failures reach the handler through the queue, not from inside sendMessage. Without a handler
    // they are dropped silently.
    auto fail = [this, errorHandler](WatchError e) {
        if (errorHandler) state_->queue.asyncAfter(0, [errorHandler, e] { errorHandler(e); });
    };
    if (auto e = unusable(*this)) return fail(*e);
    if (!isReachable()) return fail(error(WatchError::Code::notReachable, "The watch is not reachable"));
    if (payloadSize(message) > kMaximumPayloadBytes) return fail(error(WatchError::Code::payloadTooLarge, "The message is too large"));
    std::function<std::optional<Message>(const Message&)> replier;
    {
        std::lock_guard lock(state_->mutex);
        state_->peerMessages.push_back(message);
        // Copied so that it can run after the lock is released; a replier that calls the session
        // would otherwise deadlock.
        replier = state_->replier;
    }
    if (!reply) return;
    // The replier runs on the caller's thread, and its answer is delivered on the queue. No
    // replier, or nullopt from it, reports replyTimedOut at once, without any waiting.
    std::optional<Message> answer = replier ? replier(message) : std::nullopt;
    if (!answer) return fail(error(WatchError::Code::replyTimedOut, "The watch did not reply"));
    state_->queue.asyncAfter(0, [reply, answer = *answer] { reply(answer); });
}

// Tells already queued still run, but do nothing if no delegate has been set by then.
void Session::resetForTesting() {
    std::lock_guard lock(state_->mutex);
    state_->delegate = nullptr;
    state_->activation = ActivationState::notActivated;
    state_->sentContext.clear();
    state_->receivedContext.clear();
    state_->paired = state_->installed = state_->reachable = true;
    state_->replier = nullptr;
    state_->peerMessages.clear();
    state_->peerContexts.clear();
}

void Session::tell(std::function<void(SessionDelegate&, Session&)> f) {
    state_->queue.asyncAfter(0, [state = state_, this, f] {
        // Held for the whole callback, which is what makes setDelegate wait. The state mutex
        // covers just the pointer read, leaving the delegate free to use the session.
        std::lock_guard call(state->delegateCall);
        SessionDelegate* d;
        {
            std::lock_guard lock(state->mutex);
            d = state->delegate;
        }
        if (d) f(*d, *this);
    });
}

// --- The watch's side ----------------------------------------------------------------------

TestPeer& TestPeer::shared() {
    static TestPeer peer;
    return peer;
}

// Changes what isPaired, isWatchAppInstalled and isReachable return, but sends the delegate no
// notice.
void TestPeer::setPaired(bool paired) {
    auto& state = *Session::defaultSession().state_;
    std::lock_guard lock(state.mutex);
    state.paired = paired;
}

void TestPeer::setAppInstalled(bool installed) {
    auto& state = *Session::defaultSession().state_;
    std::lock_guard lock(state.mutex);
    state.installed = installed;
}

void TestPeer::setReachable(bool reachable) {
    Session& session = Session::defaultSession();
    {
        std::lock_guard lock(session.state_->mutex);
        // Setting the same value again sends no notice.
        if (session.state_->reachable == reachable) return;
        session.state_->reachable = reachable;
    }
    session.tell([](SessionDelegate& d, Session& s) { d.sessionReachabilityDidChange(s); });
}

void TestPeer::setReplier(std::function<std::optional<Message>(const Message&)> replier) {
    auto& state = *Session::defaultSession().state_;
    std::lock_guard lock(state.mutex);
    state.replier = std::move(replier);
}

std::vector<Message> TestPeer::receivedMessages() const {
    auto& state = *Session::defaultSession().state_;
    std::lock_guard lock(state.mutex);
    return state.peerMessages;
}

std::vector<Message> TestPeer::receivedContexts() const {
    auto& state = *Session::defaultSession().state_;
    std::lock_guard lock(state.mutex);
    return state.peerContexts;
}

void TestPeer::sendMessage(const Message& message) {
    Session& session = Session::defaultSession();
    // The message is dropped, and the caller is not told.
    if (!session.isReachable()) return;  // the watch sees the phone as unreachable
    session.tell([message](SessionDelegate& d, Session& s) { d.didReceiveMessage(s, message); });
}

void TestPeer::sendMessage(const Message& message, std::function<void(const Message&)> onReply) {
    Session& session = Session::defaultSession();
    if (!session.isReachable()) return;
    auto state = session.state_;
    session.tell([message, onReply, state](SessionDelegate& d, Session& s) {
        // The delegate may keep this reply handler and call it later, since it holds the state
        // itself. A delegate that doesn't override this overload answers with an empty message.
        d.didReceiveMessage(s, message, [onReply, state](const Message& reply) {
            if (onReply) state->queue.asyncAfter(0, [onReply, reply] { onReply(reply); });
        });
    });
}

void TestPeer::updateApplicationContext(const Message& context) {
    Session& session = Session::defaultSession();
    // Needs activation but not reachability, unlike messages.
    if (session.activationState() != ActivationState::activated) return;
    {
        std::lock_guard lock(session.state_->mutex);
        // Stored before the delegate is told, so receivedApplicationContext already returns this
        // context, or a later one, inside the callback.
        session.state_->receivedContext = context;
    }
    session.tell([context](SessionDelegate& d, Session& s) { d.didReceiveApplicationContext(s, context); });
}

}  // namespace watch
