#pragma once
// End-to-end harness: runs a built program in an 80x25 pseudo-terminal (or
// with pipes), types keys into it and reads its screen cell by cell.
//
//   harness::Program p("listen", {.args = {"C:\\SOUNDS"}, .env = {{"QUAVOX_DRIVE_C", dir}}});
//   ASSERT_TRUE(p.wait_for_text("QUAVOX AUDIO FILE LISTEN UTILITY"));
//   p.send(harness::Key::down);
//   EXPECT_EQ(p.cell(6, 5).fg, 15);            // DOS colours: fg 0..15, bg 0..7
//   EXPECT_EQ(p.cell(6, 5).cp437, 0xC4);       // the code page 437 byte shown there
//   p.send(harness::Key::esc);
//   ASSERT_TRUE(p.wait_exit());
//   EXPECT_EQ(p.exit_code(), 0);
//   EXPECT_EQ(p.unrestored(), "");             // terminal modes, main screen, cursor
//
// With .terminal = false, standard input, output and error are pipes:
//   harness::Program v("volume", {.args = {"16"}, .terminal = false});
//   v.wait_exit(); v.output();                 // what it printed
//
// A program name without a slash is taken from the build's bin/ folder. The
// child gets TERM, a UTF-8 locale, QUAVOX_AUDIO=none and a fresh state folder
// unless .env says otherwise; the test's own QUAVOX_* variables are not passed.
// Waits take a timeout in seconds that only bounds a failure; they judge the
// screen once the program's output has paused, never half a frame.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

enum class Key {
    enter, esc, backspace, tab, up, down, left, right, home, end, page_up, page_down, insert, del, center,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, ctrl_c, ctrl_break,
};

// Whether the process or thread of a /proc folder ("/proc/PID",
// "/proc/self/task/TID") is asleep in read(), from the system call it is in.
bool sleeps_in_read(const std::string& proc_folder);

// The full path of a program of the build's bin/ folder.
std::string program_path(const std::string& program);

// The bytes a terminal of the xterm kind sends for a key.
std::string key_bytes(Key key);

struct Cell {
    char32_t ch = U' ';  // as shown; an erased cell reads as a blank
    int cp437 = 32;      // its code page 437 byte; -1 when that has none
    int fg = 7;          // DOS colour 0..15 (bright as shown by colour or bold)
    int bg = 0;          // DOS background 0..7
    bool blink = false;
    bool reverse = false;  // shown reversed (fg and bg above are as seen)
};

struct Options {
    std::vector<std::string> args{};
    std::vector<std::pair<std::string, std::string>> env{};
    std::string cwd{};         // empty: the test's working directory
    bool terminal = true;      // false: pipes for standard input, output and error
    std::string term = "xterm-256color";
    bool stderr_on_terminal = false;  // with a terminal: standard error there too, not in errors()
    std::string input{};       // with pipes: written to standard input first
    bool close_input = true;   // with pipes: then closed
    int rows = 25;
    int cols = 80;
};

class Program {
public:
    explicit Program(const std::string& program, Options options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void send(std::string_view bytes);
    void send(Key key);
    void close_input();  // pipes only
    void signal(int sig);
    void resize(int rows, int cols);
    // Stopped (by SIGSTOP, say) and not yet continued.
    bool wait_stopped(double timeout_s = 10);
    // Its main thread asleep in read(), as a key wait on a terminal is.
    bool wait_sleeping_in_read(double timeout_s = 10);
    // The terminal's modes as they were at the start, as a shell sets them
    // when it takes the terminal back from a stopped program.
    void set_initial_modes();

    // The screen (terminal) or standard output (pipes) holds the UTF-8 text.
    bool wait_for_text(std::string_view text, double timeout_s = 10);
    bool wait_until(const std::function<bool()>& done, double timeout_s = 10);
    bool wait_exit(double timeout_s = 10);
    bool running();

    int exit_code() const;    // -1 when it ended by a signal or has not ended
    int exit_signal() const;  // 0 unless it ended by a signal

    Cell cell(int row, int col) const;  // from 1
    std::string cells(int row, int col, int len) const;  // code page 437 bytes of a run of cells
    bool colours(int row, int col, int len, int fg, int bg) const;  // every cell of the run in them
    std::string row_text(int row) const;  // UTF-8, 80 cells
    std::string screen_text() const;      // the rows, each ended by '\n'
    std::pair<int, int> cursor() const;   // row and column, from 1

    std::string output() const;  // pipes: standard output; terminal: every byte written to it
    std::string errors() const;  // standard error, unless it went to the terminal
    // After the end: what was not put back as it was (empty when all is).
    std::string unrestored() const;

    pid_t pid() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace harness
