#!/usr/bin/env python3
"""A megabyte pasted into the real program through a pseudo-terminal at 80 x 25: once as a
bracketed paste (the way a terminal pastes when asked for it), once as plain keys (a terminal
without bracketed paste). For each: the wall and CPU time until the screen settles, the peak
memory before and after, and the bells rung. Goals: the bracketed paste well under a second,
memory growing by a few MB at most; keys typed at most one bell a second.

Usage: bench/paste_bench.py [--tessaly build/tessaly] [--mb 1]
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import tempfile
import termios
import time

LINE = "    SHOW @ 100,50 PIC1.PCX 14\r"


def proc_figures(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    peak = 0
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            peak = int(line.split()[1])
    return cpu, peak


def run(binary, data, directory):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ["TERM"] = "xterm-256color"
        os.execv(binary, [binary, "PASTE"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = bytearray()

    def read_until_quiet(quiet_s):
        last = time.time()
        while time.time() - last < quiet_s:
            r, _, _ = select.select([fd], [], [], 0.05)
            if r:
                try:
                    out.extend(os.read(fd, 65536))
                except OSError:
                    return
                last = time.time()

    read_until_quiet(0.5)
    cpu0, peak0 = proc_figures(pid)
    start = len(out)
    t0 = time.time()
    sent = 0
    while sent < len(data):
        r, w, _ = select.select([fd], [fd], [], 0.5)
        if r:
            out.extend(os.read(fd, 65536))
        if w:
            sent += os.write(fd, data[sent:sent + 4096])
    read_until_quiet(1.0)
    wall = time.time() - t0 - 1.0
    cpu1, peak1 = proc_figures(pid)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return wall, cpu1 - cpu0, peak0, peak1, out[start:].count(b"\x07")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default="build/tessaly")
    ap.add_argument("--mb", type=float, default=1.0)
    args = ap.parse_args()
    size = int(args.mb * (1 << 20))
    text = (LINE * (size // len(LINE) + 1))[:size].encode()
    binary = os.path.abspath(args.tessaly)
    for name, data in (("bracketed paste", b"\x1b[200~" + text + b"\x1b[201~"),
                       ("typed as keys", text)):
        with tempfile.TemporaryDirectory() as d:
            wall, cpu, peak0, peak1, bells = run(binary, data, d)
        print(f"{name:16} {args.mb:g} MB: wall {wall:.2f} s, cpu {cpu:.2f} s, "
              f"peak memory {peak0} kB -> {peak1} kB (+{peak1 - peak0} kB), bells {bells}")


if __name__ == "__main__":
    main()
