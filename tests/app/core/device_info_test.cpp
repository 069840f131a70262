#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "app/core/device_info.h"
#include "platform/foundation/device_profile.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(DeviceInfo, ModelNamesFromMachineIdentifiers) {
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone16,2", "iPhone 15 Pro Max"},
        {"iPhone16,1", "iPhone 15 Pro"},
        {"iPhone12,8", "iPhone SE (2nd generation)"},
        {"iPad13,18", "iPad (10th generation)"},
        {"iPhone3,3", "iPhone 4"},
        {"iPad8,10", "iPad Pro (11-inch) (2nd generation)"},
        {"AudioAccessory1,1", "HomePod"},  // 17 characters match like the short ones
        {"AppleTV6,2", "Apple TV 4K"},
        {"iPod5,1", "iPod touch (5th generation)"},
        {"iPhone17,1", "iPhone17,1"},  // newer than the table: unchanged
        {"iphone16,2", "iphone16,2"},  // exact, case-sensitive
        {"", ""},
    };
    for (const auto& [identifier, name] : cases) EXPECT_EQ(quorin::modelNameForIdentifier(identifier), name) << identifier;
}

TEST(DeviceInfo, SimulatorsTakeTheModelFromTheEnvironment) {
    struct Case {
        const char* machine;
        const char* environment;  // SIMULATOR_MODEL_IDENTIFIER, nullptr: unset
        const char* name;
    };
    const Case cases[] = {
        {"arm64", "iPhone16,1", "Simulator iPhone 15 Pro"},
        {"x86_64", nullptr, "Simulator iOS"},
        {"i386", "iPad13,18", "Simulator iPad (10th generation)"},
        {"arm64", "Unknown9,9", "Simulator Unknown9,9"},
        {"arm64", "arm64", "Simulator arm64"},  // never loops on itself
        {"iPhone15,3", "iPhone16,1", "iPhone 14 Pro Max"},  // a device ignores the variable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        foundation::DeviceProfile profile;
        profile.machineIdentifier = c.machine;
        if (c.environment) profile.environment["SIMULATOR_MODEL_IDENTIFIER"] = c.environment;
        EXPECT_EQ(quorin::modelNameForDevice(profile), c.name);

        auto saved = foundation::deviceProfile();
        foundation::setDeviceProfile(profile);
        EXPECT_EQ(quorin::modelNameForIdentifier(c.machine), c.name);
        foundation::setDeviceProfile(saved);
    }
}

TEST(DeviceInfo, TheMachineFieldSkipsNulBytes) {
    foundation::DeviceProfile profile;
    profile.machineIdentifier = std::string("iPhone16,2\0\0\0", 13);
    EXPECT_EQ(quorin::modelNameForDevice(profile), "iPhone 15 Pro Max");
    profile.machineIdentifier = std::string("iPh\0one12,8", 11);
    EXPECT_EQ(quorin::modelNameForDevice(profile), "iPhone SE (2nd generation)");
}

// The name is made from the profile in force at its first read and kept:
// a later profile with another name changes nothing, on any thread. Run in
// a fresh process of its own, so that no earlier read has made it yet.
TEST(DeviceInfo, TheCachedNameIsTheProfileInForce) {
    foundation::DeviceProfile first, later;
    first.machineIdentifier = "iPhone16,2";
    later.machineIdentifier = "iPhone12,8";
    ASSERT_NE(quorin::modelNameForDevice(first), quorin::modelNameForDevice(later));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes: 0 kept, 1 not the first profile's name, 2 a later read
    // changed it, 3 another thread read another name.
    EXPECT_EXIT(
        {
            foundation::setDeviceProfile(first);
            const std::string& name = quorin::deviceModelName();
            if (name != "iPhone 15 Pro Max") std::_Exit(1);
            foundation::setDeviceProfile(later);
            if (&quorin::deviceModelName() != &name || name != "iPhone 15 Pro Max") std::_Exit(2);
            const std::string* seen = nullptr;
            std::thread([&] { seen = &quorin::deviceModelName(); }).join();
            std::_Exit(seen == &name && *seen == "iPhone 15 Pro Max" ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(DeviceInfo, DiskSpaceOfTheDataFolderAndOfNoVolume) {
    testsupport::FreshDataFolder data;
    auto total = quorin::totalDiskSpace();
    ASSERT_TRUE(total);
    EXPECT_GT(*total, 0);
    auto available = quorin::availableDiskSpace();
    EXPECT_GE(available, 0);
    EXPECT_LE(available, *total);
    // A volume that cannot be read: nothing for the total, 0 for the space left.
    auto missing = data.path() / "no" / "such" / "folder";
    EXPECT_FALSE(quorin::totalDiskSpace(missing));
    EXPECT_EQ(quorin::availableDiskSpace(missing), 0);
}

}  // namespace
