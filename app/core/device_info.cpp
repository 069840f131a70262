/*
 * Turns a machine identifier into a display name and reads the size and free space of a storage
 * volume. The public name functions differ only in where the identifier and environment come from,
 * and they meet in one lookup that tries the table, then the simulator rule, then falls back to
 * the identifier itself. The disk functions share one volume query and one multiplication that
 * cannot overflow. Apart from the device name, which is computed once and kept, each call works
 * afresh.
 */
#include "app/core/device_info.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "platform/foundation/data_folder.h"

namespace quorin {

namespace {

// Machine identifier -> marketing name; an identifier occurs once.
constexpr std::array<std::pair<const char*, const char*>, 135> modelTable{{
    {"iPod5,1", "iPod touch (5th generation)"},
    {"iPod7,1", "iPod touch (6th generation)"},
    {"iPod9,1", "iPod touch (7th generation)"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},
    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4s"},
    {"iPhone5,1", "iPhone 5"},
    {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5c"},
    {"iPhone5,4", "iPhone 5c"},
    {"iPhone6,1", "iPhone 5s"},
    {"iPhone6,2", "iPhone 5s"},
    {"iPhone7,2", "iPhone 6"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"},
    {"iPhone9,1", "iPhone 7"},
    {"iPhone9,3", "iPhone 7"},
    {"iPhone9,2", "iPhone 7 Plus"},
    {"iPhone9,4", "iPhone 7 Plus"},
    {"iPhone10,1", "iPhone 8"},
    {"iPhone10,4", "iPhone 8"},
    {"iPhone10,2", "iPhone 8 Plus"},
    {"iPhone10,5", "iPhone 8 Plus"},
    {"iPhone10,3", "iPhone X"},
    {"iPhone10,6", "iPhone X"},
    {"iPhone11,2", "iPhone XS"},
    {"iPhone11,4", "iPhone XS Max"},
    {"iPhone11,6", "iPhone XS Max"},
    {"iPhone11,8", "iPhone XR"},
    {"iPhone12,1", "iPhone 11"},
    {"iPhone12,3", "iPhone 11 Pro"},
    {"iPhone12,5", "iPhone 11 Pro Max"},
    {"iPhone13,1", "iPhone 12 mini"},
    {"iPhone13,2", "iPhone 12"},
    {"iPhone13,3", "iPhone 12 Pro"},
    {"iPhone13,4", "iPhone 12 Pro Max"},
    {"iPhone14,4", "iPhone 13 mini"},
    {"iPhone14,5", "iPhone 13"},
    {"iPhone14,2", "iPhone 13 Pro"},
    {"iPhone14,3", "iPhone 13 Pro Max"},
    {"iPhone14,7", "iPhone 14"},
    {"iPhone14,8", "iPhone 14 Plus"},
    {"iPhone15,2", "iPhone 14 Pro"},
    {"iPhone15,3", "iPhone 14 Pro Max"},
    {"iPhone16,1", "iPhone 15 Pro"},
    {"iPhone16,2", "iPhone 15 Pro Max"},
    {"iPhone8,4", "iPhone SE"},
    {"iPhone12,8", "iPhone SE (2nd generation)"},
    {"iPhone14,6", "iPhone SE (3rd generation)"},
    {"iPad2,1", "iPad 2"},
    {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2"},
    {"iPad2,4", "iPad 2"},
    {"iPad3,1", "iPad (3rd generation)"},
    {"iPad3,2", "iPad (3rd generation)"},
    {"iPad3,3", "iPad (3rd generation)"},
    {"iPad3,4", "iPad (4th generation)"},
    {"iPad3,5", "iPad (4th generation)"},
    {"iPad3,6", "iPad (4th generation)"},
    {"iPad6,11", "iPad (5th generation)"},
    {"iPad6,12", "iPad (5th generation)"},
    {"iPad7,5", "iPad (6th generation)"},
    {"iPad7,6", "iPad (6th generation)"},
    {"iPad7,11", "iPad (7th generation)"},
    {"iPad7,12", "iPad (7th generation)"},
    {"iPad11,6", "iPad (8th generation)"},
    {"iPad11,7", "iPad (8th generation)"},
    {"iPad12,1", "iPad (9th generation)"},
    {"iPad12,2", "iPad (9th generation)"},
    {"iPad13,18", "iPad (10th generation)"},
    {"iPad13,19", "iPad (10th generation)"},
    {"iPad4,1", "iPad Air"},
    {"iPad4,2", "iPad Air"},
    {"iPad4,3", "iPad Air"},
    {"iPad5,3", "iPad Air 2"},
    {"iPad5,4", "iPad Air 2"},
    {"iPad11,3", "iPad Air (3rd generation)"},
    {"iPad11,4", "iPad Air (3rd generation)"},
    {"iPad13,1", "iPad Air (4th generation)"},
    {"iPad13,2", "iPad Air (4th generation)"},
    {"iPad13,16", "iPad Air (5th generation)"},
    {"iPad13,17", "iPad Air (5th generation)"},
    {"iPad2,5", "iPad mini"},
    {"iPad2,6", "iPad mini"},
    {"iPad2,7", "iPad mini"},
    {"iPad4,4", "iPad mini 2"},
    {"iPad4,5", "iPad mini 2"},
    {"iPad4,6", "iPad mini 2"},
    {"iPad4,7", "iPad mini 3"},
    {"iPad4,8", "iPad mini 3"},
    {"iPad4,9", "iPad mini 3"},
    {"iPad5,1", "iPad mini 4"},
    {"iPad5,2", "iPad mini 4"},
    {"iPad11,1", "iPad mini (5th generation)"},
    {"iPad11,2", "iPad mini (5th generation)"},
    {"iPad14,1", "iPad mini (6th generation)"},
    {"iPad14,2", "iPad mini (6th generation)"},
    {"iPad6,3", "iPad Pro (9.7-inch)"},
    {"iPad6,4", "iPad Pro (9.7-inch)"},
    {"iPad7,3", "iPad Pro (10.5-inch)"},
    {"iPad7,4", "iPad Pro (10.5-inch)"},
    {"iPad8,1", "iPad Pro (11-inch) (1st generation)"},
    {"iPad8,2", "iPad Pro (11-inch) (1st generation)"},
    {"iPad8,3", "iPad Pro (11-inch) (1st generation)"},
    {"iPad8,4", "iPad Pro (11-inch) (1st generation)"},
    {"iPad8,9", "iPad Pro (11-inch) (2nd generation)"},
    {"iPad8,10", "iPad Pro (11-inch) (2nd generation)"},
    {"iPad13,4", "iPad Pro (11-inch) (3rd generation)"},
    {"iPad13,5", "iPad Pro (11-inch) (3rd generation)"},
    {"iPad13,6", "iPad Pro (11-inch) (3rd generation)"},
    {"iPad13,7", "iPad Pro (11-inch) (3rd generation)"},
    {"iPad14,3", "iPad Pro (11-inch) (4th generation)"},
    {"iPad14,4", "iPad Pro (11-inch) (4th generation)"},
    {"iPad6,7", "iPad Pro (12.9-inch) (1st generation)"},
    {"iPad6,8", "iPad Pro (12.9-inch) (1st generation)"},
    {"iPad7,1", "iPad Pro (12.9-inch) (2nd generation)"},
    {"iPad7,2", "iPad Pro (12.9-inch) (2nd generation)"},
    {"iPad8,5", "iPad Pro (12.9-inch) (3rd generation)"},
    {"iPad8,6", "iPad Pro (12.9-inch) (3rd generation)"},
    {"iPad8,7", "iPad Pro (12.9-inch) (3rd generation)"},
    {"iPad8,8", "iPad Pro (12.9-inch) (3rd generation)"},
    {"iPad8,11", "iPad Pro (12.9-inch) (4th generation)"},
    {"iPad8,12", "iPad Pro (12.9-inch) (4th generation)"},
    {"iPad13,8", "iPad Pro (12.9-inch) (5th generation)"},
    {"iPad13,9", "iPad Pro (12.9-inch) (5th generation)"},
    {"iPad13,10", "iPad Pro (12.9-inch) (5th generation)"},
    {"iPad13,11", "iPad Pro (12.9-inch) (5th generation)"},
    {"iPad14,5", "iPad Pro (12.9-inch) (6th generation)"},
    {"iPad14,6", "iPad Pro (12.9-inch) (6th generation)"},
    {"AppleTV5,3", "Apple TV"},
    {"AppleTV6,2", "Apple TV 4K"},
    {"AudioAccessory1,1", "HomePod"},
    {"AudioAccessory5,1", "HomePod mini"},
}};

// These identifiers name a processor architecture, not a model, so the model has to come from the
// environment instead.
bool isSimulatorIdentifier(const std::string& identifier) {
    return identifier == "i386" || identifier == "x86_64" || identifier == "arm64";
}

// A linear scan for an exact, case-sensitive match. The table's declared size must equal its
// number of rows: a larger one would leave null pointers at the end, and comparing a string with a
// null pointer is undefined.
std::optional<std::string> tableName(const std::string& identifier) {
    for (const auto& [id, name] : modelTable)
        if (identifier == id) return name;
    return std::nullopt;
}

// With "x86_64" and a SIMULATOR_MODEL_IDENTIFIER of "iPhone13,2" the result is "Simulator iPhone
// 12"; without that variable it is "Simulator iOS". An identifier that is neither in the table nor
// a simulator's, say "iPhone99,9", comes back unchanged, so a newer model still shows something.
std::string modelName(const std::string& identifier, const std::map<std::string, std::string>& environment) {
    if (auto name = tableName(identifier)) return *name;
    if (!isSimulatorIdentifier(identifier)) return identifier;
    auto it = environment.find("SIMULATOR_MODEL_IDENTIFIER");
    // "iOS" is not a table row, so it passes through the lookup below as it is.
    std::string simulated = it == environment.end() ? "iOS" : it->second;
    // The simulated model is looked up in the table only: an environment
    // naming a simulator identifier again must not recurse without end.
    return "Simulator " + tableName(simulated).value_or(simulated);
}

// The word `struct` is needed in the type because statvfs is also the name of the function. The
// path may be any file or folder on the volume; one that does not exist makes the call fail, which
// gives none.
std::optional<struct statvfs> volumeOf(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return info;
}

// The product of a block count and a block size, in bytes: 1,000,000 blocks of 4096 give
// 4,096,000,000.
std::int64_t bytes(fsblkcnt_t blocks, unsigned long blockSize) {
    // Saturates rather than wraps on an absurdly large volume.
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    unsigned long long b = blocks, size = blockSize;
    // Dividing the limit avoids the overflow that multiplying first could cause. With blocks of
    // 4096 the largest count let through is 2^51 - 1; 2^51 blocks would make 2^63, one more than
    // the signed result can hold. A size of 0 skips the division and gives 0 below.
    if (size != 0 && b > max / size) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(b * size);
}

}  // namespace

// Only the environment is taken from the current profile, and only a simulator identifier makes
// use of it; the profile's own machine identifier plays no part.
std::string modelNameForIdentifier(const std::string& identifier) {
    return modelName(identifier, foundation::deviceProfile().environment);
}

std::string modelNameForDevice(const foundation::DeviceProfile& profile) {
    std::string identifier;
    // Drops NUL characters wherever they stand, not just at the end. A std::string counts them in
    // comparisons, so a padded "iPhone13,2" would otherwise miss its table row.
    std::copy_if(profile.machineIdentifier.begin(), profile.machineIdentifier.end(), std::back_inserter(identifier),
                 [](char c) { return c != '\0'; });
    return modelName(identifier, profile.environment);
}

const std::string& deviceModelName() {
    // A function-local static is initialised once even when several threads arrive together. A
    // profile put in force after the first call therefore does not change this name;
    // modelNameForDevice gives the name of another profile.
    static const std::string name = modelNameForDevice(foundation::deviceProfile());
    return name;
}

std::optional<std::int64_t> totalDiskSpace(const std::filesystem::path& folder) {
    auto info = volumeOf(folder);
    if (!info) return std::nullopt;
    // POSIX counts f_blocks in units of f_frsize, the fragment size. f_bsize may differ from it
    // and would then give a wrong total.
    return bytes(info->f_blocks, info->f_frsize);
}

std::optional<std::int64_t> totalDiskSpace() { return totalDiskSpace(foundation::dataFolder()); }

// A result of 0 means either a full volume or one that could not be read. A caller that must tell
// them apart can ask totalDiskSpace for the same folder, which gives none on a failed read.
std::int64_t availableDiskSpace(const std::filesystem::path& folder) {
    auto info = volumeOf(folder);
    if (!info) return 0;
    // f_bavail leaves out blocks reserved for privileged processes, which f_bfree would include,
    // so the result can be less than all the free space.
    return bytes(info->f_bavail, info->f_frsize);
}

std::int64_t availableDiskSpace() { return availableDiskSpace(foundation::dataFolder()); }

}  // namespace quorin
