#!/usr/bin/env python3
"""Instructions per key of the real program under callgrind, terminal output included: the
program runs under valgrind in a pseudo-terminal at 80 x 25 on bench/pty_bench.py's 2000-line
script; the counters are zeroed once the screen has settled (for Down, with the cursor on the
window's last row, so that every key scrolls), N keys are sent one at a time
(each waiting for its screen to settle) and the counts dumped.

With --peer nano the same keys are also counted for /usr/bin/nano on the same script, driven
the same way, and the ratio is printed.

Usage: bench/callgrind_keys.py [--tessaly build/tessaly]
       [--keys down,type,pgdn,right,typeshift,rightshift] [-n 20]
       [--out DIR]  (keeps callgrind.KEY for callgrind_annotate) [--peer nano] [--clean]
"""
import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402

KEYS = {"down": b"\x1b[B", "pgdn": b"\x1b[6~", "type": b"x", "right": b"\x1b[C",
        "typeshift": b"x", "rightshift": b"\x1b[C"}


def start(program, d, peer=None):
    """Starts program (or the peer) under callgrind in a pty in directory d, on a fresh
    BENCH.SPT; returns the session and the callgrind output file's name."""
    pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
    out = os.path.join(d, "cg.out")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    if peer == "nano":
        args = ["/usr/bin/nano", "--ignorercfiles", "BENCH.SPT"]
    else:
        args = [program, "--quiet", "BENCH"]
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + args
    return pty_bench.Session(argv, d, env, margins=True), out


def dump_total(s, out, keep, name):
    """Dumps the counts, ends the program and returns the instructions counted; keeps the dump
    in directory keep as callgrind.NAME when asked."""
    subprocess.run(["callgrind_control", "-d", str(s.pid)], capture_output=True, check=False)
    s.read_until_quiet(1000, 5.0)
    os.kill(s.pid, signal.SIGKILL)
    os.waitpid(s.pid, 0)
    dumps = sorted(glob.glob(out + "*"), key=os.path.getmtime)
    total = None
    for line in open(dumps[-1]):
        if line.startswith(("totals:", "summary:")):
            total = int(line.split()[1])
    if keep:
        shutil.copy(dumps[-1], os.path.join(keep, "callgrind." + name))
    return total


def count(program, which, n, keep, peer=None):
    d = tempfile.mkdtemp()
    try:
        s, out = start(program, d, peer)
        s.read_until_quiet(2000, 60.0)
        if which in ("type", "typeshift"):
            # The end of line 3 (53 characters): 20 characters stay inside the window; from
            # the 26th on every one shifts the window sideways.
            for seq in (b"\x1b[B", b"\x1b[B", b"\x1b[F"):
                s.key(seq)
                s.read_until_quiet(500, 10.0)
            if which == "typeshift":
                for _ in range(28):
                    s.key(b"y")
            n = min(n, 20)
        elif which == "rightshift":
            # Line 1 is 243 characters long: past the first 80 every Right shifts the window.
            for _ in range(80):
                s.key(b"\x1b[C")
            s.read_until_quiet(500, 10.0)
            n = min(n, 100)
        elif which == "down":
            # To the window's last row first, so that every key counted scrolls.
            for _ in range(25):
                s.key(b"\x1b[B")
        subprocess.run(["callgrind_control", "-z", str(s.pid)], capture_output=True, check=False)
        for _ in range(n):
            os.write(s.fd, KEYS[which])
            s.read_until_quiet(300, 10.0)
        total = dump_total(s, out, keep, (peer + "." if peer else "") + which)
        return total // n, n
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--keys", default="down,type,pgdn,right")
    ap.add_argument("-n", type=int, default=20)
    ap.add_argument("--out")
    ap.add_argument("--peer", choices=["nano"], help="count the same keys for this program too")
    ap.add_argument("--clean", action="store_true", help="a script without findings")
    a = ap.parse_args()
    pty_bench.CLEAN = a.clean
    if a.out:
        os.makedirs(a.out, exist_ok=True)
    for which in a.keys.split(","):
        per, n = count(os.path.abspath(a.tessaly), which, a.n, a.out)
        line = f"{which:6s} {per:>10,d} instructions per key ({n} keys)"
        if a.peer:
            peer_per, _ = count(None, which, a.n, a.out, a.peer)
            line += f"; {a.peer} {peer_per:>10,d}, ratio {per / peer_per:.2f}"
        print(line)


if __name__ == "__main__":
    main()
