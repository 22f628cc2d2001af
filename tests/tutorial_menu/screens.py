#!/usr/bin/env python3
"""screens.py: the help book, the side menu, the consent pages and the privacy and support
dialogs played through `tavora --headless` with real taps, on screen types 0 (768x1024) and
2 (640x1136). Checks what a player would see (events, scenes, and pixels where visibility
matters) and keeps a screenshot of every screen in OUT.

usage: screens.py --tavora EXE [--resources DIR] --out DIR [--size WxH ...]
"""
import argparse
import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(here))
sys.path.insert(0, here)
from tavora_driver import Program, headless_args  # noqa: E402
from pixels import close, design_pixel, read_png  # noqa: E402

PANEL = (14, 40, 59)
HEADER = (37, 143, 217)
BAR_TINT = (126, 202, 255)


class Check:
    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)


def find(node, pred):
    if pred(node):
        return node
    for c in node.get("children", []):
        r = find(c, pred)
        if r:
            return r
    return None


def find_all(node, pred, out=None):
    out = [] if out is None else out
    if pred(node):
        out.append(node)
    for c in node.get("children", []):
        find_all(c, pred, out)
    return out


class Screens(Program):
    def __init__(self, exe, resources, data, size, out, check):
        self.size, self.out, self.check = size, out, check
        super().__init__(headless_args(exe, data, size=size, resources=resources))

    def measure(self):
        s = self.cmd("screen")
        self.W, self.H = s["design"]
        self.B = s["topBarHeight"]
        self.type = s["type"]
        self.tall = s["tall"]
        self.a = 0.62 if self.tall else 0.5
        self.bar_y = self.H - self.B * self.a
        self.row_h = {0: 50, 1: 60}.get(self.type, 70)

    def shot(self, name):
        path = os.path.join(self.out, "%s-%s.png" % (self.size, name))
        self.cmd("shot " + path)
        return read_png(path)

    def tap(self, x, y, wait=0.1):
        self.cmd("tap %g %g" % (x, y))
        self.step(wait)

    def tree(self, name=None):
        a = self.cmd("tree" + ("" if name is None else " " + name), check=False)
        return a.get("tree")

    def scene_tag(self):
        return self.cmd("scene")["tag"]

    def calls(self, method=None, first=None):
        got = self.cmd("calls")["calls"]
        return [c for c in got if (method is None or c["method"] == method) and
                (first is None or (c["args"] and c["args"][0] == first))]

    # Where things are, from the layout rules.
    def help_button(self):
        return 10 + 28, self.bar_y

    def tutorial_free(self):
        b = {2: 200, 3: 120}.get(self.type, 100)
        return b, self.H - b - self.B

    def arrows_y(self):
        b, f = self.tutorial_free()
        return b + (0.51 if self.type == 0 else 0.55) * f

    def menu_button(self):
        return 590, self.H - self.B / 2

    def menu_row(self, k):
        return 282 + 193, self.H - self.B - (k + 0.5) * self.row_h

    def open_menu(self):
        self.tap(*self.menu_button(), wait=0.8)


BOOK = (14, 40, 59)


def caption_and_picture_visible(g, img, page, check):
    """The caption's dark text is inside its white box, and the page's picture shows."""
    b, f = g.tutorial_free()
    small = g.type == 0
    box_y = b + (0.10 if small else 0.12) * f
    box_h = 150 if small else 184
    dark = sum(1 for x in range(70, 571, 2) for y in range(int(box_y - box_h / 2 + 8), int(box_y + box_h / 2 - 8), 2)
               if sum(design_pixel(img, x, y, g.W, g.H)) < 150)
    outside = [(x, y) for y in (box_y + box_h / 2 + 8, box_y - box_h / 2 - 8) for x in range(40, 601, 4)
               if not close(design_pixel(img, x, y, g.W, g.H), BOOK, 12)]
    pic_y = b + (0.30 if small else 0.34) * f + (30 if page >= 7 else 0)
    scale = {0: 0.84, 1: 0.97}.get(g.type, 1.0)
    lit = sum(1 for x in range(120, 521, 4) for y in range(int(pic_y + 20), int(pic_y + 500 * scale - 20), 4)
              if not close(design_pixel(img, x, y, g.W, g.H), BOOK, 12))
    check(dark > 40 and not outside and lit > 500,
          "%s: page %d caption inside its box (%d dark, %d outside) and picture shown (%d)" %
          (g.size, page, dark, len(outside), lit))


def tutorial_flows(g, check):
    hx, hy = g.help_button()
    ay = g.arrows_y()
    g.tap(hx, hy, 0.3)
    check(g.scene_tag() == 2, "%s: the help button opens the tutorial" % g.size)
    prev = g.tree("tutorial-prev")
    check(prev and not prev["visible"], "%s: the previous arrow is hidden on page 1" % g.size)
    g.cmd("calls clear")
    g.tap(35, ay, 0.4)
    dot0 = g.tree("tutorial-dot-0")
    check(dot0["opacity"] == 255, "%s: the hidden previous arrow does nothing" % g.size)
    for page in range(1, 9):
        img = g.shot("tutorial-page-%d" % page)
        caption_and_picture_visible(g, img, page, check)
        if page < 8:
            g.tap(g.W - 35, ay, 0.4)
        if page == 1:
            check(g.tree("tutorial-prev")["visible"], "%s: one step forward shows the previous arrow" % g.size)
    check(g.tree("tutorial-dot-7")["opacity"] == 255, "%s: the last dot is lit on page 8" % g.size)
    g.tap(g.W - 35, ay, 0.3)
    views = g.calls("trackEvent", "Tutorial Views")
    check(g.scene_tag() == 1 and [c["args"][1] for c in views] == ['{"Exiting Page":8}'],
          "%s: next on page 8 returns to the lobby with Exiting Page 8" % g.size)

    g.tap(hx, hy, 0.3)
    g.cmd("calls clear")
    g.tap(g.W - 35, ay, 0.4)
    g.tap(g.W - 35, ay, 0.4)
    g.cmd("key back")
    g.step(0.2)
    views = g.calls("trackEvent", "Tutorial Views")
    check(g.scene_tag() == 1 and [c["args"][1] for c in views] == ['{"Exiting Page":3}'],
          "%s: next twice then back leaves with Exiting Page 3" % g.size)

    g.tap(hx, hy, 0.3)
    g.cmd("calls clear")
    g.tap(35, g.bar_y, 0)
    g.tap(35, g.bar_y, 0)
    g.step(0.5)
    views = g.calls("trackEvent", "Tutorial Views")
    check(g.scene_tag() == 1 and len(views) == 1, "%s: a double close leaves once (%d events)" % (g.size, len(views)))


def menu_flows(g, check, consent_shown):
    g.cmd("calls clear")
    bx, by = g.menu_button()
    g.tap(bx, by, 0)
    g.tap(bx, by, 0)
    g.step(0.8)
    check(len(g.calls("trackEvent", "Menu Open")) == 1, "%s: a double tap opens the menu once" % g.size)
    img = g.shot("side-menu" + ("-consent" if consent_shown else ""))
    menu = g.tree("SlideMenu")
    rows = find_all(menu, lambda n: n.get("name", "").startswith("menu-row-") and n["name"] != "menu-row-12")
    want = 9 if consent_shown else 8
    check(len(rows) == want, "%s: %d rows (want %d)" % (g.size, len(rows), want))
    # Opaque: the panel's colour, whatever the lobby under it, at the panel's right margin.
    n_rows = len(find_all(menu, lambda n: n.get("name", "").startswith("menu-row-")))
    low = g.H - g.B - n_rows * g.row_h
    samples = [(620, y) for y in range(int(low) + 10, int(g.H - g.B) - 10, 37)]
    samples += [(x, low / 2) for x in (300, 400, 500, 600)]
    bad = [(x, y, design_pixel(img, x, y, g.W, g.H)) for x, y in samples
           if not close(design_pixel(img, x, y, g.W, g.H), PANEL)]
    check(not bad, "%s: the side menu panel is opaque %s" % (g.size, bad[:3]))
    # The header is clear of the menu button: its bars slid away and the header shows through.
    hy = g.H - g.B * g.a
    bars = [(624, hy + d) for d in (-13, 0, 13)] + [(300, g.H - 4), (630, g.H - 4)]
    bad = [(x, y, design_pixel(img, x, y, g.W, g.H)) for x, y in bars
           if not close(design_pixel(img, x, y, g.W, g.H), HEADER)]
    check(not bad, "%s: the header is clear of the menu button %s" % (g.size, bad[:3]))

    # Sound: the menu stays open; turning it off is reported, turning it on is not.
    sound = 5
    g.cmd("calls clear")
    g.tap(*g.menu_row(sound), wait=0.2)
    label = find(g.tree("menu-row-8"), lambda n: n.get("name") == "menu-label")
    check(label["text"] == "Enable Sound", "%s: the sound row turns sound off" % g.size)
    g.tap(*g.menu_row(sound), wait=0.2)
    check(len(g.calls("trackEvent", "Disabled Sound")) == 1 and g.tree("menu-panel")["position"][0] == 282,
          "%s: sound off is reported once and the menu stays open" % g.size)

    # Left of x = 282 closes; over the panel (between rows) does not.
    g.tap(300, low / 2, 0.4)
    check(g.tree("menu-panel")["position"][0] == 282, "%s: a touch at x 300 over the panel keeps it open" % g.size)
    g.tap(200, low / 2, 0.4)
    check(g.tree("menu-panel")["position"][0] == 640, "%s: a touch at x 200 closes the menu" % g.size)


def dialog_shots(g, check):
    codes = [2, 4, 5, 6, 7, 8, 9, 11, 10]
    for code, name in ((11, "data-settings"), (6, "support"), (7, "more-apps")):
        g.open_menu()
        g.tap(*g.menu_row(codes.index(code)), wait=0.6)
        g.cmd("settle")
        g.step(0.1)
        g.shot(name)
        tree = g.tree()
        shown = find(tree, lambda n: n.get("name") == {"data-settings": "DataSettings", "support": "Support",
                                                       "more-apps": "MoreApps"}[name])
        check(shown is not None, "%s: the %s row opens its screen" % (g.size, name))
        g.cmd("key back")
        g.step(0.3)
    check(g.scene_tag() == 1, "%s: the back key closed each one" % g.size)
    # Change consent, then back: the lobby again.
    g.open_menu()
    g.tap(*g.menu_row(codes.index(11)), wait=0.6)
    panel_h = 680 * min(1.0, max(0.75, g.H / 1080))
    g.tap(320, g.H / 2 + (0.34 - 0.5) * panel_h, 0.3)
    check(g.scene_tag() == 8, "%s: Change Consent opens the consent page" % g.size)
    g.cmd("settle")
    g.step(0.1)
    g.shot("change-consent")
    g.cmd("key back")
    g.step(0.3)
    check(g.scene_tag() == 1, "%s: back from Change Consent returns to the lobby" % g.size)
    g.cmd("callback script updateAvailable true")
    g.cmd('callback handleRemoteConfig {"critical_update":1}')
    g.cmd("lobby")
    g.step(1.0)
    g.shot("critical-update")
    check(find(g.tree(), lambda n: n.get("name") == "CriticalUpdate") is not None,
          "%s: a required update opens the critical update prompt" % g.size)


def page_text_visible(g, img, shorter):
    """Dark text inside the consent page's web view (548 wide, from 0.11 h + 136 up)."""
    bottom = 0.11 * g.H + 136
    top = bottom + g.H - 0.21 * g.H - 168 - shorter
    dark = sum(1 for x in range(60, 590, 3) for y in range(int(bottom), int(top), 3)
               if sum(design_pixel(img, x, y, g.W, g.H)) < 300)
    return dark > 300


def run(exe, resources, out, size, check):
    data = os.path.join(out, "data-" + size)
    shutil.rmtree(data, ignore_errors=True)
    g = Screens(exe, resources, data, size, out, check)
    g.cmd("settle")
    g.measure()
    # The first play's grid tutorial keeps the menu shut.
    g.cmd("open-level popculture 1")
    g.step(2.0)
    check(g.scene_tag() == 4 and g.cmd("get tutorial-hint-shown").get("value") is not True,
          "%s: the first play opens the grid with its tutorial" % size)
    g.cmd("calls clear")
    g.tap(*g.menu_button(), wait=0.8)
    check(not g.calls("trackEvent", "Menu Open") and g.tree("menu-panel")["position"][0] == 640,
          "%s: the grid tutorial ignores the menu button" % size)
    g.close()

    g = Screens(exe, resources, data, size, out, check)
    g.cmd("settle")
    g.measure()
    g.step(3.5)
    tutorial_flows(g, check)
    menu_flows(g, check, False)
    g.open_menu()
    if g.tree("menu-row-12"):
        g.tap(*g.menu_row(8), wait=0.6)
        check(g.cmd("scene")["name"] == "CreditsScene", "%s: the Credits row opens the credits page" % size)
    g.close()

    # A consent prompt at start: the terms, then the consent page, then the lobby.
    g = Screens(exe, resources, data, size, out, check)
    g.measure()
    g.cmd("callback handlePromptConsent")
    g.cmd("settle")
    g.step(3.5)
    g.cmd("settle")
    g.step(0.1)
    check(g.scene_tag() == 8, "%s: a prompt during the splash shows the terms" % size)
    img = g.shot("terms")
    coin = find(g.tree(), lambda n: n.get("name") in ("btn-coin", "SlideMenu"))
    check(coin is None, "%s: the consent screen has no coin bar and no side menu" % size)
    check(close(design_pixel(img, 320, g.H - 4, g.W, g.H), (255, 255, 255)),
          "%s: the consent screen's top is white, not the coin bar" % size)
    check(page_text_visible(g, img, 0), "%s: the terms page's text shows in its web view" % size)
    g.tap(464, 0.055 * g.H, 0.2)
    g.cmd("settle")
    g.step(0.1)
    img = g.shot("ad-consent")
    check(page_text_visible(g, img, 56), "%s: the ad-consent page's text shows in its web view" % size)
    g.tap(464, 0.044 * g.H, 0.3)
    check(g.scene_tag() == 1 and g.calls("notifyConsent") == [{"method": "notifyConsent", "args": [1]}],
          "%s: accepting the ad consent passes 1 and opens the lobby" % size)
    g.step(0.5)
    menu_flows(g, check, True)
    dialog_shots(g, check)
    g.close()

    # The back key on the gate opened at start ends the program.
    g = Screens(exe, resources, data + "-back", size, out, check)
    g.cmd("callback handlePromptConsent")
    g.cmd("settle")
    g.step(3.5)
    g.cmd("settle")
    check(g.scene_tag() == 8, "%s: the gate shows at start" % size)
    g.cmd("key back")
    try:
        code = g.p.wait(timeout=10)
    except Exception:
        code = None
    check(code == 0, "%s: the back key on the gate at start ends the program (exit %s)" % (size, code))
    if code is None:
        g.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", default="")
    ap.add_argument("--out", required=True)
    ap.add_argument("--size", action="append")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    check = Check()
    for size in a.size or ["640x1136", "768x1024"]:
        run(a.tavora, a.resources, a.out, size, check)
    if check.failures:
        print("%d checks failed" % len(check.failures))
        return 1
    print("all checks passed; screenshots in " + a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
