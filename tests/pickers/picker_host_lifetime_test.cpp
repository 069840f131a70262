// A host screen owns its ruler through its view tree and is the ruler's
// delegate: the ruler must not keep its host alive, and a ruler that
// outlives its host reports to nobody.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pickers/exposure_rulers.h"
#include "pickers/ruler_cells.h"
#include "platform/ui/nib.h"
#include "platform/ui/view_controller.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

class RulerHost : public ui::ViewController, public ISOPanelListDelegate {
public:
    explicit RulerHost(int& destroyed) : ui::ViewController("RulerHost"), destroyed_(destroyed) {}
    ~RulerHost() override { ++destroyed_; }

    void viewDidLoad() override {
        auto contents = ui::NibRegistry::shared().instantiate("ISOPanelList", *this);
        auto ruler = std::dynamic_pointer_cast<ISOPanelList>(contents->topLevelViews.at(0));
        ruler->selectDelegate = this;
        ruler->decelerationRate = ui::DecelerationRate::fast;
        view().addSubview(ruler);
        isoList = ruler;
    }
    void didSelectISOValue(float value) override { chosen.push_back(value); }
    void didEndISOScrolling() override {}

    ui::Weak<ISOPanelList> isoList;
    std::vector<float> chosen;

private:
    int& destroyed_;
};

class PickerHostLifetime : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        registerPickerNibs();
    }
    // Sets the ruler up, lets its opening guard pass and flings it up from
    // its first row.
    void scroll(ISOPanelList& ruler) {
        ruler.setUpRuler();
        clock.advance(0);
        clock.advance(2);
        ruler.beginDragging();
        ruler.dragBy({150, 0});
        ruler.endDragging({300, 0});
        clock.advance(5);
    }
};

TEST_F(PickerHostLifetime, HostThatOwnsItsRulerIsFreedWhenReleased) {
    int destroyed = 0;
    auto host = std::make_shared<RulerHost>(destroyed);
    host->loadViewIfNeeded();
    std::weak_ptr<RulerHost> hostAlive = host;
    ASSERT_TRUE(host->isoList);
    ASSERT_EQ(host->isoList->selectDelegate.get(), host.get());

    // The ruler reports to its host while both live.
    scroll(*host->isoList);
    EXPECT_FALSE(host->chosen.empty());

    host.reset();
    EXPECT_TRUE(hostAlive.expired());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PickerHostLifetime, RulerThatOutlivesItsHostReportsToNobody) {
    int destroyed = 0;
    auto host = std::make_shared<RulerHost>(destroyed);
    host->loadViewIfNeeded();
    ASSERT_TRUE(host->isoList);
    // Something else (a window it was moved to) keeps the ruler.
    auto ruler = std::dynamic_pointer_cast<ISOPanelList>(host->isoList->shared_from_this());
    ASSERT_TRUE(ruler);
    window->addSubview(ruler);

    host.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ruler->selectDelegate);
    scroll(*ruler);  // reaches no freed host (the sanitizer build would say)
    EXPECT_GT(ruler->filterListSelected, 0);
}

}  // namespace
