/*
 * Starts a program under a pseudo-terminal or on pipes and lets a test type to it, read what it
 * shows and check how it ended. The constructor forks the program and then starts a pump thread,
 * which gathers output and, in terminal mode, feeds it to a libvterm screen that the test reads
 * cell by cell. A mutex guards the gathered text and that screen between the two threads. The
 * waiting calls go through wait_until, which asks its question once output has paused, and the end
 * of the program becomes known only through running() or wait_exit().
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "host/terminal/cp437.h"

extern char** environ;

namespace harness {

namespace {

using clock = std::chrono::steady_clock;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count();
}

// A screen is judged once the output has paused: a frame bigger than the
// pseudo-terminal's buffer arrives in pieces, and half a frame is no answer.
// A program that never pauses is judged anyway after a while.
constexpr int64_t k_quiet_ms = 15;
constexpr int64_t k_longest_unquiet_ms = 300;

// curses numbers colours red = 1, blue = 4; DOS the other way round.
int dos_colour(int index) {
    // Swaps bits 0 and 2 and keeps green and the bright bit: red 1 becomes 4, and bright blue 12
    // becomes 9.
    int low = index & 7;
    return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2) | (index & 8);
}

// Retries after an interruption and, when the descriptor is full, waits up to 100 ms before each
// new try. On any other error the rest of the bytes is dropped without a report.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(size_t(n));
    }
}

// mkdtemp fills in the X characters in place, so the pattern itself is the answer. On failure the
// result is empty, and ~State then removes nothing.
std::string make_temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quavox-state-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

// A bare name is taken from the build's program folder, while a name with a slash is used as it
// stands, because execve does not search PATH.
std::string program_path(const std::string& program) {
    return program.find('/') == std::string::npos ? std::string(QUAVOX_HARNESS_BIN_DIR) + "/" + program : program;
}

// Cursor keys are sent in one fixed form, whether or not the program has switched them to
// application mode.
std::string key_bytes(Key key) {
    switch (key) {
    case Key::enter: return "\r";
    case Key::esc: return "\x1b";
    case Key::backspace: return "\x7f";
    case Key::tab: return "\t";
    case Key::up: return "\x1b[A";
    case Key::down: return "\x1b[B";
    case Key::right: return "\x1b[C";
    case Key::left: return "\x1b[D";
    case Key::center: return "\x1b[E";
    case Key::home: return "\x1b[H";
    case Key::end: return "\x1b[F";
    case Key::page_up: return "\x1b[5~";
    case Key::page_down: return "\x1b[6~";
    case Key::insert: return "\x1b[2~";
    case Key::del: return "\x1b[3~";
    case Key::f1: return "\x1bOP";
    case Key::f2: return "\x1bOQ";
    case Key::f3: return "\x1bOR";
    case Key::f4: return "\x1bOS";
    case Key::f5: return "\x1b[15~";
    case Key::f6: return "\x1b[17~";
    case Key::f7: return "\x1b[18~";
    case Key::f8: return "\x1b[19~";
    case Key::f9: return "\x1b[20~";
    case Key::f10: return "\x1b[21~";
    case Key::ctrl_c: return "\x03";
    // The byte of Ctrl-backslash, which a terminal in its default modes turns into SIGQUIT.
    case Key::ctrl_break: return "\x1c";
    }
    return {};
}

// Shared by the test's thread and the pump. The mutex covers output, errors, the libvterm objects
// and the two screen flags; pid, status and ended are used by the test's side alone.
struct Program::State {
    Options options;
    pid_t pid = -1;
    // The raw wait status, which means something only once ended is set.
    int status = 0;
    bool ended = false;

    // Terminal mode.
    int master = -1;
    int slave = -1;  // kept open, so the modes can be read after the end
    // Taken before the fork, so unrestored() can compare against modes the program has not
    // touched.
    termios initial_modes{};
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool alt_screen = false;
    bool cursor_visible = true;

    // Pipes.
    int in_fd = -1, out_fd = -1, err_fd = -1;

    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex;
    std::string output;  // standard output, or the bytes written to the terminal
    std::string errors;
    std::string state_folder;

    std::atomic<bool> stop{false};
    std::atomic<int64_t> last_bytes_ms{0};  // when output last arrived, on the steady clock
    std::thread pump;

    ~State() {
        // The pump must be joined before anything is released, since it still uses the descriptors
        // and the terminal. It notices stop within one poll of at most 20 ms.
        stop = true;
        if (pump.joinable()) pump.join();
        for (int fd : {master, slave, in_fd, out_fd, err_fd})
            if (fd >= 0) close(fd);
        if (vt) vterm_free(vt);
        if (!state_folder.empty()) {
            // The error code keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            std::filesystem::remove_all(state_folder, ec);
        }
    }

    // Runs inside vterm_input_write, so the mutex is already held by take_terminal_bytes and must
    // not be locked here.
    static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<State*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen = value->boolean;
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
        return 1;
    }

    // Called with the mutex held: feeds the terminal, answers its queries.
    void take_terminal_bytes(const char* bytes, size_t n) {
        output.append(bytes, n);
        vterm_input_write(vt, bytes, n);
        // Replies that libvterm makes to queries, such as one for the cursor position, go back
        // through the master and reach the program as if typed. A reply longer than the buffer
        // goes in several pieces.
        char answer[256];
        size_t got;
        while ((got = vterm_output_read(vt, answer, sizeof answer)) > 0) write_all(master, std::string_view(answer, got));
    }

    // Moves output from the descriptors into State until told to stop or until both pipes have
    // closed. The short poll timeout bounds how long stop goes unnoticed.
    void pump_loop() {
        char buffer[4096];
        while (!stop) {
            pollfd fds[2];
            nfds_t count = 0;
            int first = options.terminal ? master : out_fd;
            if (first >= 0) fds[count++] = pollfd{first, POLLIN, 0};
            if (err_fd >= 0) fds[count++] = pollfd{err_fd, POLLIN, 0};
            if (count == 0) return;
            if (poll(fds, count, 20) <= 0) continue;
            for (nfds_t i = 0; i < count; ++i) {
                // A pipe whose writer has gone may report only POLLHUP, and the read that follows
                // then returns 0, which is how its end is found.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                // Stamped before the bytes are stored, so wait_until already counts the output as
                // unquiet while they are being taken in.
                last_bytes_ms = now_ms();
                std::lock_guard<std::mutex> lock(mutex);
                if (n <= 0) {
                    // A closed pipe is done; the terminal stays open for the modes.
                    if (fds[i].fd == err_fd) {
                        close(err_fd);
                        err_fd = -1;
                    } else if (fds[i].fd == out_fd) {
                        close(out_fd);
                        out_fd = -1;
                    }
                    continue;
                }
                if (fds[i].fd == err_fd) {
                    errors.append(buffer, size_t(n));
                } else if (options.terminal) {
                    take_terminal_bytes(buffer, size_t(n));
                } else {
                    output.append(buffer, size_t(n));
                }
            }
        }
    }

    // Later steps win: the inherited variables without any QUAVOX_ ones, then fixed values, then
    // the test's own. A test that gives QUAVOX_AUDIO thus replaces the "none" set here.
    std::vector<std::string> environment() const {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            size_t eq = entry.find('=');
            if (eq == std::string::npos) continue;
            std::string name = entry.substr(0, eq);
            if (name.rfind("QUAVOX_", 0) == 0) continue;
            env[name] = entry.substr(eq + 1);
        }
        env["TERM"] = options.term;
        env["LANG"] = "C.UTF-8";
        env["LC_ALL"] = "C.UTF-8";
        env["QUAVOX_AUDIO"] = "none";
        env["QUAVOX_STATE"] = state_folder;
        // The output lock of a program under test is in its state folder,
        // never the session's, which other tests and real runs share.
        env.erase("XDG_RUNTIME_DIR");
        // curses would take these two in place of the size given to the pseudo-terminal.
        env.erase("COLUMNS");
        env.erase("LINES");
        for (const auto& [name, value] : options.env) env[name] = value;
        std::vector<std::string> out;
        for (const auto& [name, value] : env) out.push_back(name + "=" + value);
        return out;
    }
};

// If a pipe or the terminal cannot be made, the constructor returns early with pid still -1.
// running() is then false and exit_code() gives -1.
Program::Program(const std::string& program, Options options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.options = std::move(options);
    s.state_folder = make_temp_folder();
    std::string path = program_path(program);
    std::vector<std::string> argv_text = {path};
    argv_text.insert(argv_text.end(), s.options.args.begin(), s.options.args.end());
    std::vector<std::string> env_text = s.environment();
    // These point into the strings of argv_text and env_text, which must not change from here
    // until execve.
    std::vector<char*> argv, envp;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int err_pipe[2] = {-1, -1};
    bool separate_err = !s.options.terminal || !s.options.stderr_on_terminal;
    // Close-on-exec keeps our ends out of this program and of others started later. An inherited
    // write end would hold the pipe open, and its end would never be seen. The copies made by dup2
    // do not carry the flag.
    if (separate_err && pipe2(err_pipe, O_CLOEXEC) != 0) return;
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    if (s.options.terminal) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(s.options.rows);
        ws.ws_col = static_cast<unsigned short>(s.options.cols);
        if (openpty(&s.master, &s.slave, nullptr, nullptr, &ws) != 0) return;
        fcntl(s.master, F_SETFD, FD_CLOEXEC);
        fcntl(s.slave, F_SETFD, FD_CLOEXEC);
        tcgetattr(s.slave, &s.initial_modes);
        s.vt = vterm_new(s.options.rows, s.options.cols);
        vterm_set_utf8(s.vt, 1);
        s.screen = vterm_obtain_screen(s.vt);
        // libvterm keeps the pointer, so the table has to outlive the constructor. One table
        // serves all programs because the State is passed along as the user pointer.
        static VTermScreenCallbacks callbacks{};
        callbacks.settermprop = &State::on_termprop;
        vterm_screen_set_callbacks(s.screen, &callbacks, &s);
        // Without this libvterm has no second buffer and turns down a switch to the alternate
        // screen.
        vterm_screen_enable_altscreen(s.screen, 1);
        vterm_screen_reset(s.screen, 1);
    } else {
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return;
    }

    s.pid = fork();
    if (s.pid == 0) {
        if (s.options.terminal) {
            // login_tty opens a new session with the slave as its controlling terminal, which lets
            // typed control keys and size changes raise signals. It also takes over descriptors 0
            // to 2, so a separate standard error must be put in place after it.
            int slave = dup(s.slave);
            login_tty(slave);
        } else {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
        }
        if (separate_err) dup2(err_pipe[1], 2);
        // 126 tells of a folder that could not be entered and 127 of a program that could not be
        // run. _exit avoids running the parent's exit handlers or flushing its buffers a second
        // time.
        if (!s.options.cwd.empty() && chdir(s.options.cwd.c_str()) != 0) _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (separate_err) {
        // While our copy of the write end stayed open, the pump would never see the end of the
        // pipe.
        close(err_pipe[1]);
        s.err_fd = err_pipe[0];
    }
    if (!s.options.terminal) {
        close(in_pipe[0]);
        close(out_pipe[1]);
        s.in_fd = in_pipe[1];
        s.out_fd = out_pipe[0];
        ::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading all its input
        write_all(s.in_fd, s.options.input);
        if (s.options.close_input) close_input();
    }
    // Started last, because pump_loop reads the descriptors without the lock.
    s.pump = std::thread([&s] { s.pump_loop(); });
}

Program::~Program() {
    // Once ended is set the process has been reaped and its number may belong to another one, so
    // it must not be signalled. Otherwise waitpid clears away the killed process before State is
    // torn down.
    if (state_->pid > 0 && !state_->ended) {
        kill(state_->pid, SIGKILL);
        waitpid(state_->pid, &state_->status, 0);
    }
}

// After close_input() the descriptor is -1 and the bytes are dropped.
void Program::send(std::string_view bytes) {
    int fd = state_->options.terminal ? state_->master : state_->in_fd;
    if (fd >= 0) write_all(fd, bytes);
}

void Program::send(Key key) { send(key_bytes(key)); }

// Gives the program an end of file on standard input. In terminal mode, or on a second call, there
// is nothing to close.
void Program::close_input() {
    if (state_->in_fd < 0) return;
    close(state_->in_fd);
    state_->in_fd = -1;
}

void Program::signal(int sig) {
    if (state_->pid > 0 && !state_->ended) kill(state_->pid, sig);
}

void Program::resize(int rows, int cols) {
    State& s = *state_;
    if (!s.options.terminal) return;
    {
        // The screen takes its new size before the program hears of it, so the redraw lands on a
        // screen that already fits.
        std::lock_guard<std::mutex> lock(s.mutex);
        vterm_set_size(s.vt, rows, cols);
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(s.master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

bool Program::wait_stopped(double timeout_s) {
    std::string stat_path = "/proc/" + std::to_string(state_->pid) + "/stat";
    return wait_until(
        [&] {
            std::ifstream in(stat_path);
            std::string line;
            std::getline(in, line);
            // The command name stands in brackets and may itself hold spaces or brackets, so the
            // last ") " is sought. In "42 (quavox) T 1" it is at 10, and the state letter is at
            // 12.
            size_t after_name = line.rfind(") ");
            return after_name != std::string::npos && after_name + 2 < line.size() && line[after_name + 2] == 'T';
        },
        timeout_s);
}

bool sleeps_in_read(const std::string& proc_folder) {
    std::ifstream in(proc_folder + "/syscall");
    std::string number;  // of the system call it is in; "running" when in none
    // System call 0 is read on x86-64. A file that cannot be read gives false.
    return in >> number && number == "0";
}

bool Program::wait_sleeping_in_read(double timeout_s) {
    std::string folder = "/proc/" + std::to_string(state_->pid);
    return wait_until([&] { return sleeps_in_read(folder); }, timeout_s);
}

void Program::set_initial_modes() {
    if (state_->options.terminal) tcsetattr(state_->slave, TCSANOW, &state_->initial_modes);
}

// Sanitizer builds run the programs several times slower, and a loaded
// machine slower still: their runs stretch every bound of a failure
// (QUAVOX_TEST_TIMEOUT_SCALE, set by make asan and make tsan).
static double timeout_scale() {
    // Worked out once. Text that is no number reads as 0 and, like any value below 1, counts as 1;
    // with "4" a bound of 10 s becomes 40 s.
    static const double scale = [] {
        const char* text = std::getenv("QUAVOX_TEST_TIMEOUT_SCALE");
        double value = text ? std::atof(text) : 1.0;
        return value >= 1.0 ? value : 1.0;
    }();
    return scale;
}

// Asks done every 5 ms once output has been still for 15 ms. If output never pauses, asking starts
// 300 ms after the last quiet moment and goes on each round. At the deadline done is asked one
// last time, quiet or not. No lock is held during the call, so done may use the reading methods.
bool Program::wait_until(const std::function<bool()>& done, double timeout_s) {
    auto deadline = clock::now() + std::chrono::milliseconds(int64_t(timeout_s * timeout_scale() * 1000));
    int64_t unquiet_since = now_ms();
    for (;;) {
        int64_t now = now_ms();
        bool quiet = now - state_->last_bytes_ms >= k_quiet_ms;
        if (quiet) unquiet_since = now;
        if ((quiet || now - unquiet_since >= k_longest_unquiet_ms) && done()) return true;
        if (clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// On a terminal the text must lie within one row, since screen_text() ends each row with a line
// break. On pipes only standard output is searched.
bool Program::wait_for_text(std::string_view text, double timeout_s) {
    std::string wanted(text);
    return wait_until(
        [&] { return (state_->options.terminal ? screen_text() : output()).find(wanted) != std::string::npos; },
        timeout_s);
}

// Reaps the process the first time it is found ended and keeps its status. waitpid must not be
// called for it again, which the ended flag sees to.
bool Program::running() {
    State& s = *state_;
    if (s.ended || s.pid <= 0) return false;
    if (waitpid(s.pid, &s.status, WNOHANG) == s.pid) s.ended = true;
    return !s.ended;
}

bool Program::wait_exit(double timeout_s) {
    if (!wait_until([&] { return !running(); }, timeout_s)) return false;
    // What it wrote last is still on its way through the pump.
    State& s = *state_;
    // The pump marks a finished pipe with -1. The wait is bounded and its result ignored, because
    // a child of the program may still hold the pipe open.
    wait_until(
        [&] {
            std::lock_guard<std::mutex> lock(s.mutex);
            return s.err_fd < 0 && (s.options.terminal || s.out_fd < 0);
        },
        0.5);
    // The slave we keep open means the terminal never reports an end, so a fixed pause stands in
    // for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(s.options.terminal ? 60 : 0));
    return true;
}

// -1 covers a program not yet known to have ended as well as one killed by a signal; exit_signal()
// tells the latter apart.
int Program::exit_code() const {
    const State& s = *state_;
    if (!s.ended || !WIFEXITED(s.status)) return -1;
    return WEXITSTATUS(s.status);
}

int Program::exit_signal() const {
    const State& s = *state_;
    if (!s.ended || !WIFSIGNALED(s.status)) return 0;
    return WTERMSIG(s.status);
}

// Rows and columns count from 1, so (1, 1) is libvterm's (0, 0). A place off the screen, or a
// program on pipes, gives a default Cell.
Cell Program::cell(int row, int col) const {
    const State& s = *state_;
    Cell out;
    if (!s.options.terminal) return out;
    std::lock_guard<std::mutex> lock(s.mutex);
    VTermScreenCell c{};
    if (!vterm_screen_get_cell(s.screen, VTermPos{row - 1, col - 1}, &c)) return out;
    // A cell that was never written holds 0 and reads as a blank.
    out.ch = c.chars[0] ? char32_t(c.chars[0]) : U' ';
    out.cp437 = host::unicode_to_cp437(out.ch);
    if (out.ch == U' ') out.cp437 = 32;
    VTermState* vstate = vterm_obtain_state(s.vt);
    // A colour given as RGB is matched to the first of the 16 palette entries with the same value,
    // or else takes the fallback.
    auto index_of = [&](VTermColor colour, int fallback) {
        if (VTERM_COLOR_IS_INDEXED(&colour)) return int(colour.indexed.idx);
        for (int i = 0; i < 16; ++i) {
            VTermColor p;
            vterm_state_get_palette_color(vstate, i, &p);
            if (p.rgb.red == colour.rgb.red && p.rgb.green == colour.rgb.green && p.rgb.blue == colour.rgb.blue)
                return i;
        }
        return fallback;
    };
    // Bold red on blue has indexes 1 and 4, which become 4 and 1; bold then lifts the foreground
    // to 12.
    int fg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? 7 : dos_colour(index_of(c.fg, 7) & 15);
    int bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? 0 : dos_colour(index_of(c.bg, 0) & 7);
    if (c.attrs.bold && fg < 8) fg += 8;  // an eight-colour terminal shows bright as bold
    out.reverse = c.attrs.reverse;
    // Swapped so that the result is what the eye sees, with the background cut to eight colours:
    // 15 on 1 comes out as 1 on 7.
    if (out.reverse) {
        int old_fg = fg;
        fg = bg;
        bg = old_fg & 7;
    }
    out.fg = fg;
    out.bg = bg;
    out.blink = c.attrs.blink;
    return out;
}

// Gives one code page 437 byte per cell. Each cell is locked separately, so the output should have
// paused before a run of cells is compared.
std::string Program::cells(int row, int col, int len) const {
    std::string out;
    for (int i = 0; i < len; ++i) out += char(cell(row, col + i).cp437);
    return out;
}

bool Program::colours(int row, int col, int len, int fg, int bg) const {
    for (int i = 0; i < len; ++i) {
        Cell c = cell(row, col + i);
        if (c.fg != fg || c.bg != bg) return false;
    }
    return true;
}

// The text is UTF-8, so it can have more bytes than columns, and blanks at the end of the row are
// kept.
std::string Program::row_text(int row) const {
    std::string out;
    for (int col = 1; col <= state_->options.cols; ++col) host::append_utf8(out, cell(row, col).ch);
    return out;
}

std::string Program::screen_text() const {
    std::string out;
    for (int row = 1; row <= state_->options.rows; ++row) out += row_text(row) + "\n";
    return out;
}

std::pair<int, int> Program::cursor() const {
    const State& s = *state_;
    if (!s.options.terminal) return {0, 0};
    std::lock_guard<std::mutex> lock(s.mutex);
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    return {pos.row + 1, pos.col + 1};
}

std::string Program::output() const {
    // The copy is made under the lock, as the pump may be appending.
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->output;
}

std::string Program::errors() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->errors;
}

// Names each thing the program left changed; an empty result means nothing was found. The modes
// are read through our own slave, so this works after the program has ended.
std::string Program::unrestored() const {
    const State& s = *state_;
    if (!s.options.terminal) return {};
    std::string out;
    termios now{};
    tcgetattr(s.slave, &now);
    const termios& was = s.initial_modes;
    if (now.c_iflag != was.c_iflag) out += "input modes; ";
    if (now.c_oflag != was.c_oflag) out += "output modes; ";
    if (now.c_lflag != was.c_lflag) out += "local modes (echo, canonical, signals); ";
    if (now.c_cflag != was.c_cflag) out += "control modes; ";
    if (now.c_cc[VMIN] != was.c_cc[VMIN] || now.c_cc[VTIME] != was.c_cc[VTIME]) out += "read timing; ";
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.alt_screen) out += "still on the alternate screen; ";
    if (!s.cursor_visible) out += "cursor hidden; ";
    // Only the last switch counts: on at 10 and off at 200 is restored, while an on with no later
    // off is reported.
    size_t app_on = s.output.rfind("\x1b[?1h"), app_off = s.output.rfind("\x1b[?1l");
    if (app_on != std::string::npos && (app_off == std::string::npos || app_off < app_on))
        out += "cursor keys left in application mode; ";
    size_t pad_on = s.output.rfind("\x1b="), pad_off = s.output.rfind("\x1b>");
    if (pad_on != std::string::npos && (pad_off == std::string::npos || pad_off < pad_on))
        out += "keypad left in application mode; ";
    return out;
}

pid_t Program::pid() const { return state_->pid; }

}  // namespace harness
