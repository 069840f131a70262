// Test programs start here: the calling thread is the main thread, and the
// program writes into a data folder of its own that is removed at the end.
#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    dispatch::setMainThread();
    testing::InitGoogleTest(&argc, argv);
    testsupport::FreshDataFolder data;
    return RUN_ALL_TESTS();
}
