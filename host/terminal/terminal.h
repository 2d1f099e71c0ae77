#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "host/terminal/input.h"
#include "host/terminal/screen.h"
#include "pc/frontend.h"

// The real terminal as the emulated PC's keyboard and screen. It has two
// faces: the stream face, where DOS output goes to standard output as text
// and input comes from standard input, so programs can be piped and
// scripted; and the full-screen face, entered when a program sets a video
// mode or writes at positions, which draws the 80x25 screen and reads keys.
namespace host {

// How far the terminal may lag behind the screen of a program that works
// without waiting for a key.
constexpr std::chrono::milliseconds k_follow_screen{20};

class Terminal : public pc::Frontend {
public:
    // `program_name` begins the one line said when the screen cannot be drawn.
    explicit Terminal(std::string program_name, int start_video_mode = 3);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The screen to draw; the machine's, once it exists.
    void attach(const pc::Screen& screen) { screen_ = &screen; }
    // What Ctrl-F4 does: changes diskettes and gives the line that says
    // which, shown on standard error or over the full screen's bottom row.
    // Without it, Ctrl-F4 is a key like the others.
    void set_diskette_change(std::function<std::string()> change) { change_diskette_ = std::move(change); }
    // A word of the host's at a prompt: given what the program wrote since
    // it last waited for a key, a line to tell, or "". Said the way the
    // diskette change is, at the wait.
    void set_prompt_hint(std::function<std::string(const std::string& output)> hint) { prompt_hint_ = std::move(hint); }
    // Wakes a key wait from any thread (the sound unit's status changed).
    void wake();
    // Brings the full screen up to what the program has drawn, if it is
    // behind: before the sound unit hands a call to a thread of its own, so
    // that the frame answering a key goes out first.
    void show_screen();
    // Leaves full-screen mode and puts the terminal's modes back; flushes output.
    void restore();

    int poll_key() override;
    int wait_key() override;
    void console_output(char c) override;
    void console_output_text(const char* bytes, int count) override;
    void line_echo(char c) override;
    void screen_event(pc::ScreenEvent event, const pc::Screen& screen) override;
    void dos_call() override;
    int take_stop() override;
    void time_read(int ms_until_it_changes) override;
    bool stopping() const override;

    bool full_screen() const { return display_.active(); }
    // A word of the host's own on the full screen's notice row, for a few
    // seconds; false when no screen is shown to put it on.
    bool notice(const std::string& text);

private:
    void before_wait();
    void draw_frame();
    bool screen_ahead() const;
    void note_change();
    void flush_output();
    void handle_wake_ups();
    bool screen_hidden() const;
    int typed_break();
    int idle_wait_ms();
    void offer_hint();
    bool next_decoded_key(int& key);
    int poll_piped_key();
    int key_found(int key);
    int end_of_input();
    bool decode_one(bool final, int& key);
    void skip_line_feed_after_return();
    void tell(const std::string& text);
    void enter_full_screen();
    void leave_full_screen();
    void clear_stream_terminal();

    TerminalInput input_;
    TerminalScreen display_;
    const pc::Screen* screen_ = nullptr;
    std::string program_name_;
    int start_video_mode_;
    bool stdout_tty_ = false;
    std::string output_;  // code page 437 bytes not yet written
    bool clear_pending_ = false;    // a clear of the stream terminal, written with the next output
    bool stdout_line_open_ = false;  // the last byte written to standard output was not a line end
    bool after_return_ = false;  // the last byte taken was a carriage return
    int polls_in_a_row_ = 0;     // key-waiting tests in a row that found no key
    bool told_end_ = false;      // a key-waiting test has answered that input has ended
    uint64_t drawn_changes_ = UINT64_MAX;
    int drawn_row_ = 0, drawn_col_ = 0;
    bool ahead_ = false;  // the screen has changed since the terminal was last brought up to it
    std::chrono::steady_clock::time_point ahead_since_{};
    bool told_cannot_draw_ = false;
    std::function<std::string()> change_diskette_;
    std::function<std::string(const std::string&)> prompt_hint_;
    std::string since_wait_;  // the stream's output since the last key wait, its end only
    bool full_screen_ = false;  // the program is on the full screen, drawn or not
    // The program read the time of day since its last sleep in a key test;
    // the time as it reads it changes then.
    bool clock_watched_ = false;
    std::chrono::steady_clock::time_point clock_moves_at_{};
};

}  // namespace host
