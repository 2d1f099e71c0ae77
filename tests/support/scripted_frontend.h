#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.h"

namespace support {

// A front end for tests: keys typed ahead (the key-waiting test sees them)
// or typed only when the program waits for a key or a line, and everything
// written captured. Keys are whole (pc/frontend.h): a byte of text is the key
// that types it.
class ScriptedFrontend : public pc::Frontend {
public:
    void type_ahead(std::string_view bytes);
    void type_ahead_key(int key);        // a whole key, k_key_ctrl_break, ...
    void type_ahead_extended(int scan);  // the extended key of this scan code
    void type_on_wait(std::string_view bytes);
    void type_on_wait_key(int key);
    void type_on_wait_extended(int scan);
    void type_line(std::string_view line);  // the line, then Enter, when the program waits
    // Forgets what was typed and not read, and what was captured: a fresh
    // front end for the next run on the same machine.
    void start_afresh();

    int poll_key() override;
    int wait_key() override;
    void console_output(char c) override { output += c; }
    void line_echo(char c) override { echoed += c; }
    void screen_event(pc::ScreenEvent event, const pc::Screen&) override { events.push_back(event); }
    void dos_call() override;
    int take_stop() override;
    bool stopping() const override { return stop_asked_; }
    void time_read(int ms_until_it_changes) override { time_reads.push_back(ms_until_it_changes); }

    // Runs when the key-waiting test finds nothing typed ahead: tests move
    // clocks or the sound unit here, or type more.
    std::function<void()> on_idle_poll;
    // After this many DOS calls the program is killed, as by SIGKILL or a
    // power cut: it ends at once, its own handlers never run. Negative: never.
    long kill_after_dos_calls = -1;
    // After this many DOS calls a signal asks the program to end (as SIGTERM
    // does): the next calls see Ctrl-C. Negative: never.
    long stop_after_dos_calls = -1;

    std::string output;
    std::string echoed;  // what typing a line echoed
    std::vector<pc::ScreenEvent> events;
    std::vector<int> time_reads;  // each look at the time of day: milliseconds until it changes
    long idle_polls = 0;
    long dos_calls = 0;

private:
    std::deque<int> ahead_;
    std::deque<int> on_wait_;
    long idle_in_a_row_ = 0;
    bool stop_asked_ = false;
    bool stop_taken_ = false;
};

}  // namespace support
