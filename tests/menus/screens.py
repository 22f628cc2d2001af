#!/usr/bin/env python3
"""screens.py: headless screenshots of the lobby, its hint overlays and dialogs, and the level
selection, on screen types 0 (768x1024) and 2 (640x1136).

usage: screens.py --tavora EXE [--resources DIR] --out DIR [--size WxH ...]
"""
import argparse
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_game import Game, tile_centre, world_centre  # noqa: E402


def expect(g, dialog):
    if not g.cmd("menu-dialog").get(dialog):
        raise RuntimeError("the %s dialog is not showing" % dialog)


def shots_for(exe, resources, out, size):
    data = os.path.join(out, "data-" + size)
    shutil.rmtree(data, ignore_errors=True)
    tag = size

    def shot(g, name):
        g.cmd("shot " + os.path.join(out, "%s-%s.png" % (tag, name)))

    # First session: the pick-a-category overlay, then (after a category was opened) the
    # unlock hint and the daily quiz hint.
    g = Game(exe, resources, data, size, [])
    g.cmd("settle")
    g.wait_for_scene([1])
    g.step(1.0)
    shot(g, "lobby-tutorial-pick-category")
    x, y = tile_centre(g, "movies")
    g.tap(x, y, 0.3)
    shot(g, "lobby-tile-animation")
    g.wait_for_scene([4, 3])
    g.cmd("lobby")
    g.step(0.5)
    shot(g, "lobby-hint-unlock")
    ok = world_centre(g.cmd("tree")["tree"], "tutorial-ok")
    g.tap(ok[0], ok[1], 0.5)
    shot(g, "lobby-hint-daily-quiz")
    got = world_centre(g.cmd("tree")["tree"], "tutorial-got-it")
    g.tap(got[0], got[1], 0.5)
    # The states of the next session's lobby.
    for s in ("tutorial-hint-shown bool true", "category_music_level int 10", "category_animals_level int 4",
              "is_category_locked_food bool false", "category_food_level int 2", "coins int 500",
              "in_game_achievement_solve_10_levels bool true", "in_game_achievement_unlock_1_category bool true"):
        g.cmd("set " + s)
    g.close()

    g = Game(exe, resources, data, size, [])
    g.cmd("settle")
    g.wait_for_scene([1])
    g.step(1.0)
    shot(g, "lobby-after-tutorial")
    locked = None
    for cid in ("80s", "geography", "sports", "history", "science", "nature"):
        t = g.tree(cid)
        if t and any(c.get("name") == "lock" for c in t.get("children", [])):
            locked = cid
            break
    if not locked:
        raise RuntimeError("no locked tile in the lobby")
    x, y = tile_centre(g, locked)
    g.tap(x, y, 0.5)
    expect(g, "unlock")
    shot(g, "unlock-dialog-" + locked)
    g.cmd("key back")
    g.step(0.5)
    x, y = tile_centre(g, "social")
    if y < 80:
        # The last row is below the fold on short screens: the player scrolls down first.
        g.swipe(320, 200, 320, 700, 1.0)
        shot(g, "lobby-scrolled-to-social")
        x, y = tile_centre(g, "social")
    g.tap(x, y, 0.5)
    expect(g, "social")
    shot(g, "social-unlock-dialog")
    g.cmd("key back")
    g.step(0.5)
    g.cmd("levels movies 3 unlock")
    g.step(0.4)
    shot(g, "levels-entering")
    g.step(0.5)
    shot(g, "levels-before-unlock")
    g.step(0.45)
    shot(g, "levels-during-unlock")
    g.step(2.0)
    shot(g, "levels-after-unlock")
    # Level selection clears the flag when it leaves, so the next one comes by way of the lobby.
    g.cmd("lobby")
    g.step(0.2)
    g.cmd("levels music 10 unlock")
    g.step(1.5)
    expect(g, "complete")
    shot(g, "category-complete-dialog")
    g.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", action="append")
    o = ap.parse_args()
    os.makedirs(o.out, exist_ok=True)
    for size in o.size or ["768x1024", "640x1136"]:
        shots_for(o.tavora, o.resources, o.out, size)
    print("screenshots in", o.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
