#!/usr/bin/env python3
"""Start-up to the first settled screen, Tessaly against nano, many runs: each run starts the
program in a pseudo-terminal at 80 x 25 (TERM=xterm-256color) on bench/pty_bench.py's
2000-line script and takes the time from the fork to the last byte before the screen has been
quiet for 150 ms (pty_bench's startup figure), then the page faults and the peak memory the
program had by then, and kills it. Runs alternate between the two programs (which one goes
first alternates too), so that a machine busy with other work weighs on both alike; the table
gives medians, the 10th and 90th percentiles and the ratio of the medians. Each round also
starts /bin/echo the same way: the floor, what the driver's own fork and exec take before a
program's first byte, which both starts include; the time above it is the programs' own.

With --perf each program is also started n times under perf stat, which counts its CPU time
(task-clock) from the exec to the settled screen.

With --strace each program is also run once under strace -f -c up to its settled screen, and
the system calls counted.

Usage: bench/start_bench.py [--tessaly build/tessaly] [-n 31] [--perf] [--strace] [--json out.json]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402

ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")


def argv_for(name, tessaly):
    if name == "floor":
        return ["/bin/echo", "x"]
    if name == "nano":
        return ["/usr/bin/nano", "--ignorercfiles", "BENCH.SPT"]
    return [tessaly, "--quiet", "BENCH"]


def faults(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[7]), int(fields[9])  # minflt, majflt


def one_start(name, tessaly, d):
    s = pty_bench.Session(argv_for(name, tessaly), d, ENV, margins=True)
    n, last = s.read_until_quiet(pty_bench.STARTUP_SETTLE_MS, 10.0)
    ms = (last - s.start) * 1000.0 if last else 0.0
    minflt, majflt = faults(s.pid)
    hwm = s.peak_kib() or 0
    os.kill(s.pid, signal.SIGKILL)
    os.waitpid(s.pid, 0)
    os.close(s.fd)
    return {"ms": ms, "bytes": n, "minflt": minflt, "majflt": majflt, "hwm_kib": hwm}


def kill_children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        for child in f.read().split():
            os.kill(int(child), signal.SIGKILL)


def perf_start(name, tessaly, d):
    """CPU time (user and system) of the program from its exec to the settled screen, as
    perf stat's task-clock counts it: unlike the time to the last byte, no wait for the CPU
    while other work runs counts."""
    out = os.path.join(d, "perf.out")
    argv = ["perf", "stat", "-x,", "-e", "task-clock,page-faults", "-o", out, "--"]
    s = pty_bench.Session(argv + argv_for(name, tessaly), d, ENV, margins=True)
    s.read_until_quiet(pty_bench.STARTUP_SETTLE_MS, 10.0)
    kill_children(s.pid)
    s.read_until_quiet(100, 5.0)
    os.waitpid(s.pid, 0)
    os.close(s.fd)
    got = {}
    for line in open(out):
        f = line.strip().split(",")
        if len(f) > 2 and f[2] in ("task-clock", "page-faults"):
            got[f[2]] = float(f[0])
    return got


def strace_count(name, tessaly, d):
    out = os.path.join(d, "strace.out")
    argv = ["strace", "-f", "-c", "-o", out] + argv_for(name, tessaly)
    s = pty_bench.Session(argv, d, ENV, margins=True)
    s.read_until_quiet(1000, 20.0)
    # The traced program is strace's child: killing it lets strace write its summary.
    kill_children(s.pid)
    s.read_until_quiet(500, 5.0)
    os.waitpid(s.pid, 0)
    calls = 0
    lines = open(out).read().splitlines()
    for line in lines:
        if line.rstrip().endswith(" total"):
            calls = int(line.split()[3])
    return calls, "\n".join(lines)


def summary(values):
    v = sorted(values)
    return {"median": statistics.median(v), "p10": v[max(0, int(len(v) * 0.1) - 1)],
            "p90": v[min(len(v) - 1, int(len(v) * 0.9))], "min": v[0]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("-n", type=int, default=31)
    ap.add_argument("--strace", action="store_true")
    ap.add_argument("--perf", action="store_true", help="also n runs each under perf stat")
    ap.add_argument("--json")
    a = ap.parse_args()
    tessaly = os.path.abspath(a.tessaly)
    if not os.access("/usr/bin/nano", os.X_OK):
        sys.exit("start_bench.py: the comparison needs GNU nano (apt-get install nano)")
    names = ["tessaly", "nano"]
    runs = {n: [] for n in names + ["floor"]}
    with tempfile.TemporaryDirectory() as d:
        for i in range(a.n):
            for name in (names if i % 2 == 0 else names[::-1]) + ["floor"]:
                pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
                runs[name].append(one_start(name, tessaly, d))
                time.sleep(0.02)
        cpu = {n: [] for n in names}
        if a.perf and shutil.which("perf"):
            for i in range(a.n):
                for name in (names if i % 2 == 0 else names[::-1]):
                    pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
                    cpu[name].append(perf_start(name, tessaly, d).get("task-clock", 0.0))
        calls = {}
        if a.strace and shutil.which("strace"):
            for name in names:
                pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
                calls[name], table = strace_count(name, tessaly, d)
                print(f"--- {name}: system calls to the settled screen\n{table}\n")
    res = {}
    for name in names:
        r = runs[name]
        res[name] = {k: summary([x[k] for x in r]) for k in ("ms", "minflt", "hwm_kib")}
        res[name]["bytes"] = r[0]["bytes"]
        res[name]["majflt_max"] = max(x["majflt"] for x in r)
        if name in calls:
            res[name]["syscalls"] = calls[name]
        if cpu[name]:
            res[name]["cpu_ms"] = summary(cpu[name])
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"summary": res, "runs": runs}, f, indent=2)
    print(f"{a.n} starts each, interleaved; medians (p10-p90)")
    for name in names:
        m = res[name]["ms"]
        line = (f"  {name:8s} {m['median']:6.2f} ms ({m['p10']:.2f}-{m['p90']:.2f}, min "
                f"{m['min']:.2f})  minor faults {res[name]['minflt']['median']:.0f}  peak "
                f"{res[name]['hwm_kib']['median'] / 1024:.2f} MiB  {res[name]['bytes']} bytes")
        if "syscalls" in res[name]:
            line += f"  {res[name]['syscalls']} system calls"
        if "cpu_ms" in res[name]:
            c = res[name]["cpu_ms"]
            line += f"\n  {'':8s} CPU {c['median']:.2f} ms ({c['p10']:.2f}-{c['p90']:.2f})"
        print(line)
    floor = summary([x["ms"] for x in runs["floor"]])["median"]
    t, p = res["tessaly"], res["nano"]
    print(f"  floor    {floor:6.2f} ms: the driver's fork and exec of /bin/echo to its one byte")
    print(f"  ratio    time {t['ms']['median'] / p['ms']['median']:.2f} (min "
          f"{t['ms']['min'] / p['ms']['min']:.2f})  faults "
          f"{t['minflt']['median'] / p['minflt']['median']:.2f}  peak memory "
          f"{t['hwm_kib']['median'] / p['hwm_kib']['median']:.2f}" +
          (f"  CPU {t['cpu_ms']['median'] / p['cpu_ms']['median']:.2f}" if "cpu_ms" in t else ""))
    print(f"  above the floor: {t['ms']['median'] - floor:.2f} ms against "
          f"{p['ms']['median'] - floor:.2f} ms, ratio "
          f"{(t['ms']['median'] - floor) / max(p['ms']['median'] - floor, 1e-6):.2f}")


if __name__ == "__main__":
    main()
