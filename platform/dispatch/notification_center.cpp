/*
 * Posting picks the matching observers under the lock, then calls their blocks with the lock
 * released, directly on the posting thread or through the observer's queue. A token ends its
 * observation by marking the shared entry dead and taking it off the list.
 */
#include "platform/dispatch/notification_center.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/dispatch/queue.h"

namespace dispatch {

// An empty name matches every notification and a null object every sender. The link back to the
// state is weak because the state owns its entries; a strong one would form a cycle.
struct NotificationCenter::Entry {
    std::string name;
    const void* object;
    Queue* queue;
    Block block;
    std::atomic<bool> alive{true};
    std::weak_ptr<State> center;
};

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;

    void remove(const Entry* entry) {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [&](const auto& e) { return e.get() == entry; });
    }
};

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        remove();
        // The other token is left empty, so the observation has one owner and is not removed when
        // that token goes.
        remover_ = std::exchange(other.remover_, nullptr);
    }
    return *this;
}

void ObserverToken::remove() {
    // The remover is taken out before it is called, which makes a second call do nothing.
    if (auto remover = std::exchange(remover_, nullptr)) remover();
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, const void* object, Queue* queue, Block block) {
    auto& st = state_;
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->object = object;
    entry->queue = queue;
    entry->block = std::move(block);
    entry->center = st;
    {
        std::lock_guard lock(st->mutex);
        st->entries.push_back(entry);
    }
    // The token owns a remover; removal marks the entry dead so that a
    // delivery already queued elsewhere does not call a gone observer.
    return ObserverToken([weak = std::weak_ptr<Entry>(entry)] {
        if (auto e = weak.lock()) {
            e->alive = false;
            if (auto center = e->center.lock()) center->remove(e.get());
        }
    });
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    auto& st = state_;
    std::vector<std::shared_ptr<Entry>> targets;
    {
        // Working from a copy lets a block add or remove observers, or post again, without
        // deadlocking on this mutex. An observer added during delivery does not get the current
        // notification.
        std::lock_guard lock(st->mutex);
        for (const auto& e : st->entries) {
            if ((e->name.empty() || e->name == name) && (!e->object || e->object == object)) targets.push_back(e);
        }
    }
    auto note = std::make_shared<Notification>(Notification{name, object, std::move(userInfo)});
    for (const auto& e : targets) {
        if (e->queue) {
            // The closure shares ownership of the entry and the notification, so both outlast this
            // call, and the alive flag is read when the block's turn comes rather than when it is
            // queued.
            e->queue->async([e, note] {
                if (e->alive) e->block(*note);
            });
        } else if (e->alive) {
            e->block(*note);
        }
    }
}

}  // namespace dispatch
