// Object: the common base of views, controllers, gesture recognisers and
// the other objects that appear as the sender of an action. It gives every
// such object a lifetime that non-owning references can check.
//
// Weak<T>: a non-owning reference that reads as null once its object is
// gone. Outlets (views a nib binds on its owner) and delegates are Weak: the
// view tree or the owner keeps the object alive, the reference never does,
// so a host and its delegate never form an ownership cycle. T may be any
// type whose objects derive from Object, including a delegate interface that
// the adopter implements beside Object; a target that does not derive from
// Object is held as a plain pointer.
#pragma once

#include <memory>
#include <type_traits>

namespace ui {

class Object {
public:
    Object() = default;
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // A token that expires when this object is destroyed.
    std::weak_ptr<const void> lifetime() const {
        if (!lifetime_) lifetime_ = std::make_shared<char>(0);
        return lifetime_;
    }

private:
    mutable std::shared_ptr<char> lifetime_;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* object) { reset(object); }
    template <class U>
    Weak(const std::shared_ptr<U>& object) {
        reset(object.get());
    }
    template <class U>
    Weak(const Weak<U>& other) {
        reset(other.get());
    }

    Weak& operator=(T* object) {
        reset(object);
        return *this;
    }
    template <class U>
    Weak& operator=(const std::shared_ptr<U>& object) {
        reset(object.get());
        return *this;
    }

    void reset(T* object = nullptr) {
        object_ = object;
        tracked_ = false;
        lifetime_.reset();
        if (!object) return;
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* base = dynamic_cast<const Object*>(object)) {
                lifetime_ = base->lifetime();
                tracked_ = true;
            }
        }
    }

    // The object, or null once it is destroyed.
    T* get() const {
        if (!object_ || (tracked_ && lifetime_.expired())) return nullptr;
        return object_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Weak& w, const T* p) { return w.get() == p; }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> lifetime_;
    bool tracked_ = false;
};

}  // namespace ui
