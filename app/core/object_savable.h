// ObjectSavable: store an encodable value as JSON data in the user defaults
// and read it back as a given type.
//
// A type takes part by specialising JSONCoding<T> with
//   static std::optional<std::string> encode(const T&);   // none: cannot encode
//   static std::optional<T> decode(std::string_view json); // none: cannot decode
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/expected.h"
#include "platform/foundation/user_defaults.h"

namespace quorin {

enum class ObjectSavableError { unableToEncode, noValue, unableToDecode };

// The error's message, which is its raw value.
std::string localizedDescription(ObjectSavableError error);

template <class T>
struct JSONCoding;

class ObjectSavable {
public:
    explicit ObjectSavable(foundation::UserDefaults& defaults) : defaults_(defaults) {}

    template <class T>
    std::optional<ObjectSavableError> setObject(const T& value, const std::string& key) {
        auto json = JSONCoding<T>::encode(value);
        if (!json) return ObjectSavableError::unableToEncode;
        defaults_.setData(key, foundation::dataFromString(*json));
        return std::nullopt;
    }

    template <class T>
    foundation::Expected<T, ObjectSavableError> getObject(const std::string& key) {
        auto data = defaults_.data(key);
        if (!data) return foundation::unexpected(ObjectSavableError::noValue);
        auto value = JSONCoding<T>::decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        if (!value) return foundation::unexpected(ObjectSavableError::unableToDecode);
        return std::move(*value);
    }

private:
    foundation::UserDefaults& defaults_;
};

}  // namespace quorin
