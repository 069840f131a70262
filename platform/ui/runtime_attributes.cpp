/*
 * Keeps one process-wide list of attribute registrations. Setting and reading both search it from
 * the newest entry back, and an entry that declines the view or value passes the search on to
 * older ones.
 */
#include "platform/ui/runtime_attributes.h"

#include <vector>

#include "platform/ui/view.h"

namespace ui {

namespace {
struct Entry {
    std::string key;
    RuntimeAttributes::Setter setter;
    RuntimeAttributes::Getter getter;
};
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

void RuntimeAttributes::registerAttribute(const std::string& key, Setter setter, Getter getter) {
    entries().push_back({key, std::move(setter), std::move(getter)});
}

bool RuntimeAttributes::setValue(View& view, const std::string& key, const AttributeValue& value) {
    auto& list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->key == key && it->setter(view, value)) return true;
    }
    return false;
}

std::optional<AttributeValue> RuntimeAttributes::value(const View& view, const std::string& key) {
    auto& list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // An entry without a getter is skipped, so an older registration of the key can still
        // supply the value.
        if (it->key != key || !it->getter) continue;
        if (auto v = it->getter(view)) return v;
    }
    return std::nullopt;
}

}  // namespace ui
