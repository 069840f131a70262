// Linked into a test program whose screens open others by name: before the
// first test, every screen of the application is registered, as start-up
// does, so a hand-off opens the real screen.
#include <gtest/gtest.h>

#include "app/application_screens.h"

namespace {

class ApplicationScreens : public testing::Environment {
    void SetUp() override { quorin::registerApplicationScreens(); }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new ApplicationScreens);

}  // namespace
