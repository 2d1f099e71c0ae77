// The key wait on a terminal, in this process on a pseudo-terminal put on
// standard input: a wait with no time-out sleeps in read() on the terminal,
// and every wake-up still ends it at once, whichever thread it comes on,
// with the terminal's descriptor blocking again and no key lost.
#include "host/terminal/input.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/terminal/signals.h"
#include "harness.h"

namespace {

using host::TerminalInput;
using host::Woken;
using namespace std::chrono_literals;

constexpr auto k_failure_bound = 10s;  // only bounds a failure

bool wait_for(const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + k_failure_bound; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// A pseudo-terminal as standard input, raw as the key wait has it, for the
// test's length; standard input as it was afterwards.
class TerminalOnInput : public testing::Test {
protected:
    void SetUp() override {
        host::signals::install();
        int slave = -1;
        ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        slave_path_ = ttyname(slave);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        saved_stdin_ = dup(STDIN_FILENO);
        dup2(slave, STDIN_FILENO);
        close(slave);
        input_ = std::make_unique<TerminalInput>();
        host::signals::drain();
    }

    void TearDown() override {
        input_.reset();
        if (master_ >= 0) close(master_);
        dup2(saved_stdin_, STDIN_FILENO);
        close(saved_stdin_);
    }

    void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // The input's own descriptor of the terminal: the one there besides standard input.
    int own_fd() const {
        int found = -1;
        DIR* dir = opendir("/proc/self/fd");
        while (dirent* e = dir ? readdir(dir) : nullptr) {
            int fd = std::atoi(e->d_name);
            char target[256] = {};
            std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (fd > STDIN_FILENO && n > 0 && slave_path_ == target) found = fd;
        }
        if (dir) closedir(dir);
        return found;
    }

    bool own_fd_blocking() const {
        int fd = own_fd();
        return fd >= 0 && (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
    }

    // Waits with no time-out while another thread, once this one sleeps in
    // read(), does `wake`; should the wait not end, a key ends it and the
    // test fails.
    Woken wait_woken_by(const std::function<void(pthread_t reader)>& wake) {
        pid_t reader_tid = pid_t(syscall(SYS_gettid));
        pthread_t reader = pthread_self();
        std::atomic<bool> returned{false};
        bool was_in_read = false, ended_by_wake = false;
        std::thread waker([&] {
            was_in_read = wait_for([&] { return harness::sleeps_in_read("/proc/self/task/" + std::to_string(reader_tid)); });
            wake(reader);
            ended_by_wake = wait_for([&] { return returned.load(); });
            if (!ended_by_wake) type("!");
        });
        Woken woken = input_->wait(-1);
        returned = true;
        waker.join();
        EXPECT_TRUE(was_in_read);
        EXPECT_TRUE(ended_by_wake);
        return woken;
    }

    int master_ = -1;
    int saved_stdin_ = -1;
    std::string slave_path_;
    std::unique_ptr<TerminalInput> input_;
};

// What ends the wait, what it leaves to be taken, and the thread it comes
// on: the reader's own (a handler there, as a process's signal mostly
// arrives), or another (a sound unit's thread, or a handler run there).
TEST_F(TerminalOnInput, EveryWakeUpEndsAWaitThatSleepsInRead) {
    struct Case {
        const char* what;
        std::function<void(pthread_t reader)> wake;
        std::function<bool()> taken;
    };
    const auto to_reader = [](int sig) { return [sig](pthread_t reader) { pthread_kill(reader, sig); }; };
    const auto on_this_thread = [](int sig) { return [sig](pthread_t) { raise(sig); }; };
    const auto resized = [] { return host::signals::take_resize(); };
    const auto continued = [] { return host::signals::take_continue(); };
    const auto quit = [] { return host::signals::take_break() != 0; };
    const Case cases[] = {
        {"the sound unit's wake from its thread", [](pthread_t) { host::signals::wake(); }, [] { return true; }},
        {"resize, to the reader", to_reader(SIGWINCH), resized},
        {"resize, on another thread", on_this_thread(SIGWINCH), resized},
        {"continue, to the reader", to_reader(SIGCONT), continued},
        {"continue, on another thread", on_this_thread(SIGCONT), continued},
        {"Ctrl-\\, to the reader", to_reader(SIGQUIT), quit},
        {"Ctrl-\\, on another thread", on_this_thread(SIGQUIT), quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wait_woken_by(c.wake), Woken::signal);
        EXPECT_TRUE(c.taken());
        EXPECT_TRUE(input_->bytes().empty());
        EXPECT_TRUE(own_fd_blocking());
        // Blocking again: the next wait sleeps until a key, and reads it.
        EXPECT_EQ(wait_woken_by([this](pthread_t) { type("k"); }), Woken::input);
        EXPECT_EQ(input_->bytes(), "k");
        input_->bytes().clear();
    }
}

TEST_F(TerminalOnInput, KeyTypedWhileAWakeUpIsPendingIsKept) {
    type("a");
    host::signals::wake();
    EXPECT_EQ(input_->wait(-1), Woken::signal);  // a wake-up first, as a wait in poll() takes it
    EXPECT_EQ(input_->wait(-1), Woken::input);
    EXPECT_EQ(input_->bytes(), "a");
    EXPECT_TRUE(own_fd_blocking());
    // A wake-up once the wait is over is there for the next one.
    host::signals::wake();
    EXPECT_EQ(input_->wait(-1), Woken::signal);
}

// A wake-up on another thread that saw the wait on just before it ended
// makes the descriptor non-blocking after the wait: the next wait still
// sleeps until a key, neither ending early nor spinning.
TEST_F(TerminalOnInput, DescriptorLeftNonBlockingByALateWakeUpStillSleeps) {
    type("k");
    ASSERT_EQ(input_->wait(-1), Woken::input);
    input_->bytes().clear();
    int fd = own_fd();
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    EXPECT_EQ(wait_woken_by([this](pthread_t) { type("x"); }), Woken::input);
    EXPECT_EQ(input_->bytes(), "x");
    EXPECT_TRUE(own_fd_blocking());
}

TEST_F(TerminalOnInput, WaitsWithATimeOutAndTheEndOfInputStillEnd) {
    EXPECT_EQ(input_->wait(1), Woken::timeout);
    close(master_);
    master_ = -1;
    EXPECT_EQ(input_->wait(-1), Woken::input);
    EXPECT_TRUE(input_->at_end());
    // Ended: a wait no longer reads, and a wake-up still ends it.
    host::signals::wake();
    EXPECT_EQ(input_->wait(-1), Woken::signal);
}

}  // namespace
