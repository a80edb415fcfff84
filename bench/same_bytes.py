#!/usr/bin/env python3
"""Checks that two builds write the same bytes: each runs in a pseudo-terminal at 80 x 25 on
bench/pty_bench.py's 2000-line script, gets the same keys (scrolling, paging, moving and typing
inside the window and past its right edge, a menu opened and closed, deleting, undo), one at a
time, and everything it writes is kept. For a change meant to make the writer cheaper, not
different.

Usage: bench/same_bytes.py OLD NEW [--term xterm-256color,tmux-256color,linux,vt100] [--clean]
       [--keys-only]
Exit status 1 when any stream differs (the first difference is shown).
"""
import argparse
import concurrent.futures
import os
import select
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402

DOWN, UP, RIGHT, LEFT = b"\x1b[B", b"\x1b[A", b"\x1b[C", b"\x1b[D"
PGDN, PGUP, HOME, END = b"\x1b[6~", b"\x1b[5~", b"\x1b[H", b"\x1b[F"
F3, ESC, DEL, BS, CTRL_Z = b"\x1bOR", b"\x1b", b"\x1b[3~", b"\x7f", b"\x1a"

KEYS = ([DOWN] * 30 + [PGDN] * 3 + [UP] * 25 + [PGUP] + [END] + [b"x"] * 5 + [HOME] +
        [RIGHT] * 90 + [b"y"] * 10 + [LEFT] * 40 + [b"abc def"] + [BS] * 4 + [DEL] * 3 +
        [HOME] + [b"z"] * 3 + [CTRL_Z] * 2 + [F3] + [RIGHT] + [ESC] + [DOWN] * 5 + [PGDN] * 2)


def stream(program, term, margins):
    # The same directory name for both: it shows on the screen.
    top = tempfile.mkdtemp()
    d = os.path.join(top, "work")
    os.mkdir(d)
    try:
        pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
        env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        s = pty_bench.Session([program, "--quiet", "BENCH"], d, env, margins=margins)
        frames = [read(s, 400)]
        for k in KEYS:
            os.write(s.fd, k)
            frames.append(read(s, 40))
        os.kill(s.pid, signal.SIGKILL)
        os.waitpid(s.pid, 0)
        return frames
    finally:
        shutil.rmtree(top, ignore_errors=True)


def read(s, quiet_ms):
    data = b""
    while True:
        r, _, _ = select.select([s.fd], [], [], quiet_ms / 1000.0)
        if not r:
            return data
        try:
            chunk = os.read(s.fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk
        if b"\x1b[6n" in chunk:
            os.write(s.fd, b"\x1b[25;80R")
        if s.margins and b"\x1b[?69$p" in chunk:
            os.write(s.fd, b"\x1b[?69;2$y")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--term", default="xterm-256color,tmux-256color,linux,vt100")
    ap.add_argument("--clean", action="store_true", help="a script without findings")
    ap.add_argument("--keys-only", action="store_true",
                    help="compare what each key writes, not the start (for a change that adds"
                         " questions to the terminal at start)")
    a = ap.parse_args()
    pty_bench.CLEAN = a.clean
    a.old, a.new = os.path.abspath(a.old), os.path.abspath(a.new)
    same = True
    for term in a.term.split(","):
        margins = term.startswith("xterm")
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            runs = [pool.submit(stream, p, term, margins) for p in (a.old, a.new)]
            old, new = runs[0].result(), runs[1].result()
        total = sum(len(f) for f in old)
        if a.keys_only:
            if old[0] != new[0]:
                print(f"{term:16} start differs ({len(old[0])} / {len(new[0])} bytes), not compared")
            old[0] = new[0] = b""
        if old == new:
            print(f"{term:16} same ({len(old) - 1} keys, {total} bytes)")
            continue
        same = False
        i = next((i for i, (x, y) in enumerate(zip(old, new)) if x != y), min(len(old), len(new)))
        print(f"{term:16} DIFFERS at step {i}:")
        x, y = (old[i] if i < len(old) else b""), (new[i] if i < len(new) else b"")
        j = next((j for j, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
        print(f"  key {KEYS[i - 1] if i else 'start'!r}, byte {j} of {len(x)} / {len(y)}")
        print("  old:", x[max(0, j - 60):j + 100])
        print("  new:", y[max(0, j - 60):j + 100])
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
