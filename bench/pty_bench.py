#!/usr/bin/env python3
"""Drives an editor through a pseudo-terminal at 80 x 25 (TERM=xterm-256color) and measures,
for each key, the bytes the editor writes and the time until its screen settles; and for the
whole run the CPU time and the peak memory. Runs Tessaly and, for comparison, GNU nano on the
same 2000-line script.

Usage: bench/pty_bench.py [--tessaly build/tessaly] [--no-nano] [--json out.json]
"""
import argparse
import json
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

SETTLE_MS = 25      # no output for this long: the screen has settled
STARTUP_SETTLE_MS = 150

KEYS = {
    "down": b"\x1b[B",
    "pgdn": b"\x1b[6~",
    "right": b"\x1b[C",
    "home": b"\x1b[H",
    "ctrl_home_doc": None,
}


def make_script(path):
    lines = []
    # Line 1 is long, so Right scrolls the view sideways.
    lines.append("REM " + " ".join(f"WORD{i:03d}" for i in range(30)))
    for i in range(2, 2001):
        if i % 7 == 0:
            lines.append("")
        elif i % 5 == 0:
            lines.append(f"SHOW @ {i % 640},{i % 480} PIC{i}.PCX {i % 40}")
        else:
            lines.append(f"TEXT {i} The quick brown fox jumps over the lazy dog.")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


class Session:
    def __init__(self, argv, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.start = time.perf_counter()

    def read_until_quiet(self, quiet_ms, limit_s=5.0):
        """Reads until no byte arrived for quiet_ms. Returns (bytes, time of last byte)."""
        total = 0
        last = None
        deadline = time.perf_counter() + limit_s
        while time.perf_counter() < deadline:
            r, _, _ = select.select([self.fd], [], [], quiet_ms / 1000.0)
            if not r:
                break
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            total += len(data)
            last = time.perf_counter()
            # Answer a cursor position request so no program waits on it.
            if b"\x1b[6n" in data:
                os.write(self.fd, b"\x1b[25;80R")
        return total, last

    def key(self, seq):
        t0 = time.perf_counter()
        os.write(self.fd, seq)
        n, last = self.read_until_quiet(SETTLE_MS)
        return n, ((last - t0) * 1000.0) if last else 0.0

    def peak_kib(self):
        # VmHWM belongs to the program's own image (ru_maxrss would include the forking
        # driver's memory from before the exec).
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def finish(self, quit_seq):
        self.hwm = self.peak_kib()
        os.write(self.fd, quit_seq)
        self.read_until_quiet(100, 2.0)
        try:
            _, status, usage = os.wait4(self.pid, 0)
        except ChildProcessError:
            return None
        return usage


def run(name, argv, cwd, quit_seq, typing_prefix=b""):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    s = Session(argv, cwd, env)
    n, last = s.read_until_quiet(STARTUP_SETTLE_MS, 10.0)
    startup_ms = (last - s.start) * 1000.0 if last else 0.0
    res = {"startup_ms": startup_ms, "startup_bytes": n}
    scen = {}
    scen["right_long_line"] = [s.key(KEYS["right"]) for _ in range(200)]
    s.key(KEYS["home"])
    scen["down_scrolling"] = [s.key(KEYS["down"]) for _ in range(300)]
    scen["pgdn"] = [s.key(KEYS["pgdn"]) for _ in range(60)]
    # Typing 300 characters: 50 on each of 6 lines, at the end of each line.
    typed = []
    for line in range(6):
        s.key(b"\x1b[F")  # End
        for i in range(50):
            typed.append(s.key(bytes([ord("a") + (i % 26)])))
        s.key(KEYS["down"])
    scen["typing"] = typed
    usage = s.finish(quit_seq)
    for k, v in scen.items():
        b = [x[0] for x in v]
        t = [x[1] for x in v]
        res[k] = {
            "bytes_median": statistics.median(b),
            "bytes_p90": sorted(b)[int(len(b) * 0.9) - 1],
            "ms_median": round(statistics.median(t), 3),
            "ms_p90": round(sorted(t)[int(len(t) * 0.9) - 1], 3),
        }
    if usage:
        res["cpu_s"] = round(usage.ru_utime + usage.ru_stime, 3)
    if s.hwm:
        res["peak_rss_mib"] = round(s.hwm / 1024.0, 2)
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--no-nano", action="store_true")
    ap.add_argument("--json")
    a = ap.parse_args()
    results = {}
    with tempfile.TemporaryDirectory() as d:
        make_script(os.path.join(d, "BENCH.SPT"))
        tess = os.path.abspath(a.tessaly)
        results["tessaly"] = run("tessaly", [tess, "--quiet", "BENCH"], d, b"\x1b[1;3P")
        if not a.no_nano:
            nano = shutil.which("nano")
            if not nano:
                subprocess.run(["apt-get", "install", "-y", "-qq", "nano"], check=False,
                               stdout=subprocess.DEVNULL)
                nano = shutil.which("nano")
            if nano:
                results["nano"] = run("nano", [nano, "--ignorercfiles", "BENCH.SPT"], d,
                                      b"\x18n")
    out = json.dumps(results, indent=2)
    print(out)
    if a.json:
        with open(a.json, "w") as f:
            f.write(out)
    if "nano" in results:
        t, n = results["tessaly"], results["nano"]
        print("\nratio tessaly / nano (median bytes, median ms):")
        for k in ("down_scrolling", "pgdn", "typing", "right_long_line"):
            nb = n[k]["bytes_median"] or 1
            nt = n[k]["ms_median"] or 1
            print(f"  {k:16s} bytes {t[k]['bytes_median']:7.1f} / {n[k]['bytes_median']:7.1f}"
                  f" = {t[k]['bytes_median'] / nb:5.2f}   ms {t[k]['ms_median']:6.3f} /"
                  f" {n[k]['ms_median']:6.3f} = {t[k]['ms_median'] / nt:5.2f}")
        print(f"  startup ms {t['startup_ms']:.1f} / {n['startup_ms']:.1f};"
              f" peak MiB {t.get('peak_rss_mib')} / {n.get('peak_rss_mib')}")


if __name__ == "__main__":
    main()
