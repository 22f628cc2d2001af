#!/usr/bin/env python3
"""window_download.py: a downloadable category fetched in the real window under Xvfb, from a
real tavora-server over TLS.

A headless first start fetches the catalogue and icons and finds the category's tile; the window
then taps the tile, shows the dialog until "Download Complete!", and opens the category with
"Done". The display's pixels and the installed files are checked.
  xvfb-run -a -s "-screen 0 640x1136x24" python3 window_download.py --tavora EXE --server EXE \\
      --resources DIR --content-tool EXE --out DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rewards"))
from download_scenarios import IDS, Player, build_content  # noqa: E402
from reward_screens import read_png  # noqa: E402
from server_fixture import Server  # noqa: E402
from tavora_driver import find_named  # noqa: E402
from window_replay import click_at, grab_screen, xdo  # noqa: E402

W, H = 640, 1136


def main():
    ap = argparse.ArgumentParser()
    for a in ("--tavora", "--server", "--resources", "--content-tool", "--out"):
        ap.add_argument(a, required=True)
    args = ap.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    content = os.path.join(args.out, "content")
    build_content(args, content)
    server = Server(args.server, os.path.join(args.out, "server"), content)
    failures = []

    def check(what, ok):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            failures.append(what)

    try:
        # A player past the first session, the consent answered, the catalogue and icons fetched.
        g = Player(args, server, "player")
        g.start(first=True)
        g.cmd("set desktop_ad_consent int 1")
        g.restart()
        g.start()
        scroll = g.tree("lobby-scroll")
        inner = scroll["children"][0]
        tile = find_named(inner, "space")
        tx = scroll["position"][0] + inner["position"][0] + tile["position"][0]
        ty = scroll["position"][1] + inner["position"][1] + tile["position"][1]
        data = g.data
        g.close()
        check("the category is not on the device yet", not os.path.exists(os.path.join(data, "main-puzzle/space")))

        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        game = subprocess.Popen([args.tavora, "--size", "%dx%d" % (W, H), "--seed", "7", "--data-dir", data,
                                 "--resources", args.resources], env=env, stderr=subprocess.DEVNULL)
        shots = {}
        try:
            win = xdo("search", "--sync", "--onlyvisible", "--pid", game.pid).split("\n")[0]
            geo = xdo("getwindowgeometry", "--shell", win)
            gw = dict(line.split("=") for line in geo.splitlines() if "=" in line)
            ox, oy = int(gw.get("X", 0)), int(gw.get("Y", 0))

            def tap(x, y):
                click_at(ox + x, oy + H - y)

            def shot(label):
                png = os.path.join(args.out, "window-%s.png" % label)
                grab_screen(args.out, png)
                shots[label] = png

            time.sleep(9.0)  # the splash and its sheets
            shot("lobby")
            tap(tx, ty)
            time.sleep(4.0)  # the download over TLS, the unpack and the check
            shot("complete")
            # "Done": the dialog's button at a fifth of the 620-high panel centred on the screen.
            tap(W / 2, H / 2 - 620 / 2 + 620 * 0.2)
            time.sleep(4.0)
            shot("category")
        finally:
            game.terminate()
            game.wait(timeout=20)

        def px(label, x, y):
            _, _, rows = read_png(shots[label])
            return rows[oy + int(H - y)][ox + int(x)]

        panel = px("complete", W / 2 - 250, H / 2)  # inside the white panel, clear of its texts
        tick = px("complete", W / 2, H / 2 - 620 / 2 + 620 * 0.46)
        check("the dialog's panel shows in the window", min(panel) > 220)
        check("with its green tick", tick[1] > 150 and tick[0] < 160 and tick[2] < 120)
        check("the category is installed", os.path.isfile(os.path.join(data, "main-puzzle/space/en_space.json")))
        after = px("category", W / 2 - 250, H / 2)
        check("Done closed the dialog", min(after) < 200)
    finally:
        server.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
