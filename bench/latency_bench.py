#!/usr/bin/env python3
"""Latency per key, Tessaly against nano, side by side: both programs run at once, each in a
pseudo-terminal of its own at 80 x 25 on a 2000-line script of its own and each alone on a CPU
of its own, and get bench/pty_bench.py's keys in lock-step: a key to one, its screen settled,
the same key to the other (which one goes first alternates from key to key). Whatever the
machine does meanwhile (other work, its clock speed, its caches) weighs on both alike, which
runs of one program after the other cannot promise: there, the same program's medians swing
by a third from run to run here.

The time of a key is from its write to the last byte of the screen it brings (pty_bench's
figure). The driver waits for output spinning (pty_bench --spin), so that its own wake-up
counts for neither program; --sleep waits in select() instead.

Usage: bench/latency_bench.py [--tessaly build/tessaly] [--rounds 3] [--cpus 4,6,8]
                              [--term xterm-256color] [--sleep] [--json out.json]
"""
import argparse
import json
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402


def one_round(tessaly, term, cpus, top):
    env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    programs = {
        "tessaly": ([tessaly, "--quiet", "BENCH"], b"\x1b[1;3P"),
        "nano": (["/usr/bin/nano", "--ignorercfiles", "BENCH.SPT"], b"\x18n"),
    }
    sessions = {}
    for (name, (argv, _)), cpu in zip(programs.items(), cpus):
        d = os.path.join(top, name)
        os.makedirs(d, exist_ok=True)
        pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
        pty_bench.PROGRAM_CPU = cpu
        sessions[name] = pty_bench.Session(argv, d, env, margins=term.startswith("xterm"))
        sessions[name].read_until_quiet(pty_bench.STARTUP_SETTLE_MS, 10.0)
    times = {n: {k: [] for k in pty_bench.SCENARIOS} for n in sessions}
    for i, (label, seq) in enumerate(pty_bench.key_plan()):
        order = list(sessions) if i % 2 == 0 else list(sessions)[::-1]
        for name in order:
            _, ms = sessions[name].key(seq)
            if label:
                times[name][label].append(ms)
    for name, s in sessions.items():
        s.finish(programs[name][1])
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--cpus", default="4,6,8", help="the driver's CPU, Tessaly's, nano's")
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--sleep", action="store_true", help="wait for output in select()")
    ap.add_argument("--json")
    ap.add_argument("--clean", action="store_true", help="a script without findings")
    a = ap.parse_args()
    pty_bench.CLEAN = a.clean
    driver, *cpus = (int(x) for x in a.cpus.split(","))
    os.sched_setaffinity(0, {driver})
    pty_bench.SPIN = not a.sleep
    tessaly = os.path.abspath(a.tessaly)
    pooled = {n: {k: [] for k in pty_bench.SCENARIOS} for n in ("tessaly", "nano")}
    per_round = {k: [] for k in pty_bench.SCENARIOS}
    for _ in range(a.rounds):
        with tempfile.TemporaryDirectory() as d:
            t = one_round(tessaly, a.term, cpus, d)
        for k in pty_bench.SCENARIOS:
            for n in pooled:
                pooled[n][k] += t[n][k]
            per_round[k].append(statistics.median(t["tessaly"][k]) /
                                statistics.median(t["nano"][k]))
    result = {}
    print(f"TERM={a.term}; {a.rounds} rounds, keys in lock-step; median ms per key "
          f"({'select' if a.sleep else 'spinning'} driver)")
    print(f"  {'scenario':16s} {'tessaly':>8s} {'nano':>8s}  ratio   per round")
    for k in pty_bench.SCENARIOS:
        ours = statistics.median(pooled["tessaly"][k])
        theirs = statistics.median(pooled["nano"][k])
        result[k] = {"tessaly_ms": round(ours, 4), "nano_ms": round(theirs, 4),
                     "ratio": round(ours / theirs, 3),
                     "per_round": [round(r, 3) for r in per_round[k]]}
        rounds = " ".join(f"{r:.2f}" for r in per_round[k])
        print(f"  {k:16s} {ours:8.3f} {theirs:8.3f}  {ours / theirs:5.2f}   {rounds}")
    if a.json:
        with open(a.json, "w") as f:
            json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
