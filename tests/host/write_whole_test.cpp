// Output to the terminal arrives whole: a write the output refuses for now
// (left non-blocking by another program) or one cut short by a signal is
// taken up again, and only an output that is gone ends it.
#include "host/terminal/write_whole.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

void on_signal(int) {}

// A pipe that already holds all it can, so that the next write must wait;
// how many bytes that took.
size_t fill(int fd) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char block[4096] = {};
    size_t filled = 0;
    for (ssize_t n; (n = write(fd, block, sizeof block)) > 0;) filled += size_t(n);
    fcntl(fd, F_SETFL, flags);
    return filled;
}

// 200,000 bytes, three times what a pipe holds, into a pipe already full
// that its reader empties only later.
void write_into_a_full_pipe(bool non_blocking) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    size_t filled = fill(fds[1]);
    if (non_blocking) fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::string text(200000, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    pthread_t writer = pthread_self();
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!non_blocking) pthread_kill(writer, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        char buffer[65536];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, size_t(n));
    });
    bool whole = host::write_whole(fds[1], text);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(whole);
    ASSERT_EQ(received.size(), filled + text.size());
    EXPECT_TRUE(received.compare(filled, std::string::npos, text) == 0);
}

TEST(WriteWhole, EveryByteArrivesWhenTheOutputMakesRoomLater) {
    struct sigaction sa {}, old {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a write it interrupts returns EINTR
    sigaction(SIGUSR2, &sa, &old);
    const struct {
        const char* name;
        bool non_blocking;  // else the write waits and a signal interrupts it
    } cases[] = {{"non-blocking output", true}, {"write interrupted by a signal", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_into_a_full_pipe(c.non_blocking);
    }
    sigaction(SIGUSR2, &old, nullptr);
}

TEST(WriteWhole, AnOutputGoneEndsTheWrite) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    EXPECT_FALSE(host::write_whole(fds[1], "nobody reads this"));
    close(fds[1]);
    sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
