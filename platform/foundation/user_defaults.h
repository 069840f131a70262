// User defaults: a small typed key-value store kept in a property-list file
// under the data folder, written atomically after every change.
//
// A file that cannot be read as a property list is set aside beside itself
// ("defaults.plist.unreadable", numbered when that name is taken), reported
// once on the console with where it went, and the defaults start empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace foundation {

class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();

    // The application's defaults, in the current data folder.
    static UserDefaults& standard();
    // Forgets the standard instance so the next call reads the current data
    // folder again (tests that change the data folder).
    static void resetStandard();

    void setData(const std::string& key, const Data& value);
    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, std::int64_t value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void removeObject(const std::string& key);

    // Typed reads: none when the key is missing or holds another type
    // (numbers convert between integer, double and Boolean, as stored
    // defaults do).
    std::optional<Data> data(const std::string& key) const;
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    bool contains(const std::string& key) const;

    // Platform-style reads with the usual fallbacks (false, 0, 0.0).
    bool boolForKey(const std::string& key) const { return boolValue(key).value_or(false); }
    std::int64_t integerForKey(const std::string& key) const { return integer(key).value_or(0); }
    double doubleForKey(const std::string& key) const { return doubleValue(key).value_or(0.0); }

    const std::filesystem::path& file() const;

    // Where an unreadable file was set aside when this instance loaded it,
    // handed out once; none when the file read well or was absent.
    std::optional<std::filesystem::path> takeSetAsideAtLoad();
    // Copies the file as it stands beside itself under the same names an
    // unreadable file gets, for a value in it that its reader cannot use and
    // the next write would replace; where the copy went, none when there is
    // no file or it cannot be copied.
    std::optional<std::filesystem::path> keepCopyAside() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace foundation
