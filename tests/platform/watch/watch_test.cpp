/*
 * Tests the link between phone and watch from both ends: the session is the phone's side and the
 * test peer plays the watch. Activation and messages are delivered through the main queue, so a
 * test makes its calls, drains the manual clock and then looks at what the recorder or the peer
 * received. Session and peer are shared by the whole process, so the fixture resets the session
 * before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/watch/watch_session.h"

namespace {

using watch::Message;
using watch::WatchError;

struct Recorder : watch::SessionDelegate {
    std::vector<watch::ActivationState> activations;
    std::vector<Message> messages, contexts;
    int reachabilityChanges = 0;
    void activationDidComplete(watch::Session&, watch::ActivationState s, std::optional<WatchError>) override {
        activations.push_back(s);
    }
    void sessionReachabilityDidChange(watch::Session&) override { ++reachabilityChanges; }
    void didReceiveApplicationContext(watch::Session&, const Message& c) override { contexts.push_back(c); }
    void didReceiveMessage(watch::Session&, const Message& m) override { messages.push_back(m); }
    // Called for messages whose sender wants an answer. It records them like the other overload
    // and answers at once, so one list holds both kinds.
    void didReceiveMessage(watch::Session&, const Message& m, watch::ReplyHandler reply) override {
        messages.push_back(m);
        reply({{"handled", true}});
    }
};

class WatchLink : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so the recorder is attached to a session without leftovers from
        // an earlier test.
        session.resetForTesting();
        session.setDelegate(&recorder);
    }
    void TearDown() override { session.resetForTesting(); }
    dispatch::ManualClock clock;
    watch::Session& session = watch::Session::defaultSession();
    watch::TestPeer& peer = watch::TestPeer::shared();
    Recorder recorder;
};

TEST_F(WatchLink, ContextAndMessagesNeedAnActivatedPairedInstalledWatch) {
    Message context{{"frame", foundation::Data{1, 2, 3}}, {"ghostModeOn", false}};
    // Refused straight away with a returned error, with no need to drain the clock.
    EXPECT_EQ(session.updateApplicationContext(context)->code, WatchError::Code::sessionNotActivated);
    session.activate();
    clock.drain();
    EXPECT_EQ(recorder.activations, (std::vector{watch::ActivationState::activated}));

    struct Case {
        bool paired, installed;
        std::optional<WatchError::Code> error;
    } cases[] = {
        {false, true, WatchError::Code::deviceNotPaired},
        {true, false, WatchError::Code::watchAppNotInstalled},
        {true, true, std::nullopt},
    };
    // Only the last case gets through, hence the single context at the peer. It also leaves the
    // watch paired and installed, so the size is the only thing wrong with the payload further
    // down.
    for (const auto& c : cases) {
        peer.setPaired(c.paired);
        peer.setAppInstalled(c.installed);
        auto error = session.updateApplicationContext(context);
        EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, c.error);
    }
    ASSERT_EQ(peer.receivedContexts().size(), 1u);
    EXPECT_EQ(*peer.receivedContexts()[0].at("ghostModeOn").get<bool>(), false);
    EXPECT_EQ(session.applicationContext().size(), 2u);

    // Too large a payload is refused.
    Message large{{"frame", foundation::Data(70000, 7)}};
    EXPECT_EQ(session.updateApplicationContext(large)->code, WatchError::Code::payloadTooLarge);
}

TEST_F(WatchLink, MessagesBothWaysWithAndWithoutReplies) {
    session.activate();
    clock.drain();
    // Watch to phone: the remote's commands.
    peer.sendMessage({{"shutterAction", true}});
    std::optional<Message> reply;
    // The handler makes this a message that wants a reply, so it reaches the recorder through the
    // overload that answers "handled".
    peer.sendMessage({{"isoValue", 400.0}}, [&](const Message& r) { reply = r; });
    peer.updateApplicationContext({{"wbAuto", true}});
    clock.drain();
    // The context is not a message and goes to its own list.
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_TRUE(recorder.messages[0].count("shutterAction"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply->at("handled").get<bool>(), true);
    EXPECT_EQ(recorder.contexts.size(), 1u);
    EXPECT_TRUE(session.receivedApplicationContext().count("wbAuto"));

    // Phone to watch: a reply from the watch, or an error when none comes or
    // the watch cannot be reached.
    std::vector<std::string> outcomes;
    auto onError = [&](const WatchError& e) { outcomes.push_back("error " + std::to_string(static_cast<int>(e.code))); };
    // Answers only "ping". For any other message it gives nothing, which the phone sees as a reply
    // that never came.
    peer.setReplier([](const Message& m) -> std::optional<Message> {
        if (m.count("ping")) return Message{{"pong", true}};
        return std::nullopt;
    });
    session.sendMessage({{"ping", true}}, [&](const Message& r) { outcomes.push_back(r.count("pong") ? "pong" : "?"); }, onError);
    session.sendMessage({{"other", true}}, [&](const Message&) { outcomes.push_back("reply"); }, onError);
    // Without a reply handler nobody waits for an answer, so this message adds no timeout to the
    // outcomes although the peer does not answer it.
    session.sendMessage({{"noReplyWanted", true}}, nullptr, onError);
    // The three messages sent before this line still arrive, as the count of 3 below shows. Only
    // the one sent afterwards fails as not reachable.
    peer.setReachable(false);
    EXPECT_FALSE(session.isReachable());
    session.sendMessage({{"ping", true}}, nullptr, onError);
    peer.sendMessage({{"lost", true}});  // the watch cannot reach the phone either
    clock.drain();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"pong", "error " + std::to_string(int(WatchError::Code::replyTimedOut)),
                                                  "error " + std::to_string(int(WatchError::Code::notReachable))}));
    EXPECT_EQ(peer.receivedMessages().size(), 3u);
    EXPECT_EQ(recorder.reachabilityChanges, 1);
    // Still the two from the first half: the peer's last message never reached the recorder.
    EXPECT_EQ(recorder.messages.size(), 2u);
}

TEST_F(WatchLink, DevicesWithoutAWatchCannotActivate) {
    // The profile is global, so it is saved here and put back at the end for the tests that
    // follow.
    auto previous = foundation::deviceProfile();
    foundation::setDeviceProfile("pad");
    EXPECT_FALSE(watch::Session::isSupported());
    session.activate();
    clock.drain();
    // The delegate is told even when activation is not possible, with the state notActivated.
    EXPECT_EQ(recorder.activations, (std::vector{watch::ActivationState::notActivated}));
    EXPECT_FALSE(session.isPaired());
    foundation::setDeviceProfile(previous);
}

}  // namespace
