// Test programs start here: the calling thread is the main thread, and the
// program writes into a data folder of its own that is removed at the end.
#include <gtest/gtest.h>

#include "app/core/run_time_values.h"
#include "platform/dispatch/queue.h"
#include "tests/support/temp_folder.h"

namespace {

// Every test starts from the run-time values of a fresh launch, whatever the
// test before it left behind.
class FreshRunTimeValues : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { quorin::MainSettings::runTimeValues.reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    dispatch::setMainThread();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshRunTimeValues);
    testsupport::FreshDataFolder data;
    return RUN_ALL_TESTS();
}
