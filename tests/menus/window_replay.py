#!/usr/bin/env python3
"""window_replay.py: plays the whole-game scenario's touches in the real window under Xvfb.

whole_game.py records every touch of its headless run (design units) and the time it waited
after each. This replays them with the mouse (xdotool) on `tavora` in its window, on the real
clock, waiting a little longer than the headless run did, and screenshots the display (xwd) at
the same moments. Run it inside an X server, e.g.:
  xvfb-run -a -s "-screen 0 640x1136x24" python3 window_replay.py --tavora EXE --resources DIR \
      --inputs OUT/inputs.json --out DIR
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib


def xwd_to_png(xwd, png):
    d = open(xwd, "rb").read()
    h = struct.unpack(">25I", d[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    red, green, blue = h[14], h[15], h[16]
    data = d[header_size + 12 * ncolors:]
    # Four bytes a pixel, or three packed (xwd writes that when a window on the screen has a
    # DirectColor visual, as SDL's may); each line is bpl bytes either way.
    if bpp not in (24, 32):
        raise RuntimeError("unsupported xwd depth %d" % bpp)
    size = bpp // 8

    def shift(m):
        s = 0
        while m and not m & 1:
            m >>= 1
            s += 1
        return s
    rs, gs, bs = shift(red), shift(green), shift(blue)
    order = "little" if byte_order == 0 else "big"
    rows = []
    for y in range(height):
        line = bytearray(b"\0")
        base = y * bpl
        for x in range(width):
            p = int.from_bytes(data[base + size * x:base + size * x + size], order)
            line += bytes(((p & red) >> rs, (p & green) >> gs, (p & blue) >> bs))
        rows.append(bytes(line))

    def chunk(t, b):
        c = t + b
        return struct.pack(">I", len(b)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(png, "wb").write(out)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True).stdout.strip()


def click_at(sx, sy):
    """A player's tap at screen pixel (sx, sy): the pointer moves there, presses and releases."""
    xdo("mousemove", int(round(sx)), int(round(sy)))
    time.sleep(0.05)
    xdo("mousedown", 1)
    time.sleep(0.05)
    xdo("mouseup", 1)


def grab_screen(work_dir, png):
    """The whole X screen as a PNG (through a scratch xwd file in work_dir)."""
    xwd = os.path.join(work_dir, "screen.xwd")
    subprocess.run(["xwd", "-root", "-silent", "-out", xwd], check=True)
    xwd_to_png(xwd, png)
    os.remove(xwd)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", default="")
    ap.add_argument("--inputs", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--slack", type=float, default=1.4, help="factor on every wait")
    o = ap.parse_args()
    rec = json.load(open(o.inputs))
    w, h = (int(v) for v in rec["size"].split("x"))
    scale = w / 640.0
    shutil.rmtree(o.out, ignore_errors=True)
    os.makedirs(o.out)
    data = os.path.join(o.out, "data")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    args = [o.tavora, "--size", rec["size"], "--seed", "7", "--data-dir", data]
    if o.resources:
        args += ["--resources", o.resources]
    # The window draws its randomness on its own frames, so the level order the headless run
    # drew is written first (by a headless start that is then forgotten as a session).
    prime = "".join("set %s string %s\n" % (k, v) for k, v in rec.get("settings", {}).items() if v is not None)
    prime += "set user-session int 0\nquit\n"
    subprocess.run([o.tavora, "--headless", "--data-dir", data] + (["--resources", o.resources] if o.resources else []),
                   input=prime, text=True, capture_output=True, env=dict(env, SDL_VIDEODRIVER="dummy"))
    game = subprocess.Popen(args, env=env, stderr=subprocess.DEVNULL)
    shots = 0

    def shot(name):
        nonlocal shots
        shots += 1
        xwd = os.path.join(o.out, "screen.xwd")
        subprocess.run(["xwd", "-root", "-silent", "-out", xwd], check=True)
        xwd_to_png(xwd, os.path.join(o.out, "%02d-%s.png" % (shots, name)))
        os.remove(xwd)

    try:
        win = xdo("search", "--sync", "--onlyvisible", "--pid", game.pid).split("\n")[0]
        geo = xdo("getwindowgeometry", "--shell", win)
        g = dict(line.split("=") for line in geo.splitlines() if "=" in line)
        ox, oy = int(g.get("X", 0)), int(g.get("Y", 0))

        def px(x, y):
            return ox + int(round(x * scale)), oy + int(round(h - y * scale))

        for i, step in enumerate(rec["inputs"]):
            if "tap" in step:
                x, y = px(*step["tap"])
                xdo("mousemove", x, y)
                time.sleep(0.05)
                xdo("mousedown", 1)
                time.sleep(0.05)
                xdo("mouseup", 1)
            elif "letter" in step:
                xdo("key", step["letter"])
            elif "key" in step:
                xdo("key", step["key"])
            elif "swipe" in step:
                x1, y1, x2, y2, n = step["swipe"]
                a, b = px(x1, y1), px(x2, y2)
                xdo("mousemove", *a)
                xdo("mousedown", 1)
                for k in range(1, int(n) + 1):
                    t = k / n
                    xdo("mousemove", int(a[0] + (b[0] - a[0]) * t), int(a[1] + (b[1] - a[1]) * t))
                    time.sleep(1 / 60)
                xdo("mouseup", 1)
            wait = step.get("wait", 0) * o.slack + 0.2
            if i == 0:
                wait = max(wait, 9.0)  # the splash and its sheets
            time.sleep(wait)
            if i == 0:
                shot("lobby-first-run")
            elif i == 1:
                shot("after-tile-tap")
            elif i == 2:
                shot("grid")
        time.sleep(2)
        shot("end")
    finally:
        game.terminate()
        game.wait(timeout=10)
    # Second launch: the lobby with the progress kept.
    game = subprocess.Popen(args, env=env, stderr=subprocess.DEVNULL)
    try:
        xdo("search", "--sync", "--onlyvisible", "--pid", game.pid)
        time.sleep(9)
        shot("second-launch-lobby")
    finally:
        game.terminate()
        game.wait(timeout=10)
    print("window screenshots in", o.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
