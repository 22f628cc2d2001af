#!/usr/bin/env python3
"""window_video_card.py: the desktop's rewarded video in the real window under Xvfb.

A player of day 41 opens today's reward from the coin bar, rolls, and taps "Watch Video Ad": the
house-promotion card must show over the slot machine (checked by the display's pixels), and the
roll again must happen only when its countdown has completed. A second run closes the card early
and must get no second roll. The settings written by the window are read back headless.
  xvfb-run -a -s "-screen 0 640x1136x24" python3 window_video_card.py --tavora EXE --out DIR
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
from reward_screens import read_png  # noqa: E402
from tavora_driver import Program, headless_args  # noqa: E402
from window_replay import click_at, grab_screen, xdo  # noqa: E402

SIZE = "640x1136"
DAY = 86400


def prime(exe, data):
    """A later launch of a player who has learned the game, first opened 40 days ago; returns
    the design positions of the coin bar, the roll button and the watch button (found on a copy
    of the install, so the window's own day is still untaken)."""
    shutil.rmtree(data, ignore_errors=True)
    g = Program(headless_args(exe, data, SIZE))
    for _ in range(2):
        g.cmd("settle")
        g.step(4)
        g.cmd("set tutorial-hint-shown bool true")
        g.cmd("set desktop_ad_consent int 1")  # the consent gate was answered before
        g.cmd("set total_question_completed_count int 12")
        g.restart()
    g.cmd("settle")
    g.step(4)
    t = g.cmd("get first_app_open_time")["value"]
    g.cmd("set first_app_open_time double %.3f" % (t - 40 * DAY))
    g.cmd("del highest_day_seen")
    g.close()
    probe = data + "-probe"
    shutil.rmtree(probe, ignore_errors=True)
    shutil.copytree(data, probe)
    g = Program(headless_args(exe, probe, SIZE))
    g.cmd("settle")
    g.step(4)
    bar = g.cmd("tree btn-coin")["tree"]["position"]
    g.cmd("tap %g %g" % tuple(bar))
    g.step(0.5)
    roll = g.cmd("rewards")["roll"]
    g.cmd("tap %g %g" % tuple(roll))
    g.step(6)
    r = g.cmd("rewards")
    g.close()
    if r.get("scene") != "slot" or not r.get("watch_ad"):
        raise RuntimeError("the probe did not reach the slot machine's video offer: %s" % r)
    return bar, roll, r["watch_ad"], r["continue"]


def read_back(exe, data, day):
    g = Program(headless_args(exe, data, SIZE))
    v = g.cmd("get day_%d_reward" % day).get("value")
    g.close()
    return v


def window_run(exe, out, data, name, pos, close_early):
    if close_early:
        # A long countdown, so the close lands before it ends however slow the machine is.
        with open(os.path.join(data, "config.json"), "w") as f:
            json.dump({"house_ad_seconds": 30}, f)
    bar, roll, watch, cont = pos
    w, h = (int(v) for v in SIZE.split("x"))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    game = subprocess.Popen([exe, "--size", SIZE, "--seed", "7", "--data-dir", data], env=env,
                            stderr=subprocess.DEVNULL)
    shots = {}
    try:
        win = xdo("search", "--sync", "--onlyvisible", "--pid", game.pid).split("\n")[0]
        geo = xdo("getwindowgeometry", "--shell", win)
        g = dict(line.split("=") for line in geo.splitlines() if "=" in line)
        ox, oy = int(g.get("X", 0)), int(g.get("Y", 0))

        def tap(p):
            click_at(ox + p[0], oy + h - p[1])

        def shot(label):
            png = os.path.join(out, "%s-%s.png" % (name, label))
            grab_screen(out, png)
            shots[label] = (png, ox, oy)
            return png

        time.sleep(9.0)  # the splash and its sheets
        tap(bar)
        time.sleep(1.0)
        tap(roll)
        time.sleep(7.0)  # the spin and the buttons
        shot("slot")
        tap(watch)
        time.sleep(1.0)
        shot("card")
        if close_early:
            # The card's close button: top right of the card (560 x 660 in the middle).
            tap((w / 2 + 280 - 34, h / 2 + 330 - 35))
            time.sleep(1.0)
            shot("closed")
            time.sleep(4.0)
        else:
            time.sleep(4.0)  # the countdown (3 s) completes and the machine rolls again
            shot("rolled")
            time.sleep(6.0)
        tap(cont)
        time.sleep(1.5)
    finally:
        game.terminate()
        game.wait(timeout=20)
    return shots


def px(shot, x, y, h=1136):
    png, ox, oy = shot
    _, _, rows = read_png(png)
    return rows[oy + int(h - y)][ox + int(x)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--out", required=True)
    o = ap.parse_args()
    shutil.rmtree(o.out, ignore_errors=True)
    os.makedirs(o.out)
    failures = []

    def check(what, ok):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            failures.append(what)

    for name, early in (("watched", False), ("closed-early", True)):
        data = os.path.join(o.out, "data-" + name)
        pos = prime(o.tavora, data)
        shots = window_run(o.tavora, o.out, data, name, pos, early)
        band = px(shots["card"], 320, 1136 / 2 + 330 - 20)  # the card's blue band with its label
        body = px(shots["card"], 100, 1136 / 2 - 250)
        check(name + ": the card's band is on screen", band[2] > 180 and band[0] < 90)
        check(name + ": the card's body is on screen", min(body) > 220)
        check(name + ": no card before the tap", min(px(shots["slot"], 100, 1136 / 2 - 250)) < 120)
        after = shots["closed" if early else "rolled"]
        check(name + ": the card is gone afterwards", min(px(after, 100, 1136 / 2 - 250)) < 120)
        won = read_back(o.tavora, data, 41)
        # The desktop side logs analytics in the data folder: one earning a roll, and the video's
        # view only when it was watched to the end.
        events = [json.loads(line) for line in open(os.path.join(data, "analytics.jsonl"))]
        earned = [e["params"]["value"] for e in events if e["name"] == "earn_virtual_currency"]
        views = [e for e in events if e["name"] == "Video Ad View"]
        check(name + ": the day's record is what the rolls paid", won == sum(earned))
        if early:
            check(name + ": closing early forfeits the second roll", len(earned) == 1 and not views)
        else:
            check(name + ": the watched video paid a second roll", len(earned) == 2 and len(views) == 1)
            check(name + ": a different prize the second time", len(earned) == 2 and earned[0] != earned[1])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
