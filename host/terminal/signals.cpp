#include "host/terminal/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/keys.h"
#include "pc/frontend.h"

namespace host::signals {

namespace {

// Everything a handler touches: plain data, written before the handlers can
// see it, sig_atomic_t or lock-free atomics.
int g_pipe[2] = {-1, -1};
// Flags a handler raises and the program takes: lock-free atomics, so that
// taking one is a single exchange and a signal in between is never lost.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_break_pending{0};  // a pc key code, or 0
std::atomic<int> g_resize{0};
std::atomic<int> g_continue{0};
// The pipe's byte for the wait that sleeps in read() and does not watch the pipe.
std::atomic<int> g_wake_pending{0};
// That wait: its thread is in it (or about to read), and whether a wake-up
// may have made the descriptor non-blocking since it was last made blocking.
// Its descriptor, flags, thread and signal are written once, before the
// first wait, and read only while the wait is on.
std::atomic<int> g_reader_waiting{0};
std::atomic<int> g_made_nonblocking{0};
int g_read_fd = -1;
int g_read_flags = 0;
pthread_t g_reader{};
int g_read_signal = 0;
volatile sig_atomic_t g_stop_count = 0;
volatile sig_atomic_t g_first_stop_signal = SIGTERM;

int g_modes_fd = -1;
termios g_modes{};
volatile sig_atomic_t g_have_modes = 0;
volatile sig_atomic_t g_modes_changed = 0;

constexpr size_t k_leave_max = 256;
char g_leave[k_leave_max];
volatile sig_atomic_t g_leave_length = 0;

struct sigaction g_previous_crash[65];
// Every signal whose default is to end the process, and that is not taken
// as Ctrl-C, ends it with the terminal put back first: faults, a closed
// output pipe, limits reached, and the signals nothing here uses.
const int k_crash_signals[] = {SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,    SIGABRT, SIGPIPE, SIGXCPU, SIGXFSZ,
                               SIGSYS,  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};

// The signals whose handlers must run even while the key wait sleeps in
// read() restart what they interrupt, but for a ThreadSanitizer build: it
// runs a handler only once the call it came in has returned, and a read
// restarted for it would sleep on. There they end the call with EINTR
// instead, which the waits take as a wake-up.
#if defined(__SANITIZE_THREAD__)
constexpr int k_wake_restart = 0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int k_wake_restart = 0;
#else
constexpr int k_wake_restart = SA_RESTART;
#endif
#else
constexpr int k_wake_restart = SA_RESTART;
#endif

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE; }

// A stack that has overflowed cannot run the crash handler; this one can.
constexpr size_t k_crash_stack_bytes = 64 * 1024;
alignas(16) char g_crash_stack[k_crash_stack_bytes];

void write_wake_byte() {
    if (g_pipe[1] < 0) return;
    char byte = 1;
    ssize_t ignored = write(g_pipe[1], &byte, 1);  // a full pipe already wakes the reader
    (void)ignored;
}

// A read() on a terminal does not return for O_NONBLOCK set meanwhile, but
// it does for a signal to its thread: restarted (SA_RESTART), it finds the
// descriptor non-blocking and returns at once, as one not yet entered does.
void interrupt_read() {
    if (!g_reader_waiting.load()) return;
    g_made_nonblocking.store(1);
    fcntl(g_read_fd, F_SETFL, g_read_flags | O_NONBLOCK);
    if (!pthread_equal(pthread_self(), g_reader)) pthread_kill(g_reader, g_read_signal);
}

// Every wake-up: first the flag of what happened (the caller's), then the
// pending mark, then the waits told; a wait that looks at the mark after it
// said it waits either sees it or is told.
void wake_up() {
    g_wake_pending.store(1);
    write_wake_byte();
    interrupt_read();
}

void end_by_signal(int sig) {
    emergency_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl-C typed at the terminal is only a key; a signal sent to end the
// process must end it, by the program's own way out or, failing that, here.
void on_stop(int sig, siginfo_t* info, void*) {
    int saved_errno = errno;
    if (sig == SIGINT && info && info->si_code == SI_KERNEL) {
        g_break_pending = machine::k_key_ctrl_c;
        wake_up();
        errno = saved_errno;
        return;
    }
    g_stop_count = g_stop_count + 1;
    if (g_stop_count == 1) g_first_stop_signal = sig;
    if (g_stop_count >= 2) end_by_signal(sig);
    g_break_pending = machine::k_key_ctrl_c;
    alarm(k_grace_seconds);
    wake_up();
    errno = saved_errno;
}

void on_quit(int) {
    int saved_errno = errno;
    g_break_pending = pc::k_key_ctrl_break;
    wake_up();
    errno = saved_errno;
}

// The program did not leave in time after a stop signal.
void on_alarm(int) { end_by_signal(g_first_stop_signal); }

void on_resize(int) {
    int saved_errno = errno;
    g_resize = 1;
    wake_up();
    errno = saved_errno;
}

void handle(int sig, void (*handler)(int));
void restore_screen_and_modes();

// A stop asked for from outside (kill -TSTP; the key itself is only a byte
// here): the shell gets its terminal back while the process is stopped, and
// the program takes it again once continued, as after SIGCONT.
void on_terminal_stop(int) {
    int saved_errno = errno;
    restore_screen_and_modes();
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stopped here, until continued
    handle(SIGTSTP, on_terminal_stop);
    g_continue = 1;
    wake_up();
    errno = saved_errno;
}

void on_continue(int) {
    int saved_errno = errno;
    g_continue = 1;
    wake_up();
    errno = saved_errno;
}

// Only to end the reader's read(); what ends the wait is the pending mark.
void on_read_signal(int) {}

void on_crash(int sig, siginfo_t* info, void*) {
    emergency_restore();
    sigaction(sig, &g_previous_crash[sig], nullptr);
    // A real fault happens again when the handler returns, now under the
    // handler that was there before (a sanitizer's, or the default).
    if (is_fault(sig) && info && info->si_code > 0) return;
    raise(sig);
}

bool was_ignored(const struct sigaction& old) { return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN; }

// Sets the handler in one call and hands back what was there before. What
// the process was started ignoring (under nohup, or as a shell's background
// job) it goes on ignoring: the old action is put back. The signals are
// blocked meanwhile (install blocks them), so none comes to the handler in
// between, and one pending is dropped again with the ignoring.
void set_action(int sig, void (*handler)(int, siginfo_t*, void*), int flags, bool keep_ignored,
                struct sigaction* previous = nullptr) {
    struct sigaction sa, old;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags | SA_SIGINFO;
    if (sigaction(sig, &sa, &old) != 0) return;
    if (keep_ignored && was_ignored(old)) sigaction(sig, &old, nullptr);
    if (previous) *previous = old;
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = k_wake_restart;
    sigaction(sig, &sa, nullptr);
}

void handle_unless_ignored(int sig, void (*handler)(int, siginfo_t*, void*)) {
    set_action(sig, handler, k_wake_restart, true);
}

// A plain handler, called through the three-argument form.
template <void (*plain)(int)>
void plain_call(int sig, siginfo_t*, void*) {
    plain(sig);
}

}  // namespace

void install() {
    if (g_pipe[0] >= 0) return;
    if (pipe(g_pipe) == 0) {
        for (int fd : g_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    std::atexit([] { emergency_restore(); });  // should anything call exit() on its own
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    handle_unless_ignored(SIGINT, on_stop);
    handle_unless_ignored(SIGTERM, on_stop);
    handle_unless_ignored(SIGHUP, on_stop);
    set_action(SIGQUIT, plain_call<on_quit>, k_wake_restart, true);
    set_action(SIGALRM, plain_call<on_alarm>, k_wake_restart, false);
    set_action(SIGWINCH, plain_call<on_resize>, k_wake_restart, false);
    set_action(SIGCONT, plain_call<on_continue>, k_wake_restart, false);
    set_action(SIGTSTP, plain_call<on_terminal_stop>, k_wake_restart, true);
    g_read_signal = SIGRTMIN;
    set_action(g_read_signal, plain_call<on_read_signal>, SA_RESTART, false);
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours{};
        ours.ss_sp = g_crash_stack;
        ours.ss_size = sizeof g_crash_stack;
        sigaltstack(&ours, nullptr);  // else a sanitizer has one already
    }
    for (int sig : k_crash_signals) set_action(sig, on_crash, SA_ONSTACK, !is_fault(sig), &g_previous_crash[sig]);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int wake_fd() { return g_pipe[0]; }

void wake() { wake_up(); }

void drain() {
    g_wake_pending.store(0);  // first: a wake-up after it writes a byte that stays
    char buffer[64];
    while (g_pipe[0] >= 0 && read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

void set_read_wait(int fd) {
    g_read_fd = fd;
    g_read_flags = fcntl(fd, F_GETFL) & ~O_NONBLOCK;
    fcntl(fd, F_SETFL, g_read_flags);
    g_reader = pthread_self();
}

void begin_read_wait() { g_reader_waiting.store(1); }

bool read_wait_woken(bool found_nonblocking) {
    // A wake-up too late to end the last read may have left it non-blocking.
    if (g_made_nonblocking.exchange(0) || found_nonblocking) fcntl(g_read_fd, F_SETFL, g_read_flags);
    return g_wake_pending.load() != 0;
}

void end_read_wait() {
    g_reader_waiting.store(0);
    if (g_made_nonblocking.exchange(0)) fcntl(g_read_fd, F_SETFL, g_read_flags);
}

void suspend() { raise(SIGTSTP); }  // the handler does the rest; ignored, nothing happens

int take_break() { return g_break_pending.exchange(0); }

bool stop_signalled() { return g_stop_count > 0; }

bool take_resize() { return g_resize.exchange(0) != 0; }

bool take_continue() { return g_continue.exchange(0) != 0; }

// The fences keep the compiler from moving the plain writes past the flag
// that tells a handler they are complete.
void set_saved_modes(int fd, const termios& modes) {
    g_have_modes = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_modes_fd = fd;
    g_modes = modes;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_have_modes = 1;
}

void set_modes_changed(bool changed) { g_modes_changed = changed ? 1 : 0; }

void set_leave_bytes(const std::string& bytes) {
    g_leave_length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    size_t n = bytes.size() < k_leave_max ? bytes.size() : k_leave_max;
    std::memcpy(g_leave, bytes.data(), n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_leave_length = sig_atomic_t(n);
}

void clear_leave_bytes() { g_leave_length = 0; }

void cancel_deadline() { alarm(0); }

namespace {

void restore_screen_and_modes() {
    if (g_leave_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, g_leave, size_t(g_leave_length));
        (void)ignored;
    }
    // Only when they were changed: a program run in the background that
    // set the modes unasked would be stopped by the terminal for it.
    if (g_have_modes && g_modes_changed) tcsetattr(g_modes_fd, TCSANOW, &g_modes);
}

}  // namespace

void emergency_restore() {
    restore_screen_and_modes();
    g_leave_length = 0;
}

}  // namespace host::signals
