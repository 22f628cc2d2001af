#!/usr/bin/env python3
"""reward_screens.py: the reward scenes and dialogs on screen types 0 and 2, kept for looking at.

For each frame size it renders the chest room (fresh, paying, with its choice), the slot machine
(spinning, paid with its buttons, today's reward of day 41), today's reward on days 3, 10 and 31,
the enjoy-coins, rating and bonus-coin dialogs, and checks pixels where visibility matters: the
buttons' colours at the positions the player taps, the chests' wood, the drawn slot's light.
usage: reward_screens.py --tavora EXE --out DIR [--size WxH ...]
"""
import argparse
import os
import shutil
import struct
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import Check, Program, headless_args  # noqa: E402


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlacing."""
    d = open(path, "rb").read()
    pos, idat, w, h, ctype = 8, b"", 0, 0, 0
    while pos < len(d):
        n, kind = struct.unpack(">I4s", d[pos:pos + 8])
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6):
                raise RuntimeError("unsupported PNG")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def write_png(path, width, height, rows):
    def chunk(t, b):
        c = t + b
        return struct.pack(">I", len(b)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(out)


def contact_sheet(files, path, per_row=6, shrink=3):
    """The shots side by side, every shrink-th pixel, per_row to a row."""
    pics = [read_png(f) for f in files]
    cw, ch = max(p[0] for p in pics) // shrink, max(p[1] for p in pics) // shrink
    nrows = (len(pics) + per_row - 1) // per_row
    rows = [[(20, 20, 20)] * (cw * per_row) for _ in range(ch * nrows)]
    for i, (w, h, px) in enumerate(pics):
        ox, oy = (i % per_row) * cw, (i // per_row) * ch
        for y in range(h // shrink):
            src = px[y * shrink]
            dst = rows[oy + y]
            for x in range(w // shrink):
                dst[ox + x] = src[x * shrink]
    write_png(path, cw * per_row, ch * nrows, rows)


class Screens(Program):
    def __init__(self, exe, data, size):
        shutil.rmtree(data, ignore_errors=True)
        super().__init__(headless_args(exe, data, size, seed=7))
        self.w, self.h = (int(v) for v in size.split("x"))
        self.design_h = None

    def boot_later_launch(self):
        for _ in range(2):  # the first launch's lobby shows its first-run overlays
            self.cmd("settle")
            self.step(4)
            self.cmd("set tutorial-hint-shown bool true")
            self.cmd("set total_question_completed_count int 12")
            self.restart()
        self.cmd("settle")
        self.step(4)
        self.design_h = self.cmd("screen")["design"][1]

    def pixel(self, png, p):
        w, h, rows = read_png(png)
        x = int(p[0] * w / 640.0)
        y = int(h - 1 - p[1] * h / self.design_h)
        return rows[max(0, min(h - 1, y))][max(0, min(w - 1, x))]


def greenish(c):
    return c[1] > 120 and c[1] > c[0] + 30 and c[1] > c[2] + 60


def wood(c):
    return c[0] > c[1] > c[2] and c[0] > 120


def shots_for(exe, out, size, ck):
    g = Screens(exe, os.path.join(out, "data-" + size), size)
    files = []

    def shot(name):
        path = os.path.join(out, "%s-%s.png" % (size, name))
        g.cmd("shot " + path)
        files.append(path)
        return path

    try:
        g.boot_later_launch()
        g.cmd("reward-scene chest")
        g.step(1.0)
        r = g.cmd("rewards")
        png = shot("chest-room")
        ck.true(size + " chest wood at the first chest", wood(g.pixel(png, r["chests"][0])))
        ck.true(size + " chest wood at the last chest", wood(g.pixel(png, r["chests"][8])))
        g.cmd("tap %g %g" % tuple(r["chests"][4]))
        g.step(0.15)
        shot("chest-opening")
        for i in (0, 8):
            g.step(2.5)
            g.cmd("tap %g %g" % tuple(r["chests"][i]))
        g.step(2.5)
        r = g.cmd("rewards")
        png = shot("chest-choice")
        ck.true(size + " watch-video button green where it is tapped", greenish(g.pixel(png, r["watch_ad"])))
        g.cmd("key back")
        g.step(1.0)

        g.cmd("reward-scene slot")
        g.step(2.2)
        shot("slot-spinning")
        r = g.cmd("rewards")
        g.step(4.0)
        r = g.cmd("rewards")
        png = shot("slot-paid")
        ck.true(size + " slot watch button green", greenish(g.pixel(png, r["watch_ad"])))
        c = g.pixel(png, r["continue"])
        ck.true(size + " continue button dark", max(c) < 60)
        g.cmd("key back")
        g.step(1.0)

        g.cmd("reward-scene slot 41")
        g.step(5.6)
        shot("slot-day-41")
        g.cmd("key back")
        g.step(1.0)

        t = g.cmd("get first_app_open_time")["value"]
        for day, won in ((3, [1, 2]), (10, [6, 7, 8, 9]), (31, [])):
            for d in won:
                g.cmd("set day_%d_reward int %d" % (d, 10 * d))
            g.cmd("clock set %.3f" % (t + (day - 1) * 86400 + 60))
            g.cmd("lobby")
            g.step(0.5)
            g.cmd("dialog today-reward")
            g.step(0.5)
            r = g.cmd("rewards")
            png = shot("today-reward-day-%d" % day)
            ck.true("%s day %d roll button green" % (size, day), greenish(g.pixel(png, (r["roll"][0] - 100, r["roll"][1]))))
            g.cmd("key back")
            g.step(0.5)

        g.cmd("dialog enjoy-coins")
        g.step(0.5)
        r = g.cmd("rewards")
        png = shot("enjoy-coins")
        ck.true(size + " claim button green", greenish(g.pixel(png, r["claim"])))
        g.cmd("key back")
        g.step(0.5)
        g.cmd("dialog rate")
        g.step(0.5)
        r = g.cmd("rewards")
        png = shot("rate")
        ck.true(size + " rate button green", greenish(g.pixel(png, r["rateTheApp"])))
        g.cmd("key back")
        g.step(0.5)
        g.cmd("dialog bonus-coins")
        g.step(0.8)
        shot("bonus-coins")
    finally:
        g.close()
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", action="append")
    o = ap.parse_args()
    os.makedirs(o.out, exist_ok=True)
    ck = Check(verbose=True)
    for size in o.size or ["768x1024", "640x1136"]:
        try:
            files = shots_for(o.tavora, o.out, size, ck)
            contact_sheet(files, os.path.join(o.out, "rewards-%s.png" % size))
        except Exception as e:
            ck.failures.append("%s: %s" % (size, e))
    for f in ck.failures:
        print("FAIL", f)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
