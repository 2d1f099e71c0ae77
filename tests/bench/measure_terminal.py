#!/usr/bin/env python3
"""Measures how a full-screen terminal program feels, in an 80x25 pseudo-terminal.

    measure_terminal.py [--env NAME=VALUE ...] [--keys N] [--idle S] -- PROGRAM [ARGS...]

Prints one JSON line:
  first_screen_ms   start to the last byte of the first burst of output
                    (the burst ends when nothing more arrives for --settle-ms)
  key_median_ms     Down key written to the first byte of the answer, median
  key_p90_ms        the same, 90th percentile
  idle_cpu_percent  CPU time of all the program's threads over --idle seconds
                    with no input, in percent of one core (from schedstat, ns)
  peak_rss_kib      the program's peak resident memory (VmHWM)
Any terminal program can be measured the same way, so figures can be set side
by side with the programs people know.
"""
import argparse
import fcntl
import json
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

DOWN = b"\x1b[B"


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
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
            break
        if not chunk:
            break
        data += chunk
        last = time.perf_counter()
        ready, _, _ = select.select([fd], [], [], settle_s)
        if not ready:
            break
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
    end = time.perf_counter() + seconds
    while True:
        left = end - time.perf_counter()
        if left <= 0:
            return
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def percentile(values, fraction):
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, round(fraction * (len(ordered) - 1))))
    return ordered[index]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program's environment")
    parser.add_argument("--keys", type=int, default=50, help="Down keys to time")
    parser.add_argument("--idle", type=float, default=5.0, help="idle seconds to measure CPU over")
    parser.add_argument("--settle-ms", type=float, default=60.0, help="quiet time that ends a burst of output")
    parser.add_argument("--quit", default="\x1b", help="what to type to end the program (default Esc)")
    parser.add_argument("--label", default=None)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    argv = [a for a in args.program if a != "--"] if args.program else []
    if not argv:
        parser.error("no program given")

    env = dict(os.environ)
    env.setdefault("TERM", "xterm-256color")
    env["LANG"] = env.get("LANG", "C.UTF-8")
    env["LINES"], env["COLUMNS"] = "25", "80"
    for item in args.env:
        name, _, value = item.partition("=")
        env[name] = value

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

    latencies = []
    for _ in range(args.keys):
        sent = time.perf_counter()
        os.write(fd, DOWN)
        answer = read_burst(fd, 2.0, 0.02)
        if answer is None:
            continue
        latencies.append((answer[0] - sent) * 1000.0)
    if latencies:
        result["key_median_ms"] = round(statistics.median(latencies), 3)
        result["key_p90_ms"] = round(percentile(latencies, 0.9), 3)
        result["keys_answered"] = len(latencies)

    drain(fd, 0.5)
    before = cpu_ns(pid)
    drain(fd, args.idle)
    after = cpu_ns(pid)
    result["idle_cpu_percent"] = round((after - before) / (args.idle * 1e9) * 100.0, 4)
    result["peak_rss_kib"] = peak_rss_kib(pid)

    try:
        os.write(fd, args.quit.encode())
    except OSError:
        pass
    deadline = time.perf_counter() + 3.0
    while time.perf_counter() < deadline:
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        drain(fd, 0.05)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
