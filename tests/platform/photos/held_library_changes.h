// Every change of the photo library held at its start until released, as
// a slow library would: a save under way stays under way while the user
// goes on and the clock moves.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/photos/photo_library.h"

namespace photostest {

class HeldLibraryChanges {
public:
    HeldLibraryChanges() {
        photos::PhotoLibrary::setChangePhaseHookForTesting([gate = gate_](photos::ChangePhase phase) {
            if (phase != photos::ChangePhase::begun) return;
            std::unique_lock lock(gate->mutex);
            ++gate->arrived;
            gate->opened.wait(lock, [&] { return gate->released; });
        });
    }
    ~HeldLibraryChanges() {
        release();
        photos::PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    }
    HeldLibraryChanges(const HeldLibraryChanges&) = delete;
    HeldLibraryChanges& operator=(const HeldLibraryChanges&) = delete;
    // How many changes wait.
    int waiting() const {
        std::lock_guard lock(gate_->mutex);
        return gate_->released ? 0 : gate_->arrived;
    }
    void release() {
        {
            std::lock_guard lock(gate_->mutex);
            gate_->released = true;
        }
        gate_->opened.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        int arrived = 0;
        bool released = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace photostest
