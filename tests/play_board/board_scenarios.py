#!/usr/bin/env python3
"""board_scenarios.py: scenarios of the grid board through `tavora --headless`.

Each scenario drives the program one command at a time, reads the level's real layout from the
`grid` answer, and swipes and taps in design coordinates taken from `cell ROW COLUMN`.
usage: board_scenarios.py TAVORA SCENARIO WORKDIR   (SCENARIO "list" prints the names)
"""
import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import GridProgram, find_path, headless_args, run_named  # noqa: E402
from png_pixels import Image, world_rect  # noqa: E402

CATEGORY = "music"  # a tutorial category: across word 7, down word 8
SIZE = ["640x1136"]  # frame of every process a scenario starts; NAME@WxH changes it
# Scene tags: leaving the grid of an ordinary category (no level just unlocked) goes to the level selection.
LEVEL_SELECTION, GRID = 3, 4


class Game(GridProgram):
    def __init__(self, exe, work, size=None, fresh=True):
        self.data = os.path.join(work, "data")
        if fresh:
            shutil.rmtree(self.data, ignore_errors=True)
        self.exe = exe
        super().__init__(headless_args(exe, self.data, size or SIZE[0]), work)

    # ---- set-up ----
    def start(self, tutorial_done=True, settings=(), level=0, category=CATEGORY, wait=2.0):
        self.boot(tutorial_done, settings)
        self.level = self.cmd("open-level %s %d" % (category, level))
        self.cmd("step %g" % wait)
        self.read()

    # ---- layout ----
    def active(self, r, c):
        return 0 <= r < 10 and 0 <= c < 8 and self.rows[r][c] != "#"

    def starts(self):
        return {(w[1], w[2], w[3]): i for i, w in enumerate(self.words)}

    def swipe_cells(self, a, b, steps_per_cell=12, beyond=(0, 0)):
        x1, y1 = self.centre(*a)
        x2, y2 = self.centre(*b)
        n = max(abs(a[0] - b[0]), abs(a[1] - b[1]), 1)
        self.cmd("swipe %g %g %g %g %d" % (x1, y1, x2 + beyond[0], y2 + beyond[1], steps_per_cell * n))

    def drag(self, path, lift=True, steps=12):
        """down at the first cell, move through the centres of the others, optionally up."""
        x, y = self.centre(*path[0])
        self.cmd("down %g %g" % (x, y))
        for cell in path[1:]:
            nx, ny = self.centre(*cell)
            for i in range(1, steps + 1):
                t = i / steps
                self.cmd("move %g %g" % (x + (nx - x) * t, y + (ny - y) * t))
            x, y = nx, ny
        if lift:
            self.cmd("up %g %g" % (x, y))

    def answer(self, w, settle=6.0):
        """Swipes word w open, taps for every empty slot a free key with its letter, and waits
        until the word is placed (and the next-word pointer shown)."""
        cells = self.cells_of(w)
        self.swipe_cells(cells[0], cells[-1])
        self.cmd("step 2.5")
        q = self.cmd("question state")
        if not q.get("showing"):
            raise RuntimeError("word %d did not open its question" % w)
        used = set()
        for slot in q["slots"]:
            if slot["ch"] != "^":
                continue
            i = next(i for i, k in enumerate(q["keys"]) if i not in used and k["moved"] == -1 and k["visible"] and
                     k["letter"] == slot["value"])
            used.add(i)
            self.cmd("question tap-key %d" % i)
            self.cmd("step 0.6")
        self.cmd("step %g" % settle)
        if not self.read()["solved"][w]:
            raise RuntimeError("word %d was not placed" % w)

    def selected(self):
        return [(i // 8, i % 8) for i in self.read()["selected"]]


def progress(level, solved, hints=(), category=CATEGORY):
    return ["category_%s_level_%d_progress_saved bool true" % (category, level),
            "category_%s_level_%d_progress_saved_data string %s" % (
                category, level, json.dumps({"solved_words": list(solved), "hint_used_words": list(hints)}))]


def across_words(g):
    return [i for i, w in enumerate(g.words) if w[3] == 1]


def down_words(g):
    return [i for i, w in enumerate(g.words) if w[3] == 0]


def crossing(g):
    """(across word, down word, cell) of a crossing that is the start of neither word."""
    for a in across_words(g):
        for d in down_words(g):
            common = set(g.cells_of(a)) & set(g.cells_of(d))
            for cell in common:
                if cell != g.cells_of(a)[0] and cell != g.cells_of(d)[0]:
                    return a, d, cell
    return None


# ---- scenarios ----

def tutorial_tap_and_single_cell(g, ck):
    g.start(tutorial_done=False)
    word = 7
    cells = g.cells_of(word)
    g.shot("tutorial_hand.png")
    ck.eq("tutorial hand z", g.cmd("tree tutorial-hand")["tree"]["z"], 1002)
    x, y = g.centre(*cells[1])
    g.cmd("tap %g %g" % (x, y))
    g.cmd("step 0.2")
    st = g.read()
    ck.eq("tap selects nothing", st["selected"], [])
    ck.eq("tap shows no indicator", (st["across"], st["down"]), (False, False))
    # A swipe that stays in one cell.
    g.cmd("swipe %g %g %g %g 5" % (x, y, x + 20, y + 5))
    g.cmd("step 0.2")
    ck.eq("single-cell swipe selects nothing", g.read()["selected"], [])
    ck.eq("no question screen", g.read()["showing"], False)
    # Another across word cannot be swiped during the tutorial.
    other = next(w for w in across_words(g) if w != word)
    oc = g.cells_of(other)
    g.swipe_cells(oc[0], oc[-1])
    g.cmd("step 0.2")
    ck.eq("non-tutorial word selects nothing", (g.read()["selected"], g.read()["showing"]), ([], False))
    # The tutorial word itself can.
    g.swipe_cells(cells[0], cells[-1])
    ck.eq("tutorial word selected", g.read()["selectedWord"], word)
    g.cmd("step 2")
    ck.eq("question screen showing", g.read()["showing"], True)
    ck.true("tutorial hand removed", "tutorial-hand" not in json.dumps(g.cmd("tree grid")))


def tutorial_step1_blocks_leaving(g, ck):
    g.start(tutorial_done=False, settings=["tutorial-hint-show-next-%s int 1" % CATEGORY])
    g.cmd("key back")
    g.cmd("step 0.5")
    ck.eq("back ignored at step 1", g.cmd("scene")["tag"], GRID)
    close = g.cmd("tree close")["tree"]
    x, y = close["position"]
    g.cmd("tap %g %g" % (x + close["size"][0] / 2, y))
    g.cmd("step 0.5")
    ck.eq("close ignored at step 1", g.cmd("scene")["tag"], GRID)
    ck.eq("close button back to rest", g.cmd("tree close")["tree"]["frame"], "x-button-0.png")
    g.shot("tutorial_down_step1.png")


def back_key_leaves(g, ck):
    g.start()
    g.cmd("key back")
    g.cmd("step 0.5")
    ck.eq("back leaves the grid for the level selection", g.cmd("scene")["tag"], LEVEL_SELECTION)


def close_button_leaves(g, ck):
    g.start()
    close = g.cmd("tree close")["tree"]
    x, y = close["position"]
    g.cmd("tap %g %g" % (x + close["size"][0] / 2, y))
    g.cmd("step 0.5")
    ck.eq("close leaves the grid for the level selection", g.cmd("scene")["tag"], LEVEL_SELECTION)


def single_cell_swipe(g, ck):
    g.start()
    a = across_words(g)[0]
    x, y = g.centre(*g.cells_of(a)[0])
    g.cmd("swipe %g %g %g %g 6" % (x, y, x + 25, y - 20))
    g.cmd("step 0.2")
    st = g.read()
    ck.eq("selection", st["selected"], [])
    ck.eq("purple cells", st["purple"], [])
    g.cmd("step 1")
    ck.eq("no question screen", g.read()["showing"], False)


def blocked_first_cell(g, ck):
    # Solve every word but one; a cell away from it has no neighbour a swipe may enter.
    g.start()
    counts = {}
    for w in range(len(g.words)):
        for cell in g.cells_of(w):
            counts[cell] = counts.get(cell, 0) + 1
    keep = next(w for w in range(len(g.words)) if any(counts[c] == 1 for c in g.cells_of(w)))
    near = set()
    for (r, c) in g.cells_of(keep):
        near |= {(r, c), (r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)}
    solved = [w for w in range(len(g.words)) if w != keep]
    g.close()
    g2 = Game(g.exe, g.work)
    g2.start(settings=progress(0, solved))
    blocked = next((r, c) for r in range(10) for c in range(8)
                   if g2.active(r, c) and (r, c) not in near and
                   any(g2.active(*n) for n in [(r, c + 1), (r + 1, c), (r, c - 1), (r - 1, c)]))
    nb = next(n for n in [(blocked[0], blocked[1] + 1), (blocked[0] + 1, blocked[1]),
                          (blocked[0], blocked[1] - 1), (blocked[0] - 1, blocked[1])] if g2.active(*n))
    g2.drag([blocked, nb], lift=False)
    ck.eq("blocked cell starts nothing", g2.selected(), [])
    x, y = g2.centre(*nb)
    g2.cmd("up %g %g" % (x, y))
    kc = g2.cells_of(keep)
    g2.swipe_cells(kc[0], kc[-1])
    ck.eq("the unsolved word still selects", g2.read()["selectedWord"], keep)
    g.p = g2.p  # closed by the caller


def solved_word_and_crossing(g, ck):
    g.start()
    a, d, cell = crossing(g)
    g.close()
    g2 = Game(g.exe, g.work)
    g2.start(settings=progress(0, [a]))
    word = g2.cmd("grid")
    ac = g2.cells_of(a)
    ck.true("solved letters shown", all(g2.rows[r][c] not in "#." for (r, c) in ac))
    g2.shot("restored_solved.png")
    g2.swipe_cells(ac[0], ac[-1])
    g2.cmd("step 0.2")
    ck.eq("solved word not selected again", (g2.read()["selected"], g2.read()["showing"]), ([], False))
    dc = g2.cells_of(d)
    i = dc.index(cell)
    nxt = dc[i + 1] if i + 1 < len(dc) else dc[i - 1]
    g2.swipe_cells(cell, nxt)
    st = g2.read()
    ck.eq("crossing down word selected", st["selectedWord"], d)
    ck.eq("whole down run selected", sorted(g2.selected()), sorted(dc))
    g.p = g2.p


def diagonal_movement(g, ck):
    g.start()
    # A cell with an active diagonal neighbour.
    pick = next(((r, c), (r + dr, c + dc)) for r in range(10) for c in range(8) for dr in (1, -1) for dc in (1, -1)
                if g.active(r, c) and g.active(r + dr, c + dc))
    g.drag([pick[0], pick[1]], lift=False)
    sel = g.selected()
    ck.true("diagonal adds nothing: %r" % sel, pick[1] not in sel and len(sel) <= 1)
    x, y = g.centre(*pick[1])
    g.cmd("up %g %g" % (x, y))
    g.cmd("step 0.2")
    ck.eq("nothing selected", (g.read()["selected"], g.read()["showing"]), ([], False))


def start_mid_word(g, ck):
    g.start()
    a = next(w for w in across_words(g) if g.words[w][4] >= 4)
    cells = g.cells_of(a)
    g.drag([cells[1], cells[2]], lift=False)
    ck.eq("cells before the start join at the second cell", g.selected(), cells[:3])
    g.shot("swipe_in_progress.png")
    x, y = g.centre(*cells[2])
    g.cmd("up %g %g" % (x, y))
    ck.eq("the whole run ends up selected", sorted(g.selected()), sorted(cells))
    ck.eq("word", g.read()["selectedWord"], a)
    g.cmd("step 0.15")
    g.shot("fly_out.png")


def swipe_ends_outside(g, ck):
    g.start()
    d = down_words(g)[0]
    cells = g.cells_of(d)
    x1, y1 = g.centre(*cells[0])
    x2, y2 = g.centre(*cells[-1])
    g.cmd("swipe %g %g %g %g 80" % (x1, y1, x2 + 800, y2 - 900))  # far off the board
    ck.eq("word selected", g.read()["selectedWord"], d)
    g.cmd("step 2")
    ck.eq("question screen showing", g.read()["showing"], True)


def across_start_inside_down(g):
    for a in across_words(g):
        s = g.cells_of(a)[0]
        for d in down_words(g):
            dc = g.cells_of(d)
            if s in dc and s != dc[0]:
                return s
    return None


def indicator_rules(g, ck):
    g.start()
    # First cell of an across word that is the middle of a down word: across only. Not every
    # layout has one: look through the category's levels.
    case = across_start_inside_down(g)
    level = 0
    while case is None and level < 9:
        level += 1
        g.cmd("open-level %s %d" % (CATEGORY, level))
        g.cmd("step 2")
        g.read()
        case = across_start_inside_down(g)
    if case:
        g.cmd("tap %g %g" % g.centre(*case))
        g.cmd("step 0.3")
        st = g.read()
        ck.eq("start of across, middle of down", (st["across"], st["down"]), (True, False))
        g.shot("indicator_across.png")
    else:
        ck.failures.append("layout has no across start inside a down word")
    a, d, cell = crossing(g)
    g.cmd("tap %g %g" % g.centre(*cell))
    g.cmd("step 0.15")
    st = g.read()
    ck.eq("middle of both words", (st["across"], st["down"]), (True, True))
    g.shot("indicator_both.png")
    # The next swipe hides them.
    ac = g.cells_of(a)
    g.drag([ac[0], ac[1]], lift=False)
    st = g.read()
    ck.eq("indicators hidden by a swipe", (st["across"], st["down"]), (False, False))


def no_touch_without_grid_play(g, ck):
    g.start(wait=0.1)
    st = g.read()
    ck.eq("grid play off during the fly-in", st["gridPlay"], False)
    a = across_words(g)[0]
    cells = g.cells_of(a)
    g.swipe_cells(cells[0], cells[-1])
    ck.eq("swipe ignored", (g.read()["selected"], g.read()["showing"]), ([], False))
    g.cmd("step 2")
    ck.eq("grid play on after the fly-in", g.read()["gridPlay"], True)
    g.swipe_cells(cells[0], cells[-1])
    ck.eq("swipe taken", g.read()["selectedWord"], a)
    g.cmd("step 2")
    d = down_words(g)[0]
    dc = g.cells_of(d)
    g.swipe_cells(dc[0], dc[-1])
    ck.eq("no swipe under the question screen", g.read()["selectedWord"], a)
    g.cmd("key back")
    g.cmd("step 2")
    st = g.read()
    ck.eq("back closes the question screen, tiles fly in", (st["showing"], st["gridPlay"], g.cmd("scene")["tag"]),
          (False, True, 4))


def chest_cell(g, ck):
    chest_cfg = 'callback handleRemoteConfig {"chest_string":"1,1,1,1,1,1,1,1,1,1"}'
    g.cmd("settle")
    g.cmd(chest_cfg)
    g.start()
    st = g.read()
    chest = st["chest"]
    ck.true("a chest cell", chest >= 0)
    starts = {(w[1], w[2]) for w in g.words}
    ck.true("chest not on a numbered cell", (chest // 8, chest % 8) not in starts)
    ck.true("chest on a word cell", g.active(chest // 8, chest % 8))
    tree = json.dumps(g.cmd("tree chest"))
    ck.true("chest sprite", "chest_with_outline.png" in tree)
    pos = g.cmd("get chest_pos_%s_0" % CATEGORY)
    g.shot("chest.png")
    g.close()
    g2 = Game(g.exe, g.work, fresh=False)
    g2.cmd("settle")
    g2.cmd(chest_cfg)
    g2.start()
    ck.eq("same chest on a later visit", g2.read()["chest"], chest)
    ck.eq("stored word", g2.cmd("get chest_pos_%s_0" % CATEGORY).get("value"), pos.get("value"))
    g.p = g2.p


def restored_board(g, ck, size="640x1136", tag="2"):
    g.start()
    a, d, cell = crossing(g)
    # Word a solved; word d has a letter off word a exposed by a hint (key 0: state 1, position p).
    p = next(i for i, c in enumerate(g.cells_of(d)) if c not in g.cells_of(a))
    states = [1] + [0] * 15
    positions = [p] + [-1] * 15
    key = '%s_%d_%d' % (CATEGORY, 0, d)
    g.close()
    g2 = Game(g.exe, g.work, size=size)
    g2.start(settings=progress(0, [a], [d]) + [
        "keys_state_%s bool true" % key,
        'saved_keys_state_%s string {"saved_key_states":%s}' % (key, json.dumps(states + positions)),
        "saved_keys_string_%s string abcdefghijklmnop" % key], wait=0.1)
    g2.shot("restored_before_flyin_type%s.png" % tag)
    g2.cmd("step 2")
    rows = g2.read()["rows"]
    exposed = g2.cells_of(d)[p]
    ck.true("exposed letter shown", rows[exposed[0]][exposed[1]] not in "#.")
    others = [c for i, c in enumerate(g2.cells_of(d)) if i != p and c not in g2.cells_of(a)]
    ck.true("only that letter of the word", all(rows[r][c] == "." for (r, c) in others))
    ck.true("solved word shown", all(rows[r][c] not in "#." for (r, c) in g2.cells_of(a)))
    g2.shot("restored_type%s.png" % tag)
    g.p = g2.p


def restored_board_type0(g, ck):
    restored_board(g, ck, size="640x800", tag="0")


def geometry_type0(g, ck):
    g.close()
    g2 = Game(g.exe, g.work, size="640x800")
    scr = g2.cmd("screen")
    ck.eq("screen type", scr["type"], 0)
    ck.eq("top bar", scr["topBarHeight"], 80)
    g2.start()
    t = g2.cmd("tree grid")["tree"]
    gap = 80 / 9
    bh = 700 + 11 * gap
    ck.true("size %r" % t["size"], abs(t["size"][0] - 640) < 1e-3 and abs(t["size"][1] - bh) < 1e-3)
    ck.true("scale %r" % t["scale"], abs(t["scale"][0] - 720 / bh) < 1e-3)
    ck.true("position %r" % t["position"], abs(t["position"][1] - (720 - bh) / 2) < 1e-3 and t["position"][0] == 0)
    ck.eq("z", t["z"], 1000)
    # Corner cells in design units: the board fills 0..720 exactly.
    top = g2.cmd("cell 0 0")
    bottom = g2.cmd("cell 9 7")
    s = 720 / bh
    ck.true("top cell %r" % top, abs(top["y"] - (720 - (gap + 35) * s)) < 1e-2)
    ck.true("bottom cell %r" % bottom, abs(bottom["y"] - (gap + 35) * s) < 1e-2)
    g2.shot("board_type0.png")
    g2.cmd("step 0")
    g.p = g2.p


# The tutorial level of "popculture": words 5, 9, 0, 1 and 2 come solved from the saved record and
# word 3 is answered live, so the next-word pointer shows the start of word 4.
POINTER_CATEGORY, POINTER_SOLVED, POINTER_LAST, POINTER_NEXT = "popculture", [5, 9, 0, 1, 2], 3, 4


def pointer_setup(g, questions_before):
    g.start(category=POINTER_CATEGORY, settings=progress(0, POINTER_SOLVED, category=POINTER_CATEGORY) + [
        "total_question_completed_count int %d" % questions_before])
    g.answer(POINTER_LAST)
    st = g.read()
    return g.cells_of(POINTER_NEXT)[0], (st["across"] or st["down"], st["purple"], st["selected"])


def swipe_from_next_word_pointer(g, ck):
    """A swipe starting on the cell the next-word pointer shows selects that word the first time."""
    start, state = pointer_setup(g, 20)
    ck.eq("pointer on the next word's start, nothing selected", state, (True, [start[0] * 8 + start[1]], []))
    cells = g.cells_of(POINTER_NEXT)
    g.swipe_cells(cells[0], cells[-1])
    st = g.read()
    ck.eq("the whole word selected", sorted(st["selected"]), sorted(r * 8 + c for r, c in cells))
    ck.eq("pointer hidden", (st["across"], st["down"]), (False, False))
    g.cmd("step 2.5")
    st = g.read()
    ck.eq("its question opens", (st["selectedWord"], st["showing"]), (POINTER_NEXT, True))


def rate_dialog_takes_first_touch(g, ck):
    """The sixth answered question opens the rate dialog over the board: a swipe then belongs to
    the dialog and leaves the board as it was; once the dialog is gone the same swipe works."""
    pointer_setup(g, 5)
    ck.true("rate dialog up after the sixth question", g.dialog_shown("Rate"))
    cells = g.cells_of(POINTER_NEXT)
    g.swipe_cells(cells[0], cells[-1])
    g.cmd("step 0.5")
    st = g.read()
    ck.eq("the board took no touch", (st["selected"], st["showing"], st["across"] or st["down"]), ([], False, True))
    if g.dialog_shown("Rate"):
        g.cmd("key back")
        g.cmd("step 0.5")
    ck.true("dialog closed", not g.dialog_shown("Rate"))
    ck.eq("still on the grid", g.cmd("scene")["tag"], GRID)
    g.swipe_cells(cells[0], cells[-1])
    g.cmd("step 2.5")
    st = g.read()
    ck.eq("then the swipe opens the word", (st["selectedWord"], st["showing"]), (POINTER_NEXT, True))


def tutorial_bubbles_on_screen(g, ck):
    """Both swipe bubbles of two tutorial levels whose words touch the board's edges (an across
    word in column 0 and a down word in column 7 of popculture; a down word in column 6 of music):
    every bubble inside the screen, its text on it, its tail over the word."""
    g.boot(tutorial_done=False)
    screen = g.cmd("screen")
    dw, dh = screen["design"]
    shot_w = int(SIZE[0].split("x")[0])
    k = shot_w / float(dw)  # pixels per design unit
    for cat in ("popculture", "music"):
        for step in (0, 1):
            g.cmd("set tutorial-hint-show-next-%s int %d" % (cat, step))
            g.cmd("open-level %s 0" % cat)
            g.cmd("step 2")
            g.read()
            name = "%s-%s" % (cat, "across" if step == 0 else "down")
            tree = g.cmd("tree")["tree"]
            path = find_path(tree, "tutorial-tip")
            if path is None:
                ck.true(name + ": bubble shown", False)
                continue
            shot = "bubble-%s.png" % name
            g.shot(shot)
            img = Image(os.path.join(g.work, shot))
            left, bottom, right, top = world_rect(path)
            ck.true("%s: bubble inside the screen (%.0f..%.0f x %.0f..%.0f)" % (name, left, right, bottom, top),
                    left >= 0 and right <= dw and bottom >= 0 and top <= dh)
            text = world_rect(path + [next(c for c in path[-1]["children"] if c.get("name") == "tutorial-tip-text")])
            ck.true(name + ": text inside the bubble", text[0] >= left and text[2] <= right and text[1] >= bottom and text[3] <= top)

            def px(x, y):
                return x * k, (dh - y) * k
            # The text is drawn: dark pixels inside its box on the screenshot.
            x0, y0 = px(text[0], text[3])
            x1, y1 = px(text[2], text[1])
            dark = img.count(x0, y0, x1, y1, lambda p: max(p) < 90, step=2)
            ck.true(name + ": text visible", dark > 20)
            # The tail: white pixels just under the bubble's body, on the side it hangs from.
            tail_y = bottom + 8
            sides = []
            for a, b in ((left + 40, left + 64), (right - 64, right - 40)):
                xa, ya = px(a, tail_y)
                xb, _ = px(b, tail_y)
                white = img.count(xa, ya, xb, ya + 1, lambda p: min(p) > 235)
                sides.append((white, (a + b) / 2))
            tail_x = max(sides)[1]
            orient = 1 if step == 0 else 0
            tw = [i for i, w in enumerate(g.words) if w[3] == orient]
            spans = []
            for i in tw:
                cells = g.cells_of(i)
                xs = [g.centre(*c)[0] for c in (cells if orient == 1 else cells[:1])]
                spans.append((min(xs) - 35, max(xs) + 35))
            ck.true("%s: tail at x %.0f over a %s word" % (name, tail_x, "across" if orient else "down"),
                    max(sides)[0] > 0 and any(a <= tail_x <= b for a, b in spans))
            g.cmd("key back")
            g.cmd("step 0.5")


def clues_decoded_ahead(g, ck):
    """A finger on a word's cell has its picture clues decoded while it moves; the next touch
    lets them go."""
    g.start()

    def pictures():
        return [k for k in g.cmd("grid").get("cluesReady", []) if "img_err" not in k]

    held = []
    for w in range(len(g.words)):
        x, y = g.centre(*g.cells_of(w)[0])
        g.cmd("down %g %g" % (x, y))
        g.cmd("settle")
        held = pictures()
        g.cmd("up %g %g" % (x, y))
        g.cmd("step 0.3")
        if held:
            break
    ck.true("a picture clue decoded under the finger", held)
    # The next touch, on a square of the board no word runs through: the pictures go.
    blank = next((r, c) for r in range(10) for c in range(8) if not g.active(r, c))
    x, y = g.centre(*blank)
    g.cmd("down %g %g" % (x, y))
    g.cmd("settle")
    g.cmd("up %g %g" % (x, y))
    ck.eq("let go on the next touch", pictures(), [])


def question_art_read_ahead(g, ck):
    """The question screen is built, and its art read, while the board sits after its fly-in:
    drawing the first question screen, its entry and its typing reads no tile there and then."""
    g.start()
    g.cmd("settle")
    before = g.cmd("memory")["tileReadsDrawing"]
    cells = g.cells_of(0)
    g.swipe_cells(cells[0], cells[-1])
    g.cmd("step 2.5")
    q = g.cmd("question state")
    ck.true("the question screen is showing", q.get("showing"))
    free = next(i for i, k in enumerate(q["keys"]) if k["moved"] == -1 and k["visible"])
    g.cmd("question tap-key %d" % free)
    g.cmd("step 1")
    ck.eq("no tile read while drawing", g.cmd("memory")["tileReadsDrawing"], before)


SCENARIOS = {f.__name__: f for f in [
    tutorial_tap_and_single_cell, tutorial_step1_blocks_leaving, back_key_leaves, close_button_leaves,
    single_cell_swipe, blocked_first_cell, solved_word_and_crossing, diagonal_movement, start_mid_word,
    swipe_ends_outside, indicator_rules, no_touch_without_grid_play, chest_cell, restored_board,
    restored_board_type0, geometry_type0, swipe_from_next_word_pointer, rate_dialog_takes_first_touch,
    tutorial_bubbles_on_screen, clues_decoded_ahead, question_art_read_ahead]}


def main():
    exe, name, work = sys.argv[1:4]
    if "@" in name:
        name, SIZE[0] = name.split("@")
    return run_named(SCENARIOS, exe, name, work, Game)


if __name__ == "__main__":
    sys.exit(main())
