#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "soundunit/sound_unit.h"

namespace support {

// Listens to a unit's status changes from its other threads (a sound
// ended, the output came free), as a program idling in a key wait does.
// What the listener touches is shared with it, so a call still under way
// when the waiter goes touches nothing gone.
class StatusWaiter {
public:
    explicit StatusWaiter(soundunit::SoundUnit& unit) : unit_(unit), state_(std::make_shared<State>()) {
        unit.set_status_listener([state = state_] {
            std::lock_guard<std::mutex> guard(state->mutex);
            ++state->calls;
            state->changed.notify_all();
        });
    }
    ~StatusWaiter() { unit_.set_status_listener(nullptr); }
    StatusWaiter(const StatusWaiter&) = delete;
    StatusWaiter& operator=(const StatusWaiter&) = delete;

    // True when the listener was called since the last wait; the bound only
    // keeps a broken unit from hanging the suite.
    bool wait() {
        std::unique_lock<std::mutex> lock(state_->mutex);
        bool called = state_->changed.wait_for(lock, std::chrono::seconds(30),
                                               [this] { return state_->calls > state_->seen; });
        state_->seen = state_->calls;
        return called;
    }

    int calls() const {
        std::lock_guard<std::mutex> guard(state_->mutex);
        return state_->calls;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        int seen = 0;
    };
    soundunit::SoundUnit& unit_;
    std::shared_ptr<State> state_;
};

}  // namespace support
