// The notification centre: named notifications with a sender and user info,
// delivered to observers on the posting thread or on a queue they name.
// An observer stays registered while its token lives.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace dispatch {

class Queue;
using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by address only
    UserInfo userInfo;
};

class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remover) : remover_(std::move(remover)) {}
    ObserverToken(ObserverToken&& other) noexcept : remover_(std::exchange(other.remover_, nullptr)) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ~ObserverToken() { remove(); }
    void remove();
    bool active() const { return remover_ != nullptr; }

private:
    std::function<void()> remover_;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    static NotificationCenter& defaultCenter();

    // Observes `name` ("" for every name) from `object` (nullptr for any
    // sender). With a queue the block runs there, else on the posting thread.
    [[nodiscard]] ObserverToken addObserver(std::string name, const void* object, Queue* queue, Block block);
    void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});

private:
    struct Entry;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dispatch
