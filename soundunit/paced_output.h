#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "soundunit/sound_unit.h"

namespace soundunit {

// An output with no device to ask for samples: a thread of its own renders
// them as the real clock runs, so a sound takes its real time and ends on
// time. A stall (the process stopped for a while) is not made up for beyond
// a short catch-up. Subclasses must call stop() in their destructors.
class PacedOutput : public AudioOutput {
public:
    ~PacedOutput() override;
    int start(SoundUnit& unit) override;
    void stop() override;
    std::string error() const override;

protected:
    // On the starting thread: "" or why the output cannot run.
    virtual std::string begin() { return ""; }
    // On the output's thread, for every block rendered.
    virtual void carry(const int16_t* interleaved, int frames) = 0;
    // After the thread has ended: "" or what went wrong.
    virtual std::string end() { return ""; }
    void set_error(const std::string& error);

private:
    void run(SoundUnit& unit);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    mutable std::mutex error_mutex_;
    std::string error_;
};

}  // namespace soundunit
