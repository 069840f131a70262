// Field<T>: one field of a record that several threads read and write
// (the settings record, run-time flags, filter parameters).
//
// Callers keep plain field syntax: `record.mode = 5; int m = record.mode;`.
// Small trivially copyable values are atomics; strings and lists are copied
// in and out under a lock, so no reader ever sees a torn value.
#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>
#include <utility>

namespace foundation {

template <class T, bool LockFree = std::is_trivially_copyable_v<T> && (sizeof(T) <= 8)>
class Field;

template <class T>
class Field<T, true> {
public:
    Field(T value = T{}) : value_(value) {}
    Field(const Field& other) : value_(other.get()) {}
    Field& operator=(const Field& other) {
        set(other.get());
        return *this;
    }
    Field& operator=(T value) {
        set(value);
        return *this;
    }
    operator T() const { return get(); }
    T get() const { return value_.load(); }
    void set(T value) { value_.store(value); }
    // Read-modify-write in one step; returns the new value.
    template <class F>
    T update(F&& f) {
        T old = get();
        T next = f(old);
        while (!value_.compare_exchange_weak(old, next)) next = f(old);
        return next;
    }

private:
    std::atomic<T> value_;
};

template <class T>
class Field<T, false> {
public:
    Field(T value = T{}) : value_(std::move(value)) {}
    Field(const Field& other) : value_(other.get()) {}
    Field& operator=(const Field& other) {
        if (this != &other) set(other.get());
        return *this;
    }
    Field& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    operator T() const { return get(); }
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    template <class F>
    T update(F&& f) {
        std::lock_guard lock(mutex_);
        value_ = f(value_);
        return value_;
    }
    friend bool operator==(const Field& a, const T& b) { return a.get() == b; }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace foundation
