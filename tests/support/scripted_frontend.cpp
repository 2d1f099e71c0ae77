#include "support/scripted_frontend.h"

#include "machine/keys.h"
#include "machine/program.h"

namespace support {

namespace {
// A program that polls for ever with nothing left to type would hang a test;
// after this many empty polls in a row the script counts as ended.
constexpr long k_idle_polls_before_end = 1000000;
constexpr int k_killed_exit_code = 137;  // what a shell reports for SIGKILL
}  // namespace

void ScriptedFrontend::type_ahead(std::string_view bytes) {
    for (char c : bytes) ahead_.push_back(uint8_t(c));
}
void ScriptedFrontend::type_ahead_key(int key) { ahead_.push_back(key); }
void ScriptedFrontend::type_ahead_extended(int scan) { ahead_.push_back(pc::extended_key(scan)); }
void ScriptedFrontend::type_on_wait(std::string_view bytes) {
    for (char c : bytes) on_wait_.push_back(uint8_t(c));
}
void ScriptedFrontend::type_on_wait_key(int key) { on_wait_.push_back(key); }
void ScriptedFrontend::type_on_wait_extended(int scan) { on_wait_.push_back(pc::extended_key(scan)); }
void ScriptedFrontend::type_line(std::string_view line) {
    type_on_wait(line);
    on_wait_.push_back(machine::k_key_enter);
}

int ScriptedFrontend::poll_key() {
    if (ahead_.empty()) {
        ++idle_polls;
        if (on_idle_poll) on_idle_poll();
    }
    if (!ahead_.empty()) {
        idle_in_a_row_ = 0;
        int key = ahead_.front();
        ahead_.pop_front();
        return key;
    }
    if (on_wait_.empty() || ++idle_in_a_row_ > k_idle_polls_before_end) return pc::k_key_end_of_input;
    return pc::k_key_none;
}

int ScriptedFrontend::wait_key() {
    std::deque<int>& queue = ahead_.empty() ? on_wait_ : ahead_;
    if (queue.empty()) return pc::k_key_end_of_input;
    idle_in_a_row_ = 0;  // the script moved on: polling between waits is not idling for ever
    int key = queue.front();
    queue.pop_front();
    return key;
}

void ScriptedFrontend::dos_call() {
    ++dos_calls;
    if (kill_after_dos_calls >= 0 && dos_calls > kill_after_dos_calls) {
        kill_after_dos_calls = -1;  // what the machine does after the end is not the program's
        machine::exit_program(k_killed_exit_code);
    }
    if (stop_after_dos_calls >= 0 && dos_calls >= stop_after_dos_calls) stop_asked_ = true;
}

int ScriptedFrontend::take_stop() {
    if (!stop_asked_ || stop_taken_) return 0;
    stop_taken_ = true;
    return machine::k_key_ctrl_c;
}

void ScriptedFrontend::start_afresh() {
    ahead_.clear();
    on_wait_.clear();
    idle_in_a_row_ = 0;
    output.clear();
    echoed.clear();
    events.clear();
    stop_after_dos_calls = -1;
    stop_asked_ = false;
    stop_taken_ = false;
}

}  // namespace support
