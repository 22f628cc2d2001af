#!/usr/bin/env python3
"""achievement_scenarios.py: achievements through `tavora --headless`, played as a player would.

finish_category: on the second launch the player finishes the last level of a category by
swiping its last word and tapping its letters; back in the lobby the popups announce the new
achievements one after another, each paid once, each key set; a restart shows nothing and pays
nothing; the achievements scene (through the side menu) lists them as unlocked.
screens: the achievements scene on screen types 0 and 2 (both filters, a locked and an unlocked
detail panel, the popup), written as PNGs for looking at.
usage: achievement_scenarios.py TAVORA SCENARIO WORKDIR   (SCENARIO "list" prints the names)
"""
import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_pixels import world_centre  # noqa: E402
from tavora_driver import GridProgram, find_named, headless_args, run_named  # noqa: E402

CATEGORY = "popculture"
LAST_LEVEL = 9


class Game(GridProgram):
    answer_limit = 400

    def __init__(self, exe, work, size="640x1136", seed=7):
        self.data = os.path.join(work, "data-" + size)
        shutil.rmtree(self.data, ignore_errors=True)
        super().__init__(headless_args(exe, self.data, size, seed), work)

    def get(self, key):
        return self.cmd("get " + key).get("value")

    def coins(self):
        v = self.get("coins")
        return 100 if v is None else v

    def book(self):
        return self.cmd("achievements")

    def popup(self):
        a = self.cmd("achievement-popup", check=False)
        return a if a.get("ok") else {"visible": False, "id": ""}

    def wait_scene(self, tags, limit=20.0):
        t = 0.0
        while t < limit:
            if self.cmd("scene")["tag"] in tags:
                return True
            self.step(0.25)
            t += 0.25
        return False

    def world(self, name):
        """World centre of the first node named NAME (positions, anchors and scales composed)."""
        path = find_path(self.cmd("tree")["tree"], name)
        if path is None:
            raise RuntimeError("no node named " + name)
        return world_centre(path, ignores_anchor)

    def tap_node(self, name, wait=0.3):
        x, y = self.world(name)
        self.cmd("tap %g %g" % (x, y))
        self.step(wait)

    # ---- the grid ----
    def solve_word(self, w):
        cells = self.cells_of(w)
        x1, y1 = self.centre(*cells[0])
        x2, y2 = self.centre(*cells[-1])
        self.cmd("swipe %g %g %g %g %d" % (x1, y1, x2, y2, 12 * max(1, len(cells) - 1)))
        self.step(2.5)
        q = self.cmd("question state", check=False)
        if not q.get("showing"):
            raise RuntimeError("word %d did not open its question" % w)
        used = set()
        for s in q["slots"]:
            if s["ch"] != "^":
                continue
            keys = self.cmd("question state")["keys"]
            for i, k in enumerate(keys):
                if i in used or k["moved"] != -1 or not k["visible"] or k["letter"] != s["value"]:
                    continue
                used.add(i)
                self.cmd("question tap-key %d" % i)
                self.step(0.4)
                break


def find_path(tree, name):
    if tree.get("name") == name:
        return [tree]
    for c in tree.get("children", []):
        p = find_path(c, name)
        if p is not None:
            return [tree] + p
    return None


def ignores_anchor(n):
    c = n["class"]
    return "Layer" in c or "Scene" in c or c in ("AchievementPopup", "SlideMenu", "ModalDialog", "ScrollView", "Widget", "Node")


def progress(level, solved):
    return ["category_%s_level_%d_progress_saved bool true" % (CATEGORY, level),
            "category_%s_level_%d_progress_saved_data string %s" % (
                CATEGORY, level, json.dumps({"solved_words": list(solved), "hint_used_words": []}, separators=(",", ":")))]


def to_lobby(g):
    """From the level selection after a finished category back to the lobby, as a player does."""
    for _ in range(6):
        tag = g.cmd("scene")["tag"]
        if tag == 1:
            return
        g.cmd("key back")
        g.step(1.0)
    raise RuntimeError("could not get back to the lobby (scene %s)" % g.cmd("scene"))


# ---- scenarios ----

def finish_category(g, ck):
    # First launch: the game as installed. Learn the last level's words, then leave.
    g.boot()
    g.cmd("open-level %s %d" % (CATEGORY, LAST_LEVEL))
    g.step(2.0)
    g.read()
    n = len(g.words)
    for s in ["tutorial-hint-shown bool true", "category_%s_level int %d" % (CATEGORY, LAST_LEVEL), "coins int 100"]:
        g.cmd("set " + s)
    for s in progress(LAST_LEVEL, range(n - 1)):
        g.cmd("set " + s)
    g.cmd("del level_start_time_%s_%d" % (CATEGORY, LAST_LEVEL))
    # Second launch: the start checks run (nine levels: nothing yet).
    g.restart()
    g.boot()
    ck.eq("nothing pending after the start checks", g.book()["pending"], [])
    ck.eq("first counted day", g.get("app_opened_consecutive_days"), 1)
    g.cmd("open-level %s %d" % (CATEGORY, LAST_LEVEL))
    g.step(2.0)
    g.read()
    # The player takes ten minutes over the last word: no solve-time achievement.
    g.cmd("clock advance 600")
    g.solve_word(n - 1)
    g.step(7.0)
    before = g.coins()  # the word's own coins are paid by now
    ck.eq("category finished", g.get("category_%s_level" % CATEGORY), 10)
    book = g.book()
    # Ten levels in all, and a level without any hint.
    want = ["solve_10_levels", "solve_level_without_hints"]
    ck.eq("pending after the finish", book["pending"], want)
    ck.eq("level progress", book["progress"].get("solve_20_levels"), 10)
    ck.eq("nothing paid before the announcement", g.coins(), before)
    g.wait_scene([3, 9, 1])
    to_lobby(g)
    g.step(0.5)
    paid = {}
    for i, aid in enumerate(want):
        p = g.popup()
        ck.true("popup %d in the lobby" % i, p["visible"])
        ck.eq("popup %d id" % i, p["id"], aid)
        ck.eq("key of %s set at once" % aid, g.get("in_game_achievement_" + aid), True)
        paid[aid] = g.coins() - before - sum(paid.values())
        ck.true("%s paid on showing" % aid, paid[aid] > 0)
        g.step(3.0)
        ck.eq("counter shows the new balance", g.popup()["shownCoins"], g.coins())
        g.shot("lobby-popup-%d.png" % i)
        # Closed by a tap outside the banner; the next pending one rises half a second later.
        g.cmd("tap 320 1000")
        g.step(0.2)
        ck.true("popup %d closed" % i, not g.popup()["visible"])
        g.step(0.8)
    ck.true("no third popup", not g.popup()["visible"])
    ck.eq("each paid once", g.coins() - before, sum(paid.values()))
    ck.eq("nothing left pending", g.book()["pending"], [])
    ck.eq("stored pending list empty", g.get("pending_unlocked_achievement_ids"), '{"ids":[]}')

    # Third launch: nothing to announce, nothing paid again.
    coins = g.coins()
    g.restart()
    g.boot()
    g.step(1.0)
    ck.true("no popup after the restart", not g.popup()["visible"])
    ck.eq("no second payment", g.coins(), coins)
    ck.eq("still unlocked", g.book()["unlocked"], want)
    # Through the side menu into the scene: the achievement is listed as completed.
    g.tap_node("menu-button", wait=0.5)
    x, y = menu_row(g, "Achievements")
    g.cmd("tap %g %g" % (x, y))
    g.step(0.5)
    ck.eq("achievements scene", g.cmd("scene")["tag"], 6)
    g.tap_node("label-completed", wait=0.3)
    ck.eq("completed filter", g.book().get("listed"), want)
    ck.eq("percent", g.book().get("scenePercent"), 200 // 28)
    g.shot("scene-completed.png")


def menu_row(g, title):
    """World centre of the side menu's row whose label reads TITLE."""
    panel = g.tree("menu-panel")
    px, py = panel["position"]  # a layer: placed by its lower-left corner
    ax, ay = (0, 0) if ignores_anchor(panel) else (panel["anchor"][0] * panel["size"][0], panel["anchor"][1] * panel["size"][1])
    for row in panel.get("children", []):
        if any(c.get("text") == title for c in row.get("children", [])):
            return px - ax + row["position"][0] + row["size"][0] / 2, py - ay + row["position"][1] + row["size"][1] / 2
    raise RuntimeError("no side-menu row " + title)


def screens(g, ck):
    """The scene on both screen types: filters, a locked and an unlocked panel, the popup."""
    exe, work = g.argv[0], g.work
    g.close()
    for size in ("768x1024", "640x1136"):
        s = Game(exe, work, size)
        try:
            shots_for(s, ck, size)
        finally:
            s.close()


def shots_for(g, ck, size):
    g.boot()
    for st in ["category_popculture_level int 10", "category_music_level int 4", "spent-coins int 1300",
               "in_game_achievement_solve_10_levels bool true", "in_game_achievement_spend_1000_coins bool true",
               "fb-video-shared bool true"]:
        g.cmd("set " + st)
    g.restart()
    g.boot()
    screen = g.cmd("screen")
    ck.true("screen type for %s" % size, screen["type"] in (0, 2))
    g.cmd("achievements open")
    g.step(0.5)
    ck.eq("scene on %s" % size, g.cmd("scene")["tag"], 6)

    def shot(name):
        g.shot("achievements-type%d-%s.png" % (screen["type"], name))

    shot("all")
    g.tap_node("icon-solve_20_levels", wait=0.6)
    ck.eq("locked panel open", g.book()["open"], "solve_20_levels")
    shot("locked-panel")
    g.tap_node("icon-solve_10_levels", wait=0.6)
    ck.eq("unlocked panel open", g.book()["open"], "solve_10_levels")
    shot("unlocked-panel")
    g.tap_node("label-completed", wait=0.3)
    ck.eq("completed filter on %s" % size, g.book()["listed"], ["solve_10_levels", "spend_1000_coins", "share_fb"])
    shot("completed")
    g.tap_node("radio-all", wait=0.3)
    # The social row at the bottom: Claim on a locked follow achievement.
    g.cmd("swipe 320 300 320 900 10")
    g.step(1.5)
    g.tap_node("icon-follow_twitter", wait=0.8)
    ck.eq("follow panel", g.book()["open"], "follow_twitter")
    ck.true("claim button", g.tree("follow_twitter") is not None)
    shot("claim-panel")
    g.cmd("calls clear")
    g.tap_node("follow_twitter", wait=0.3)
    ck.true("claim asks the platform", any(c["method"] == "followTwitter" for c in g.cmd("calls")["calls"]))
    # The platform reports the follow: the popup rises over the scene.
    g.cmd("callback handleAchievementUnlocked follow_twitter")
    g.step(1.2)
    ck.eq("popup for the report", g.popup()["id"], "follow_twitter")
    shot("popup")


SCENARIOS = {"finish_category": finish_category, "screens": screens}

if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    exe, name, work = sys.argv[1], sys.argv[2], sys.argv[3]
    sys.exit(run_named(SCENARIOS, exe, name, work, lambda e, w: Game(e, w)))
