// Attributes that nibs set on views by key ("CornerRadius", "topInset"),
// as user-defined runtime attributes. A key is registered for a view class
// with a setter and a getter; setting it on a view of another class fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

class View;

// monostate: nil (an absent colour).
using AttributeValue = std::variant<std::monostate, double, bool, std::string, Color, Size, Point, Rect>;

class RuntimeAttributes {
public:
    using Setter = std::function<bool(View&, const AttributeValue&)>;
    using Getter = std::function<std::optional<AttributeValue>(const View&)>;

    // Later registrations of a key take precedence for the views they apply to.
    static void registerAttribute(const std::string& key, Setter setter, Getter getter = {});
    // False when no attribute of the key applies to the view or the value
    // has the wrong type.
    static bool setValue(View& view, const std::string& key, const AttributeValue& value);
    static std::optional<AttributeValue> value(const View& view, const std::string& key);

    // Registers a key for views of type V.
    template <class V>
    static void registerFor(const std::string& key, std::function<bool(V&, const AttributeValue&)> setter,
                            std::function<std::optional<AttributeValue>(const V&)> getter = {}) {
        registerAttribute(
            key,
            [setter](View& v, const AttributeValue& value) {
                auto* typed = dynamic_cast<V*>(&v);
                return typed && setter(*typed, value);
            },
            [getter](const View& v) -> std::optional<AttributeValue> {
                auto* typed = dynamic_cast<const V*>(&v);
                if (!typed || !getter) return std::nullopt;
                return getter(*typed);
            });
    }
};

}  // namespace ui
