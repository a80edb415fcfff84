#!/usr/bin/env python3
"""Instructions from exec to the first settled screen, under callgrind: the program runs under
valgrind in a pseudo-terminal at 80 x 25 (TERM=xterm-256color) on bench/pty_bench.py's
2000-line script; once no byte has come for --quiet-ms (the screen has settled) the counts
are dumped with callgrind_control and the program killed. The count takes in the dynamic
loader, static initialisers and everything up to the wait for the first key; it is the same
from run to run, unlike the wall-clock time of a start.

With --peer nano the same is counted for /usr/bin/nano on the same script, and the ratio
printed. --out DIR keeps the dumps (callgrind.start, callgrind.nano.start) for
callgrind_annotate --inclusive=yes.

Usage: bench/callgrind_start.py [--tessaly build/tessaly] [--peer nano] [--out DIR]
                                [--quiet-ms 2000] [--dir DIR]
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import callgrind_keys  # noqa: E402


def count(program, keep, quiet_ms, peer=None, where=None):
    d = where or tempfile.mkdtemp()
    try:
        s, out = callgrind_keys.start(program, d, peer)
        nbytes, _ = s.read_until_quiet(quiet_ms, 60.0)
        total = callgrind_keys.dump_total(s, out, keep, (peer + "." if peer else "") + "start")
        return total, nbytes
    finally:
        if not where:
            shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessaly", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "tessaly"))
    ap.add_argument("--out")
    ap.add_argument("--quiet-ms", type=int, default=2000)
    ap.add_argument("--dir", help="start in this directory (BENCH.SPT written there) instead of a "
                    "new temporary one, whose parent has just changed")
    ap.add_argument("--peer", choices=["nano"], help="count the same start for this program too")
    a = ap.parse_args()
    where = os.path.abspath(a.dir) if a.dir else None
    total, nbytes = count(os.path.abspath(a.tessaly), a.out, a.quiet_ms, None, where)
    line = f"start {total:>12,d} instructions ({nbytes} bytes on the screen)"
    if a.peer:
        peer_total, peer_bytes = count(None, a.out, a.quiet_ms, a.peer, where)
        line += f"; {a.peer} {peer_total:>12,d} ({peer_bytes} bytes), ratio {total / peer_total:.2f}"
    print(line)


if __name__ == "__main__":
    main()
