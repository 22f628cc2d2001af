#!/usr/bin/env python3
"""partial_redraw.py: the game's screens drawn again only where they change have exactly the
pixels of the same frames drawn whole. Two headless runs, one with --full-redraw, take the same
steps side by side (the splash's gears, the first-run lobby's bobbing overlays, a lobby scroll,
the level list, the grid flying in, the question screen opening and typing, the achievements)
and every screenshot of one must equal the other's, byte for byte.

usage: partial_redraw.py --tavora EXE [--resources DIR] --out DIR [--size WxH ...]
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_pixels import Image  # noqa: E402
from tavora_driver import Program, headless_args  # noqa: E402

# (command, shots after it, seconds between shots). The sheets arrive from a worker, so the
# runs reach the end of the splash at different frames: both start a fresh lobby after it.
STEPS = [
    ("clock set 1700000000", 0, 0),
    ("step 0.1", 3, 0.05),        # the splash, gears turning
    ("settle", 0, 0),
    ("lobby", 0, 0),
    ("step 0.5", 4, 0.1),         # the first-run lobby: overlays bob over the tiles
    ("step 4", 1, 0),
    ("swipe 320 700 320 300 20", 3, 0.05),
    ("step 1.5", 1, 0),
    ("levels animals 0", 3, 0.1),
    ("open-level animals 0", 6, 0.08),  # tiles flying in
    ("step 3", 1, 0),
    ("question open 1", 5, 0.06),
    ("key a", 2, 0.05),
    ("key b", 2, 0.05),
    ("key backspace", 2, 0.05),
    ("question close", 4, 0.08),
    ("achievements open", 4, 0.1),
    ("key back", 3, 0.1),
]


def first_difference(a, b):
    ia, ib = Image(a), Image(b)
    if (ia.width, ia.height) != (ib.width, ib.height):
        return "sizes %dx%d and %dx%d" % (ia.width, ia.height, ib.width, ib.height)
    for y in range(ia.height):
        for x in range(ia.width):
            if ia.pixel(x, y) != ib.pixel(x, y):
                return "pixel %d,%d: %s and %s" % (x, y, ia.pixel(x, y), ib.pixel(x, y))
    return "encodings only"


def run(exe, resources, out, size):
    runs = {}
    for kind in ("partial", "whole"):
        data = os.path.join(out, "data-%s-%s" % (size, kind))
        shutil.rmtree(data, ignore_errors=True)
        argv = headless_args(exe, data, size, resources=resources)
        if kind == "whole":
            argv.append("--full-redraw")
        runs[kind] = Program(argv, stderr=subprocess.DEVNULL)
    failures, n = [], 0
    try:
        for command, shots, gap in STEPS:
            for p in runs.values():
                p.cmd(command)
            for _ in range(max(shots, 0)):
                if gap:
                    for p in runs.values():
                        p.step(gap)
                files = {}
                for kind, p in runs.items():
                    files[kind] = os.path.join(out, "%s-%02d-%s.png" % (size, n, kind))
                    p.cmd("shot " + files[kind])
                with open(files["partial"], "rb") as fa, open(files["whole"], "rb") as fb:
                    if fa.read() != fb.read():
                        failures.append("%s shot %d after '%s': %s" % (size, n, command,
                                                                       first_difference(files["partial"], files["whole"])))
                n += 1
    finally:
        for p in runs.values():
            p.close()
    return failures, n


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", action="append")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    failures, total = [], 0
    for size in a.size or ["640x1136", "768x1024"]:
        f, n = run(a.tavora, a.resources, a.out, size)
        failures += f
        total += n
    for f in failures:
        print("differs:", f)
    print("%d of %d screenshots drawn in part equal the whole frame" % (total - len(failures), total))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
