#!/usr/bin/env python3
"""CPU time of `tessaly --check` as a process (start, read, check, print, exit) on a 2000-line
script naming 1000 files of a directory of 2000, the median of many runs, user + system.

Usage: bench/check_cpu.py [--tessaly build/tessaly] [--runs 50]
"""
import argparse
import os
import resource
import statistics
import subprocess
import tempfile


def make_show(d):
    for i in range(2000):
        open(os.path.join(d, f"P{i:05d}.PCX"), "wb").close()
    lines = []
    for i in range(1, 2001):
        if i % 2 == 1:
            lines.append(f"SHOW @ 100,50 P{i - 1:05d}.PCX 14")
        elif i % 100 == 0:
            lines.append(f":L{i}")
        elif i % 100 == 2:
            lines.append(f"GOTO :L{i + 98}")
        else:
            lines.append(f"Delay {i}")
    with open(os.path.join(d, "BIG.SPT"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--runs", type=int, default=50)
    a = ap.parse_args()
    exe = os.path.abspath(a.tessaly)
    with tempfile.TemporaryDirectory() as d:
        make_show(d)
        cpu = []
        for _ in range(a.runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            r = subprocess.run([exe, "--check", "BIG.SPT"], cwd=d, stdout=subprocess.PIPE)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if r.returncode != 0 or r.stdout:
                raise SystemExit(f"the show is not clean: {r.returncode} {r.stdout[:200]!r}")
            cpu.append((after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1e3)
        print(f"tessaly --check, 2000 lines, 1000 files of 2000: median {statistics.median(cpu):.2f} ms"
              f" CPU (min {min(cpu):.2f}, max {max(cpu):.2f}) over {a.runs} runs")


if __name__ == "__main__":
    main()
