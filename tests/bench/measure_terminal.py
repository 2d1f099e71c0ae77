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
With --count instructions the program runs under valgrind's callgrind (its
own lines go to a log file, never to the terminal) and the line gives, in
place of the times:
  start_instructions        from the start to the first screen settled
  key_instructions          per key, all the program's threads
  idle_instructions_per_s   over --idle seconds with no input
With --count syscalls it runs under strace -f and gives syscalls_per_key (and
syscalls_per_key_by_name) and idle_syscalls_per_s, all threads counted.
Every program is started by pty_launch (tests/bench/floor, built beside
listen): a small process that makes the pseudo-terminal, takes the start
time just before its fork and runs the program by its full path, so no
Python fork and no PATH walk is in the figure. TERM is set to --term
whatever the caller's is. With --cpu N the program runs on CPU N alone and
this script on --measurer-cpu (default: another CPU it may use), so that
the figures of programs measured one after the other meet the same core.
Any terminal program can be measured the same way, so figures can be set side
by side with the programs people know.
"""
import argparse
import json
import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import statistics
import struct
import sys
import tempfile
import time

# Cursor keys as a terminal sends them: in its application mode (a program
# that enables the keypad sets it) Down is ESC O B, otherwise ESC [ B.
CURSOR_KEYS = {False: {"down": b"\x1b[B", "up": b"\x1b[A"}, True: {"down": b"\x1bOB", "up": b"\x1bOA"}}
CURSOR_MODE = re.compile(rb"\x1b\[\?1([hl])")
WAV_HEADER_BYTES = 44


DEFAULT_LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bin", "pty_launch")


def now():
    """The monotonic clock pty_launch stamps the start with, in seconds."""
    return time.clock_gettime(time.CLOCK_MONOTONIC)


class Started:
    """A program running in its pseudo-terminal: its pid, the terminal's
    master side, the time just before its fork, and the launcher that waits
    for it."""

    def __init__(self, pid, fd, start, launcher):
        self.pid, self.fd, self.start, self.launcher = pid, fd, start, launcher

    def ended(self):
        """The exit code once the program has ended, else None."""
        return self.launcher.poll()


def full_path(program):
    """The program's full path, looked up once here, never by the launcher."""
    found = program if os.sep in program else shutil.which(program)
    return os.path.abspath(found) if found else None


def spawn(argv, env, launcher=None, cpu=None):
    """Starts argv in a new pseudo-terminal; with `cpu`, pinned to that CPU."""
    launcher = os.path.abspath(launcher or os.environ.get("QUAVOX_PTY_LAUNCH", DEFAULT_LAUNCHER))
    path = full_path(argv[0])
    if path is None:
        raise FileNotFoundError(argv[0])
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    pin = [] if cpu is None else ["-c", str(cpu)]
    proc = subprocess.Popen([launcher] + pin + [str(theirs.fileno()), path] + argv[1:], env=env, pass_fds=[theirs.fileno()],
                            stdin=subprocess.DEVNULL)
    theirs.close()
    text, fds, _, _ = socket.recv_fds(ours, 64, 1)
    ours.close()
    if not fds:
        proc.wait()
        raise RuntimeError(f"{launcher} gave no terminal")
    pid, start_ns = (int(v) for v in text.split())
    return Started(pid, fds[0], start_ns / 1e9, proc)


def read_burst(fd, first_timeout_s, settle_s):
    """Waits up to first_timeout_s for output, then reads until it settles.
    Gives (time of first byte, time of last byte, bytes) or None."""
    ready, _, _ = select.select([fd], [], [], first_timeout_s)
    if not ready:
        return None
    first = last = now()
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break  # the program has closed the terminal: it has ended
        if not chunk:
            break
        data += chunk
        last = now()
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
    end = now() + seconds
    data = b""
    while True:
        left = end - now()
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
        sent = now()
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
        sent = now()
        os.write(fd, b"\r")
        found = None
        while now() - sent < 2.0:
            if first_sound_offset(args.sound_wav, start) is not None:
                found = now()
                break
            time.sleep(0.0001)
        if found is not None:
            times.append((found - sent) * 1000.0)
        drain(fd, 0.05)
    os.write(fd, b" ")
    drain(fd, 0.2)
    return times


def ended(child, result, output):
    """True, with the reason in result and the JSON line printed, when the
    program has ended on its own: its figures would mean nothing."""
    code = child.ended()
    if code is None:
        return False
    text = output.decode("utf-8", "replace").strip().splitlines()
    result["error"] = f"ended by itself (exit status {code})"
    if text:
        result["said"] = text[-1][:120]
    for name in ("first_screen_ms",):
        result.pop(name, None)
    print(json.dumps(result))
    return True


def finish(child, quit_keys):
    try:
        os.write(child.fd, quit_keys.encode())
    except OSError:
        pass
    deadline = now() + 3.0
    while now() < deadline:
        if child.ended() is not None:
            return
        drain(child.fd, 0.05)
    try:
        os.kill(child.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    child.launcher.wait()


def callgrind_argv(argv, folder):
    """argv under callgrind, its lines in a log file (on the terminal its
    banner would end the first screen early), its counts in `folder`."""
    return ["valgrind", "--tool=callgrind", "--log-file=" + os.path.join(folder, "valgrind.log"),
            "--callgrind-out-file=" + os.path.join(folder, "callgrind.out"), "--dump-instr=no",
            full_path(argv[0])] + argv[1:]


def callgrind_dump(pid, folder):
    """Instructions of all threads since the last dump (a dump zeroes them)."""
    before = set(os.listdir(folder))
    subprocess.run(["callgrind_control", "--dump", str(pid)], capture_output=True, timeout=60)
    deadline = now() + 30.0
    while now() < deadline:
        new = sorted(set(os.listdir(folder)) - before)
        for name in new:
            if name.startswith("callgrind.out"):
                with open(os.path.join(folder, name)) as f:
                    text = f.read()
                for line in text.splitlines():
                    if line.startswith(("summary:", "totals:")):
                        return int(line.split()[1])
        time.sleep(0.05)
    return None


def strace_argv(argv, folder):
    return ["strace", "-f", "-ttt", "-qq", "-o", os.path.join(folder, "strace.log"), full_path(argv[0])] + argv[1:]


def strace_calls(folder, since, until):
    """System call names started in [since, until) (wall clock), all threads."""
    names = []
    with open(os.path.join(folder, "strace.log")) as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3 or parts[2].startswith(("<...", "+++", "---")):
                continue
            if since <= float(parts[1]) < until:
                names.append(parts[2].split("(", 1)[0])
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program's environment")
    parser.add_argument("--term", default="xterm-256color", help="TERM for the program, whatever the caller's is")
    parser.add_argument("--launcher", default=None, help="pty_launch (default: build/bin/pty_launch)")
    parser.add_argument("--cpu", type=int, default=None, help="run the program on this CPU alone")
    parser.add_argument("--measurer-cpu", type=int, default=None,
                        help="run this script on this CPU alone (with --cpu: default another CPU it may use)")
    parser.add_argument("--count", choices=["instructions", "syscalls"], default=None,
                        help="count instead of timing: under callgrind or strace")
    parser.add_argument("--count-folder", default=None,
                        help="keep the counting's files in this new folder (a callgrind profile per dump: start, between, keys, "
                             "between, idle; or the strace log), to see where the counts go")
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
    if full_path(argv[0]) is None:
        parser.error(f"{argv[0]}: not found")

    env = program_env(args.env, args.term)
    pin_measurer(args.cpu, args.measurer_cpu)
    if args.cwd:
        os.chdir(args.cwd)
    if args.count and args.count_folder:
        os.makedirs(args.count_folder, exist_ok=True)
        return count(argv, env, args, os.path.abspath(args.count_folder))
    if args.count:
        with tempfile.TemporaryDirectory(prefix="quavox-count-") as folder:
            return count(argv, env, args, folder)

    child = spawn(argv, env, args.launcher, args.cpu)
    fd = child.fd
    burst = read_burst(fd, 10.0, args.settle_ms / 1000.0)
    result = {"program": args.label or " ".join(argv)}
    if burst is None:
        result["error"] = "no output within 10 s"
        print(json.dumps(result))
        finish(child, "")
        return 1
    result["first_screen_ms"] = round((burst[1] - child.start) * 1000.0, 3)
    mode = CursorMode()
    mode.see(burst[2])
    mode.see(drain(fd, 0.2))
    if ended(child, result, burst[2]):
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
    before = cpu_ns(child.pid)
    drain(fd, args.idle)
    after = cpu_ns(child.pid)
    result["idle_cpu_percent"] = round((after - before) / (args.idle * 1e9) * 100.0, 4)

    if args.sound_wav:
        times = time_enter_to_sound(fd, args, mode)
        result["sounds_heard"] = len(times)
        if times:
            result["enter_to_sound_median_ms"] = round(statistics.median(times), 3)
            result["enter_to_sound_max_ms"] = round(max(times), 3)
            result["enter_to_sound_ms"] = [round(t, 3) for t in times]

    result["peak_rss_kib"] = peak_rss_kib(child.pid)
    if ended(child, result, b""):
        return 1
    finish(child, args.quit)
    os.close(fd)
    if args.starts > 1:
        starts = [result["first_screen_ms"]] + time_starts(argv, env, args)
        result["first_screen_ms"] = round(statistics.median(starts), 3)
        result["first_screen_all_ms"] = starts
    print(json.dumps(result))
    return 0


def count(argv, env, args, folder):
    """The instructions or system calls of a start, of the keys and of the
    idle time, the program slowed by the counting (so nothing is timed)."""
    wrapped = callgrind_argv(argv, folder) if args.count == "instructions" else strace_argv(argv, folder)
    child = spawn(wrapped, env, args.launcher)
    fd = child.fd
    result = {"program": args.label or " ".join(argv), "count": args.count}
    burst = read_burst(fd, 60.0, 1.0)  # slowed many times: a longer quiet ends a screen
    if burst is None or child.ended() is not None:
        result["error"] = "no first screen"
        print(json.dumps(result))
        finish(child, "")
        return 1
    mode = CursorMode()
    mode.see(burst[2])
    if args.count == "instructions":
        result["start_instructions"] = callgrind_dump(child.pid, folder)
    mode.see(drain(fd, 0.5))
    if args.prelude:
        os.write(fd, args.prelude.encode())
        mode.see(drain(fd, 2.0))
    if args.count == "instructions":
        callgrind_dump(child.pid, folder)  # what came between is neither start nor key
    args.answer_timeout_ms, args.key_settle_ms = 10000.0, 50.0
    keys_from = time.time()
    to_last, _, _, _ = time_keys(fd, args, mode)
    keys_until = time.time()
    if args.count == "instructions":
        keys = callgrind_dump(child.pid, folder)
        if keys is not None and to_last:
            result["key_instructions"] = round(keys / len(to_last))
    drain(fd, 0.5)
    idle_from = time.time()
    if args.count == "instructions":
        callgrind_dump(child.pid, folder)
        idle_from = time.time()
    drain(fd, args.idle)
    idle_until = time.time()
    if args.count == "instructions":
        idle = callgrind_dump(child.pid, folder)
        if idle is not None:
            result["idle_instructions_per_s"] = round(idle / (idle_until - idle_from), 1)
    result["keys_answered"] = len(to_last)
    finish(child, args.quit)
    os.close(fd)
    if args.count == "syscalls":
        calls = strace_calls(folder, keys_from, keys_until)
        if to_last:
            result["syscalls_per_key"] = round(len(calls) / len(to_last), 2)
            names = {}
            for name in calls:
                names[name] = names.get(name, 0) + 1
            result["syscalls_per_key_by_name"] = {k: round(v / len(to_last), 2) for k, v in
                                                  sorted(names.items(), key=lambda kv: -kv[1])}
        idle = strace_calls(folder, idle_from, idle_until)
        result["idle_syscalls_per_s"] = round(len(idle) / (idle_until - idle_from), 2)
    print(json.dumps(result))
    return 0


def time_starts(argv, env, args):
    """The first screen of further starts, each ended as soon as it is shown."""
    times = [time_start(argv, env, args.quit, args.settle_ms / 1000.0, args.launcher, args.cpu)
             for _ in range(args.starts - 1)]
    return [round(t, 3) for t in times if t is not None]


def time_start(argv, env, quit_keys, settle_s, launcher=None, cpu=None):
    """One start to the last byte of its first screen, in ms, then quit; None
    when no screen came."""
    child = spawn(argv, env, launcher, cpu)
    burst = read_burst(child.fd, 10.0, settle_s)
    finish(child, quit_keys)
    os.close(child.fd)
    return None if burst is None else (burst[1] - child.start) * 1000.0


def pin_measurer(program_cpu, measurer_cpu=None):
    """Pins this process to measurer_cpu, or, when only the programs' CPU is
    given, to another CPU it may use (the last but one of them, say); gives
    the CPU chosen or None."""
    if measurer_cpu is None and program_cpu is None:
        return None
    if measurer_cpu is None:
        others = sorted(os.sched_getaffinity(0) - {program_cpu})
        if not others:
            return None
        measurer_cpu = others[-1]
    os.sched_setaffinity(0, {measurer_cpu})
    return measurer_cpu


def program_env(items, term="xterm-256color"):
    """The environment a measured program runs in: an 80x25 terminal of the
    kind `term` whatever the caller's is, and the NAME=VALUE items given."""
    env = dict(os.environ)
    env["TERM"] = term
    env["LANG"] = env.get("LANG", "C.UTF-8")
    env["LINES"], env["COLUMNS"] = "25", "80"
    for item in items:
        name, _, value = item.partition("=")
        env[name] = value
    return env


if __name__ == "__main__":
    sys.exit(main())
