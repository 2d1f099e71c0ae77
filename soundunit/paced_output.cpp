#include "soundunit/paced_output.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace soundunit {

namespace {
constexpr int k_block_frames = 1024;
constexpr auto k_tick = std::chrono::milliseconds(10);
constexpr uint64_t k_max_catch_up_frames = k_output_rate_hz / 4;
}  // namespace

PacedOutput::~PacedOutput() { stop(); }

int PacedOutput::start(SoundUnit& unit) {
    if (thread_.joinable()) return 0;
    std::string e = begin();
    if (!e.empty()) {
        set_error(e);
        return 0;
    }
    stopping_ = false;
    thread_ = std::thread([this, &unit] { run(unit); });
    return 1;
}

void PacedOutput::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    set_error(end());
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
    uint64_t rendered = 0;
    std::vector<int16_t> block(size_t(k_block_frames) * 2);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - origin);
        uint64_t due = uint64_t(elapsed.count()) * k_output_rate_hz / 1000000;
        if (due > rendered + k_max_catch_up_frames) rendered = due - k_max_catch_up_frames;
        while (rendered < due) {
            int n = int(std::min<uint64_t>(due - rendered, k_block_frames));
            unit.render(block.data(), n);
            carry(block.data(), n);
            rendered += uint64_t(n);
        }
        lock.lock();
        wake_.wait_for(lock, k_tick, [this] { return stopping_; });
    }
}

}  // namespace soundunit
