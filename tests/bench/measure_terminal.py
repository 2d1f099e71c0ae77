#!/usr/bin/env python3
"""Measures how a full-screen terminal program feels, in an 80x25 pseudo-terminal.

    measure_terminal.py [--env NAME=VALUE ...] [--keys N] [--bounce N] [--idle S]
                        [--sound-wav FILE] [--prelude KEYS] [--cwd DIR] -- PROGRAM [ARGS...]

Prints one JSON line:
  first_screen_ms   start (just before the fork) to the last byte of the first
                    burst of output; the burst ends when nothing more arrives
                    for --settle-ms. With --starts N the program is started N
                    times in all (each further start quits at once after its
                    first screen) and this is the median (all: first_screen_all_ms)
  key_median_ms     a Down key written to the last byte of its answer (the
                    whole redraw, not just its first byte), median; the key
                    is sent as a terminal would in the cursor-key mode that
                    the program set (ESC O B in application mode, else ESC [ B)
  key_p90_ms        the same, 90th percentile
  key_first_byte_median_ms  Down key to the first byte of the answer, median
  key_bytes_median  bytes the program wrote to the terminal in answer to a
                    key, median (what a redraw costs the terminal)
  keys_answered     keys whose answer came; keys_unanswered: keys with none
                    within --answer-timeout-ms (counted, never timed)
  idle_cpu_percent  CPU time of all the program's threads over --idle seconds
                    with no input, in percent of one core (from schedstat, ns)
  peak_rss_kib      the program's peak resident memory (VmHWM) over the whole
                    run, read just before it is told to quit
With --sound-wav FILE (for a program whose audio goes to that WAV file, such
as listen with QUAVOX_AUDIO=wav:FILE), after the idle time Enter is pressed
--sound-tries times, each on the next entry after a stop (Space):
  enter_to_sound_median_ms  Enter written to the first sample of the sound
                    found in the file, median (the file is read every 0.1 ms)
  enter_to_sound_max_ms     the slowest of them (all: enter_to_sound_ms); a
                    sound that begins with silence is found only where its
                    silence ends, so time sounds that begin loud
Any terminal program can be measured the same way, so figures can be set side
by side with the programs people know.
"""
import argparse
import fcntl
import json
import os
import pty
import re
import select
import signal
import statistics
import struct
import sys
import termios
import time

# Cursor keys as a terminal sends them: in its application mode (a program
# that enables the keypad sets it) Down is ESC O B, otherwise ESC [ B.
CURSOR_KEYS = {False: {"down": b"\x1b[B", "up": b"\x1b[A"}, True: {"down": b"\x1bOB", "up": b"\x1bOA"}}
CURSOR_MODE = re.compile(rb"\x1b\[\?1([hl])")
WAV_HEADER_BYTES = 44


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvpe(argv[0], argv, env)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def read_burst(fd, first_timeout_s, settle_s):
    """Waits up to first_timeout_s for output, then reads until it settles.
    Gives (time of first byte, time of last byte, bytes) or None."""
    ready, _, _ = select.select([fd], [], [], first_timeout_s)
    if not ready:
        return None
    first = last = time.perf_counter()
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break  # the program has closed the terminal: it has ended
        if not chunk:
            break
        data += chunk
        last = time.perf_counter()
        ready, _, _ = select.select([fd], [], [], settle_s)
        if not ready:
            break
    if not data:
        return None
    return first, last, data


def cpu_ns(pid):
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return total


def peak_rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return None


def drain(fd, seconds):
    """Reads whatever comes for `seconds`; gives it."""
    end = time.perf_counter() + seconds
    data = b""
    while True:
        left = end - time.perf_counter()
        if left <= 0:
            return data
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return data
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk


def percentile(values, fraction):
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(fraction * (len(ordered) - 1))))
    return ordered[index]


class CursorMode:
    """Follows the program's output for the cursor-key mode it set last."""

    def __init__(self):
        self.application = False

    def see(self, output):
        for m in CURSOR_MODE.finditer(output):
            self.application = m.group(1) == b"h"

    def key(self, name):
        return CURSOR_KEYS[self.application][name]


def time_keys(fd, args, mode):
    """Down keys (turning to Up keys and back every --bounce keys, when set).
    Gives the latencies to the last and to the first byte, and how many keys
    went unanswered, and the bytes of each answer."""
    to_last, to_first, unanswered, sizes = [], [], 0, []
    name = "down"
    for i in range(args.keys):
        if args.bounce and i > 0 and i % args.bounce == 0:
            name = "up" if name == "down" else "down"
        sent = time.perf_counter()
        os.write(fd, mode.key(name))
        answer = read_burst(fd, args.answer_timeout_ms / 1000.0, args.key_settle_ms / 1000.0)
        if answer is None:
            unanswered += 1
            continue
        mode.see(answer[2])
        to_first.append((answer[0] - sent) * 1000.0)
        to_last.append((answer[1] - sent) * 1000.0)
        sizes.append(len(answer[2]))
    return to_last, to_first, unanswered, sizes


def first_sound_offset(path, start):
    """Byte offset of the first nonzero 16-bit sample at or after `start` in
    the WAV file's data, or None."""
    try:
        with open(path, "rb") as f:
            f.seek(start)
            data = f.read()
    except FileNotFoundError:
        return None
    usable = len(data) & ~1
    for i in range(0, usable, 2):
        if data[i] or data[i + 1]:
            return start + i
    return None


def wav_size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return WAV_HEADER_BYTES


def time_enter_to_sound(fd, args, mode):
    times = []
    for attempt in range(args.sound_tries):
        os.write(fd, b" ")  # stop whatever plays
        drain(fd, 0.3)
        if attempt > 0:
            os.write(fd, mode.key("down"))
            drain(fd, 0.1)
        # Aligned to a whole stereo frame after the silence written so far.
        start = max(WAV_HEADER_BYTES, wav_size(args.sound_wav))
        start -= (start - WAV_HEADER_BYTES) % 4
        sent = time.perf_counter()
        os.write(fd, b"\r")
        found = None
        while time.perf_counter() - sent < 2.0:
            if first_sound_offset(args.sound_wav, start) is not None:
                found = time.perf_counter()
                break
            time.sleep(0.0001)
        if found is not None:
            times.append((found - sent) * 1000.0)
        drain(fd, 0.05)
    os.write(fd, b" ")
    drain(fd, 0.2)
    return times


def ended(pid, result, output):
    """True, with the reason in result and the JSON line printed, when the
    program has ended on its own: its figures would mean nothing."""
    done, status = os.waitpid(pid, os.WNOHANG)
    if not done:
        return False
    text = output.decode("utf-8", "replace").strip().splitlines()
    result["error"] = f"ended by itself (exit status {os.waitstatus_to_exitcode(status)})"
    if text:
        result["said"] = text[-1][:120]
    for name in ("first_screen_ms",):
        result.pop(name, None)
    print(json.dumps(result))
    return True


def finish(pid, fd, quit_keys):
    try:
        os.write(fd, quit_keys.encode())
    except OSError:
        pass
    deadline = time.perf_counter() + 3.0
    while time.perf_counter() < deadline:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return
        drain(fd, 0.05)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program's environment")
    parser.add_argument("--keys", type=int, default=50, help="Down keys to time")
    parser.add_argument("--bounce", type=int, default=0,
                        help="turn to Up keys and back every N keys (for lists shorter than --keys)")
    parser.add_argument("--answer-timeout-ms", type=float, default=1000.0, help="longest wait for a key's answer")
    parser.add_argument("--key-settle-ms", type=float, default=20.0, help="quiet time that ends a key's answer")
    parser.add_argument("--idle", type=float, default=5.0, help="idle seconds to measure CPU over")
    parser.add_argument("--settle-ms", type=float, default=60.0, help="quiet time that ends the first screen")
    parser.add_argument("--starts", type=int, default=1,
                        help="starts to time the first screen over (a single start is mostly the machine's noise)")
    parser.add_argument("--sound-wav", default=None, help="the WAV file the program's audio goes to")
    parser.add_argument("--sound-tries", type=int, default=5, help="Enter presses to time with --sound-wav")
    parser.add_argument("--quit", default="\x1b", help="what to type to end the program (default Esc)")
    parser.add_argument("--prelude", default="",
                        help="typed once after the first screen, before the keys are timed (e.g. to open a view)")
    parser.add_argument("--cwd", default=None, help="the program's working directory")
    parser.add_argument("--label", default=None)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    argv = [a for a in args.program if a != "--"] if args.program else []
    if not argv:
        parser.error("no program given")

    env = program_env(args.env)

    if args.cwd:
        os.chdir(args.cwd)
    start = time.perf_counter()
    pid, fd = spawn(argv, env)
    burst = read_burst(fd, 10.0, args.settle_ms / 1000.0)
    result = {"program": args.label or " ".join(argv)}
    if burst is None:
        result["error"] = "no output within 10 s"
        print(json.dumps(result))
        os.kill(pid, signal.SIGKILL)
        return 1
    result["first_screen_ms"] = round((burst[1] - start) * 1000.0, 3)
    mode = CursorMode()
    mode.see(burst[2])
    mode.see(drain(fd, 0.2))
    if ended(pid, result, burst[2]):
        return 1
    if args.prelude:
        os.write(fd, args.prelude.encode())
        mode.see(drain(fd, 0.5))

    to_last, to_first, unanswered, sizes = time_keys(fd, args, mode)
    if to_last:
        result["key_median_ms"] = round(statistics.median(to_last), 3)
        result["key_p90_ms"] = round(percentile(to_last, 0.9), 3)
        result["key_first_byte_median_ms"] = round(statistics.median(to_first), 3)
        result["key_bytes_median"] = statistics.median(sizes)
    result["keys_answered"] = len(to_last)
    result["keys_unanswered"] = unanswered

    drain(fd, 0.5)
    before = cpu_ns(pid)
    drain(fd, args.idle)
    after = cpu_ns(pid)
    result["idle_cpu_percent"] = round((after - before) / (args.idle * 1e9) * 100.0, 4)

    if args.sound_wav:
        times = time_enter_to_sound(fd, args, mode)
        result["sounds_heard"] = len(times)
        if times:
            result["enter_to_sound_median_ms"] = round(statistics.median(times), 3)
            result["enter_to_sound_max_ms"] = round(max(times), 3)
            result["enter_to_sound_ms"] = [round(t, 3) for t in times]

    result["peak_rss_kib"] = peak_rss_kib(pid)
    if ended(pid, result, b""):
        return 1
    finish(pid, fd, args.quit)
    if args.starts > 1:
        starts = [result["first_screen_ms"]] + time_starts(argv, env, args)
        result["first_screen_ms"] = round(statistics.median(starts), 3)
        result["first_screen_all_ms"] = starts
    print(json.dumps(result))
    return 0


def time_starts(argv, env, args):
    """The first screen of further starts, each ended as soon as it is shown."""
    times = [time_start(argv, env, args.quit, args.settle_ms / 1000.0) for _ in range(args.starts - 1)]
    return [round(t, 3) for t in times if t is not None]


def time_start(argv, env, quit_keys, settle_s):
    """One start to the last byte of its first screen, in ms, then quit; None
    when no screen came."""
    start = time.perf_counter()
    pid, fd = spawn(argv, env)
    burst = read_burst(fd, 10.0, settle_s)
    finish(pid, fd, quit_keys)
    os.close(fd)
    return None if burst is None else (burst[1] - start) * 1000.0


def program_env(items):
    """The environment a measured program runs in: an 80x25 terminal, and the
    NAME=VALUE items given."""
    env = dict(os.environ)
    env.setdefault("TERM", "xterm-256color")
    env["LANG"] = env.get("LANG", "C.UTF-8")
    env["LINES"], env["COLUMNS"] = "25", "80"
    for item in items:
        name, _, value = item.partition("=")
        env[name] = value
    return env


if __name__ == "__main__":
    sys.exit(main())
