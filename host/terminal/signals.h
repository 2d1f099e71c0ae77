#pragma once
#include <termios.h>

#include <string>

// Signals and wake-ups for the terminal. A handler only sets flags, writes
// a byte to a pipe that a key wait in poll() watches and ends a key wait in
// read() (fcntl, pthread_kill); putting the terminal back from inside a
// handler uses bytes and modes prepared beforehand, so that it is
// async-signal-safe.
namespace host::signals {

constexpr unsigned k_grace_seconds = 2;  // after SIGINT/TERM/HUP, for the program to leave by itself

// Installs the handlers (once) and makes the wake-up pipe.
void install();
// The read end of the wake-up pipe, for poll().
int wake_fd();
// Wakes a wait from any thread.
void wake();
// Empties the pipe: the wake-ups so far are taken.
void drain();

// The key wait without a time-out sleeps in read() on the terminal, on an
// open file description of its own, not in poll() on it and the pipe: the
// same wake-ups end it, by making that descriptor non-blocking and, from
// another thread, by a signal to the thread that reads. The calling thread
// is the one that waits, always the same; once, before the first wait
// (it makes the descriptor blocking).
void set_read_wait(int fd);
// The wait: begun, then before each read() whether a wake-up ends it (after
// a read that found the descriptor non-blocking, say so: it is made
// blocking again), and ended, the descriptor blocking again.
void begin_read_wait();
bool read_wait_woken(bool found_nonblocking);
void end_read_wait();

// A stop signal (SIGINT, SIGTERM, SIGHUP) or Ctrl-\ (SIGQUIT) not yet seen
// by the program: gives the DOS key it stands for (Ctrl-C or Ctrl-Break), or 0.
int take_break();
// Whether SIGINT, SIGTERM or SIGHUP has come (Ctrl-C typed is only a key).
bool stop_signalled();
// Stops the process as Ctrl-Z does elsewhere: the terminal is put back for
// the shell, and taken again once continued (take_continue then says so).
void suspend();
bool take_resize();
bool take_continue();

// What to put back if the process must end from a handler: the terminal
// modes of `fd` and bytes that leave full-screen mode.
void set_saved_modes(int fd, const termios& modes);
// Whether the terminal's modes now differ from the saved ones.
void set_modes_changed(bool changed);
void set_leave_bytes(const std::string& bytes);
void clear_leave_bytes();
// The program has ended by itself: no more deadline.
void cancel_deadline();
// Puts the terminal back now (also what the handlers do).
void emergency_restore();

}  // namespace host::signals
