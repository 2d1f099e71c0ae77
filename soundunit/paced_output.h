#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "soundunit/sound_unit.h"

namespace soundunit {

// Where a paced output's samples go (a file, nowhere).
class PacedSink {
public:
    virtual ~PacedSink() = default;
    // On the starting thread: "" or why the output cannot run.
    virtual std::string begin() { return ""; }
    // On the output's thread, for every block rendered: "" or what went wrong.
    virtual std::string carry(const int16_t* interleaved, int frames) = 0;
    // After the thread has ended: "" or what went wrong.
    virtual std::string end() { return ""; }
    // Whether the silence of an idle unit is carried too (a recording).
    virtual bool keeps_silence() const { return true; }
    // Whether samples are carried at all: an output nobody hears only needs
    // the unit's time to pass, and sleeps until a sound would end.
    virtual bool hears() const { return true; }
};

// An output with no device to ask for samples: a thread of its own renders
// them as the real clock runs, so a sound takes its real time and ends on
// time. A stall (the process stopped for a while) is not made up for beyond
// a short catch-up. While the unit is idle the thread sleeps: until the next
// driver call when the silence goes nowhere, else in long steps that write
// it; a driver call wakes it at once. Silence that goes nowhere needs no
// thread at all until something sounds, so such an output may start its
// thread at the first driver call that needs sound. The output owns its sink
// and is final, so its thread has always ended before the sink goes.
class PacedOutput final : public AudioOutput {
public:
    explicit PacedOutput(std::unique_ptr<PacedSink> sink, bool at_first_sound = false)
        : sink_(std::move(sink)), at_first_sound_(at_first_sound && !sink_->keeps_silence()) {}
    ~PacedOutput() override { stop(); }
    PacedOutput(const PacedOutput&) = delete;
    PacedOutput& operator=(const PacedOutput&) = delete;

    int start(SoundUnit& unit) override;
    void stop() override;
    std::string error() const override;

private:
    void launch();
    void run(SoundUnit& unit);
    void poke();
    std::chrono::steady_clock::time_point change_time(uint64_t frames) const;
    void set_error(const std::string& error);

    std::unique_ptr<PacedSink> sink_;
    const bool at_first_sound_;
    bool waiting_ = false;  // started, the thread not yet: no sound so far
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool poked_ = false;  // a driver call since the thread last looked
    // While the thread of an output nobody hears sleeps until a voice ends:
    // when that is, and the unit's frames rendered by then. A call after
    // which nothing ends sooner need not wake it (a tone started again while
    // it sounds ends later, not sooner).
    bool sleeping_for_change_ = false;
    std::chrono::steady_clock::time_point change_at_{};
    std::chrono::steady_clock::time_point origin_{};
    uint64_t rendered_ = 0;
    SoundUnit* unit_ = nullptr;
    mutable std::mutex error_mutex_;
    std::string error_;
};

}  // namespace soundunit
