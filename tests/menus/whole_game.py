#!/usr/bin/env python3
"""whole_game.py: the first whole-game scenario through `tavora --headless`.

A fresh install starts at the splash, reaches the lobby with its first-run overlay, opens the
category (level 1 opens straight in the grid on the first play), solves every word through the
board and the question screen, and comes back to the level selection with level 2 playable.
A second launch on the same data folder lands in the lobby with the progress kept.

Every touch is also written to OUT/inputs.json (design units, with the time waited after it),
so window_replay.py can play the same game in a real window under Xvfb.
usage: whole_game.py --tavora EXE --resources DIR --out DIR [--category ID] [--size WxH]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import Check, Program, find, find_named, headless_args  # noqa: E402


class Game(Program):
    def __init__(self, exe, resources, data, size, log):
        super().__init__(headless_args(exe, data, size, resources=resources), stderr=subprocess.DEVNULL)
        self.log = log

    # Touches, recorded for the window replay.
    def tap(self, x, y, wait):
        self.cmd("tap %.2f %.2f" % (x, y))
        self.log.append({"tap": [x, y], "wait": wait})
        self.step(wait)

    def swipe(self, x1, y1, x2, y2, wait, steps=16):
        self.cmd("swipe %.2f %.2f %.2f %.2f %d" % (x1, y1, x2, y2, steps))
        self.log.append({"swipe": [x1, y1, x2, y2, steps], "wait": wait})
        self.step(wait)

    def wait_for_scene(self, tags, limit=30.0, dt=0.25):
        t = 0.0
        while t < limit:
            s = self.cmd("scene")
            if s.get("tag") in tags:
                if self.log and t > 0:
                    self.log[-1]["wait"] += t
                return s
            self.step(dt)
            t += dt
        raise RuntimeError("scene %s not reached (running %s)" % (tags, self.cmd("scene")))


def tile_centre(g, cid):
    """World centre of a lobby tile: the scroll view, its inner container, then the tile."""
    scroll = g.tree("lobby-scroll")
    inner = scroll["children"][0]
    tile = find_named(inner, cid)
    if not tile:
        raise RuntimeError("no tile " + cid)
    return (scroll["position"][0] + inner["position"][0] + tile["position"][0],
            scroll["position"][1] + inner["position"][1] + tile["position"][1])


def world_centre(root, name, screen_w=640):
    """Centre of the first node named NAME in world space, from the scene tree (no rotation)."""
    def origin(n, ox, oy):
        sx, sy = n["scale"]
        full = n["size"][0] >= screen_w and n["class"] not in ("Sprite", "Scale9Sprite")
        ax, ay = (0, 0) if full else n["anchor"]
        return ox + n["position"][0] - ax * n["size"][0] * sx, oy + n["position"][1] - ay * n["size"][1] * sy

    def walk(n, ox, oy, visible):
        x0, y0 = origin(n, ox, oy)
        visible = visible and n.get("visible", True)
        if n.get("name") == name:
            sx, sy = n["scale"]
            return (x0 + n["size"][0] * sx / 2, y0 + n["size"][1] * sy / 2, visible)
        for c in n.get("children", []):
            r = walk(c, x0, y0, visible)
            if r:
                return r
        return None
    return walk(root, 0, 0, True)


def dismiss_tips(g):
    """Taps the OK of a first-play tip on the question screen, if one shows."""
    for _ in range(3):
        hit = world_centre(g.cmd("tree")["tree"], "hint-tutorial-ok")
        if not hit or not hit[2]:
            return
        g.tap(hit[0], hit[1], 0.5)


def solve_level(g, ck, out):
    g.out = out
    """Answers every word: swipe it on the board, then spell it with the letter keys."""
    tried_without_screen = 0
    for _ in range(80):
        st = g.cmd("grid", check=False)
        if not st.get("ok"):
            return True  # the grid has left: the level is complete
        unsolved = [i for i, s in enumerate(st["solved"]) if not s]
        if not unsolved:
            return True
        opened = False
        for w in unsolved:
            tag, row, col, across, size = st["words"][w]
            r2, c2 = (row, col + size - 1) if across == 1 else (row + size - 1, col)
            a = g.cmd("cell %d %d" % (row, col))
            b = g.cmd("cell %d %d" % (r2, c2))
            g.swipe(a["x"], a["y"], b["x"], b["y"], 2.0, steps=12 * max(size - 1, 1))
            q = g.cmd("question state", check=False)
            if not (q.get("ok") and q.get("showing")) and g.cmd("grid")["gridPlay"]:
                # A swipe that starts on the cell the next-word pointer marks can select
                # nothing; a player swipes again.
                g.swipe(a["x"], a["y"], b["x"], b["y"], 2.0, steps=12 * max(size - 1, 1))
                q = g.cmd("question state", check=False)
            if q.get("ok") and q.get("showing"):
                opened = True
                break
            tried_without_screen += 1
        if not opened:
            g.cmd("shot " + os.path.join(out, "stuck.png"))
            st = g.cmd("grid")
            print("stuck: gridPlay %s gamePlay %s showing %s selected %s" % (st["gridPlay"], st["gamePlay"], st["showing"], st["selected"]))
            print("calls:", json.dumps(g.cmd("calls", check=False))[-1500:])
            raise RuntimeError("no word opened the question screen (running %s)" % g.cmd("scene"))
        g.step(0.5)
        dismiss_tips(g)
        q = g.cmd("question state")
        word = q["word"]
        print("  word %d %r (%d left) slots %s" % (w, word, len(unsolved), [sl.get("ch") for sl in q["slots"]]), flush=True)
        used = set()
        # Only the empty slots take letters: crossing letters already on the board are filled.
        todo = [sl["value"] for sl in q["slots"] if sl.get("ch") in ("^", "", " ") and sl.get("visible", True)]
        if not todo:
            todo = [ch for ch in word if ch != " "]
        for ch in todo:
            keys = g.cmd("question state")["keys"]
            pick = None
            # The first play's question screen raises the answer's keys above the others.
            for i, k in sorted(enumerate(keys), key=lambda ik: -ik[1].get("z", 0)):
                if i not in used and k.get("letter") == ch and k.get("visible", True) and not k.get("removed") and k.get("moved", -1) == -1:
                    pick = i
                    break
            if pick is None:
                raise RuntimeError("no key for %r of %r in %s" % (ch, word, json.dumps(keys)))
            used.add(pick)
            g.cmd("question tap-key %d" % pick)
            # The window replay types the letter: its keys are laid out by its own random draws.
            g.log.append({"letter": ch, "wait": 0.25})
            g.step(0.25)
        g.step(6.0)
        g.log[-1]["wait"] += 6.0
        if g.cmd("scene").get("tag") != 4:
            return True
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--category", default="popculture")
    ap.add_argument("--size", default="640x1136")
    o = ap.parse_args()
    shutil.rmtree(o.out, ignore_errors=True)
    os.makedirs(o.out)
    data = os.path.join(o.out, "data")
    log = []
    ck = Check(verbose=True)

    g = Game(o.tavora, o.resources, data, o.size, log)
    g.cmd("settle")
    log.append({"wait": 0})
    g.wait_for_scene([1])
    g.step(0.5)
    log[-1]["wait"] += 0.5
    g.cmd("shot " + os.path.join(o.out, "1-lobby-first-run.png"))
    ck.true("first-run overlay in the lobby", g.tree("tutorial-category"))
    try:
        x, y = tile_centre(g, o.category)
    except RuntimeError as e:
        print("FAIL", e)
        g.close()
        return 1
    g.tap(x, y, 0.3)
    g.cmd("shot " + os.path.join(o.out, "2-lobby-leaving.png"))
    s = g.wait_for_scene([4, 3])
    ck.eq("the first play opens the grid", s.get("tag"), 4)
    g.step(2.0)
    log[-1]["wait"] += 2.0
    g.cmd("shot " + os.path.join(o.out, "3-grid.png"))
    if s.get("tag") == 4:
        ck.true("every word solved", solve_level(g, ck, o.out))
    s = g.wait_for_scene([3, 9], limit=40)
    if s.get("tag") == 9:
        # The level unlocked the next one: the slot machine spins, pays, and its Continue button
        # leads on to the level selection.
        g.step(5.0)
        g.cmd("shot " + os.path.join(o.out, "4a-slot-machine.png"))
        r = g.cmd("rewards")
        ck.true("the slot machine offers Continue", r.get("continue") is not None)
        g.tap(r["continue"][0], r["continue"][1], 0.5)
        s = g.wait_for_scene([3])
    g.step(3.0)
    log[-1]["wait"] += 3.0
    g.cmd("shot " + os.path.join(o.out, "4-level-selection.png"))
    ck.eq("back in the level selection", s.get("tag"), 3)
    row1 = g.tree("level-1")
    row2 = g.tree("level-2")
    icon1 = find(row1, lambda n: n.get("tag") == 0)
    icon2 = find(row2, lambda n: n.get("tag") == 0)
    tick = find(row1, lambda n: n.get("tag") == 1)
    star = find(row2, lambda n: n.get("tag") == 1)
    # After the unlock animation the tick and the star sprites are the ones showing.
    ck.true("level 1 done (tick)", (tick and tick.get("frame") == "level-tick.png" and tick.get("opacity") == 255)
            or (icon1 and icon1.get("frame") == "level-tick.png"))
    ck.true("level 2 playable (star)", (star and star.get("frame") == "level-star.png" and star.get("opacity") == 255)
            or (icon2 and icon2.get("frame") == "level-star.png"))
    ck.eq("stored level", g.cmd("get category_%s_level" % o.category).get("value"), 1)
    # The level order drawn for the category, so the window replay plays the same level file.
    order_key = "generated_rand_levels_order_" + o.category
    order = g.cmd("get " + order_key).get("value")
    g.close()

    g = Game(o.tavora, o.resources, data, o.size, [])
    g.cmd("settle")
    g.wait_for_scene([1])
    g.step(0.5)
    g.cmd("shot " + os.path.join(o.out, "5-second-launch-lobby.png"))
    ck.eq("second launch lands in the lobby", g.cmd("scene").get("tag"), 1)
    ck.eq("progress kept", g.cmd("get category_%s_level" % o.category).get("value"), 1)
    tile = g.tree(o.category)
    badge = find_named(tile, "progress")
    label = find(badge, lambda n: "text" in n) if badge else None
    ck.eq("tile percentage", label.get("text") if label else None, "10%")
    ck.true("no first-run overlay", g.tree("tutorial-category") is None)
    g.close()

    # A script that asks for the lobby before the splash has its sheets: the lobby has its art.
    g = Game(o.tavora, o.resources, os.path.join(o.out, "data-early-lobby"), o.size, [])
    g.cmd("lobby")
    tile = g.tree(o.category)
    ck.true("an early lobby's tiles have their art", bool(tile and tile.get("frame")))
    g.close()

    with open(os.path.join(o.out, "inputs.json"), "w") as f:
        json.dump({"size": o.size, "category": o.category, "settings": {order_key: order}, "inputs": log}, f, indent=1)
    print("screenshots and inputs in", o.out)
    if ck.failures:
        print("FAILED:", ", ".join(ck.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
