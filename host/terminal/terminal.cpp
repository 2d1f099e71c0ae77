#include "host/terminal/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/terminal/cp437.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/printable.h"
#include "host/terminal/signals.h"
#include "host/terminal/write_whole.h"
#include "machine/keys.h"
#include "pc/screen.h"

namespace host {

namespace {

constexpr size_t k_output_flush_bytes = 4096;
constexpr size_t k_prompt_chars = 256;  // of the output before a wait, what a hint looks at
constexpr int k_ctrl_z = 0x1A;
constexpr int k_scan_ctrl_f4 = 97;
constexpr char k_ctrl_c_byte = '\x03';
constexpr const char* k_break_bytes = "\x03\x1c";  // Ctrl-C and Ctrl-\, the terminal's Ctrl-Break

bool terminal_understands_escapes() {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace

Terminal::Terminal(std::string program_name, int start_video_mode)
    : program_name_(std::move(program_name)), start_video_mode_(start_video_mode) {
    signals::install();
    stdout_tty_ = isatty(STDOUT_FILENO) == 1;
    termios modes;
    if (!input_.is_tty() && stdout_tty_ && tcgetattr(STDOUT_FILENO, &modes) == 0)
        signals::set_saved_modes(STDOUT_FILENO, modes);  // the full screen sets the modes of the terminal it draws on
}

Terminal::~Terminal() { restore(); }

void Terminal::wake() { signals::wake(); }

void Terminal::restore() {
    flush_output();
    leave_full_screen();
    input_.original_mode();
    signals::cancel_deadline();
}

void Terminal::flush_output() {
    if (clear_pending_) {
        clear_pending_ = false;
        write_whole(STDOUT_FILENO, "\x1b[H\x1b[2J");
        stdout_line_open_ = false;
    }
    if (output_.empty()) return;
    std::string text = cp437_text_to_utf8(output_);
    output_.clear();
    write_whole(STDOUT_FILENO, text);
    stdout_line_open_ = text.back() != '\n';
}

void Terminal::console_output(char c) {
    // On the full screen it is in video memory, which is what is drawn, or
    // with no screen to draw on, what nobody sees: never a stream of it.
    if (full_screen_) return;
    output_ += c;
    if (prompt_hint_) {
        since_wait_ += c;
        if (since_wait_.size() > 2 * k_prompt_chars) since_wait_.erase(0, since_wait_.size() - k_prompt_chars);
    }
    if (c == '\n' || output_.size() >= k_output_flush_bytes) flush_output();
}

void Terminal::console_output_text(const char* bytes, int count) {
    if (full_screen_) return;
    pc::Frontend::console_output_text(bytes, count);
}

void Terminal::screen_event(pc::ScreenEvent event, const pc::Screen& screen) {
    screen_ = &screen;
    if (!ahead_ && display_.active()) note_change();
    switch (event) {
    case pc::ScreenEvent::video_mode_set:
        if (!full_screen_) {
            enter_full_screen();
        } else if (screen.video_mode() == start_video_mode_) {
            leave_full_screen();
        }
        return;
    case pc::ScreenEvent::text_written:
        if (!full_screen_) enter_full_screen();
        return;
    case pc::ScreenEvent::cleared:
        if (!full_screen_) clear_stream_terminal();
        return;
    case pc::ScreenEvent::console_output:
        return;
    }
}

// Without a screen to draw on, the screen stays in video memory and the
// program goes on, its keys still read, so that a script can drive it.
void Terminal::enter_full_screen() {
    full_screen_ = true;
    // A clear just before the full screen (listen's mode set) would wipe the
    // shell's lines, which the full screen's own page leaves alone.
    clear_pending_ = false;
    flush_output();
    if (told_cannot_draw_) return;
    if (stdout_tty_ && terminal_understands_escapes()) {
        input_.original_mode();
        if (display_.enter()) {
            drawn_changes_ = UINT64_MAX;
            note_change();
            return;
        }
    }
    std::string line = program_name_ + ": cannot draw the screen ";
    if (!stdout_tty_) {
        line += "as standard output is not a terminal";
    } else {
        const char* term = std::getenv("TERM");
        line += "on this terminal (TERM=" + printable(term ? term : "") + ")";
    }
    write_whole(STDERR_FILENO, line + "; carrying on without it\n");
    told_cannot_draw_ = true;
}

void Terminal::leave_full_screen() {
    full_screen_ = false;
    if (!display_.active()) return;
    display_.leave();
}

void Terminal::clear_stream_terminal() {
    if (!stdout_tty_ || !terminal_understands_escapes() || !screen_) return;
    const pc::Screen& s = *screen_;
    bool whole = s.window_left() == 1 && s.window_top() == 1 && s.window_right() == machine::k_screen_cols &&
                 s.window_bottom() == machine::k_screen_rows;
    if (!whole) return;
    flush_output();
    clear_pending_ = true;
}

void Terminal::before_wait() {
    flush_output();
    offer_hint();
    if (!display_.active() || !screen_) return;
    ahead_ = false;
    if (!screen_ahead() && !display_.notice_over()) return;
    draw_frame();
}

void Terminal::show_screen() {
    if (!display_.active() || !screen_ || !screen_ahead()) return;
    flush_output();
    ahead_ = false;
    draw_frame();
}

void Terminal::draw_frame() {
    display_.draw(*screen_);
    drawn_changes_ = screen_->change_count();
    drawn_row_ = screen_->cursor_row();
    drawn_col_ = screen_->cursor_col();
}

// The program begins to change the screen, unless it had begun already.
void Terminal::note_change() {
    if (ahead_) return;
    ahead_ = true;
    ahead_since_ = std::chrono::steady_clock::now();
}

bool Terminal::screen_ahead() const {
    return screen_->change_count() != drawn_changes_ || screen_->cursor_row() != drawn_row_ ||
           screen_->cursor_col() != drawn_col_;
}

// A program at work shows what it does (a "Please wait..." put up and taken
// down again) without waiting for a key, and without a drawing per call: a
// frame once the screen has been ahead of the terminal for a while, counted
// from the change that put it ahead (or, for a change the screen does not
// tell of, such as a cursor move, from the first call that finds it), so
// that a program quick to its first key wait sends that screen alone.
void Terminal::dos_call() {
    if (!display_.active() || !screen_) return;
    if (display_.notice_over()) {
        before_wait();
        return;
    }
    if (!screen_ahead()) return;
    if (!ahead_) {
        note_change();
        return;
    }
    if (std::chrono::steady_clock::now() - ahead_since_ >= k_follow_screen) before_wait();
}

// A signal is taken at the next DOS call too, not only at a key wait, so
// that a program busy on a slow copy hears it at once.
int Terminal::take_stop() { return signals::take_break(); }

bool Terminal::stopping() const { return signals::stop_signalled(); }

// A terminal too small for the screen shows a request for room instead:
// keys wait until the user can see what they act on.
bool Terminal::screen_hidden() const { return display_.active() && !display_.shows_screen(); }

// All but Ctrl-C and Ctrl-Break, which need no screen to be understood: the
// program still takes its own way out while it cannot be seen. The keys
// typed before them wait for the screen as the others do.
int Terminal::typed_break() {
    if (!input_.is_tty()) return 0;
    input_.read_available();
    std::string& bytes = input_.bytes();
    size_t at = bytes.find_first_of(k_break_bytes);
    if (at == std::string::npos) return 0;
    char byte = bytes[at];
    bytes.erase(at, 1);
    return key_found(byte == k_ctrl_c_byte ? machine::k_key_ctrl_c : pc::k_key_ctrl_break);
}

void Terminal::handle_wake_ups() {
    bool resized = signals::take_resize();
    bool continued = signals::take_continue();
    if (continued) {
        // The full screen keeps its own modes while it draws; the input's are for the stream face.
        if (display_.active()) {
            display_.resume();
        } else {
            input_.reapply_mode();
        }
    }
    if ((resized || continued) && display_.active()) {
        display_.resized();
        drawn_changes_ = UINT64_MAX;
        before_wait();
    }
}

// A line end of carriage return and line feed is one Enter, even when the
// two bytes arrive apart.
void Terminal::skip_line_feed_after_return() {
    std::string& bytes = input_.bytes();
    if (!after_return_ || bytes.empty()) return;
    if (bytes[0] == '\n') bytes.erase(0, 1);
    after_return_ = false;
}

void Terminal::offer_hint() {
    if (!prompt_hint_ || since_wait_.empty()) return;
    std::string hint = prompt_hint_(since_wait_);
    since_wait_.clear();
    if (!hint.empty()) tell(hint);
}

// The longest a key test sleeps (-1: until a key, a signal or the sound
// unit wakes it): until a notice gives its row back, or until the time of
// day moves on for a program that watches it between its tests. A look at
// the clock bounds one sleep: a program that stopped looking is not woken
// again for it.
int Terminal::idle_wait_ms() {
    int bound = display_.notice_ms_left();
    if (!clock_watched_) return bound;
    clock_watched_ = false;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(clock_moves_at_ - std::chrono::steady_clock::now());
    int clock = int(std::max<int64_t>(left.count(), 0));
    return bound < 0 || clock < bound ? clock : bound;
}

void Terminal::time_read(int ms_until_it_changes) {
    auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms_until_it_changes, 0));
    if (!clock_watched_ || at < clock_moves_at_) clock_moves_at_ = at;
    clock_watched_ = true;
}

bool Terminal::notice(const std::string& text) {
    if (!display_.shows_screen()) return false;
    display_.show_notice(text);
    return true;
}

// A word from the host, not the program: on the full screen's notice row,
// else a line on standard error.
void Terminal::tell(const std::string& text) {
    if (notice(text)) return;
    flush_output();
    // After a prompt, on the same terminal, the line starts a line of its own.
    bool new_line = stdout_tty_ && stdout_line_open_ && isatty(STDERR_FILENO);
    if (new_line) stdout_line_open_ = false;
    write_whole(STDERR_FILENO, (new_line ? "\n" : "") + program_name_ + ": " + text + "\n");
}

bool Terminal::decode_one(bool final, int& key) {
    std::string& bytes = input_.bytes();
    for (;;) {
        skip_line_feed_after_return();
        if (bytes.empty()) break;
        DecodedKey d = decode_key(bytes, final || input_.ended());
        if (d.used == 0) return false;
        if (d.used == 1 && bytes[0] == '\r') after_return_ = true;
        bytes.erase(0, d.used);
        // Ctrl-Z at a terminal suspends, as terminal programs do; DOS
        // programs have no use for it in their key loops.
        if (input_.is_tty() && d.key == k_ctrl_z) {
            signals::suspend();
            continue;
        }
        if (change_diskette_ && d.key == pc::extended_key(k_scan_ctrl_f4)) {
            tell(change_diskette_());
            continue;
        }
        if (d.key == pc::k_key_none) continue;
        key = d.key;
        return true;
    }
    return false;
}

bool Terminal::next_decoded_key(int& key) {
    if (decode_one(false, key)) return true;
    if (input_.bytes().empty()) return false;
    // A lone Esc, or the start of a sequence: the rest comes at once or never.
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(k_esc_delay_ms);
    while (!decode_one(false, key)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0 || input_.ended()) return decode_one(true, key);
        input_.wait(int(left));
    }
    return true;
}

int Terminal::poll_key() {
    before_wait();
    handle_wake_ups();
    if (int b = signals::take_break()) return b;
    if (!input_.is_tty()) return poll_piped_key();
    if (screen_hidden()) {
        if (int b = typed_break()) return b;
        if (++polls_in_a_row_ < 2) return pc::k_key_none;  // as below: only a polling loop sleeps
        input_.wait(idle_wait_ms());
        handle_wake_ups();
        if (int b = signals::take_break()) return key_found(b);
        if (int b = typed_break()) return b;
        return pc::k_key_none;
    }
    if (!display_.active()) input_.key_mode();
    int key;
    if (next_decoded_key(key)) return key_found(key);  // typed ahead, read already
    if (input_.at_end()) return end_of_input();
    // A test on its own (a flush of the keyboard) looks at the terminal and
    // answers at once; only a program that tests again and again, polling
    // in a loop, sleeps here, and the sleep itself looks at the terminal.
    if (++polls_in_a_row_ < 2) {
        input_.read_available();
        if (next_decoded_key(key)) return key_found(key);
        if (input_.at_end()) return end_of_input();
        return pc::k_key_none;
    }
    input_.wait(idle_wait_ms());
    handle_wake_ups();
    if (int b = signals::take_break()) return key_found(b);
    if (next_decoded_key(key)) return key_found(key);
    if (input_.at_end()) return end_of_input();
    return pc::k_key_none;
}

// A key or a break answers the tests in a row: the next one looks without
// sleeping, so that a program that polls sees what its break handler did.
int Terminal::key_found(int key) {
    polls_in_a_row_ = 0;
    return key;
}

// The answer once no more input can come. A program that goes on asking
// all the same is kept from spinning.
int Terminal::end_of_input() {
    if (told_end_) input_.wait(idle_wait_ms());
    told_end_ = true;
    return pc::k_key_end_of_input;
}

// Input that is not a terminal is typed only when the program waits for it.
// A flush of the keyboard (a test, then a read) finds nothing and so loses
// nothing; a program that polls in a loop is waiting, and its second test
// in a row finds the next key; once the input has ended, that is the answer.
int Terminal::poll_piped_key() {
    if (input_.bytes().empty() && !input_.ended()) {
        input_.wait(idle_wait_ms());  // more is read only when all before it is taken
        handle_wake_ups();
        if (int b = signals::take_break()) return b;
    }
    if (input_.at_end()) return end_of_input();
    if (input_.bytes().empty() || ++polls_in_a_row_ < 2) return pc::k_key_none;
    polls_in_a_row_ = 0;
    int key;
    if (next_decoded_key(key)) return key;
    return input_.at_end() ? end_of_input() : pc::k_key_none;
}

int Terminal::wait_key() {
    polls_in_a_row_ = 0;
    if (!display_.active()) input_.key_mode();
    for (;;) {
        before_wait();
        handle_wake_ups();
        if (int b = signals::take_break()) return b;
        if (screen_hidden()) {
            if (int b = typed_break()) return b;
            input_.wait(-1);
            continue;
        }
        int key;
        if (next_decoded_key(key)) return key;
        if (input_.at_end()) return end_of_input();
        input_.wait(display_.notice_ms_left());  // the screen's row back when a notice ends
    }
}

// The typist sees a line being typed on the terminal that is typing it;
// on the full screen it is in video memory, drawn with the rest.
void Terminal::line_echo(char c) {
    if (display_.active() || !input_.is_tty()) return;
    if (stdout_tty_) {
        console_output(c);
        return;
    }
    // Only the typing shows here, the program's text goes elsewhere: the
    // line's end, which DOS echoes as a CR alone, ends the line.
    if (c == '\r') c = '\n';
    std::string text = cp437_text_to_utf8(std::string(1, c));
    write_whole(STDIN_FILENO, text);  // output goes elsewhere; the terminal is the input's
}

}  // namespace host
