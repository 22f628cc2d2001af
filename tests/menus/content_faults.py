#!/usr/bin/env python3
"""content_faults.py: the lobby on broken content, through `tavora --headless`.

A copy of the built resources with the category catalogue broken, and one with a level file
broken: each time the player is told (the `messages` answer lists what was shown) and the lobby
can still be used and left, rather than a shade that swallows every touch or a tile stuck down.
usage: content_faults.py --tavora EXE --resources DIR --out DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import Check, Program, find_named, headless_args  # noqa: E402


def resources_with(src, out, broken):
    """A resource tree of links to SRC in which the files named in BROKEN (relative paths) are
    replaced by the given text."""
    shutil.rmtree(out, ignore_errors=True)
    src = os.path.abspath(src)
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for f in files:
            r = os.path.normpath(os.path.join(rel, f))
            dst = os.path.join(out, r)
            if r in broken:
                with open(dst, "w") as fh:
                    fh.write(broken[r])
            else:
                os.symlink(os.path.join(root, f), dst)
    return out


def tile_centre(g, cid):
    scroll = g.tree("lobby-scroll")
    inner = scroll["children"][0]
    tile = find_named(inner, cid)
    return (scroll["position"][0] + inner["position"][0] + tile["position"][0],
            scroll["position"][1] + inner["position"][1] + tile["position"][1]), tile


def broken_catalogue(a, ck):
    res = resources_with(a.resources, os.path.join(a.out, "res-catalogue"), {"common/puzzles/categories.json": "[{"})
    data = os.path.join(a.out, "data-catalogue")
    shutil.rmtree(data, ignore_errors=True)
    g = Program(headless_args(a.tavora, data, resources=res), stderr=subprocess.DEVNULL)
    try:
        g.cmd("settle")
        g.step(4)
        ck.eq("a lobby, even without categories", g.cmd("scene")["tag"], 1)
        shown = [m.get("title") for m in g.cmd("messages")["messages"]]
        ck.true("the player is told (%s)" % shown, "No categories!" in shown)
        ck.eq("no first-run shade over the empty lobby", g.tree("tutorial-category"), None)
        g.cmd("key back")
        a2 = g.cmd("step 1")
        ck.eq("the back key still leaves the game", a2.get("ended"), True)
    finally:
        g.close()


def broken_level_file(a, ck):
    res = resources_with(a.resources, os.path.join(a.out, "res-level"), {"common/puzzles/en_movies.json": "garbage"})
    data = os.path.join(a.out, "data-level")
    shutil.rmtree(data, ignore_errors=True)
    g = Program(headless_args(a.tavora, data, resources=res), stderr=subprocess.DEVNULL)
    try:
        g.cmd("settle")
        g.step(4)
        g.cmd("set tutorial-hint-shown bool true")
        g.restart()  # a second session: past the first-run overlays
        g.cmd("settle")
        g.step(4)
        g.cmd("messages clear")
        (x, y), _ = tile_centre(g, "movies")
        g.cmd("tap %g %g" % (x, y))
        g.step(1)
        shown = [m.get("title") for m in g.cmd("messages")["messages"]]
        ck.true("the broken level file is told (%s)" % shown, "No Levels!" in shown)
        ck.eq("the lobby stays", g.cmd("scene")["tag"], 1)
        _, tile = tile_centre(g, "movies")
        ck.eq("the tile is up again", tile.get("frame"), "category-frame-0.png")
        g.cmd("messages clear")
        (x, y), _ = tile_centre(g, "music")
        g.cmd("tap %g %g" % (x, y))
        g.step(3)
        ck.true("another category still opens (scene %s)" % g.cmd("scene")["tag"], g.cmd("scene")["tag"] in (3, 4))
    finally:
        g.close()


def main():
    ap = argparse.ArgumentParser()
    for k in ("--tavora", "--resources", "--out"):
        ap.add_argument(k, required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    ck = Check(verbose=True)
    for fn in (broken_catalogue, broken_level_file):
        try:
            fn(a, ck)
        except Exception as e:
            ck.failures.append("%s: error: %s" % (fn.__name__, e))
    for f in ck.failures:
        print("FAIL", f)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
