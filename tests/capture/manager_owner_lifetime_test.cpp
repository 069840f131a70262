// The camera screen owns its capture manager and is the manager's delegate:
// the manager must not keep its owner alive, and work the manager queued for
// the owner before it went reaches nobody.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/object.h"
#include "tests/capture/manager_fixture.h"

namespace {

using namespace quorin;

class ManagerOwner : public ui::Object, public capturemgrtest::RecordingCameraDelegate {
public:
    ManagerOwner(std::shared_ptr<PreviewMetalView> preview, int& interruptions, int& destroyed)
        : manager(std::make_unique<QuorinCameraFeedManager>(std::move(preview), 1)),
          interruptions_(interruptions),
          destroyed_(destroyed) {
        manager->setDelegate(this);
    }
    ~ManagerOwner() override {
        manager.reset();  // its queues are drained before the rest of the owner goes
        ++destroyed_;
    }
    void sessionWasInterrupted() override { ++interruptions_; }

    std::unique_ptr<QuorinCameraFeedManager> manager;

private:
    int& interruptions_;
    int& destroyed_;
};

class ManagerOwnerLifetime : public capturemgrtest::ManagerTest {
protected:
    std::shared_ptr<ManagerOwner> running() {
        auto owner = std::make_shared<ManagerOwner>(preview, interruptions, destroyed);
        owner->manager->setUpCaptureSession();
        owner->manager->startSession();
        owner->manager->sessionQueue().sync([] {});
        return owner;
    }

    int interruptions = 0;
    int destroyed = 0;
};

TEST_F(ManagerOwnerLifetime, OwnerThatIsTheDelegateIsFreedWhenReleased) {
    auto owner = running();
    std::weak_ptr<ManagerOwner> alive = owner;
    ASSERT_TRUE(owner->manager->session().isRunning());
    ASSERT_EQ(owner->manager->delegate().get(), static_cast<QuorinCameraDelegate*>(owner.get()));

    owner.reset();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ManagerOwnerLifetime, ReportQueuedBeforeTheOwnerWentReachesNobody) {
    auto owner = running();
    // A runtime error tells the screen on the main queue; the owner goes first.
    owner->manager->session().simulateRuntimeError({capture::CaptureErrorCode::mediaServicesWereReset, "gone"});
    EXPECT_EQ(interruptions, 0);
    owner.reset();
    EXPECT_EQ(destroyed, 1);
    clock.drain();
    EXPECT_EQ(interruptions, 0);

    // The same report reaches an owner that is still there.
    auto second = running();
    second->manager->session().simulateRuntimeError({capture::CaptureErrorCode::mediaServicesWereReset, "gone"});
    clock.drain();
    EXPECT_EQ(interruptions, 1);
}

}  // namespace
