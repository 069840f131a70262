// Observable<T>: a property that tells its observers about every
// assignment (equal values included), with the old and the new value, like
// key-value observation. Options ask for a first call with the current value
// at registration and for a "prior" call before each change. An observer
// stays registered while its token lives; tokens may outlive the property.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dispatch/notification_center.h"

namespace ui {

namespace ObservingOptions {
inline constexpr unsigned initial = 1u << 0;  // call once at registration (old = new = current)
inline constexpr unsigned prior = 1u << 1;    // call before each change too (isPrior, new = old)
}  // namespace ObservingOptions

template <class T>
class Observable {
public:
    struct Change {
        const T& oldValue;
        const T& newValue;
        bool isPrior;
    };
    using Observer = std::function<void(const Change&)>;

    Observable() : state_(std::make_shared<State>()) {}
    explicit Observable(T value) : value_(std::move(value)), state_(std::make_shared<State>()) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    Observable& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    void set(T value) {
        auto observers = state_->entries;  // observers may come and go while notified
        for (const auto& e : observers) {
            if ((e.options & ObservingOptions::prior) && state_->alive(e.id)) e.observer(Change{value_, value_, true});
        }
        T old = std::exchange(value_, std::move(value));
        for (const auto& e : observers) {
            if (state_->alive(e.id)) e.observer(Change{old, value_, false});
        }
    }

    [[nodiscard]] dispatch::ObserverToken observe(unsigned options, Observer observer) {
        std::uint64_t id = ++state_->nextId;
        state_->entries.push_back({id, options, observer});
        if (options & ObservingOptions::initial) observer(Change{value_, value_, false});
        std::weak_ptr<State> weak = state_;
        return dispatch::ObserverToken([weak, id] {
            if (auto s = weak.lock()) std::erase_if(s->entries, [id](const Entry& e) { return e.id == id; });
        });
    }

    std::size_t observerCount() const { return state_->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        unsigned options;
        Observer observer;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
        bool alive(std::uint64_t id) const {
            for (const auto& e : entries) {
                if (e.id == id) return true;
            }
            return false;
        }
    };

    T value_{};
    std::shared_ptr<State> state_;
};

}  // namespace ui
