/* Starts one program in a new 80x25 pseudo-terminal for the measuring
 * scripts, so that what they time from is this small process's clock, taken
 * just before the fork, and not the fork of a large Python process (about
 * 2 ms here). The program is run by the full path given, with no PATH walk.
 *
 *   pty_launch [-c CPU] SOCKET_FD PATH [ARGS...]
 *
 * With -c the program runs on that CPU alone (its threads too), set in the
 * child before the exec: measured programs pinned to one CPU all meet the
 * same core, its caches and its other work.
 *
 * Sends over the Unix socket SOCKET_FD one message: the terminal's master
 * side (SCM_RIGHTS) with the text "PID START_NS", START_NS the monotonic
 * clock (CLOCK_MONOTONIC, as Python's time.monotonic) just before the fork.
 * Then waits for the program and ends as it ended: its exit code, or 128 plus
 * the signal that ended it. */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static int send_master(int sock, int master, pid_t pid, long long start_ns) {
    char text[64];
    int length = snprintf(text, sizeof text, "%d %lld", (int)pid, start_ns);
    struct iovec part = {text, (size_t)length};
    union {
        char bytes[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } control;
    memset(&control, 0, sizeof control);
    struct msghdr message;
    memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    struct cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &master, sizeof master);
    return sendmsg(sock, &message, 0) == length ? 0 : -1;
}

int main(int argc, char** argv) {
    int cpu = -1;
    if (argc > 2 && strcmp(argv[1], "-c") == 0) {
        cpu = atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3 || argv[2][0] != '/') {
        static const char usage[] = "usage: pty_launch [-c CPU] SOCKET_FD /FULL/PATH [ARGS...]\n";
        (void)!write(2, usage, sizeof usage - 1);
        return 2;
    }
    int sock = atoi(argv[1]);
    struct winsize size = {25, 80, 0, 0};
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long start_ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    int master = -1;
    pid_t pid = forkpty(&master, NULL, NULL, &size);
    if (pid < 0) return 1;
    if (pid == 0) {
        close(sock);
        if (cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET((size_t)cpu, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
        }
        execve(argv[2], argv + 2, environ);
        _exit(127);
    }
    int sent = send_master(sock, master, pid, start_ns);
    close(master);
    close(sock);
    if (sent != 0) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
