#!/usr/bin/env python3
"""Bytes and time per key with the journal on and off, side by side: two Tessalys run at once,
each in a pseudo-terminal of its own at 80 x 25 on a 2000-line script of its own and each alone
on a CPU of its own, one with the journal (as shipped) and one with TESSALY_JOURNAL=off, and get
bench/pty_bench.py's keys in lock-step (which one goes first alternates from key to key), as
bench/latency_bench.py does for Tessaly and nano. The typing scenarios change the script, so the
journal is written during them (about once a second). Besides the medians, the 90th and 99th
percentiles and the worst key show what a journal write costs a key that comes during it.

Then, for --typing-seconds (default 60), steady typing at --rate characters a second into the
journal run alone: the journal writes per minute (each write renames a new file over the
journal, so each change of its inode is one write).

Usage: bench/journal_latency_bench.py [--tessaly build/tessaly] [--rounds 3] [--cpus 4,6,8]
                                      [--term xterm-256color] [--typing-seconds 60] [--rate 5]
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402

QUIT = b"\x1b[1;3P"  # Alt+F1
NAMES = ("journal_on", "journal_off")


def start(tessaly, top, name, term, cpu, journal):
    env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    if not journal:
        env["TESSALY_JOURNAL"] = "off"
    d = os.path.join(top, name)
    os.makedirs(d, exist_ok=True)
    pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
    pty_bench.PROGRAM_CPU = cpu
    s = pty_bench.Session([tessaly, "--quiet", "BENCH"], d, env,
                          margins=term.startswith("xterm"))
    s.read_until_quiet(pty_bench.STARTUP_SETTLE_MS, 10.0)
    return s, d


def one_round(tessaly, term, cpus, top):
    sessions = {}
    for name, cpu in zip(NAMES, cpus):
        sessions[name], _ = start(tessaly, top, name, term, cpu, name == "journal_on")
    got = {n: {k: [] for k in pty_bench.SCENARIOS} for n in NAMES}
    for i, (label, seq) in enumerate(pty_bench.key_plan()):
        order = list(NAMES) if i % 2 == 0 else list(NAMES)[::-1]
        for name in order:
            n, ms = sessions[name].key(seq)
            if label:
                got[name][label].append((n, ms))
    for s in sessions.values():
        s.finish(QUIT)
    return got


def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p))]


def typing_writes(tessaly, term, cpu, seconds, rate):
    with tempfile.TemporaryDirectory() as top:
        s, d = start(tessaly, top, "typing", term, cpu, True)
        journal = os.path.join(d, "BENCH.SPT.SAV")
        s.key(b"\x1b[B")
        writes, last = 0, None
        end = time.perf_counter() + seconds
        i = 0
        while time.perf_counter() < end:
            next_key = time.perf_counter() + 1.0 / rate
            os.write(s.fd, bytes([ord("a") + i % 26]))
            i += 1
            while time.perf_counter() < next_key:
                s.read_until_quiet(5, 0.02)
                try:
                    inode = os.stat(journal).st_ino
                except OSError:
                    continue
                # Inode numbers come back: a change counts, not a number not seen before.
                if inode != last:
                    writes += 1
                    last = inode
        s.finish(QUIT)
        return writes * 60.0 / seconds, i


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--cpus", default="4,6,8", help="the driver's CPU, journal on's, journal off's")
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--typing-seconds", type=float, default=60.0)
    ap.add_argument("--rate", type=float, default=5.0, help="characters a second")
    a = ap.parse_args()
    driver, *cpus = (int(x) for x in a.cpus.split(","))
    os.sched_setaffinity(0, {driver})
    pty_bench.SPIN = True
    tessaly = os.path.abspath(a.tessaly)
    pooled = {n: {k: [] for k in pty_bench.SCENARIOS} for n in NAMES}
    for _ in range(a.rounds):  # 0: the typing run alone
        with tempfile.TemporaryDirectory() as d:
            got = one_round(tessaly, a.term, cpus, d)
        for n in NAMES:
            for k in pty_bench.SCENARIOS:
                pooled[n][k] += got[n][k]
    if a.rounds > 0:
        print(f"TERM={a.term}; {a.rounds} rounds, keys in lock-step; per key: bytes (median), "
              "ms (median / p90 / p99 / worst)")
        print(f"  {'scenario':16s} {'journal on':>36s}   {'journal off':>36s}")
        for k in pty_bench.SCENARIOS:
            cells = []
            for n in NAMES:
                b = [x[0] for x in pooled[n][k]]
                t = [x[1] for x in pooled[n][k]]
                cells.append(f"{statistics.median(b):6.0f} B {statistics.median(t):6.3f} "
                             f"{pct(t, 0.9):6.3f} {pct(t, 0.99):6.3f} {max(t):6.3f}")
            print(f"  {k:16s} {cells[0]:>36s}   {cells[1]:>36s}")
    if a.typing_seconds > 0:
        per_minute, keys = typing_writes(tessaly, a.term, cpus[0], a.typing_seconds, a.rate)
        print(f"steady typing, {a.rate:g} characters a second for {a.typing_seconds:g} s "
              f"({keys} keys): {per_minute:.0f} journal writes a minute")


if __name__ == "__main__":
    main()
