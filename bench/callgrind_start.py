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
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402


def count(program, keep, quiet_ms, peer=None, where=None):
    d = where or tempfile.mkdtemp()
    try:
        pty_bench.make_script(os.path.join(d, "BENCH.SPT"))
        out = os.path.join(d, "cg.out")
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if peer == "nano":
            args = ["/usr/bin/nano", "--ignorercfiles", "BENCH.SPT"]
        else:
            args = [program, "--quiet", "BENCH"]
        argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + args
        s = pty_bench.Session(argv, d, env, margins=True)
        nbytes, _ = s.read_until_quiet(quiet_ms, 60.0)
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
            name = "callgrind." + (peer + "." if peer else "") + "start"
            shutil.copy(dumps[-1], os.path.join(keep, name))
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
