// The floor of key-to-screen time on a machine: a terminal program that does
// no work at all. It paints one screen, then answers every key with a fixed
// answer as large as listen's answer to a Down key, in one write. Measured
// beside listen and less it shows how much of their figures is the
// pseudo-terminal and the scheduler rather than the program.
//
//   terminal_floor [--spin | --poll] [--bytes N]
//
// --spin never sleeps: it reads the terminal without waiting, round after
// round, so no wake-up from sleep stands between a key and its answer. It
// burns a whole core while it runs and is only a reference for what waking
// up costs. --poll waits as listen does, in poll on the terminal and a pipe
// of its own (listen's wake-up pipe), and then reads: what that wait costs
// beyond a blocking read. Esc alone ends it.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool spin = false;
    bool use_poll = false;
    std::size_t bytes = 90;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--spin") == 0) {
            spin = true;
        } else if (std::strcmp(argv[i], "--poll") == 0) {
            use_poll = true;
        } else if (std::strcmp(argv[i], "--bytes") == 0 && i + 1 < argc) {
            bytes = static_cast<std::size_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            static const char usage[] = "usage: terminal_floor [--spin | --poll] [--bytes N]\n";
            (void)!write(2, usage, sizeof usage - 1);
            return 2;
        }
    }
    termios saved{};
    if (tcgetattr(0, &saved) != 0) return 1;
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = spin ? 0 : 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;

    std::string screen = "\x1b[H\x1b[2J";
    screen.append(80 * 25 - 1, '.');
    (void)!write(1, screen.data(), screen.size());
    const std::vector<char> answer(bytes, '#');
    int wake[2] = {-1, -1};
    if (use_poll && pipe(wake) != 0) return 1;
    for (;;) {
        if (use_poll) {
            pollfd fds[2] = {{wake[0], POLLIN, 0}, {0, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) break;
        }
        char keys[64];
        const ssize_t got = read(0, keys, sizeof keys);
        if (got < 0) break;
        if (got == 0) {
            if (spin) continue;
            break;
        }
        if (got == 1 && keys[0] == '\x1b') break;
        (void)!write(1, answer.data(), answer.size());
    }
    tcsetattr(0, TCSANOW, &saved);
    static const char home[] = "\x1b[H\x1b[2J";
    (void)!write(1, home, sizeof home - 1);
    return 0;
}
