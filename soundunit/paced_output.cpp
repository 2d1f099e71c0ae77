#include "soundunit/paced_output.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace soundunit {

namespace {
constexpr int k_block_frames = 1024;
constexpr auto k_tick = std::chrono::milliseconds(10);
// Below the catch-up limit, so that no silence is lost between steps.
constexpr auto k_idle_tick = std::chrono::milliseconds(200);
constexpr uint64_t k_max_catch_up_frames = k_output_rate_hz / 4;
constexpr uint64_t k_lead_frames = 256;  // how far ahead of the clock a driver call is rendered
// An output nobody hears wakes when a sound ends, a little after so that it is over.
constexpr auto k_late = std::chrono::milliseconds(1);
// Below the catch-up limit, so that a sleep is never taken for a stall.
constexpr uint64_t k_max_quiet_frames = k_output_rate_hz / 5;
}  // namespace

int PacedOutput::start(SoundUnit& unit) {
    if (thread_.joinable() || waiting_) return 0;
    std::string e = sink_->begin();
    if (!e.empty()) {
        set_error(e);
        return 0;
    }
    unit_ = &unit;
    if (at_first_sound_) {
        // Called before the call that needs sound takes effect, so the
        // thread renders that call like any later one.
        waiting_ = true;
        unit.set_sound_listener([this] { launch(); });
        return 1;
    }
    launch();
    return 1;
}

void PacedOutput::launch() {
    waiting_ = false;
    stopping_ = false;
    poked_ = false;
    SoundUnit& unit = *unit_;
    unit.set_call_listener([this] { poke(); });
    thread_ = std::thread([this, &unit] { run(unit); });
}

void PacedOutput::poke() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (sleeping_for_change_) {
            if (change_time(unit_->frames_until_change(k_max_quiet_frames)) >= change_at_) return;
        }
        poked_ = true;
    }
    unit_->before_hand_off();
    wake_.notify_all();
}

// With `mutex_` held: when a change `frames` after the frames rendered comes.
std::chrono::steady_clock::time_point PacedOutput::change_time(uint64_t frames) const {
    return origin_ + std::chrono::microseconds((rendered_ + frames) * 1000000 / k_output_rate_hz);
}

void PacedOutput::stop() {
    if (waiting_) {
        unit_->set_sound_listener(nullptr);
        waiting_ = false;
        set_error(sink_->end());
        return;
    }
    if (!thread_.joinable()) return;
    unit_->set_call_listener(nullptr);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    set_error(sink_->end());
}

std::string PacedOutput::error() const {
    std::lock_guard<std::mutex> guard(error_mutex_);
    return error_;
}

void PacedOutput::set_error(const std::string& e) {
    if (e.empty()) return;
    std::lock_guard<std::mutex> guard(error_mutex_);
    if (error_.empty()) error_ = e;
}

void PacedOutput::run(SoundUnit& unit) {
    using clock = std::chrono::steady_clock;
    const clock::time_point origin = clock::now();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        origin_ = origin;
    }
    uint64_t rendered = 0;
    std::vector<int16_t> block(size_t(k_block_frames) * 2);
    std::vector<int16_t> silence(size_t(k_block_frames) * 2, 0);
    bool was_idle = false;
    const bool hears = sink_->hears();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        bool poked = poked_;
        poked_ = false;
        lock.unlock();
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - origin);
        uint64_t due = uint64_t(elapsed.count()) * k_output_rate_hz / 1000000;
        if (due > rendered + k_max_catch_up_frames) rendered = due - k_max_catch_up_frames;
        // The unit was idle until the call that woke the thread: what fell
        // due until now was silence, and a sound just started begins now.
        if (was_idle) {
            while (sink_->keeps_silence() && rendered < due) {
                int n = int(std::min<uint64_t>(due - rendered, k_block_frames));
                set_error(sink_->carry(silence.data(), n));
                rendered += uint64_t(n);
            }
            rendered = std::max(rendered, due);
        }
        // A driver call is heard at once, as a device's buffer would take it.
        uint64_t until = poked ? due + k_lead_frames : due;
        if (!hears && rendered < until) {
            unit.advance(int(until - rendered));
            rendered = until;
        }
        while (rendered < until) {
            int n = int(std::min<uint64_t>(until - rendered, k_block_frames));
            unit.render(block.data(), n);
            set_error(sink_->carry(block.data(), n));
            rendered += uint64_t(n);
        }
        was_idle = unit.idle();
        lock.lock();
        auto woken = [this] { return stopping_ || poked_; };
        if (!was_idle && !hears) {
            // Nothing to make until a voice ends (a driver call that ends
            // one sooner wakes it sooner).
            uint64_t frames = unit.frames_until_change(k_max_quiet_frames);
            sleeping_for_change_ = true;
            rendered_ = rendered;
            change_at_ = change_time(frames);
            wake_.wait_for(lock, std::chrono::microseconds(frames * 1000000 / k_output_rate_hz) + k_late, woken);
            sleeping_for_change_ = false;
        } else if (!was_idle) wake_.wait_for(lock, k_tick, woken);
        else if (sink_->keeps_silence()) wake_.wait_for(lock, k_idle_tick, woken);
        else wake_.wait(lock, woken);
    }
}

}  // namespace soundunit
