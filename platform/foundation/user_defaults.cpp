/*
 * Holds settings as one dictionary in memory, backed by a property-list file. The file is read at
 * construction; after that, getters answer from memory and each change rewrites the whole file
 * while the state's mutex is held. A file that does not parse as a dictionary is set aside and the
 * store starts empty. Numbers and booleans convert into each other on reading, while strings and
 * data must have been stored as such. The shared instance is created on first use and can be
 * dropped to force a fresh read.
 */
#include "platform/foundation/user_defaults.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/plist.h"

namespace foundation {

// store() and setAside() do not lock: their callers hold the mutex, except in load(), which runs
// during construction.
struct UserDefaults::State {
    std::filesystem::path file;
    mutable std::mutex mutex;
    PlistDict values;
    std::optional<std::filesystem::path> setAsideAtLoad;

    void load() {
        std::error_code ec;
        // No file is the normal first run: the values stay empty and nothing is logged.
        if (!std::filesystem::exists(file, ec)) return;
        auto parsed = readPlistFile(file);
        if (parsed && parsed->get<PlistDict>()) {
            values = *parsed->get<PlistDict>();
            return;
        }
        // The next write would replace it: it is kept beside, under a name
        // of its own, so nothing the user had is lost.
        setAsideAtLoad = setAside(false);
        if (setAsideAtLoad)
            warning("UserDefaults: unreadable defaults file, starting empty; it is kept as " + setAsideAtLoad->string());
        else
            warning("UserDefaults: unreadable defaults file, starting empty: " + file.string());
    }

    // Renames (or copies) the file to "<name>.unreadable" (then "-2", "-3",
    // ... when taken).
    std::optional<std::filesystem::path> setAside(bool copy) const {
        std::error_code ec;
        // The first free name wins: with "defaults.plist.unreadable" taken, the next try is
        // "defaults.plist.unreadable-2". After 999 taken names it gives up.
        for (int n = 1; n < 1000; ++n) {
            auto aside = file;
            aside += ".unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n));
            if (std::filesystem::exists(aside, ec)) continue;
            if (copy)
                std::filesystem::copy_file(file, aside, ec);
            else
                std::filesystem::rename(file, aside, ec);
            // A failed copy or rename ends the search; further names are not tried.
            if (ec) return std::nullopt;
            return aside;
        }
        return std::nullopt;
    }

    // A failed write is only logged. The new value stays in memory, and the next successful write
    // includes it because the whole dictionary goes out each time.
    void store() {
        if (!writeFileAtomically(file, xmlPlist(PlistValue(values))))
            error("UserDefaults: could not write " + file.filename().string());
    }

    void set(const std::string& key, PlistValue value) {
        std::lock_guard lock(mutex);
        values[key] = std::move(value);
        store();
    }

    // Returns a copy, so the caller can use it after the lock is released.
    std::optional<PlistValue> get(const std::string& key) const {
        std::lock_guard lock(mutex);
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

UserDefaults::UserDefaults(std::filesystem::path file) : state_(std::make_unique<State>()) {
    state_->file = std::move(file);
    // Needs the path set in the line above.
    state_->load();
}

// Defined here because deleting the State requires its complete type.
UserDefaults::~UserDefaults() = default;

namespace {
std::mutex standardMutex;
std::unique_ptr<UserDefaults> standardDefaults;
}  // namespace

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardDefaults)
        standardDefaults = std::make_unique<UserDefaults>(libraryFolder() / "Preferences" / "defaults.plist");
    return *standardDefaults;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex);
    // The next standard() reads the file again. References obtained before this call are no longer
    // valid.
    standardDefaults.reset();
}

void UserDefaults::setData(const std::string& key, const Data& value) { state_->set(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { state_->set(key, value); }
void UserDefaults::setInteger(const std::string& key, std::int64_t value) { state_->set(key, value); }
void UserDefaults::setDouble(const std::string& key, double value) { state_->set(key, value); }
void UserDefaults::setString(const std::string& key, const std::string& value) { state_->set(key, value); }

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(state_->mutex);
    // The file is rewritten only if the key was there.
    if (state_->values.erase(key)) state_->store();
}

bool UserDefaults::contains(const std::string& key) const { return state_->get(key).has_value(); }

std::optional<Data> UserDefaults::data(const std::string& key) const {
    auto v = state_->get(key);
    if (v && v->get<Data>()) return *v->get<Data>();
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto v = state_->get(key);
    if (v && v->get<std::string>()) return *v->get<std::string>();
    return std::nullopt;
}

// Integers and booleans convert, so 3 gives 3.0 and true gives 1.0. Text is not parsed: a stored
// "2.5" gives none.
std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    auto v = state_->get(key);
    if (!v) return std::nullopt;
    if (auto* d = v->get<double>()) return *d;
    if (auto* i = v->get<std::int64_t>()) return static_cast<double>(*i);
    if (auto* b = v->get<bool>()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
    auto v = state_->get(key);
    if (!v) return std::nullopt;
    if (auto* i = v->get<std::int64_t>()) return *i;
    // Casting a double outside the 64-bit range is undefined, so the bounds lie just inside it;
    // NaN fails both comparisons. The fraction is dropped, 2.9 giving 2. Negative integers also
    // arrive here after a reload, since the file holds them as reals.
    if (auto* d = v->get<double>(); d && *d > -9.2e18 && *d < 9.2e18) return static_cast<std::int64_t>(*d);
    if (auto* b = v->get<bool>()) return *b ? 1 : 0;
    return std::nullopt;
}

// Any nonzero number counts as true, so 0.5 is true here although integer() gives 0 for it.
std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    auto v = state_->get(key);
    if (!v) return std::nullopt;
    if (auto* b = v->get<bool>()) return *b;
    if (auto* i = v->get<std::int64_t>()) return *i != 0;
    if (auto* d = v->get<double>()) return *d != 0.0;
    return std::nullopt;
}

// Needs no lock, as the path does not change after construction.
const std::filesystem::path& UserDefaults::file() const { return state_->file; }

std::optional<std::filesystem::path> UserDefaults::takeSetAsideAtLoad() {
    std::lock_guard lock(state_->mutex);
    // Clears the path as it is handed over, so it is reported once and a second call gives none.
    return std::exchange(state_->setAsideAtLoad, std::nullopt);
}

std::optional<std::filesystem::path> UserDefaults::keepCopyAside() const {
    std::lock_guard lock(state_->mutex);
    std::error_code ec;
    if (!std::filesystem::exists(state_->file, ec)) return std::nullopt;
    // Copies what is on disk and leaves the original in place. Holding the mutex keeps this object
    // from rewriting the file during the copy.
    return state_->setAside(true);
}

}  // namespace foundation
