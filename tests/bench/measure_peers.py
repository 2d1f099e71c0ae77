#!/usr/bin/env python3
"""Measures listen and the terminal programs users know, in one run, with
measure_terminal.py, and prints every JSON line and then a table of medians.

    measure_peers.py [--build DIR] [--runs N] [--keys N] [--cpu N|auto|none] [--idle S] [--markdown FILE]

listen is measured four ways: on the demo sounds (QUAVOX_AUDIO=none; the
list is 14 entries long, so the Down keys turn back every 13), on 120 and on
999 generated sounds (50 Down keys straight, the window scrolls), and for Enter
to the first sample with its audio going to a WAV file (sounds that begin
loud, so that the first sample is seen where it lands); volume's slider is
measured beside them (beside alsamixer where that runs). Peers that are not
installed are reported as such; install them only for measuring (they are
no dependency of the project): apt-get install less htop mc cmus alsa-utils.
The programs take turns, run after run, so that a change in the machine's
load falls on all of them alike. After the medians, listen's and the slider's figures are
given as ratios to less's of the same run (the median, then each run).

The floor of the machine is measured in the same turns: terminal_floor (built
beside listen, tests/bench/floor) paints a screen and answers each key with
90 bytes in one write and does nothing else, so its key figures are what the
pseudo-terminal and the scheduler cost any program; with --spin it never
sleeps (it burns a core), which takes the wake-up from sleep out as well.
Their ratios to less say how far below less any program can go here.

A single start says little on a shared machine (one program's start moves by
2x from one start to the next), so each run's first screen is the median of
--starts starts, taken in turns across the programs (listen, then less, then
the floor, ..., and again), so that a slow moment falls on all of them. The
same holds for keys: the key figures are taken with the programs running side
by side, a Down key to each in turn, 50 rounds (--no-keys-in-turns keeps each
program's own 50 keys instead).

Every program is started by pty_launch (built beside listen): the start is
timed from just before its fork, the program run by its full path; TERM is
xterm-256color whatever the caller's. The keys are also set against the
blocking floor (the floor program that sleeps) of the same run: its median
and 90th percentile in every run, and each program's difference to them in
microseconds and ratio.

What a ratio to the floor can tell depends on the machine's noise, so the
blocking floor runs twice in the same turns ("again"): the second against
the first is what the same program measures against itself, and a program's
ratio says something only where it stands apart from that. By default every
measured program runs on one CPU (--cpu: auto takes the idlest over two
seconds; none leaves the scheduler free) and this script on another, so
that the programs' keys meet the same core one after the other; --keys
keys go to each program per run (default 200), one to each in turn. Besides
the figures per run, all runs' keys are pooled per program.
 With --counts (the default where valgrind and strace
are installed) each program is also run once under callgrind and once under
strace, outside the timed turns: instructions to the first screen, per key
and per idle second, and system calls per key and per idle second.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MEASURE = os.path.join(HERE, "measure_terminal.py")
sys.path.insert(0, HERE)
import measure_terminal  # noqa: E402  (its pty helpers, for the starts in turns)
FIGURES = ["first_screen_ms", "key_median_ms", "key_p90_ms", "key_bytes_median", "idle_cpu_percent", "peak_rss_kib",
           "enter_to_sound_median_ms", "enter_to_sound_max_ms"]
# listen's figures as ratios to the floor of terminal programs, measured in
# the same run: per run (each against that run's less), then their median.
RATIO_FIGURES = ["first_screen_ms", "key_median_ms", "key_p90_ms", "peak_rss_kib"]
REFERENCE = "less"
FLOOR = "floor: answers keys, no work"
FLOOR_AGAIN = "floor: the same, again"
COUNT_FIGURES = ["start_instructions", "key_instructions", "idle_instructions_per_s", "syscalls_per_key",
                 "idle_syscalls_per_s"]


def sound_file(path, rate, data):
    header = struct.pack("<BBHiIIi", 1, 0, rate, len(data), 0, 0, len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def make_material(root):
    """The folders and files the runs use, all under root."""
    m = {"state": os.path.join(root, "state"), "home": os.path.join(root, "home"),
         "long": os.path.join(root, "long"), "loud": os.path.join(root, "loud"),
         "hundred": os.path.join(root, "hundred"),
         "files": os.path.join(root, "files"), "text": os.path.join(root, "text.txt")}
    for key in ("state", "home", "long", "loud", "files", "hundred"):
        os.makedirs(m[key])
    quiet = bytes(112 + (i % 32) for i in range(4000))
    for i in range(999):
        sound_file(os.path.join(m["long"], f"S{i:04d}.QV1"), 11025, quiet)
    for i in range(120):
        sound_file(os.path.join(m["hundred"], f"S{i:03d}.QV1"), 11025, quiet)
    # A square wave at full scale from its first sample, a second long.
    loud = bytes(255 if (i // 25) % 2 == 0 else 0 for i in range(22050))
    for i in range(6):
        sound_file(os.path.join(m["loud"], f"LOUD{i}.QV1"), 22050, loud)
    for i in range(200):
        with open(os.path.join(m["files"], f"file{i:03d}.txt"), "w") as f:
            f.write("x\n")
    with open(m["text"], "w") as f:
        for i in range(3000):
            f.write(f"line {i + 1} of a long text for the pager to scroll through\n")
    return m


def programs(build, m, idle):
    listen = os.path.join(build, "bin", "listen")
    floor = os.path.join(build, "bin", "terminal_floor")
    demo = os.path.join(build, "samples", "sounds")
    wav = os.path.join(m["state"], "listen.wav")
    quiet_env = ["--env", "QUAVOX_AUDIO=none", "--env", f"QUAVOX_STATE={m['state']}"]
    common = ["--idle", str(idle)]
    home = ["--env", f"HOME={m['home']}"]
    return [
        ("listen, demo sounds", [listen, demo], common + quiet_env + ["--bounce", "13"]),
        ("listen, 120 sounds", [listen, m["hundred"]], common + quiet_env + ["--bounce", "119"]),
        ("listen, 999 sounds", [listen, m["long"]], common + quiet_env),
        ("listen, Enter to sound (WAV)", [listen, m["loud"]],
         ["--idle", "1", "--keys", "0", "--env", f"QUAVOX_AUDIO=wav:{wav}", "--env", f"QUAVOX_STATE={m['state']}",
          "--sound-wav", wav]),
        # The slider: four steps down and back (it starts above the middle).
        ("volume slider", [os.path.join(build, "bin", "volume")], common + quiet_env + ["--bounce", "4"]),
        ("less", ["less", m["text"]], common + ["--quit", "q"]),
        (FLOOR, [floor], common + ["--bounce", "13"]),
        (FLOOR_AGAIN, [floor], common + ["--bounce", "13"]),
        ("floor: waits in poll, then reads", [floor, "--poll"], common + ["--bounce", "13"]),
        ("floor: the same, never sleeps", [floor, "--spin"], ["--idle", "0.2", "--bounce", "13"]),
        ("htop", ["htop"], common + home + ["--quit", "q", "--bounce", "20"]),
        ("mc", ["mc", "--nosubshell"], common + home + ["--cwd", m["files"], "--quit", "\x1b0"]),
        ("cmus", ["cmus"], common + home + ["--cwd", m["files"], "--prelude", "5", "--quit", ":quit\r"]),
        ("alsamixer", ["alsamixer"], common + ["--quit", "\x1b"]),
    ]


def chosen(progs, only):
    """The programs --only names (by the start of their labels), with both floors."""
    if not only:
        return progs
    starts = tuple(only) + (FLOOR, FLOOR_AGAIN)
    return [p for p in progs if p[0].startswith(starts)]


def measure(label, argv, options, launcher, extra=(), cpu=None):
    if not shutil.which(argv[0]):
        return {"program": label, "error": "not installed"}
    pin = [] if cpu is None else ["--cpu", str(cpu)]
    command = [sys.executable, MEASURE, "--label", label, "--launcher", launcher] + pin + options + list(extra) + ["--"] + argv
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if not lines:
        return {"program": label, "error": (done.stderr.strip().splitlines() or ["no result"])[-1]}
    return json.loads(lines[-1])


def option_values(options, name):
    return [options[i + 1] for i in range(len(options) - 1) if options[i] == name]


def quit_keys(options):
    return (option_values(options, "--quit") or ["\x1b"])[-1]


def program_env(options):
    return measure_terminal.program_env(option_values(options, "--env"))


def time_start(argv, options, launcher, cpu=None):
    """One start to its first screen, in ms (None when none came), in the
    program's own folder when it has one."""
    here = os.getcwd()
    for folder in option_values(options, "--cwd"):
        os.chdir(folder)
    try:
        return measure_terminal.time_start(argv, program_env(options), quit_keys(options), 0.06, launcher, cpu)
    finally:
        os.chdir(here)


def keys_in_turns(progs, keys, launcher, cpu=None, spin_cpu=None):
    """label -> (latencies to the last byte, bytes of each answer) of `keys`
    Down keys (turning as --bounce says), one key to each program in turn,
    all of them running side by side, so that a slow moment of the machine
    falls on all of them alike. The order of the programs is shuffled for
    every turn (the same for every run): a key's time depends on what the
    CPU did just before it, so no program always follows the same one. The
    spinning floor, which never leaves its CPU, runs on one of its own
    (spin_cpu), away from the programs it would hold up."""
    order = random.Random(1)
    running = []
    for label, argv, options in progs:
        if "--keys" in options or not shutil.which(argv[0]) or option_values(options, "--prelude"):
            continue  # a program measured without keys, or one that needs a view opened first
        here = os.getcwd()
        for folder in option_values(options, "--cwd"):
            os.chdir(folder)
        try:
            child = measure_terminal.spawn(argv, program_env(options), launcher, spin_cpu if "--spin" in argv else cpu)
        finally:
            os.chdir(here)
        fd = child.fd
        mode = measure_terminal.CursorMode()
        burst = measure_terminal.read_burst(fd, 10.0, 0.06)
        if burst is None:
            measure_terminal.finish(child, quit_keys(options))
            os.close(fd)
            continue
        mode.see(burst[2])
        mode.see(measure_terminal.drain(fd, 0.2))
        bounce = int((option_values(options, "--bounce") or ["0"])[-1])
        running.append({"label": label, "child": child, "fd": fd, "mode": mode, "bounce": bounce, "name": "down",
                        "quit": quit_keys(options), "times": [], "sizes": []})
    for i in range(keys):
        turn = list(running)
        order.shuffle(turn)
        for p in turn:
            if p["bounce"] and i > 0 and i % p["bounce"] == 0:
                p["name"] = "up" if p["name"] == "down" else "down"
            sent = measure_terminal.now()
            os.write(p["fd"], p["mode"].key(p["name"]))
            answer = measure_terminal.read_burst(p["fd"], 1.0, 0.02)
            if answer is None:
                continue
            p["mode"].see(answer[2])
            p["times"].append((answer[1] - sent) * 1000.0)
            p["sizes"].append(len(answer[2]))
    for p in running:
        measure_terminal.finish(p["child"], p["quit"])
        os.close(p["fd"])
    return {p["label"]: (p["times"], p["sizes"]) for p in running}


def starts_in_turns(progs, starts, launcher, cpu=None, spin_cpu=None):
    """label -> the first-screen times of `starts` starts, taken in turns."""
    times = {label: [] for label, argv, _ in progs if shutil.which(argv[0])}
    for _ in range(starts):
        for label, argv, options in progs:
            if label in times:
                ms = time_start(argv, options, launcher, spin_cpu if "--spin" in argv else cpu)
                if ms is not None:
                    times[label].append(round(ms, 3))
    return times


def cpu_busy():
    """cpu number -> (busy, total) jiffies so far, from /proc/stat."""
    found = {}
    with open("/proc/stat") as f:
        for line in f:
            name, *values = line.split()
            if name.startswith("cpu") and name != "cpu":
                ticks = [int(v) for v in values]
                idle = ticks[3] + (ticks[4] if len(ticks) > 4 else 0)
                found[int(name[3:])] = (sum(ticks) - idle, sum(ticks))
    return found


def idlest_cpus(seconds=2.0):
    """The CPUs this script may use, the idlest over `seconds` first: on a
    shared machine the programs go where others' work is least."""
    allowed = os.sched_getaffinity(0)
    before = cpu_busy()
    time.sleep(seconds)
    after = cpu_busy()
    def share(c):
        busy = after[c][0] - before[c][0]
        total = after[c][1] - before[c][1]
        return busy / total if total else 1.0
    return sorted((c for c in allowed if c in before and c in after), key=lambda c: (share(c), -c))


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {"nproc": os.cpu_count(), "cpu": model, "load_average": os.getloadavg()}


def table(results, runs):
    rows = ["| program | " + " | ".join(FIGURES) + " |", "|---" * (len(FIGURES) + 1) + "|"]
    for label, found in results.items():
        good = [r for r in found if "error" not in r]
        if not good:
            rows.append(f"| {label} | " + found[0].get("error", "?") + (" (" + found[0]["said"] + ")" if "said" in found[0] else "") + " |")
            continue
        cells = []
        for name in FIGURES:
            values = [r[name] for r in good if r.get(name) is not None]
            cells.append(f"{statistics.median(values):g}" if values else "")
        note = "" if len(good) == runs else f" ({len(good)} of {runs} runs)"
        rows.append(f"| {label}{note} | " + " | ".join(cells) + " |")
    return "\n".join(rows)


def ratios(results):
    """Rows of listen's (and the slider's) figures over less's, run by run."""
    reference = {r["run"]: r for r in results.get(REFERENCE, []) if "error" not in r}
    rows = ["| program (ratio to less) | " + " | ".join(RATIO_FIGURES) + " |", "|---" * (len(RATIO_FIGURES) + 1) + "|"]
    for label, found in results.items():
        if not label.startswith(("listen", "volume", "floor")):
            continue
        cells = []
        for name in RATIO_FIGURES:
            per_run = [r[name] / reference[r["run"]][name] for r in found
                       if "error" not in r and r.get(name) and r["run"] in reference and reference[r["run"]].get(name)]
            cells.append(f"{statistics.median(per_run):.2f} ({' / '.join(f'{v:.2f}' for v in per_run)})" if per_run else "")
        rows.append(f"| {label} | " + " | ".join(cells) + " |")
    return "\n".join(rows)


MEDIAN_MARGIN, P90_MARGIN = 1.05, 1.10  # what a program may take above the floor


def against_floor(r, f):
    """A cell: the key median's and p90's differences to the floor's in µs, and their ratios."""
    dm = (r["key_median_ms"] - f["key_median_ms"]) * 1000.0
    dp = (r["key_p90_ms"] - f["key_p90_ms"]) * 1000.0
    return (f"{dm:+.0f} ({r['key_median_ms'] / f['key_median_ms']:.2f}×), "
            f"{dp:+.0f} ({r['key_p90_ms'] / f['key_p90_ms']:.2f}×)")


def keyed(results):
    return [label for label in results
            if label != FLOOR and any(r.get("key_median_ms") and "error" not in r for r in results[label])]


def floor_table(results):
    """Per run: the blocking floor's key median and p90, and each program's
    difference to them in microseconds and its ratio; the floor run again
    beside it is the noise of that run."""
    floor = {r["run"]: r for r in results.get(FLOOR, []) if "error" not in r and r.get("key_median_ms")}
    labels = keyed(results)
    rows = ["| run | floor median / p90 ms | " + " | ".join(
        f"{label} median, p90: µs over the floor (×)" for label in labels) + " |"]
    rows.append("|---" * (len(labels) + 2) + "|")
    for run, f in sorted(floor.items()):
        cells = []
        for label in labels:
            r = next((r for r in results[label] if r.get("run") == run and r.get("key_median_ms") and "error" not in r),
                     None)
            cells.append("" if r is None else against_floor(r, f))
        rows.append(f"| {run} | {f['key_median_ms']:.3f} / {f['key_p90_ms']:.3f} | " + " | ".join(cells) + " |")
    return "\n".join(rows)


def pooled_table(results):
    """All runs' keys together per program, against the floor's pooled the
    same way: with the floor run again as the noise, and whether the margins
    (median within 1.05×, p90 within 1.10× of the floor's) hold."""
    def pool(label):
        return [t for r in results.get(label, []) if "error" not in r for t in r.get("key_times_ms", [])]
    floor_times = pool(FLOOR)
    if not floor_times:
        return ""
    f = {"key_median_ms": statistics.median(floor_times), "key_p90_ms": measure_terminal.percentile(floor_times, 0.9)}
    rows = ["| program | keys | median / p90 ms | against the floor: µs (×) | margins held |", "|---|---|---|---|---|",
            f"| {FLOOR} | {len(floor_times)} | {f['key_median_ms']:.3f} / {f['key_p90_ms']:.3f} | | |"]
    for label in keyed(results):
        times = pool(label)
        if not times:
            continue
        r = {"key_median_ms": statistics.median(times), "key_p90_ms": measure_terminal.percentile(times, 0.9)}
        held = (r["key_median_ms"] <= MEDIAN_MARGIN * f["key_median_ms"] and
                r["key_p90_ms"] <= P90_MARGIN * f["key_p90_ms"])
        rows.append(f"| {label} | {len(times)} | {r['key_median_ms']:.3f} / {r['key_p90_ms']:.3f} | "
                    f"{against_floor(r, f)} | {'yes' if held else 'no'} |")
    return "\n".join(rows)


def count_table(counts):
    rows = ["| program | " + " | ".join(COUNT_FIGURES) + " | system calls per key by name |",
            "|---" * (len(COUNT_FIGURES) + 2) + "|"]
    for label, found in counts.items():
        if found.get("error") or not found:
            rows.append(f"| {label} | " + found.get("error", "not counted") + " |")
            continue
        cells = [f"{found[name]:g}" if found.get(name) is not None else "" for name in COUNT_FIGURES]
        names = ", ".join(f"{k} {v:g}" for k, v in found.get("syscalls_per_key_by_name", {}).items())
        rows.append(f"| {label} | " + " | ".join(cells) + f" | {names} |")
    return "\n".join(rows)


def counted(progs, launcher):
    """label -> the counts of one run under callgrind and one under strace."""
    counts = {}
    for label, argv, options in progs:
        if not shutil.which(argv[0]) or "--spin" in argv or "--keys" in options or label == FLOOR_AGAIN:
            continue  # the spinning floor counts only its spinning; Enter to sound has no keys
        found = {}
        for what, tool in (("instructions", "valgrind"), ("syscalls", "strace")):
            if not shutil.which(tool):
                continue
            r = measure(label, argv, options, launcher, ["--count", what])
            found.update({k: v for k, v in r.items() if k not in ("program", "count")})
        counts[label] = found
        print(json.dumps({"program": label, **found}), flush=True)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (bin/listen, samples/sounds)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keys", type=int, default=200, help="Down keys to each program per run, one to each in turn")
    parser.add_argument("--cpu", default="auto",
                        help="the CPU every measured program runs on (auto: the idlest over two seconds, this script "
                             "on the next idlest; none: any)")
    parser.add_argument("--idle", type=float, default=5.0)
    parser.add_argument("--starts", type=int, default=15,
                        help="starts, in turns across the programs, that each run's first screen is the median of")
    parser.add_argument("--keys-in-turns", action=argparse.BooleanOptionalAction, default=True,
                        help="time the keys with all the programs running side by side, one key to each in turn")
    parser.add_argument("--counts", action=argparse.BooleanOptionalAction, default=True,
                        help="also count instructions (callgrind) and system calls (strace), once per program")
    parser.add_argument("--markdown", default=None, help="also write the table to this file")
    parser.add_argument("--only", action="append", default=[],
                        help="measure only the programs whose labels begin with this (again for more; the "
                             "blocking floor and its second run are always measured)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    launcher = os.path.join(build, "bin", "pty_launch")
    for need in ("listen", "pty_launch", "terminal_floor"):
        if not os.access(os.path.join(build, "bin", need), os.X_OK):
            parser.error(f"no {build}/bin/{need}: build it first")

    cpu = measurer = spin_cpu = None
    if args.cpu == "auto":
        idlest = idlest_cpus()
        cpu = idlest[0]
        measurer = idlest[1] if len(idlest) > 1 else None
        spin_cpu = idlest[2] if len(idlest) > 2 else None
    elif args.cpu != "none":
        cpu = int(args.cpu)
    if cpu is not None:
        measurer = measure_terminal.pin_measurer(cpu, measurer)
        if spin_cpu is None:
            others = sorted(set(range(os.cpu_count() or 1)) - {cpu, measurer})
            spin_cpu = others[-1] if others else None
    before = machine()
    before.update({"programs_cpu": cpu, "measurer_cpu": measurer, "spinning_floor_cpu": spin_cpu})
    print(json.dumps({"machine": before}))
    results = {}
    with tempfile.TemporaryDirectory(prefix="quavox-bench-") as root:
        m = make_material(root)
        for run in range(args.runs):
            progs = chosen(programs(build, m, args.idle), args.only)
            found = {}
            for label, argv, options in progs:
                found[label] = measure(label, argv, options, launcher, cpu=spin_cpu if "--spin" in argv else cpu)
            if args.starts > 0:
                for label, times in starts_in_turns(progs, args.starts, launcher, cpu, spin_cpu).items():
                    r = found[label]
                    if "error" not in r and times:
                        r["first_screen_ms"] = round(statistics.median(times), 3)
                        r["first_screen_all_ms"] = times
            if args.keys_in_turns:
                for label, (times, sizes) in keys_in_turns(progs, args.keys, launcher, cpu, spin_cpu).items():
                    r = found[label]
                    if "error" not in r and times:
                        r["key_times_ms"] = [round(t, 4) for t in times]
                        r["key_median_ms"] = round(statistics.median(times), 3)
                        r["key_p90_ms"] = round(measure_terminal.percentile(times, 0.9), 3)
                        r["key_bytes_median"] = statistics.median(sizes)
                        r["keys_in_turns"] = len(times)
            for label, _, _ in progs:
                r = found[label]
                r["run"] = run + 1
                print(json.dumps(r), flush=True)
                results.setdefault(label, []).append(r)
        counts = counted(chosen(programs(build, m, args.idle), args.only), launcher) if args.counts else {}
    print(json.dumps({"load_average_after": os.getloadavg()}))
    text = (table(results, args.runs) + "\n\n" + ratios(results) + "\n\n" + floor_table(results) + "\n\n" +
            pooled_table(results))
    if counts:
        text += "\n\n" + count_table(counts)
    print()
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
