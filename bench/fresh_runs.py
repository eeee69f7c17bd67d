#!/usr/bin/env python3
"""What a user waits for, each run a fresh process beside its baseline.

    fresh_runs.py BUILD_DIR RESULTS_DIR

Runs quorvane-generate on random projects against `cp` (to a file) and
`cat` (to standard output) of the same bytes, and a load into a fresh tree
(bench/fresh_probe load) against a read of the same file into a fresh buffer
(fresh_probe read). Each pair alternates, run after run, and the medians are
compared; peak RSS is the kernel's (ru_maxrss of each child). Writes
RESULTS_DIR/fresh.md (table rows that bench/report.py puts into
docs/performance.md) and prints them.

Environment: QV_FRESH_ITEMS (default "1000000,10000000"), QV_FRESH_PAIRS
(default 5), QV_FRESH_DIR (scratch folder, default under /tmp).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile


PROBE = None


def run(argv, stdout_path=None):
    """Wall seconds and peak RSS (KiB) of one fresh process, started and
    measured by fresh_probe spawn: a parent this script's size would show
    its own peak as the child's (the kernel keeps it across exec)."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        proc = subprocess.run([PROBE, "spawn"] + argv, stdout=out, stderr=subprocess.PIPE)
    finally:
        if stdout_path:
            out.close()
    err = proc.stderr.decode(errors="replace")
    if proc.returncode != 0:
        raise RuntimeError(f"{argv[0]} failed ({proc.returncode}): {err.strip()}")
    wall_us, rss = err.strip().splitlines()[-1].split()
    return int(wall_us) / 1e6, int(rss)


def pair(measured, baseline, pairs):
    """Alternates the two commands; returns their medians (ms, KiB)."""
    m, b = [], []
    for i in range(pairs + 1):
        first, second = (measured, baseline) if i % 2 == 0 else (baseline, measured)
        r1 = run(*first)
        r2 = run(*second)
        if i == 0:
            continue  # a warm-up pair: the file comes into the page cache
        (m, b)[0 if first is measured else 1].append(r1)
        (m, b)[1 if first is measured else 0].append(r2)
    med = lambda runs, k: statistics.median(r[k] for r in runs)
    return (med(m, 0) * 1e3, med(m, 1)), (med(b, 0) * 1e3, med(b, 1))


def ratio_text(r):
    return f"{r:.2f}×" if r < 1 else f"{r:.1f}×"


def verdict(value, goal):
    return f"≤ {goal:g}× " + ("met" if value <= goal else "**missed**")


def main():
    build, results = sys.argv[1], sys.argv[2]
    tool = os.path.join(build, "cli", "quorvane-generate")
    probe = os.path.join(build, "bench", "fresh_probe")
    global PROBE
    PROBE = probe
    counts = [int(c) for c in os.environ.get("QV_FRESH_ITEMS", "1000000,10000000").split(",") if c]
    pairs = int(os.environ.get("QV_FRESH_PAIRS", "5"))
    scratch = tempfile.mkdtemp(prefix="quorvane-fresh-", dir=os.environ.get("QV_FRESH_DIR"))
    rows = []
    try:
        for count in counts:
            project = os.path.join(scratch, f"p{count}.qvp")
            subprocess.run([probe, "make", str(count), project], check=True)
            mib = os.path.getsize(project) / 2**20
            out = os.path.join(scratch, "out")
            copy = os.path.join(scratch, "copy")
            cases = [
                ("param to a file", [tool, project, out], None, ["cp", project, copy], None, 2.0),
                # The tool flushes its file to disk before it replaces the
                # old one; cp does not. The same against a copy that does.
                ("param to a file, against a copy flushed to disk too", [tool, project, out], None,
                 ["sh", "-c", 'cp "$0" "$1" && sync "$1"', project, copy], None, 2.0),
                ("param to standard output", [tool, project], out, ["cat", project], copy, 3.0),
            ]
            if count <= 1_000_000:
                # The HTML writer still builds a tree: its memory grows with the menu.
                cases.insert(1, ("HTML to a file", [tool, "--format=html", project, out], None,
                                 ["cp", project, copy], None, 2.0))
            for what, cmd, cmd_out, base, base_out, goal in cases:
                print(f"{count:,} items: {what} ...", file=sys.stderr)
                (mt, mr), (bt, br) = pair((cmd, cmd_out), (base, base_out), pairs)
                base_name = "cp && sync" if base[0] == "sh" else base[0]
                rss_goal = "≤ 16 MiB " + ("met" if mr <= 16 * 1024 else "**missed**")
                rows.append(f"| quorvane-generate, {count:,} items ({mib:,.0f} MiB), {what} | "
                            f"{mt:,.0f} ms | `{base_name}` {bt:,.0f} ms | {ratio_text(mt / bt)} | "
                            f"{verdict(mt / bt, goal)} | {mr / 1024:,.1f} MiB ({rss_goal}) | "
                            f"{br / 1024:,.1f} MiB |")
            print(f"{count:,} items: load into a fresh tree ...", file=sys.stderr)
            (mt, mr), (bt, br) = pair(([probe, "load", project], None), ([probe, "read", project], None), pairs)
            per_item = (mr - br) * 1024 / count
            rows.append(f"| load into a fresh tree, {count:,} items ({mib:,.0f} MiB) | {mt:,.0f} ms | "
                        f"read into a fresh buffer {bt:,.0f} ms | {ratio_text(mt / bt)} | "
                        f"{verdict(mt / bt, 4.0)} | {mr / 1024:,.1f} MiB: {per_item:,.0f} B/item beyond "
                        f"the read (≤ 64 B/item " + ("met" if per_item <= 64 else "**missed**") + ") | "
                        f"{br / 1024:,.1f} MiB |")
            os.remove(project)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    text = "\n".join(rows) + "\n"
    with open(os.path.join(results, "fresh.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
