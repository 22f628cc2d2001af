#!/usr/bin/env python3
"""window_close.py: closing the game's window keeps what the player paid for.

A headless rehearsal on a throw-away install finds where things are (the tile, the word's cells,
the hint button, the dialog's coins button). Then, in the real window under an X server, the
player opens the category, swipes the word, buys "Expose a Letter" with coins and closes the
window (the close request reaches the game as SDL's quit event). A headless start on the same
install must find the coins spent AND the exposed letter kept in the word's saved key layout.
Run inside an X server: xvfb-run -a -s "-screen 0 640x1136x24" python3 window_close.py EXE WORK
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_pixels import world_rect  # noqa: E402
from tavora_driver import Program, find_named, find_path, headless_args  # noqa: E402

CATEGORY = "popculture"
SIZE = "640x1136"


def prime(exe, data, settings):
    # The consent gate was answered before: the window opens on the game.
    settings = list(settings) + ["desktop_ad_consent int 1"]
    lines = "".join("set %s\n" % s for s in settings) + "set user-session int 0\nquit\n"
    subprocess.run([exe, "--headless", "--data-dir", data], input=lines, text=True, capture_output=True,
                   env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))


def centre(tree, name):
    path = find_path(tree, name)
    if path is None:
        raise RuntimeError("no node named " + name)
    l, b, r, t = world_rect(path)
    return (l + r) / 2, (b + t) / 2


def rehearse(exe, work):
    """The touches of the round, in design units, from a headless run of the same install."""
    data = os.path.join(work, "rehearsal")
    shutil.rmtree(data, ignore_errors=True)
    prime(exe, data, ["tutorial-hint-shown bool true"])
    g = Program(headless_args(exe, data, SIZE), stderr=subprocess.DEVNULL)
    g.cmd("settle")
    g.step(5)
    scroll = g.tree("lobby-scroll")
    inner = scroll["children"][0]
    tile = find_named(inner, CATEGORY)
    tx = scroll["position"][0] + inner["position"][0] + tile["position"][0]
    ty = scroll["position"][1] + inner["position"][1] + tile["position"][1]
    touches = [("tap", (tx, ty), 4.0)]
    g.cmd("tap %g %g" % (tx, ty))
    g.step(4)
    if g.cmd("scene").get("tag") != 4:
        raise RuntimeError("the tile did not open the grid: %s" % g.cmd("scene"))
    st = g.cmd("grid")
    words = st["words"]
    w = next(i for i, x in enumerate(words) if x[4] >= 5 and not st["solved"][i])
    tag, row, col, across, size = words[w]
    r2, c2 = (row, col + size - 1) if across == 1 else (row + size - 1, col)
    a, b = g.cmd("cell %d %d" % (row, col)), g.cmd("cell %d %d" % (r2, c2))
    steps = 12 * (size - 1)
    touches.append(("swipe", (a["x"], a["y"], b["x"], b["y"], steps), 3.0))
    g.cmd("swipe %g %g %g %g %d" % (a["x"], a["y"], b["x"], b["y"], steps))
    g.step(3)
    if not g.cmd("question state").get("showing"):
        raise RuntimeError("the swipe did not open the question")
    hx, hy = centre(g.cmd("tree")["tree"], "hint-expose")
    touches.append(("tap", (hx, hy), 1.0))
    g.cmd("tap %g %g" % (hx, hy))
    g.step(1)
    cx, cy = centre(g.cmd("tree")["tree"], "coins-button")
    touches.append(("tap", (cx, cy), 2.0))
    order = g.cmd("get generated_rand_levels_order_" + CATEGORY).get("value")
    g.close()
    return touches, w, order


def main():
    exe, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    touches, word, order = rehearse(exe, work)
    data = os.path.join(work, "window")
    shutil.rmtree(data, ignore_errors=True)
    # The window draws its own randomness: it plays the level order the rehearsal drew.
    prime(exe, data, ["tutorial-hint-shown bool true"] + (["generated_rand_levels_order_%s string %s" % (CATEGORY, order)] if order else []))
    w, h = (int(v) for v in SIZE.split("x"))
    game = subprocess.Popen([exe, "--size", SIZE, "--seed", "7", "--data-dir", data], stderr=subprocess.DEVNULL,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    failures = []
    try:
        win = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(game.pid)],
                             capture_output=True, text=True, timeout=30).stdout.split()[0]
        geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], capture_output=True, text=True).stdout
        g = dict(line.split("=") for line in geo.splitlines() if "=" in line)
        ox, oy = int(g.get("X", 0)), int(g.get("Y", 0))
        k = w / 640.0

        def px(x, y):
            return str(ox + int(round(x * k))), str(oy + int(round(h - y * k)))

        def xdo(*args):
            subprocess.run(["xdotool"] + list(args), capture_output=True)

        time.sleep(9)  # the splash and its sheets, on the real clock
        for kind, args, wait in touches:
            if kind == "tap":
                xdo("mousemove", *px(*args))
                time.sleep(0.05)
                xdo("mousedown", "1")
                time.sleep(0.05)
                xdo("mouseup", "1")
            else:
                x1, y1, x2, y2, n = args
                xdo("mousemove", *px(x1, y1))
                xdo("mousedown", "1")
                for i in range(1, n + 1):
                    t = i / float(n)
                    xdo("mousemove", *px(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t))
                    time.sleep(1 / 60.0)
                xdo("mouseup", "1")
            time.sleep(wait * 1.5 + 0.3)
        # The window's close request: SDL turns it into its quit event.
        game.send_signal(signal.SIGTERM)
        game.wait(timeout=20)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    check = Program(headless_args(exe, data, SIZE), stderr=subprocess.DEVNULL)
    coins = check.cmd("get coins").get("value")
    layout = check.cmd("get saved_keys_state_%s_%d_%d" % (CATEGORY, 0, word)).get("value")
    letters = check.cmd("get saved_keys_string_%s_%d_%d" % (CATEGORY, 0, word)).get("value")
    check.close()
    if coins is None or coins >= 100:
        failures.append("the hint was not bought in the window (coins %r)" % coins)
    if letters is None or layout is None:
        failures.append("the exposed letter bought with coins was lost when the window closed (coins now %r)" % coins)
    else:
        states = json.loads(layout).get("saved_key_states", [])[:16]
        if 1 not in states:
            failures.append("the saved key layout has no exposed key: %r" % layout)
    for f in failures:
        print("FAIL", f)
    print("coins %r, saved layout %r" % (coins, layout))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
