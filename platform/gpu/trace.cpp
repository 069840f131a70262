/*
 * Keeps a process-wide list of live recorders and copies each reported pass into all of them. One
 * mutex guards the list and the passes inside every state; a separate atomic count lets isTracing
 * answer without taking it.
 */
#include "platform/gpu/trace.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace gpu {

struct TraceRecorder::State {
    std::vector<TracedPass> passes;
};

namespace {
std::mutex traceMutex;
std::atomic<int> recorderCount{0};
std::vector<TraceRecorder::State*>& recorders() {
    static std::vector<TraceRecorder::State*> list;
    return list;
}
}  // namespace

// Leftover bytes are dropped: 10 bytes give two floats.
std::vector<float> TracedBytes::floats() const {
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

const TracedTexture* TracedPass::texture(int index) const {
    auto it = std::find_if(textures.begin(), textures.end(), [&](const auto& t) { return t.index == index; });
    return it == textures.end() ? nullptr : &*it;
}

const TracedBytes* TracedPass::buffer(int index) const {
    auto it = std::find_if(buffers.begin(), buffers.end(), [&](const auto& b) { return b.index == index; });
    return it == buffers.end() ? nullptr : &*it;
}

TraceRecorder::TraceRecorder() : state_(new State) {
    std::lock_guard lock(traceMutex);
    recorders().push_back(state_);
    ++recorderCount;
}

TraceRecorder::~TraceRecorder() {
    {
        // Unregister before deleting, or recordPass could write into freed state.
        std::lock_guard lock(traceMutex);
        std::erase(recorders(), state_);
        --recorderCount;
    }
    delete state_;
}

// Returns a copy, since other threads may append once the lock is released.
std::vector<TracedPass> TraceRecorder::passes() const {
    std::lock_guard lock(traceMutex);
    return state_->passes;
}

void TraceRecorder::clear() {
    std::lock_guard lock(traceMutex);
    state_->passes.clear();
}

// Only a hint: the last recorder may go before recordPass runs, which then stores nothing.
bool isTracing() { return recorderCount.load() > 0; }

void recordPass(TracedPass pass) {
    std::lock_guard lock(traceMutex);
    for (auto* state : recorders()) state->passes.push_back(pass);
}

}  // namespace gpu
