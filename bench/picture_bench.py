#!/usr/bin/env python3
"""Measures a picture shown with Ctrl-O through the real binary in a pseudo-terminal: for a
640 x 480 256-colour PCX, the time from the key to the last byte of the picture on the wire,
the bytes it takes, and the program's peak memory before and after, for each output kind.

The pty plays the terminal: it answers the questions the program asks at its start as a
terminal of each kind would (DA1 with 4 for sixel, the kitty graphics answer, tmux's DA1 with
neither for half blocks; the cell size as 10 x 20 pixels), so the program picks that kind.
Half blocks are measured in 256 colours and in direct colour (COLORTERM=truecolor).

Also the start-up: the time from the start to the first screen settled, with and without the
answers (the questions must not hold the start up).

Usage: bench/picture_bench.py [--tessaly build/tessaly] [--runs 10] [--json out.json]
"""
import argparse
import fcntl
import json
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

SETTLE_MS = 60

# What each kind of terminal answers: DA1, then for VT220s and later the kitty query with the
# DA1 fence.
KINDS = {
    "blocks-256": {"da1": b"\x1b[?1;2c", "kitty": None, "env": {"COLORTERM": ""}},
    "blocks-direct": {"da1": b"\x1b[?1;2c", "kitty": None, "env": {"COLORTERM": "truecolor"}},
    "sixel": {"da1": b"\x1b[?63;1;2;4;6c", "kitty": False, "env": {"COLORTERM": ""}},
    "kitty": {"da1": b"\x1b[?62;c", "kitty": True, "env": {"COLORTERM": ""}},
}


def make_pcx(path):
    w, h = 640, 480
    head = bytearray(128)
    head[0], head[1], head[2], head[3] = 10, 5, 1, 8
    struct.pack_into("<HHHH", head, 4, 0, 0, w - 1, h - 1)
    head[65] = 1
    struct.pack_into("<HH", head, 66, w, 1)
    body = bytearray()
    for y in range(h):
        line = bytes(((x // 8 + y // 6) * 7 + (x * y) // 97) % 256 for x in range(w))
        i = 0
        while i < w:
            n = 1
            while i + n < w and line[i + n] == line[i] and n < 63:
                n += 1
            if n > 1 or line[i] >= 0xC0:
                body.append(0xC0 | n)
            body.append(line[i])
            i += n
    pal = bytearray([12])
    for i in range(256):
        pal += bytes([i, (i * 3) % 256, 255 - i])
    with open(path, "wb") as f:
        f.write(head + body + pal)


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Terminal:
    def __init__(self, argv, cwd, env, kind):
        self.kind = kind
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 800, 500))
        self.seen = b""

    def answer(self, data):
        # Answers the questions the program writes, as the terminal of its kind would.
        if self.kind is None:
            return
        self.seen = (self.seen + data)[-4096:]
        while True:
            i16 = self.seen.find(b"\x1b[16t")
            ida = self.seen.find(b"\x1b[c")
            ikq = self.seen.find(b"\x1b_Gi=31")
            found = [i for i in (i16, ida, ikq) if i >= 0]
            if not found:
                return
            first = min(found)
            if first == i16:
                os.write(self.fd, b"\x1b[6;20;10t")
                self.seen = self.seen[i16 + 5:]
            elif first == ikq:
                if self.kind["kitty"]:
                    os.write(self.fd, b"\x1b_Gi=31;OK\x1b\\")
                self.seen = self.seen[ikq + 7:]
            else:
                os.write(self.fd, self.kind["da1"])
                self.seen = self.seen[ida + 3:]
            if self.kind["kitty"] is None and first == ida:
                pass

    def read_until_quiet(self, settle_ms=SETTLE_MS, limit_s=10):
        """Reads until nothing comes for settle_ms; returns (bytes, time of the last byte)."""
        got = bytearray()
        last = time.monotonic()
        end = last + limit_s
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], settle_ms / 1000)
            if not r:
                break
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                break
            if not data:
                break
            got += data
            last = time.monotonic()
            self.answer(data)
        return bytes(got), last

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            self.send(b"\x1b[1;3P")  # Alt+F1
            self.read_until_quiet()
        except OSError:
            pass
        try:
            os.kill(self.pid, 9)
        except OSError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def run_kind(binary, work, name, runs):
    kind = KINDS[name]
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.update(kind["env"])
    times, sizes, peaks, base = [], [], [], []
    for _ in range(runs):
        t = Terminal([binary, "P.SPT"], work, env, kind)
        t.read_until_quiet(settle_ms=300)
        base.append(peak_kib(t.pid))
        start = time.monotonic()
        t.send(b"\x0f")  # Ctrl-O
        data, last = t.read_until_quiet()
        times.append((last - start) * 1000)
        sizes.append(len(data))
        peaks.append(peak_kib(t.pid))
        t.send(b"x")
        t.read_until_quiet()
        t.close()
    return {
        "kind": name,
        "ms_median": round(statistics.median(times), 1),
        "ms_max": round(max(times), 1),
        "bytes": int(statistics.median(sizes)),
        "peak_kib_before": int(statistics.median(base)),
        "peak_kib_after": int(statistics.median(peaks)),
    }


def startup(binary, work, runs, kind):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    times = []
    for _ in range(runs):
        start = time.monotonic()
        t = Terminal([binary, "P.SPT"], work, env, kind)
        _, last = t.read_until_quiet(settle_ms=150)
        times.append((last - start) * 1000)
        t.close()
    return round(statistics.median(times), 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default="build/tessaly")
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--json")
    a = ap.parse_args()
    binary = os.path.abspath(a.tessaly)
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "SHOWS")
        os.makedirs(work)
        make_pcx(os.path.join(work, "PIC.PCX"))
        with open(os.path.join(work, "P.SPT"), "wb") as f:
            f.write(b"SHOW @ 0,0 PIC.PCX 14\r\n")
        results = [run_kind(binary, work, k, a.runs) for k in KINDS]
        results.append({"kind": "start-up, answered", "ms_median": startup(binary, work, a.runs, KINDS["sixel"])})
        results.append({"kind": "start-up, silent", "ms_median": startup(binary, work, a.runs, None)})
    for r in results:
        print("  ".join(f"{k}={v}" for k, v in r.items()))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=2)


if __name__ == "__main__":
    sys.exit(main())
