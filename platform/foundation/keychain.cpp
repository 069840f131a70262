/*
 * Keeps keychain items in a vector and answers add, lookup, update and delete over it, with one
 * mutex held for the whole of each call. Lookup, update and delete share one matching rule, which
 * also limits them to items of the store's own owner. A change is made in memory first and then
 * passed to the virtual persist(); if that reports failure, the change is undone. The file store
 * loads its items in its constructor and rewrites the whole list on each persist(). The
 * process-wide store is created on first use unless one was installed before.
 */
#include "platform/foundation/keychain.h"

#include <algorithm>

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/plist.h"

namespace foundation {

// An attribute the query leaves unset matches anything, so a query with only a class matches each
// item of that class this owner added. Callers hold mutex_.
bool Keychain::matches(const KeychainItem& item, const KeychainQuery& q) const {
    if (item.owner != owner_ || item.itemClass != q.itemClass) return false;
    if (q.service && item.service != *q.service) return false;
    if (q.account && item.account != *q.account) return false;
    if (q.generic && item.generic != *q.generic) return false;
    // Both sides are optionals, so an item stored without a group does not match a query that
    // names one.
    if (q.accessGroup && item.accessGroup != q.accessGroup) return false;
    if (q.accessible && item.accessible != *q.accessible) return false;
    return true;
}

KeychainStatus Keychain::add(const KeychainQuery& q) {
    std::lock_guard lock(mutex_);
    if (!q.valueData) return KeychainStatus::param;
    // Uniqueness, as the platform keys generic passwords: class, service,
    // account and access group.
    for (const auto& item : items_) {
        // Unset attributes are compared as the defaults stored below, not as wildcards: two adds
        // without a service collide. Items that differ only in generic or accessibility collide
        // too.
        if (item.owner == owner_ && item.itemClass == q.itemClass && item.service == q.service.value_or("") &&
            item.account == q.account.value_or(Data{}) && item.accessGroup == q.accessGroup)
            return KeychainStatus::duplicateItem;
    }
    KeychainItem item;
    item.itemClass = q.itemClass;
    item.service = q.service.value_or("");
    item.account = q.account.value_or(Data{});
    item.generic = q.generic.value_or(Data{});
    item.accessGroup = q.accessGroup;
    item.accessible = q.accessible.value_or(accessible::whenUnlocked);
    item.value = *q.valueData;
    // A failed persist() does not give the number back, so references can have gaps.
    item.reference = nextReference_++;
    item.owner = owner_;
    items_.push_back(std::move(item));
    if (!persist()) {
        // The lock is still held, so the last item is the one just added.
        items_.pop_back();
        return KeychainStatus::ioFailure;
    }
    return KeychainStatus::success;
}

// Returns copies in stored order, so a limit of one gives the earliest match. The result is
// cleared first and stays empty when nothing matches.
KeychainStatus Keychain::copyMatching(const KeychainQuery& q, std::vector<KeychainItem>& result) const {
    std::lock_guard lock(mutex_);
    result.clear();
    for (const auto& item : items_) {
        if (!matches(item, q)) continue;
        result.push_back(item);
        if (q.matchLimit == KeychainMatchLimit::one) break;
    }
    return result.empty() ? KeychainStatus::itemNotFound : KeychainStatus::success;
}

KeychainStatus Keychain::update(const KeychainQuery& q, const Data& value, const std::optional<std::string>& accessible) {
    std::lock_guard lock(mutex_);
    // Several items may change, so the rollback needs the whole list. The query's matchLimit is
    // not consulted: each match gets the new value.
    auto saved = items_;
    bool found = false;
    for (auto& item : items_) {
        if (!matches(item, q)) continue;
        item.value = value;
        if (accessible) item.accessible = *accessible;
        found = true;
    }
    if (!found) return KeychainStatus::itemNotFound;
    if (!persist()) {
        items_ = std::move(saved);
        return KeychainStatus::ioFailure;
    }
    return KeychainStatus::success;
}

KeychainStatus Keychain::remove(const KeychainQuery& q) {
    std::lock_guard lock(mutex_);
    auto saved = items_;
    // The matchLimit is ignored here as well, so its default of one does not keep further matches
    // from being deleted.
    auto removed = std::erase_if(items_, [&](const KeychainItem& item) { return matches(item, q); });
    // Returning here leaves the file untouched when there is nothing to delete.
    if (removed == 0) return KeychainStatus::itemNotFound;
    if (!persist()) {
        items_ = std::move(saved);
        return KeychainStatus::ioFailure;
    }
    return KeychainStatus::success;
}

namespace {

// Inherits the persist() that just returns true, so changes here are not rolled back.
class MemoryKeychain final : public Keychain {
public:
    explicit MemoryKeychain(std::string owner) : Keychain(std::move(owner)) {}
};

// Items are kept as a property list: an array of dictionaries.
class FileKeychain final : public Keychain {
public:
    FileKeychain(std::filesystem::path file, std::string owner) : Keychain(std::move(owner)), file_(std::move(file)) {
        // Runs once owner_ and file_ are set, and needs no lock because nobody else can hold the
        // object yet.
        load();
    }

protected:
    // Called with mutex_ already held, so it must not lock it again. It writes the items of all
    // owners, not just this one's, or the rewrite would drop the others.
    bool persist() override {
        PlistArray array;
        for (const auto& item : items_) {
            PlistDict d;
            d["class"] = static_cast<std::int64_t>(item.itemClass);
            d["service"] = item.service;
            d["account"] = item.account;
            d["generic"] = item.generic;
            // Left out when there is no group, which lets load() tell "no group" from an empty
            // name.
            if (item.accessGroup) d["accessGroup"] = *item.accessGroup;
            d["accessible"] = item.accessible;
            d["value"] = item.value;
            d["reference"] = static_cast<std::int64_t>(item.reference);
            d["owner"] = item.owner;
            array.emplace_back(std::move(d));
        }
        return writeFileAtomically(file_, xmlPlist(PlistValue(std::move(array))),
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

private:
    void load() {
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec)) return;
        auto parsed = readPlistFile(file_);
        auto* array = parsed ? parsed->get<PlistArray>() : nullptr;
        if (!array) {
            warning("Keychain: unreadable keychain file, starting empty");
            return;
        }
        for (const auto& entry : *array) {
            // These three readers give an empty or zero value for a key that is absent or of
            // another type, so such an entry still loads.
            auto text = [&](const char* k) {
                auto* v = entry.find(k);
                return v && v->get<std::string>() ? *v->get<std::string>() : std::string();
            };
            auto bytes = [&](const char* k) {
                auto* v = entry.find(k);
                return v && v->get<Data>() ? *v->get<Data>() : Data();
            };
            auto number = [&](const char* k) {
                auto* v = entry.find(k);
                return v && v->get<std::int64_t>() ? *v->get<std::int64_t>() : std::int64_t{0};
            };
            KeychainItem item;
            auto cls = number("class");
            // Checked before the cast so that only real enumerators, 0 to 4, get in. The bound
            // relies on identity being the last one.
            if (cls < 0 || cls > static_cast<std::int64_t>(KeychainItemClass::identity)) continue;
            item.itemClass = static_cast<KeychainItemClass>(cls);
            item.service = text("service");
            item.account = bytes("account");
            item.generic = bytes("generic");
            if (entry.find("accessGroup")) item.accessGroup = text("accessGroup");
            item.accessible = text("accessible");
            item.value = bytes("value");
            item.reference = static_cast<std::uint64_t>(number("reference"));
            item.owner = text("owner");
            // Keeps new references above the loaded ones: after loading 3 and 7, the next is 8.
            nextReference_ = std::max(nextReference_, item.reference + 1);
            items_.push_back(std::move(item));
        }
    }

    std::filesystem::path file_;
};

std::mutex systemMutex;
std::unique_ptr<Keychain> systemStore;

}  // namespace

std::unique_ptr<Keychain> Keychain::inMemory(std::string owner) { return std::make_unique<MemoryKeychain>(std::move(owner)); }

std::unique_ptr<Keychain> Keychain::inFile(std::filesystem::path file, std::string owner) {
    return std::make_unique<FileKeychain>(std::move(file), std::move(owner));
}

Keychain& systemKeychain() {
    std::lock_guard lock(systemMutex);
    // Checked under the lock, so two first callers get the same store.
    if (!systemStore)
        systemStore = Keychain::inFile(libraryFolder() / "Keychains" / "keychain.plist", Bundle::main().bundleIdentifier());
    return *systemStore;
}

void installSystemKeychain(std::unique_ptr<Keychain> keychain) {
    std::lock_guard lock(systemMutex);
    // Destroys the former store, so references obtained earlier from systemKeychain() become
    // invalid. After installing null, the next systemKeychain() creates the file store.
    systemStore = std::move(keychain);
}

}  // namespace foundation
