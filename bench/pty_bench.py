#!/usr/bin/env python3
"""Drives an editor through a pseudo-terminal at 80 x 25 and measures, for each key, the bytes
the editor writes and the time until its screen settles; for the whole run the CPU time and the
peak memory; and the CPU an editor uses while it waits for a key. Runs Tessaly and, for
comparison, GNU nano and mcedit (where installed) on the same 2000-line script.

The pty answers as the terminal named by --term would: as xterm (xterm*), it says that it has
left/right margins when asked (DECRQM 69); as tmux 3.3a (tmux*, screen*) it does not answer.
A cursor position request is answered with 25;80: where Tessaly's question at the start (a
character printed in the last column of row 24, then a move down) leaves the cursor on tmux
3.3a and libvterm, whose cursor stays in the last column.

Usage: bench/pty_bench.py [--tessaly build/tessaly] [--term xterm-256color] [--no-peers]
                          [--json out.json] [--cpus 2,3]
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
    "up": b"\x1b[A",
    "home": b"\x1b[H",
    "ctrl_home_doc": None,
}


# --clean: a script in which the checker finds nothing (the same shape and lengths: text as
# Print @ lines, pictures that exist), so that what the marks and row 25 cost shows apart.
CLEAN = False


def make_script(path):
    lines = []
    # Line 1 is long, so Right scrolls the view sideways.
    head = "Print @ 1,1 \"" if CLEAN else "REM "
    lines.append(head + " ".join(f"WORD{i:03d}" for i in range(30)))
    for i in range(2, 2001):
        if i % 7 == 0:
            lines.append("")
        elif i % 5 == 0:
            lines.append(f"SHOW @ {i % 640},{i % 480} PIC{i}.PCX {i % 40}")
            if CLEAN:
                open(os.path.join(os.path.dirname(path), f"PIC{i}.PCX"), "wb").close()
        elif CLEAN:
            lines.append(f"Print @ 1,{i % 480} \"{i} The quick brown fox jumps over the lazy dog.")
        else:
            lines.append(f"TEXT {i} The quick brown fox jumps over the lazy dog.")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


# With --cpus A,B the driver runs on CPU A and the editor on CPU B, each alone there, so that
# times per key are not the scheduler's.
PROGRAM_CPU = None
# With --spin the driver waits for output by spinning instead of sleeping in select().
SPIN = False


class Session:
    def __init__(self, argv, cwd, env, margins):
        self.margins = margins
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            if PROGRAM_CPU is not None:
                os.sched_setaffinity(0, {PROGRAM_CPU})
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.start = time.perf_counter()

    def wait_readable(self, timeout_s):
        if not SPIN:
            r, _, _ = select.select([self.fd], [], [], timeout_s)
            return bool(r)
        # Spinning: the driver is never asleep when a byte comes, so the time to the last byte
        # holds no wake-up of the driver's own CPU (which a program that writes a first few
        # bytes early would otherwise have paid for it, ahead of its last ones).
        end = time.perf_counter() + timeout_s
        while True:
            r, _, _ = select.select([self.fd], [], [], 0)
            if r:
                return True
            if time.perf_counter() >= end:
                return False

    def read_until_quiet(self, quiet_ms, limit_s=5.0):
        """Reads until no byte arrived for quiet_ms. Returns (bytes, time of last byte)."""
        total = 0
        last = None
        deadline = time.perf_counter() + limit_s
        while time.perf_counter() < deadline:
            if not self.wait_readable(quiet_ms / 1000.0):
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
            # xterm answers a mode request for left/right margins: known, reset.
            if self.margins and b"\x1b[?69$p" in data:
                os.write(self.fd, b"\x1b[?69;2$y")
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

    def cpu_ms(self):
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return None

    def idle_cpu(self, seconds):
        """CPU milliseconds per second while no key comes."""
        self.read_until_quiet(50)
        a = self.cpu_ms()
        time.sleep(seconds)
        b = self.cpu_ms()
        self.read_until_quiet(50)
        return None if a is None or b is None else round((b - a) / seconds, 3)

    def finish(self, quit_seq):
        self.hwm = self.peak_kib()
        os.write(self.fd, quit_seq)
        self.read_until_quiet(100, 2.0)
        # A question about unsaved work: the run's edits are not wanted.
        for _ in range(20):
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                return usage
            time.sleep(0.1)
        os.kill(self.pid, signal.SIGKILL)
        _, status, usage = os.wait4(self.pid, 0)
        return usage


def key_plan():
    """The run's keys in order, each with the scenario it is measured for (None: a key that
    only gets the cursor where a scenario starts)."""
    # Typing at the end of lines 2..4 (51..53 characters long): 20 characters inside the
    # window, then on past column 78, where every character shifts the window sideways.
    for line in range(3):
        yield None, KEYS["down"]
        yield None, b"\x1b[F"  # End
        for i in range(45):
            label = "typing_inside" if i < 20 else "typing_shifting" if i >= 28 else None
            yield label, bytes([ord("a") + (i % 26)])
    for _ in range(3):
        yield None, KEYS["up"]
    yield None, KEYS["home"]
    for i in range(200):
        yield ("right_inside" if i < 70 else "right_shifting" if i >= 80 else None), KEYS["right"]
    yield None, KEYS["home"]
    for _ in range(300):
        yield "down_scrolling", KEYS["down"]
    for _ in range(60):
        yield "pgdn", KEYS["pgdn"]


def run(name, argv, cwd, quit_seq, term):
    env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    s = Session(argv, cwd, env, margins=term.startswith("xterm"))
    n, last = s.read_until_quiet(STARTUP_SETTLE_MS, 10.0)
    startup_ms = (last - s.start) * 1000.0 if last else 0.0
    res = {"startup_ms": startup_ms, "startup_bytes": n}
    res["idle_cpu_ms_per_s"] = s.idle_cpu(3.0)
    scen = {k: [] for k in SCENARIOS}
    for label, seq in key_plan():
        r = s.key(seq)
        if label:
            scen[label].append(r)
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


SCENARIOS = ("down_scrolling", "pgdn", "typing_inside", "typing_shifting", "right_inside",
             "right_shifting")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--no-peers", action="store_true")
    ap.add_argument("--json")
    ap.add_argument("--clean", action="store_true", help="a script without findings")
    ap.add_argument("--cpus", help="A,B: the driver on CPU A, the editors on CPU B")
    ap.add_argument("--spin", action="store_true",
                    help="wait for output spinning, so the driver's own wake-up counts for none")
    a = ap.parse_args()
    global CLEAN
    CLEAN = a.clean
    if a.spin:
        global SPIN
        SPIN = True
    if a.cpus:
        global PROGRAM_CPU
        driver, PROGRAM_CPU = (int(x) for x in a.cpus.split(","))
        os.sched_setaffinity(0, {driver})
    results = {}
    with tempfile.TemporaryDirectory() as d:
        make_script(os.path.join(d, "BENCH.SPT"))
        tess = os.path.abspath(a.tessaly)
        results["tessaly"] = run("tessaly", [tess, "--quiet", "BENCH"], d, b"\x1b[1;3P", a.term)
        if not a.no_peers:
            peers = {"nano": (["--ignorercfiles", "BENCH.SPT"], b"\x18n"),
                     "mcedit": (["BENCH.SPT"], b"\x1b[21~")}
            for name, (args, quit_seq) in peers.items():
                exe = shutil.which(name)
                if exe:
                    make_script(os.path.join(d, "BENCH.SPT"))
                    results[name] = run(name, [exe] + args, d, quit_seq, a.term)
    out = json.dumps(results, indent=2)
    print(out)
    if a.json:
        with open(a.json, "w") as f:
            f.write(out)
    t = results["tessaly"]
    print(f"\nTERM={a.term}; median bytes and ms per key")
    names = [n for n in ("tessaly", "nano", "mcedit") if n in results]
    print(f"  {'scenario':16s}" + "".join(f" {n:>16s}" for n in names) + "   ratio to nano")
    for k in SCENARIOS:
        row = f"  {k:16s}"
        for n in names:
            row += f" {results[n][k]['bytes_median']:7.1f} {results[n][k]['ms_median']:6.2f}ms"
        if "nano" in results:
            nb = results["nano"][k]["bytes_median"] or 1
            nt = results["nano"][k]["ms_median"] or 1
            row += f"   {t[k]['bytes_median'] / nb:5.2f} B {t[k]['ms_median'] / nt:5.2f} ms"
        print(row)
    for key in ("startup_ms", "startup_bytes", "cpu_s", "peak_rss_mib", "idle_cpu_ms_per_s"):
        print(f"  {key:18s}" + "".join(f" {results[n].get(key)!s:>16s}" for n in names))


if __name__ == "__main__":
    main()
